// The music-folder setup window and the library commands' questions (offscreen, scripted dialogs).

#include "core/AppGlobals.h"
#include "core/modIni.h"
#include "mainwindow/ScanCommands.h"
#include "mainwindow/SettingsLoader.h"
#include "mainwindow/frmSetupMusicDb.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace {

using testing_support::RootTest;
using testing_support::ScriptedDialogs;

QString folderSetting(int i) {
  return modIni::GetINI(QStringLiteral("Musicfolders"), QStringLiteral("folder %1").arg(i));
}

class SetupMusicDbTest : public RootTest {
protected:
  void SetUp() override {
    // The registry store lives in the config folder: keep it inside the test's folder.
    savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", root.file(QStringLiteral("config")).toUtf8());
  }
  void TearDown() override { qputenv("XDG_CONFIG_HOME", savedConfig); }
  QByteArray savedConfig;
};

TEST_F(SetupMusicDbTest, FoldersAreShownPickedAndClearedWithTheirKeys) {
  const QString rock = root.file(QStringLiteral("rock/"));
  QDir().mkpath(rock);
  modIni::WriteINI(QStringLiteral("Musicfolders"), QStringLiteral("folder 1"), root.file(QStringLiteral("unplugged/")));

  ScriptedDialogs dialogs;
  frmSetupMusicDb window;
  // The same folder the start-up makes.
  const QString music = app::RootFolder + QStringLiteral("music/");
  EXPECT_EQ(settingsloader::DefaultMusicFolder(), music);
  // First run: empty boxes, the program's own music folder in the last place, also stored.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(window.findChild<QLineEdit*>(QStringLiteral("txtFolder_%1").arg(i))->text().isEmpty()) << i;
  EXPECT_EQ(window.txtFolder[5]->text(), music);
  EXPECT_EQ(folderSetting(5), music);
  // A folder that is not there is not shown but stays stored.
  EXPECT_EQ(folderSetting(1), root.file(QStringLiteral("unplugged/")));
  EXPECT_FALSE(window.cmdAddFoldersToWMP->isVisible());

  // Choosing a folder in row 2 stores it at once; closing the picker changes nothing.
  dialogs.answerText(root.file(QStringLiteral("rock")));
  QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdSetFolder_2")), Qt::LeftButton);
  EXPECT_EQ(folderSetting(2), rock);
  EXPECT_EQ(window.txtFolder[2]->text(), rock);
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].title, QStringLiteral("Select Folder."));
  dialogs.answerText(QString());
  window.cmdSetFolder_Click(2);
  EXPECT_EQ(folderSetting(2), rock);
  window.cmdSetFolder_Click(6);  // no such row
  EXPECT_EQ(dialogs.prompts().size(), 2u);

  // "X" clears the row; the next opening puts the music folder back into the last place.
  QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdDelFolder_5")), Qt::LeftButton);
  EXPECT_TRUE(window.txtFolder[5]->text().isEmpty());
  EXPECT_TRUE(modIni::GetINI(QStringLiteral("Musicfolders"), QStringLiteral("folder 5")).isEmpty());
  frmSetupMusicDb again;
  EXPECT_EQ(again.txtFolder[5]->text(), music);
  EXPECT_EQ(again.txtFolder[2]->text(), rock);

  window.show();
  QTest::mouseClick(window.cmdExit, Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
}

