// The tag panel on the row-click road: a click fills it for the one selected file, the panel
// follows the selection, and "Save ID3 Tag" writes only into the file whose tag it shows,
// saying in the status bar what it did.

#include "platform/ui/ReportListView.h"
#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "library/modDB.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "platform/ui/StatusPanels.h"
#include "tags/SafeRewrite.h"
#include "tags/clsID3.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"
#include "tests/support/UrlRecorder.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <cerrno>

using testing_support::Mp3Tags;

namespace {

Mp3Tags fullTags(const QString& title) {
  Mp3Tags t;
  t.title = title;
  t.artist = QStringLiteral("Artist");
  t.album = QStringLiteral("Album");
  t.year = QStringLiteral("1999");
  t.genre = QStringLiteral("(17)");
  t.track = QStringLiteral("1/12");
  t.comment = QStringLiteral("A comment");
  return t;
}

class TagPanelRowClickTest : public testing_support::RootTest {
protected:
  void SetUp() override {
    app::setHooks(&shell);
    app::MainWindowLoaded = true;
    a = root.write(QStringLiteral("music/a.mp3"), testing_support::makeMp3(fullTags(QStringLiteral("Title A"))));
    b = root.write(QStringLiteral("music/b.mp3"), testing_support::makeMp3(fullTags(QStringLiteral("Title B"))));
    RecordInfo ra;
    ra.id = 1;
    ra.file = a;
    RecordInfo rb;
    rb.id = 2;
    rb.file = b;
    modDB::ResultRecords = {RecordInfo(), ra, rb};
    modListview::Display_SQLResults();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.ListView1->flush();
    ASSERT_EQ(window.ListView1->itemCount(), 2);
  }
  void TearDown() override {
    tagfile::setFaultHook({});
    app::MainWindowLoaded = false;
    app::setHooks(nullptr);
    modDB::ResultRecords.clear();
  }

  void clickRow(int row) {
    const QModelIndex index = window.ListView1->model()->index(row - 1, 0);
    QTest::mouseClick(window.ListView1->viewport(), Qt::LeftButton, {}, window.ListView1->visualRect(index).center());
  }
  void pressSave() {
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdSaveId3")), Qt::LeftButton);
  }
  QString status() {
    shell.flushStatusTexts();
    return window.StatusBar1->panelText(1);
  }
  QLineEdit* box(const char* name) { return window.findChild<QLineEdit*>(QString::fromLatin1(name)); }

