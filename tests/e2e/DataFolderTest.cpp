// The main window on a data folder apart from the program's folder (VEXO_ROOT), the data folder
// holding only the user's settings, library and music: every file the build ships (templates,
// style sheets, skins, tips, the genre list of the moods) and the lyrics editor are found
// beside the program.

#include "platform/ui/ReportListView.h"
#include "browser/TrackPopupMenu.h"
#include "core/DataFolder.h"
#include "core/UiHooks.h"
#include "core/WindowOpeners.h"
#include "core/modIni.h"
#include "dialogs/frmTip.h"
#include "library/modDB.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "platform/ui/StatusPanels.h"
#include "playback/modGeneralPlayback.h"
#include "tests/e2e/LoadedWindow.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/StubProgram.h"
#include "tests/support/TempRoot.h"
#include "tests/support/UrlRecorder.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

using testing_support::ScriptedDialogs;

QString readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Copies what the build put beside vexo2 (file or folder, relative) into folder.
void copyShipped(const QString& relative, const QString& folder) {
  const QString bin = QFileInfo(QStringLiteral(VEXO2_PROGRAM)).absolutePath() + u'/';
  const QFileInfo from(bin + relative);
  ASSERT_TRUE(from.exists()) << qPrintable(from.filePath());
  QStringList files;
  if (from.isDir()) {
    QDirIterator it(from.filePath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next().mid(bin.size());
  } else {
    files << relative;
  }
  for (const QString& file : files) {
    const QString to = folder + file;
    QDir().mkpath(QFileInfo(to).absolutePath());
    ASSERT_TRUE(QFile::copy(bin + file, to)) << qPrintable(to);
  }
}

class DataFolderWindowTest : public testing_support::LoadedWindowTest {
protected:
  void SetUp() override {
    programFolder = program.path() + u'/';
    for (const char* shipped : {"templates", "skins", "TIPOFDAY.TXT", "vexo_moodgenresettings.ini", "vexover.ini",
                                "db/backup/vexonewdb.mdb"})
      copyShipped(QLatin1String(shipped), programFolder);
    versepad = std::make_unique<testing_support::StubProgram>(programFolder, QStringLiteral("versepad"));
    app::setProgramFolderForTests(programFolder);

    for (int i = 1; i <= 3; ++i) {
      testing_support::Mp3Tags tags;
      tags.title = QStringLiteral("Song %1").arg(i);
      tags.artist = QStringLiteral("Band %1").arg(i);
      tags.album = QStringLiteral("Album");
      tags.genre = i == 3 ? QStringLiteral("Jazz") : QStringLiteral("Metal");
      root.write(QStringLiteral("Music/%1.mp3").arg(i), testing_support::makeMp3(tags));
    }
    // The user's library is in its place, so no first-run window: it is the template's copy,
    // as a first start leaves it. Nothing else of the build is in the data folder.
    QDir().mkpath(root.file(QStringLiteral("db")));
    ASSERT_TRUE(QFile::copy(programFolder + QStringLiteral("db/backup/vexonewdb.mdb"), root.file(QStringLiteral("db/vexodb.mdb"))));
    modIni::WriteINI(QStringLiteral("Musicfolders"), QStringLiteral("folder 0"), root.file(QStringLiteral("Music/")));
    // The editor of an installation that is gone.
    modIni::WriteINI(QStringLiteral("options"), QStringLiteral("lyriceditor"), QStringLiteral("/old install/versepad"));
    startWindow(3);
    for (const char* shipped : {"templates", "skins", "TIPOFDAY.TXT", "vexo_moodgenresettings.ini", "db/backup", "versepad"})
      ASSERT_FALSE(QFileInfo::exists(root.file(QLatin1String(shipped)))) << shipped << " is in the data folder";
  }
  void TearDown() override {
    LoadedWindowTest::TearDown();
    app::setProgramFolderForTests(QString());
  }
  int moodOf(const QString& file) {
    db::Recordset rs = modDB::MusicDB.openRecordset(QStringLiteral("select mood from mytable where file = '") +
                                                    root.file(file) + u'\'');
    return rs.value(0).toInt();
  }

  QTemporaryDir program;
  QString programFolder;
  std::unique_ptr<testing_support::StubProgram> versepad;
};

TEST_F(DataFolderWindowTest, ShippedFilesAndTheLyricsEditorAreFoundBesideTheProgram) {
  ScriptedDialogs dialogs;
  const QString out = root.file(QStringLiteral("out/"));
  QDir().mkpath(out);

  // Save Listed as a web page: the template and its style sheet come from the program's folder.
  dialogs.answerText(out + QStringLiteral("list.htm"));
  frmMainPlayback::mnuSaveListed_Click(QStringLiteral("All"));
  const QString page = readText(out + QStringLiteral("list.htm"));
  EXPECT_TRUE(page.contains(QStringLiteral("Song 1")) && page.contains(QStringLiteral("Song 3"))) << qPrintable(page);
  EXPECT_FALSE(readText(out + QStringLiteral("style7.css")).isEmpty());
  // The toolbar's HTML list: its own template and style sheet, the page then opened.
  {
    testing_support::UrlRecorder desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    dialogs.answerText(out + QStringLiteral("listing.htm"));
    window->Toolbar1_ButtonMenuClick(QStringLiteral("htmllist"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_TRUE(readText(out + QStringLiteral("listing.htm")).contains(QStringLiteral("Song 2")));
    EXPECT_FALSE(readText(out + QStringLiteral("style6.css")).isEmpty());
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0].toLocalFile(), out + QStringLiteral("listing.htm"));
  }
  for (const auto& p : dialogs.prompts()) EXPECT_FALSE(p.text.contains(QStringLiteral("Template"))) << qPrintable(p.text);

  // Generate Moods By Genre: the genre list beside the program gives Metal its mood.
  dialogs.clear();
  dialogs.answer(ui::Answer::Yes);
  window->mnuGenerateMoods_Click();
  EXPECT_EQ(moodOf(QStringLiteral("Music/1.mp3")), 1);  // Aggressive
  EXPECT_EQ(moodOf(QStringLiteral("Music/2.mp3")), 1);
  EXPECT_EQ(moodOf(QStringLiteral("Music/3.mp3")), 3);  // Jazz: Mellow
  EXPECT_EQ(dialogs.prompts().size(), 1u) << "only the question, no complaint";

  // The tip window shows a tip of the shipped list, not the "file not found" text.
  ASSERT_TRUE(app::openWindow(QStringLiteral("tips"), window.get()));
  frmTip* tip = window->findChild<frmTip*>();
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(tip->lblTipText->text().isEmpty());
  EXPECT_NE(tip->lblTipText->text(), frmTip::MissingFileText());
  EXPECT_TRUE(readText(programFolder + QStringLiteral("TIPOFDAY.TXT")).contains(tip->lblTipText->text()));
  tip->close();

  // Edit Lyrics in the popup starts versepad from the program's folder with the track.
  EXPECT_EQ(modIni::GetINI(QStringLiteral("options"), QStringLiteral("lyriceditor")), versepad->path());
  const int row = rowOf(QStringLiteral("2.mp3"));
  ASSERT_GT(row, 0);
  window->ListView1->setSelected(row, true);
  ASSERT_TRUE(window->mnuPopup->mnuEditLyrics->isVisible());
  window->mnuPopup->mnuEditLyrics->trigger();
  const auto calls = versepad->calls(1);
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0], QStringList{root.file(QStringLiteral("Music/2.mp3"))});
}

TEST_F(DataFolderWindowTest, AMissingGenreListIsReportedNotCalledDone) {
  QFile::remove(programFolder + QStringLiteral("vexo_moodgenresettings.ini"));
  ScriptedDialogs dialogs;
  dialogs.answer(ui::Answer::Yes);
  window->mnuGenerateMoods_Click();
  ASSERT_EQ(dialogs.prompts().size(), 2u);
  const QString said = dialogs.prompts()[1].text;
  EXPECT_TRUE(said.contains(QStringLiteral("vexo_moodgenresettings.ini")) && said.contains(programFolder)) << qPrintable(said);
  EXPECT_EQ(dialogs.prompts()[1].icon, ui::Icon::Warning);
  shell->flushStatusTexts();
  EXPECT_NE(window->StatusBar1->panelText(1), QStringLiteral("Done Setting Moods."));
  EXPECT_EQ(moodOf(QStringLiteral("Music/1.mp3")), 0);
}

}  // namespace
