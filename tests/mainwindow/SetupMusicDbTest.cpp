// The music-folder setup window and the library commands' questions (offscreen, scripted dialogs).

#include "core/AppGlobals.h"
#include "core/modIni.h"
#include "mainwindow/ScanCommands.h"
#include "mainwindow/frmSetupMusicDb.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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
  const QString music = app::RootFolder + QStringLiteral("Music/");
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

  // Typing changes nothing stored.
  window.txtFolder[3]->setText(QStringLiteral("/typed/"));
  EXPECT_TRUE(folderSetting(3).isEmpty());

  // "X" clears the row; the next opening puts the music folder back into the last place.
  QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdDelFolder_5")), Qt::LeftButton);
  EXPECT_TRUE(window.txtFolder[5]->text().isEmpty());
  EXPECT_TRUE(modIni::GetINI(QStringLiteral("Musicfolders"), QStringLiteral("folder 5")).isEmpty());
  frmSetupMusicDb again;
  EXPECT_EQ(again.txtFolder[5]->text(), music);
  EXPECT_EQ(again.txtFolder[2]->text(), rock);

  // Only "Exit" closes it.
  window.show();
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
  QTest::mouseClick(window.cmdExit, Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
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
