// vexo2 from start to shutdown on a fresh program folder and a music folder of generated MP3
// files: the first run builds the library, the tree and the list show it, the next run opens the
// same library and comes back to the last view.

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "core/AppGlobals.h"
#include "core/modIni.h"
#include "library/modDB.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSetupMusicDb.h"
#include "mainwindow/frmSplash.h"
#include "platform/ui/StatusPanels.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <sqlite3.h>

using testing_support::makeMp3;
using testing_support::Mp3Tags;
using testing_support::RootTest;
using testing_support::ScriptedDialogs;

namespace {

struct Track {
  QString folder, file, artist, title, album, year;
  bool v2 = true;
};

// 50 tracks: nested folders, names outside Latin-1, an apostrophe, ID3v1-only files.
QVector<Track> library() {
  QVector<Track> tracks;
  const QStringList artists = {"Abba", "O'Brien", "Björk", "Ærøskøbing Trio", "Zed"};
  for (int i = 0; i < 50; ++i) {
    const QString artist = artists[i % artists.size()];
    Track t;
    t.artist = artist;
    t.title = QStringLiteral("Song %1 ♪").arg(i);
    t.album = QStringLiteral("%1 Album %2").arg(artist).arg(i % 2);
    t.year = QString::number(1975 + i % 30);
    t.folder = QStringLiteral("%1/cd%2/").arg(artist).arg(i % 2);
    t.file = QStringLiteral("%1 - %2 ж.mp3").arg(i, 2, 10, QChar(u'0')).arg(artist);
    t.v2 = i % 7 != 3;
    tracks << t;
  }
  return tracks;
}

QByteArray fileOf(const Track& t) {
  Mp3Tags tags;
  tags.title = t.title;
  tags.artist = t.artist;
  tags.album = t.album;
  tags.year = t.year;
  tags.genre = QStringLiteral("Pop");
  tags.withV1 = !t.v2;
  QByteArray bytes = makeMp3(tags);
  if (!t.v2) {
    // Keep only the ID3v1 tag: drop the ID3v2 tag in front.
    const int size = (bytes[6] << 21) | (bytes[7] << 14) | (bytes[8] << 7) | bytes[9];
    bytes.remove(0, 10 + size);
  }
  return bytes;
}

// Closes the music-folder setup window when the start-up shows it, and counts how often.
class SetupCloser : public QObject {
public:
  SetupCloser() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* setup = qobject_cast<frmSetupMusicDb*>(QApplication::activeModalWidget())) {
        ++shown;
        setup->cmdExit_Click();
      }
    });
    timer_.start();
  }
  int shown = 0;

private:
  QTimer timer_;
};

int listedRows(frmMain& w) { return w.ListView1->itemCount(); }

// Scripted dialogs that also note whether the splash was on screen when a box came up.
class SplashWatchingDialogs : public ScriptedDialogs {
public:
  ui::Answer message(const QString& text, const QString& title, ui::Buttons buttons, ui::Icon icon) override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<frmSplash*>(w) && w->isVisible()) splashOverBox = true;
    return ScriptedDialogs::message(text, title, buttons, icon);
  }
  bool splashOverBox = false;
};

void runSql(const QString& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

}  // namespace