// A path typed or pasted into a row is stored like a picked one once the row is left; what is
// not a folder is refused with a message and the row shows its stored folder again.
TEST_F(SetupMusicDbTest, TypedFoldersAreCheckedAndStored) {
  const QString rock = root.file(QStringLiteral("rock/"));
  const QString jazz = root.file(QStringLiteral("jazz"));
  QDir().mkpath(rock);
  QDir().mkpath(jazz);
  const QString song = root.write(QStringLiteral("rock/song.mp3"), "x");
  ScriptedDialogs dialogs;
  frmSetupMusicDb window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QString refusal = QStringLiteral("\" is not a folder.\r\n\r\nType the full path of an existing folder, or "
                                         "choose one with \"...\".");

  struct Row {
    const char* name;
    int row;
    QString typed;
    QString stored;  // the setting afterwards
    bool refused;
  } rows[] = {
      {"a folder, Enter", 0, rock, rock, false},
      {"no trailing slash gets one", 1, jazz, jazz + u'/', false},
      {"a file URL as pasted", 2, QUrl::fromLocalFile(jazz).toString(), jazz + u'/', false},
      {"a file", 3, song, QString(), true},
      {"a folder that is not there", 4, root.file(QStringLiteral("nowhere")), QString(), true},
      {"a relative path", 4, QStringLiteral("rock"), QString(), true},
      {"an emptied row is cleared", 0, QString(), QString(), false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    dialogs.clear();
    QLineEdit* box = window.txtFolder[r.row];
    box->setFocus();
    box->selectAll();
    if (r.typed.isEmpty())
      QTest::keyClick(box, Qt::Key_Delete);
    else
      QTest::keyClicks(box, r.typed);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(folderSetting(r.row), r.stored);
    EXPECT_TRUE(window.isVisible());  // Enter presses no button
    if (r.refused) {
      ASSERT_EQ(dialogs.prompts().size(), 1u);
      EXPECT_EQ(dialogs.prompts()[0].text, u'"' + r.typed + refusal);
      EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Warning);
      EXPECT_TRUE(box->text().isEmpty());
    } else {
      EXPECT_TRUE(dialogs.prompts().empty());
      EXPECT_EQ(box->text(), r.stored);
    }
  }

  // A row still being typed in when the window closes is stored too; Esc acts as "Exit".
  QTest::keyClicks(window.txtFolder[3], rock);
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(folderSetting(3), rock);
}

TEST_F(SetupMusicDbTest, TheCloseBoxActsAsExit) {
  ScriptedDialogs dialogs;
  frmSetupMusicDb window;
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // A typed row that is refused keeps the window open, so the box's advice can be followed; the
  // row shows its stored folder again, and the next close leaves.
  QTest::keyClicks(window.txtFolder[1], QStringLiteral("not/a/folder"));
  window.close();
  EXPECT_TRUE(window.isVisible());
  ASSERT_EQ(dialogs.prompts().size(), 1u);  // the typed row was refused, not stored
  EXPECT_TRUE(folderSetting(1).isEmpty());
  EXPECT_TRUE(window.close());
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Accepted);  // what "Exit" gives
  EXPECT_EQ(dialogs.prompts().size(), 1u);
}

TEST_F(SetupMusicDbTest, AltXIsExitEvenFromAFolderRow) {
  ScriptedDialogs dialogs;
  frmSetupMusicDb window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.txtFolder[0]->setFocus();
  QTest::keyClick(window.txtFolder[0], Qt::Key_X, Qt::AltModifier);
  // A button's Alt letter presses it as a click would, a moment later.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
  EXPECT_TRUE(window.txtFolder[0]->text().isEmpty());  // no "x" typed into the row
  EXPECT_EQ(window.cmdExit->text().remove(u'&'), QStringLiteral("Exit"));
}

TEST_F(SetupMusicDbTest, TheMediaPlayerFeatureSaysWhenThePlayerIsMissing) {
  ScriptedDialogs dialogs;
  frmSetupMusicDb window;
  window.cmdAddFoldersToWMP_Click();
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text, QStringLiteral("WMP9 Required to use this feature."));
  EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Warning);
  EXPECT_EQ(window.Get_WMP9LastFolderIndex(), 0);
}

TEST_F(SetupMusicDbTest, LibraryCommandsAskFirstAndTellWhenThereAreNoDuplicates) {
  ScriptedDialogs dialogs;
  dialogs.answer(ui::Answer::No);
  scancommands::mnuRescanMp3Genres_Click();
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_TRUE(dialogs.prompts()[0].text.endsWith(QStringLiteral("out of Vexo.\r\n\r\nDo you want to continue?")));
  EXPECT_EQ(dialogs.prompts()[0].buttons, ui::Buttons::YesNo);
  EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Question);

  dialogs.clear();
  scancommands::mnuFindDuplicates_Click();  // no library open: nothing listed
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text, QStringLiteral("No Duplicate Files in Database."));
  EXPECT_EQ(dialogs.prompts()[0].title, QStringLiteral("No Duplicates"));
  EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Information);
}

}  // namespace