  testing_support::ScriptedDialogs dialogs;
  frmMain window;
  MainWindowShell shell{&window};
  QString a, b;
};

TEST_F(TagPanelRowClickTest, ClickFillsThePanelWithTheTagAsItIs) {
  clickRow(2);
  EXPECT_EQ(window.TagPanelFile(), b);
  EXPECT_EQ(box("txtFilePath")->text(), b);
  EXPECT_EQ(box("txtTitle")->text(), "Title B");
  EXPECT_EQ(box("txtAlbum")->text(), "Album");
  EXPECT_EQ(box("txtTrackNum")->text(), "1/12");  // whole, not cut to the box
  EXPECT_EQ(box("txtYear")->text(), "1999");
  EXPECT_EQ(box("txtComment")->text(), "A comment");
  EXPECT_EQ(window.cboGenre->currentText(), "Rock");
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(TagPanelRowClickTest, SavingUnchangedBoxesKeepsEveryField) {
  const QByteArray before = root.read(QStringLiteral("music/a.mp3"));
  clickRow(1);
  pressSave();
  EXPECT_EQ(status(), "ID3 Tag Unchanged: a.mp3");
  EXPECT_EQ(root.read(QStringLiteral("music/a.mp3")), before);

  // One box changed: the others are written back with the values the file had.
  box("txtComment")->setText(QStringLiteral("Another comment"));
  pressSave();
  EXPECT_EQ(status(), "ID3 Tag Saved: a.mp3");
  box("txtComment")->setText(QStringLiteral("A comment"));  // and back
  pressSave();
  EXPECT_EQ(status(), "ID3 Tag Saved: a.mp3");
  clsID3 check;
  check.FileName(a);
  EXPECT_EQ(check.Title(), "Title A");
  EXPECT_EQ(check.Album(), "Album");
  EXPECT_EQ(check.Year(), "1999");
  EXPECT_EQ(check.TrackNumber(), "1");
  EXPECT_EQ(check.TracksTotal(), "12");
  EXPECT_EQ(check.Comments(), "A comment");
  EXPECT_EQ(check.GenreID(), 17);
}

TEST_F(TagPanelRowClickTest, TheTrackBoxWritesNumberAndTotal) {
  struct Row {
    const char* typed;
    const char* number;
    const char* total;
  } rows[] = {{"3/12", "3", "12"}, {"5", "5", ""}, {"7/9", "7", "9"}, {"100/120", "100", "120"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    clickRow(2);
    clickRow(1);
    box("txtTrackNum")->setText(QString::fromLatin1(r.typed));
    pressSave();
    clsID3 check;
    check.FileName(a);
    EXPECT_EQ(check.TrackNumber(), r.number);
    EXPECT_EQ(check.TracksTotal(), r.total);
    EXPECT_EQ(check.Title(), "Title A");
  }
}

// The fault of the first builds: the panel was never filled by a click, so a Save after
// selecting a row wrote its empty boxes over album, year, track and comment.
TEST_F(TagPanelRowClickTest, SaveWritesNothingUnlessThePanelShowsTheSelectedFile) {
  const QByteArray beforeA = root.read(QStringLiteral("music/a.mp3"));
  const QByteArray beforeB = root.read(QStringLiteral("music/b.mp3"));
  const QString nothing = QStringLiteral("Nothing Saved: click a single file to show its ID3 Tag first.");

  // Selected without a click, and the panel's deferred follow not run yet: it shows no file.
  window.ListView1->setSelected(1, true);
  pressSave();
  EXPECT_EQ(status(), nothing);
  EXPECT_EQ(root.read(QStringLiteral("music/a.mp3")), beforeA);

  // The panel shows a.mp3 while the selection has moved on to b.mp3.
  clickRow(1);
  ASSERT_EQ(window.TagPanelFile(), a);
  box("txtTitle")->setText(QStringLiteral("Meant for A"));
  window.ListView1->setSelected(1, false);
  window.ListView1->setSelected(2, true);
  pressSave();
  EXPECT_EQ(status(), nothing);
  EXPECT_EQ(root.read(QStringLiteral("music/a.mp3")), beforeA);
  EXPECT_EQ(root.read(QStringLiteral("music/b.mp3")), beforeB);

  // The panel shows the last file clicked until another click; two rows or a new view
  // selected, Save still finds no single file that is the panel's.
  QCoreApplication::processEvents();
  EXPECT_EQ(window.TagPanelFile(), a);
  window.ListView1->setSelected(1, true);
  pressSave();
  EXPECT_EQ(status(), nothing);
  modDB::ResultRecords = {RecordInfo()};
  modListview::Display_SQLResults();
  QCoreApplication::processEvents();
  pressSave();
  EXPECT_EQ(status(), nothing);
  EXPECT_EQ(root.read(QStringLiteral("music/a.mp3")), beforeA);
  EXPECT_EQ(root.read(QStringLiteral("music/b.mp3")), beforeB);
}

TEST_F(TagPanelRowClickTest, AFailedSaveSaysSoAndLeavesTheFile) {
  struct Case {
    const char* name;
    std::function<void(const QString&)> spoil;
    QString reason;
  };
  const Case cases[] = {
      {"missing file", [](const QString& f) { QFile::remove(f); }, QStringLiteral("No such file or directory")},
      {"read-only file",
       [](const QString& f) { QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::ReadGroup); },
       QStringLiteral("Permission denied")},
      {"no permission for the new file",
       [](const QString&) {
         tagfile::setFaultHook(
             [](tagfile::Step step, qint64) { return step == tagfile::Step::CreateFile ? EACCES : 0; });
       },
       QStringLiteral("Permission denied")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray before = testing_support::makeMp3(fullTags(QStringLiteral("Title A")));
    QFile::setPermissions(a, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    root.write(QStringLiteral("music/a.mp3"), before);
    clickRow(2);
    clickRow(1);
    ASSERT_EQ(window.TagPanelFile(), a);
    box("txtTitle")->setText(QStringLiteral("Changed"));
    c.spoil(a);
    pressSave();
    tagfile::setFaultHook({});
    // The file and the system's reason, in the words every command uses.
    EXPECT_EQ(status(), QStringLiteral("Could not save the ID3 Tag of ") + a + QStringLiteral(": ") + c.reason + u'.');
    if (QFile::exists(a)) EXPECT_EQ(root.read(QStringLiteral("music/a.mp3")), before);
  }
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(TagPanelRowClickTest, TheFolderButtonOpensTheShownFilesFolder) {
  testing_support::UrlRecorder recorder;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
  auto* button = window.findChild<QPushButton*>(QStringLiteral("cmdBrowseFolder"));
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);  // an empty path box opens nothing
  EXPECT_TRUE(recorder.opened.isEmpty());
  clickRow(1);
  QTest::mouseClick(button, Qt::LeftButton);
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  ASSERT_EQ(recorder.opened.size(), 1);
  EXPECT_EQ(recorder.opened[0].toLocalFile(), root.file(QStringLiteral("music/")));
}

}  // namespace
