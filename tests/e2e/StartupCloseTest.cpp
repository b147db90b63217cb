// Closing vexo2 while its start-up scan adds files: the scan stops after the row it is at, the
// rows added so far stay, the start-up ends without the window, and no "-wait" mark of the
// library is left behind once the program has closed.

#include "core/modIni.h"
#include "platform/db/BatchWrites.h"
#include "library/modDB.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSplash.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <sqlite3.h>
#include <thread>

using testing_support::RootTest;

namespace {

constexpr int kTracks = 40;
constexpr int kRowsBeforeClose = 7;

// Holds the library's write lock from another connection for a while, as disctally does when it
// writes: the scan's next batch waits for it, and marks that it waits.
class LockHolder {
public:
  explicit LockHolder(const QString& library) {
    std::atomic<bool> held{false};
    thread_ = std::thread([this, library, &held] {
      sqlite3* db = nullptr;
      sqlite3_open(library.toUtf8().constData(), &db);
      ok_ = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
      held = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    });
    while (!held) std::this_thread::yield();
  }
  ~LockHolder() { thread_.join(); }
  bool ok() const { return ok_; }

private:
  std::thread thread_;
  std::atomic<bool> ok_{false};
};

class StartupClose : public RootTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(root.file("db/backup")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), root.file("db/backup/vexonewdb.mdb")));
    QDir().mkpath(root.file("skins"));
    for (int i = 1; i <= kTracks; ++i) {
      testing_support::Mp3Tags tags;
      tags.title = QStringLiteral("Song %1").arg(i);
      tags.artist = QStringLiteral("Artist %1").arg(i % 5);
      root.write(QStringLiteral("music/%1.mp3").arg(i, 2, 10, QChar(u'0')), testing_support::makeMp3(tags));
    }
    modIni::WriteINI("Musicfolders", "folder 0", root.file("music/"));
    qputenv("VEXO_ROOT", root.path().toUtf8());
  }
  void TearDown() override {
    library::BatchWrites::setRowWatcher({});
    qunsetenv("VEXO_ROOT");
  }

  // Starts vexo2 and closes it (close) when the scan is about to write its 7th row; the scan's
  // first batch waits for another writer first, so the library's wait mark is made.
  void startAndClose(const std::function<void(frmMain&)>& close) {
    testing_support::ScriptedDialogs dialogs;
    const QString mark = root.file("db/vexodb.mdb-wait");
    frmMain w;
    w.CommandLineArguments = {"alice"};
    int rows = 0;
    std::unique_ptr<LockHolder> writer;
    library::BatchWrites::setRowWatcher([&](const QString& procedure) {
      if (procedure != QLatin1String("Add_NewFiles")) return;  // the tracks' rows only
      ++rows;
      if (rows == 1) writer = std::make_unique<LockHolder>(root.file("db/vexodb.mdb"));
      if (rows == kRowsBeforeClose) {
        markSeen = QFile::exists(mark);
        close(w);
      }
    });
    w.Form_Load();
    library::BatchWrites::setRowWatcher({});
    ASSERT_TRUE(writer && writer->ok());
    EXPECT_TRUE(w.closedDuringStartup());
    EXPECT_FALSE(w.libraryUnavailable());
    EXPECT_FALSE(app::MainWindowLoaded);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.splash()->isVisible());
    EXPECT_EQ(rows, kRowsBeforeClose) << "the scan went on after the close";
    rowsKept = modDB::Get_RecordCount();
    w.Form_Unload();
    markLeft = QFile::exists(mark);
    EXPECT_TRUE(dialogs.prompts().empty());
  }

  bool markSeen = false;
  bool markLeft = true;
  int rowsKept = -1;
};

}  // namespace

TEST_F(StartupClose, ClosingTheWindowOrTheSplashDuringTheScanStopsItKeepsTheRowsAndEnds) {
  const struct {
    const char* name;
    std::function<void(frmMain&)> close;
  } rows[] = {
      {"main window closed", [](frmMain& w) { w.close(); }},
      {"splash closed", [](frmMain& w) { w.splash()->close(); }},
  };
  int expected = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    startAndClose(r.close);
    // The row being written when the close came is the last one: every row so far is kept.
    expected += kRowsBeforeClose;
    EXPECT_EQ(rowsKept, expected);
    EXPECT_TRUE(markSeen) << "the scan never waited for the other writer";
    EXPECT_FALSE(markLeft) << "the library's -wait mark outlived the program";
  }

  // The next start without a close adds the rest and rebuilds the value lists.
  testing_support::ScriptedDialogs dialogs;
  frmMain w;
  w.CommandLineArguments = {"alice"};
  w.Form_Load();
  EXPECT_FALSE(w.closedDuringStartup());
  EXPECT_TRUE(app::MainWindowLoaded);
  EXPECT_EQ(modDB::Get_RecordCount(), kTracks);
  EXPECT_EQ(modDB::Get_SQLResults("select * from mytable where artist = 'Artist 3'"), kTracks / 5);
  EXPECT_TRUE(root.read("dat/artist.dat").contains("Artist 3"));
  w.Form_Unload();
  EXPECT_TRUE(dialogs.prompts().empty());
}
