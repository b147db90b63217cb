// The built vexo2 on a desktop of its own (Xvfb and openbox), driven by real clicks and keys
// (xdotool): a track moved with the list's Move Selected Files, then the commands on its row:
// Delete together with a second row (answered No), a double-click, Rename, Play Selected and Save
// ID3 Tag. Each acts on the file where it is now; the track keeps its row and statistics; the
// play is recorded with the path the file has.

#include "tests/e2e/BigLibraryDesktop.h"
#include "tests/e2e/FreePointer.h"
#include "tests/e2e/ManagedWindows.h"
#include "tests/support/StubProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

constexpr int kTimeoutMs = 60000;
// Places in the window as it opens on a 1280x1024 screen: the list's first row and the height of
// a row, the Play Selected button, the tag panel's Title box and its Save ID3 Tag button.
constexpr int kFirstRowY = 159;
constexpr int kRowHeight = 18;
constexpr int kPlaySelectedX = 130, kPlaySelectedY = 114;
constexpr int kTitleX = 163, kTitleY = 653;
constexpr int kSaveTagX = 448, kSaveTagY = 708;

using testing_support::waitFor;

using testing_support::libraryText;

}  // namespace

TEST(MovedRowProcess, CommandsOnAMovedRowActOnTheFileWhereItIsNow) {
  testing_support::Desktop desktop;
  if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString data = temp.filePath(QStringLiteral("data"));
  const QString music = temp.filePath(QStringLiteral("music/"));
  const QString moved = temp.filePath(QStringLiteral("moved/"));
  const QString boxes = temp.filePath(QStringLiteral("boxes.txt"));
  const QString library = data + QStringLiteral("/db/vexodb.mdb");
  for (const QString& folder : {data, music, moved}) ASSERT_TRUE(QDir().mkpath(folder));
  for (int i = 1; i <= 3; ++i) {
    testing_support::Mp3Tags tags;
    tags.title = QStringLiteral("Song %1").arg(i);
    tags.artist = QStringLiteral("Band");
    QFile f(music + QStringLiteral("%1.mp3").arg(i));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_GT(f.write(testing_support::makeMp3(tags)), 0);
  }
  // The player is a stand-in that records the file it is given; the last view lists every track.
  testing_support::StubProgram player(temp.path(), QStringLiteral("player"));
  {
    QFile ini(data + QStringLiteral("/vexo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Musicfolders]\nfolder 0=%1\n[lastview]\ntreeviewnode=All\n[options]\nplayermode=1\n"
                             "winamppath=%2\n")
                  .arg(music, player.path())
                  .toUtf8());
  }
  const QStringList user{QStringLiteral("tester")};
  QProcessEnvironment env = desktop.environment();
  env.insert(QStringLiteral("VEXO_ROOT"), data);
  {
    QProcessEnvironment first = env;
    first.insert(QStringLiteral("VEXO_QUIT_WHEN_LOADED"), QStringLiteral("1"));
    const auto built = testing_support::runToEnd(QStringLiteral(VEXO2_PROGRAM), user, first, kTimeoutMs);
    ASSERT_TRUE(built.finished && built.exitCode == 0) << qPrintable(built.output);
  }
  ASSERT_EQ(testing_support::libraryCount(library), 3);
  const QString id = libraryText(library, QStringLiteral("select ID from mytable where File = '%1'").arg(music + "1.mp3"));
  ASSERT_FALSE(id.isEmpty());
  const auto pathOfTrack = [&] { return libraryText(library, QStringLiteral("select File from mytable where ID = ") + id); };

  // The boxes' answers in turn: Move's folder and its Yes; No to Delete's trash question; the
  // new name Rename asks for.
  env.insert(QStringLiteral("VEXO_DIALOG_LOG"), boxes);
  env.insert(QStringLiteral("VEXO_DIALOG_ANSWERS"), QStringList{moved, QStringLiteral("Yes"), QStringLiteral("No"),
                                                                QStringLiteral("renamed")}
                                                        .join(u'\n'));
  QProcess vexo2;
  testing_support::dieWithParent(vexo2);
  vexo2.setProcessEnvironment(env);
  vexo2.setProcessChannelMode(QProcess::MergedChannels);
  vexo2.start(QStringLiteral(VEXO2_PROGRAM), user);
  ASSERT_TRUE(vexo2.waitForStarted(10000));
  testing_support::MainWindowOnScreen mainWindow;
  ASSERT_TRUE(waitFor([&] { return mainWindow.find(desktop, QString::number(vexo2.processId())); }, kTimeoutMs))
      << "the main window did not come up\n"
      << vexo2.readAll().toStdString();
  QThread::msleep(1000);
  const QString& window = mainWindow.id;
  // With VEXO_SCREENSHOTS naming a folder, the screen is saved there at each step.
  const auto saveScreen = [&](const QString& name) { desktop.saveScreen(name); };
  const auto at = [&](int x, int y) {
    return QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                       QString::number(y)};
  };
  // Keys after a click wait for the click to reach the window (or the menu it opens).
  testing_support::FreePointer pointer(desktop.display());
  testing_support::ManagedWindows x(desktop.display());
  const qint64 pid = vexo2.processId();
  const auto menuOpen = [&] { return waitFor([&] { return x.menuOf(pid); }, 10000); };
  const auto keys = [](std::initializer_list<const char*> names) {
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150")};
    for (const char* name : names) args << QString::fromLatin1(name);
    return args;
  };
  // The list's first two rows, right of the tree, below the column headers.
  const int rowX = mainWindow.width * 45 / 100;
  const int firstRowY = kFirstRowY;
  const int secondRowY = kFirstRowY + kRowHeight;
  const auto boxesSay = [&](const QString& text) { return testing_support::fileText(boxes).contains(text); };
  saveScreen(QStringLiteral("moved-row-0-start"));

  // Move Selected Files from the row's popup: the last four entries end with "Move To", whose
  // first entry it is.
  desktop.xdotool(at(rowX, firstRowY) + QStringList{QStringLiteral("click"), QStringLiteral("1")});
  QThread::msleep(300);
  desktop.xdotool(at(rowX, firstRowY) + QStringList{QStringLiteral("click"), QStringLiteral("3")});
  ASSERT_TRUE(menuOpen()) << "the row's popup menu did not open";
  desktop.xdotool(keys({"Up", "Up", "Up", "Up", "Right", "Return"}));
  ASSERT_TRUE(waitFor([&] { return pathOfTrack() == moved + QStringLiteral("1.mp3"); }, kTimeoutMs))
      << "the move did not happen\n"
      << testing_support::fileText(boxes).toStdString();
  ASSERT_TRUE(QFileInfo::exists(moved + QStringLiteral("1.mp3")));
  QThread::msleep(500);
  saveScreen(QStringLiteral("moved-row-1-moved"));

  // Delete with the second row too, answered No: both tracks keep their files and rows.
  desktop.xdotool(at(rowX, firstRowY) + QStringList{QStringLiteral("click"), QStringLiteral("1")});
  QThread::msleep(300);
  desktop.xdotool(at(rowX, secondRowY) + QStringList{QStringLiteral("keydown"), QStringLiteral("shift"),
                                                      QStringLiteral("click"), QStringLiteral("1"),
                                                      QStringLiteral("keyup"), QStringLiteral("shift")});
  ASSERT_TRUE(pointer.waitFree()) << "the click never got through";
  desktop.xdotool(keys({"Delete"}));
  ASSERT_TRUE(waitFor([&] { return boxesSay(QStringLiteral("Confirm")); }, kTimeoutMs))
      << testing_support::fileText(boxes).toStdString();
  QThread::msleep(1000);
  EXPECT_TRUE(boxesSay(QStringLiteral("Are you sure you want to move these 2 items to the Trash?")))
      << testing_support::fileText(boxes).toStdString();
  EXPECT_EQ(testing_support::libraryCount(library), 3);
  EXPECT_EQ(pathOfTrack(), moved + QStringLiteral("1.mp3"));
  EXPECT_TRUE(QFileInfo::exists(moved + QStringLiteral("1.mp3")));
  EXPECT_TRUE(QFileInfo::exists(music + QStringLiteral("2.mp3")));

  // A double-click on the moved row plays the moved file and records that play.
  desktop.xdotool(at(rowX, firstRowY) + QStringList{QStringLiteral("click"), QStringLiteral("1")});
  QThread::msleep(400);
  desktop.xdotool(at(rowX, firstRowY) + QStringList{QStringLiteral("click"), QStringLiteral("--repeat"),
                                                     QStringLiteral("2"), QStringLiteral("1")});
  const QList<QStringList> plays = player.calls(1, kTimeoutMs);
  ASSERT_EQ(plays.size(), 1);
  EXPECT_EQ(plays[0], QStringList{moved + QStringLiteral("1.mp3")});
  ASSERT_TRUE(waitFor(
      [&] { return testing_support::libraryCount(library, "select count(*) from tester_playhistory") > 0; }, kTimeoutMs));
  EXPECT_EQ(libraryText(library, QStringLiteral("select file from tester_playhistory")), moved + QStringLiteral("1.mp3"));
  EXPECT_EQ(libraryText(library, QStringLiteral("select playcount from tester_statstable where id = ") + id),
            QStringLiteral("1"));
  saveScreen(QStringLiteral("moved-row-2-played"));

  // Rename from the row's popup, the second entry from its end: the moved file takes the name.
  desktop.xdotool(at(rowX, firstRowY) + QStringList{QStringLiteral("click"), QStringLiteral("3")});
  ASSERT_TRUE(menuOpen()) << "the row's popup menu did not open";
  desktop.xdotool(keys({"Up", "Up", "Return"}));
  ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(moved + QStringLiteral("renamed.mp3")); }, kTimeoutMs))
      << "the rename did not happen\n"
      << testing_support::fileText(boxes).toStdString();
  EXPECT_TRUE(waitFor([&] { return pathOfTrack() == moved + QStringLiteral("renamed.mp3"); }, kTimeoutMs));
  QThread::msleep(500);
  saveScreen(QStringLiteral("moved-row-3-renamed"));

  // Play Selected with the row chosen: the player gets the file under its new name.
  desktop.xdotool(at(rowX, firstRowY) + QStringList{QStringLiteral("click"), QStringLiteral("1")});
  QThread::msleep(400);
  desktop.xdotool(at(kPlaySelectedX, kPlaySelectedY) + QStringList{QStringLiteral("click"), QStringLiteral("1")});
  const QList<QStringList> played = player.calls(2, kTimeoutMs);
  ASSERT_EQ(played.size(), 2);
  EXPECT_EQ(played[1], QStringList{moved + QStringLiteral("renamed.mp3")});

  // Save ID3 Tag with a new title typed into the panel: the moved file gets it.
  desktop.xdotool(at(kTitleX, kTitleY) + QStringList{QStringLiteral("click"), QStringLiteral("1")});
  ASSERT_TRUE(pointer.waitFree()) << "the click never got through";
  desktop.xdotool(keys({"ctrl+a"}));
  desktop.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("Moved Song")});
  desktop.xdotool(at(kSaveTagX, kSaveTagY) + QStringList{QStringLiteral("click"), QStringLiteral("1")});
  const auto tagSaved = [&] {
    QFile f(moved + QStringLiteral("renamed.mp3"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.read(4096);
    return bytes.contains("Moved Song") ||
           bytes.contains(QByteArray(reinterpret_cast<const char*>(QStringLiteral("Moved Song").utf16()), 20));
  };
  EXPECT_TRUE(waitFor(tagSaved, 10000)) << "the tag was not saved into the moved file";
  saveScreen(QStringLiteral("moved-row-4-saved"));

  // The only boxes were the questions answered above and the rename's prompt.
  const QString said = testing_support::fileText(boxes);
  EXPECT_FALSE(said.contains(QStringLiteral("Not Found"), Qt::CaseInsensitive)) << said.toStdString();
  EXPECT_FALSE(said.contains(QStringLiteral("cannot"), Qt::CaseInsensitive)) << said.toStdString();

  // The close button at the right end of the title bar.
  desktop.xdotool(at(mainWindow.width - 8, -11) + QStringList{QStringLiteral("click"), QStringLiteral("1")});
  if (!vexo2.waitForFinished(15000)) {
    vexo2.kill();
    vexo2.waitForFinished(5000);
  }
}
