/*
 * Checks the folder pickers, the making of a folder path and the lookup of special folders.
 * ScriptedDialogs answers for the user and keeps the title and start folder each picker passed on.
 * BrowseStartFolder and HOME are shared by the whole process, so the tests that change them set
 * them back.
 */
#include "core/modBrowseFolder.h"
#include "core/modBrowseFolder2Xp.h"
#include "platform/system/modSpecialFolders.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using testing_support::Prompt;
using testing_support::RootTest;
using testing_support::ScriptedDialogs;

TEST(FolderPickers, AnswersEndWithASlash) {
  const struct {
    const char* chosen;
    const char* result;
  } cases[] = {
      {"/", "/"}, {"/media/player", "/media/player/"}, {"/music/", "/music/"}, {"", ""}, {"relative/x", ""},
  };
  ScriptedDialogs dialogs;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    dialogs.answerText(QString::fromUtf8(c.chosen));
    EXPECT_EQ(modBrowseFolder::Browse_Folder(QStringLiteral("Select Folder")), QString::fromUtf8(c.result));
  }
  EXPECT_EQ(dialogs.prompts()[0].kind, Prompt::Folder);
  EXPECT_EQ(dialogs.prompts()[0].title, QStringLiteral("Select Folder"));
}

TEST(FolderPickers, CopyPickerOpensAtTheLastFolder) {
  ScriptedDialogs dialogs;
  modBrowseFolder2Xp::BrowseStartFolder = QStringLiteral("/media/player/x/");
  dialogs.answerText(QStringLiteral("/media/player/y"));
  EXPECT_EQ(modBrowseFolder2Xp::BrowseForFolder(QStringLiteral("Copy to"), 64), QStringLiteral("/media/player/y/"));
  // The prompt's text carries the folder the picker opens at, here BrowseStartFolder.
  EXPECT_EQ(dialogs.prompts()[0].text, QStringLiteral("/media/player/x/"));
  dialogs.answerText(QString());
  EXPECT_EQ(modBrowseFolder2Xp::BrowseForFolder(QStringLiteral("Move to")), QString());
  modBrowseFolder2Xp::BrowseStartFolder.clear();
}

TEST_F(RootTest, MakeFolderPathMakesEveryLevel) {
  QString path = root.file("a/b/c");
  EXPECT_TRUE(modBrowseFolder2Xp::Make_FolderPath(path));
  EXPECT_EQ(path, root.file("a/b/c/"));  // the caller's text keeps the final "/"
  EXPECT_TRUE(QFileInfo(root.file("a/b/c")).isDir());
  EXPECT_TRUE(modBrowseFolder2Xp::Make_FolderPath(path));  // already there

  // Under a file nothing can be made: the warning, false, and what was made stays.
  root.write("a/file", "x");
  ScriptedDialogs dialogs;
  QString blocked = root.file("a/file/d/e/");
  EXPECT_FALSE(modBrowseFolder2Xp::Make_FolderPath(blocked));
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text, QStringLiteral("Could not Create Destination Folder."));
  EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Warning);
  // A relative path is refused as well, so nothing is made under the current directory.
  QString relative = QStringLiteral("nowhere/x");
  EXPECT_FALSE(modBrowseFolder2Xp::Make_FolderPath(relative));
}

TEST(SpecialFolders, DocumentsWithoutFinalSlash) {
  QTemporaryDir home;
  // HOME points to a fresh folder during the lookup, so the result does not depend on the account
  // running the test.
  const QByteArray saved = qgetenv("HOME");
  qputenv("HOME", QFile::encodeName(home.path()));
  const QString documents = modSpecialFolders::Get_MyDocumentsFolder();
  qputenv("HOME", saved);
  EXPECT_FALSE(documents.isEmpty());
  EXPECT_FALSE(documents.endsWith(u'/'));
  EXPECT_TRUE(documents.startsWith(home.path()));
  // An unknown folder number gives empty text.
  EXPECT_EQ(modSpecialFolders::Get_SpecialFolder(12345), QString());
}