TEST_F(RootTest, FirstRunBuildsTheLibraryAndTheNextRunComesBack) {
  ScriptedDialogs dialogs;
  QDir().mkpath(root.file("skins"));  // an installation has its skins folder (else a start reports it)
  ASSERT_TRUE(QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), root.file("db/backup/vexonewdb.mdb")) ||
              (QDir().mkpath(root.file("db/backup")) &&
               QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), root.file("db/backup/vexonewdb.mdb"))));
  const QString music = root.file("Music In/");
  const QVector<Track> tracks = library();
  for (const Track& t : tracks) root.write("Music In/" + t.folder + t.file, fileOf(t));
  modIni::WriteINI("Musicfolders", "folder 0", music);
  qputenv("VEXO_ROOT", root.path().toUtf8());

  {
    SetupCloser closer;
    frmMain w;
    w.CommandLineArguments = {"alice"};
    w.Form_Load();
    EXPECT_EQ(closer.shown, 0);  // the settings name a music folder: nothing to ask
    EXPECT_EQ(app::UserName, "alice");
    EXPECT_TRUE(app::MainWindowLoaded);
    EXPECT_EQ(modIni::GetINI("options", "checkfornewfiles"), "1");
    EXPECT_EQ(modIni::GetINI("options", "database"), "db/vexodb.mdb");
    EXPECT_TRUE(QFile::exists(root.file("dat/Rating.dat")));
    EXPECT_TRUE(QFile::exists(root.file("dat/Mood.dat")));
    EXPECT_TRUE(QFile::exists(root.file("logs/errorlog.txt")));
    EXPECT_EQ(modDB::Get_RecordCount(), 50);
    EXPECT_TRUE(w.windowTitle().startsWith("Vexo 2  BUILD :  "));

    // Every track with its tags, the ID3v1-only ones too.
    EXPECT_EQ(modDB::Get_SQLResults("select * from mytable where artist = 'O''Brien'"), 10);
    EXPECT_EQ(modDB::Get_SQLResults("select * from mytable where track like 'Song 1 *'"), 1);
    EXPECT_EQ(modDB::Get_SQLResults("select * from mytable where artist = 'ærøskøbing trio'"), 10);

    // The tree shows the letters, and a click on a letter its artists.
    ASSERT_NE(w.TreeView1->node("Artist\\A"), nullptr);
    w.UseTreeviewNode("Artist\\O");
    ASSERT_NE(w.TreeView1->node("Artist\\O\\O'Brien"), nullptr);
    w.UseTreeviewNode("Artist\\O\\O'Brien");
    EXPECT_EQ(listedRows(w), 10);
    EXPECT_EQ(w.lblTreeviewPath->text(), "Artist - O - O'Brien");
    EXPECT_NE(w.TreeView1->node("Artist\\O\\O'Brien\\O'Brien Album 1"), nullptr);
    w.UseTreeviewNode("Artist\\B");
    w.UseTreeviewNode("Artist\\B\\Björk");
    EXPECT_EQ(listedRows(w), 10);
    EXPECT_EQ(modIni::GetINI("lastview", "treeviewnode"), "Artist\\B\\Björk");

    w.Form_Unload();
    EXPECT_FALSE(modDB::MusicDB.isOpen());
  }

  {
    SetupCloser closer;
    frmMain w;
    w.CommandLineArguments = {"alice"};
    w.Form_Load();
    EXPECT_EQ(closer.shown, 0);  // the library is there: no setup window
    EXPECT_EQ(modDB::Get_RecordCount(), 50);
    EXPECT_EQ(listedRows(w), 10);  // the last view is back
    ASSERT_NE(w.TreeView1->currentItem(), nullptr);
    EXPECT_EQ(browser::CategoryTree::keyOf(w.TreeView1->currentItem()), "Artist\\B\\Björk");
    w.Form_Unload();
  }

  // The music folder's disk gone (an empty mount point): every row stays, and the status bar
  // says which folder looks offline once the window is up.
  ASSERT_TRUE(QDir().rename(music, root.file("Music Away")));
  ASSERT_TRUE(QDir().mkpath(music));
  {
    frmMain w;
    MainWindowShell shell(&w);  // as the program does: status texts reach the window
    app::setHooks(&shell);
    w.CommandLineArguments = {"alice"};
    w.Form_Load();
    EXPECT_EQ(modDB::Get_RecordCount(), 50);
    shell.flushStatusTexts();
    EXPECT_EQ(w.StatusBar1->panelText(1), "Music folder looks offline, its tracks are kept: " + music);
    w.Form_Unload();
    app::setHooks(nullptr);
  }
  qunsetenv("VEXO_ROOT");
  EXPECT_TRUE(dialogs.prompts().empty());
}

// Every family of tree keys shows its view (or, for the keys without one, leaves the list).
TEST_F(RootTest, EveryKeyFamilyShowsItsView) {
  ScriptedDialogs dialogs;
  QDir().mkpath(root.file("skins"));  // an installation has its skins folder (else a start reports it)
  QDir().mkpath(root.file("db/backup"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), root.file("db/backup/vexonewdb.mdb")));
  for (const Track& t : library()) root.write("Music In/" + t.folder + t.file, fileOf(t));
  modIni::WriteINI("Musicfolders", "folder 0", root.file("Music In/"));
  qputenv("VEXO_ROOT", root.path().toUtf8());
  SetupCloser closer;
  frmMain w;
  w.CommandLineArguments = {"bob"};
  w.Form_Load();
  app::setTodayForTests(QDate::currentDate());

  struct Row { const char* key; int rows; } rows[] = {
      {"All", 50},
      {"Year\\70's\\1975", 2},             // years starting with 1975
      {"Year\\80's", 20},                    // 1980 to 1989
      {"Artist\\Z", 10},                     // artists starting with Z
      {"Album\\A\\Abba Album 1", 5},
      {"Genre\\Pop", 43},                   // the ID3v1-only files carry no genre
      {"Ratings\\NotRated", 50},
      {"Playcount\\NeverPlayed", 50},
      {"NewFiles\\Today", 50},
      {"NewFiles\\2 Weeks", 50},
      {"NewFiles\\1 Days", 0},               // nothing added yesterday: the list is emptied
      {"SearchHistory\\Artist|Zed", 10},
      {"SearchHistory\\artist|Zed,Abba", 20},
      {"All", 50},
      {"Top25", 50},                           // no track played twice: the list stays
      {"Favorites", 0},
      {"All", 50},
      {"MyPlaylist\\gone", 0},               // a playlist without its list: emptied
      {"All", 50},
      {"Artist", 50},                          // a root shows no view
      {"Favorites\\Artist\\Zed", 10},
  };
  for (const auto& r : rows) {
    w.Use_Treeview(QString::fromUtf8(r.key));
    EXPECT_EQ(listedRows(w), r.rows) << r.key;
  }
  EXPECT_TRUE(dialogs.prompts().empty());
  w.Form_Unload();
  app::setTodayForTests(QDate());
  qunsetenv("VEXO_ROOT");
}

TEST_F(RootTest, AFirstRunWithoutAMusicFolderAsksForOne) {
  ScriptedDialogs dialogs;
  QDir().mkpath(root.file("db/backup"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), root.file("db/backup/vexonewdb.mdb")));
  qputenv("VEXO_ROOT", root.path().toUtf8());
  SetupCloser closer;
  frmMain w;
  w.Form_Load();
  EXPECT_EQ(closer.shown, 1);
  EXPECT_TRUE(app::MainWindowLoaded);
  w.Form_Unload();
  qunsetenv("VEXO_ROOT");
}

// A start-up that cannot make or open its library stops with a box that says what went wrong
// and what to do, writes the log, and leaves no splash on screen. The libraries that are no
// library are named by the settings: one in the data folder's own place is kept aside and
// replaced instead.
TEST(StartupFailure, AStartThatCannotOpenItsLibraryTellsTheUser) {
  struct Case {
    const char* name;
    std::function<void(const testing_support::TempRoot&)> prepare;
    QString error;   // in the error text
    QString advice;  // in what the box says to do
  };
  auto useLibrary = [](const testing_support::TempRoot& r) {
    modIni::WriteINI("options", "database", r.file("named/vexodb.mdb"));
  };
  const Case cases[] = {
      {"no template in the data folder nor in the program's folder", [](const auto&) {},
       "53 (The library template was not found: ", "Build the program with scripts/run"},
      {"a text file as library",
       [&](const auto& r) {
         r.write("named/vexodb.mdb", "just text, no database here at all");
         useLibrary(r);
       },
       "Unrecognized database format", "move it aside"},
      {"a database without the track table",
       [&](const auto& r) {
         QDir().mkpath(r.file("named"));
         runSql(r.file("named/vexodb.mdb"), "create table other(x)");
         useLibrary(r);
       },
       "mytable", "move it aside"},
      {"a library cut short",
       [&](const auto& r) {
         const QString library = r.file("named/vexodb.mdb");
         QDir().mkpath(r.file("named"));
         ASSERT_TRUE(QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), library));
         QFile::setPermissions(library, QFile::permissions(library) | QFileDevice::WriteOwner);
         runSql(library,
                "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                "insert into mytable (File, Artist, Track) select '/music/some folder/track ' || i || "
                "'.mp3', 'artist ' || i, printf('%.200c', 'x') from n");
         QFile f(library);
         ASSERT_TRUE(f.resize(f.size() / 2));
         useLibrary(r);
       },
       "", "move it aside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempRoot root;
    c.prepare(root);
    qputenv("VEXO_ROOT", root.path().toUtf8());
    SplashWatchingDialogs dialogs;
    {
      frmMain w;
      w.Form_Load();
      EXPECT_FALSE(app::MainWindowLoaded);
      ASSERT_NE(w.splash(), nullptr);
      EXPECT_FALSE(w.splash()->isVisible());
      w.Form_Unload();
    }
    qunsetenv("VEXO_ROOT");
    EXPECT_FALSE(dialogs.splashOverBox);
    ASSERT_EQ(dialogs.prompts().size(), 1u);
    const auto& box = dialogs.prompts()[0];
    EXPECT_EQ(box.icon, ui::Icon::Critical);
    EXPECT_TRUE(box.text.startsWith("Critical Error")) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(c.error)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(c.advice)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(root.file("logs/errorlog.txt"))) << box.text.toStdString();
    EXPECT_TRUE(root.read("logs/errorlog.txt").contains("in procedure Form_Load of Form frmMain"));
  }
}
