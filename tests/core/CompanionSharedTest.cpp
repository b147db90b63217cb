/*
 * Checks three helpers against real files in a temporary root and scripted dialogs instead of a
 * user. An existence test judges paths built under that root, a folder picker is fed one answer
 * per call, and a settings reader is pointed at its own file before the first read. The dialog and
 * settings tests then look at side effects: which prompts were shown, and which file was not
 * created.
 */
#include "core/CompanionShared.h"
#include "core/modBrowseFolder.h"
#include "core/modIni.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QDir>

using testing_support::Prompt;
using testing_support::RootTest;
using testing_support::ScriptedDialogs;

TEST_F(RootTest, ExistenceTestTakesVisibleFilesAndFoldersHoldingOne) {
  root.write("music/song.mp3", "abc");
  root.write("music/empty.mp3", "");
  root.write("music/.hidden.mp3", "abc");
  root.write("withfile/a.m3u", "x");
  QDir().mkpath(root.file("onlyfolders/sub/deeper"));
  // This file lies two levels down, so a search that went into sub-folders would wrongly accept
  // "onlyfolders/".
  root.write("onlyfolders/sub/deeper/a.m3u", "x");
  root.write("onlyfolders/.dot", "x");
  root.write("star/a*.m3u", "x");
  root.write("q?/b.m3u", "x");
  const struct {
    const char* path;
    bool passes;
  } cases[] = {
      {"music/song.mp3", true},
      {"music/empty.mp3", true},        // a file of 0 bytes counts
      {"music/.hidden.mp3", false},     // hidden
      {"withfile/", true},              // a folder directly holding a file
      {"onlyfolders/", false},          // only sub-folders and a hidden file
      {"withfile", false},              // a folder without the final "/"
      {"star/a*.m3u", true},            // "*" as a plain character
      {"star/*.m3u", false},            // ... never a pattern
      {"music/s?ng.mp3", false},
      {"q?/", true},
      {"missing.mp3", false},
      {"music/song.mp3/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(companion::passesExistenceTest(root.file(QString::fromUtf8(c.path))), c.passes);
  }
  // A null path is refused by itself, without a root in front of it.
  EXPECT_FALSE(companion::passesExistenceTest(QString()));
}

TEST(CompanionFolderPicker, OpensAtTheStartFolderAndAnswersWithASlash) {
  const struct {
    const char* chosen;
    // The slash is added only where it is missing: "/" does not become "//", and an empty answer
    // stays empty rather than turning into the root folder.
    const char* result;
  } cases[] = {{"/music/lists", "/music/lists/"}, {"/", "/"}, {"/music/", "/music/"}, {"", ""}};
  ScriptedDialogs dialogs;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    dialogs.answerText(QString::fromUtf8(c.chosen));
    EXPECT_EQ(modBrowseFolder::BrowseForFolder(QStringLiteral("/start/here/"), nullptr, QStringLiteral("Pick")),
              QString::fromUtf8(c.result));
  }
  // One prompt per row; the assertion stops the test before prompts()[0] could index an empty
  // list.
  ASSERT_EQ(dialogs.prompts().size(), 4u);
  EXPECT_EQ(dialogs.prompts()[0].kind, Prompt::Folder);
  EXPECT_EQ(dialogs.prompts()[0].text, QStringLiteral("/start/here/"));
  EXPECT_EQ(dialogs.prompts()[0].title, QStringLiteral("Pick"));
}

TEST_F(RootTest, SettingsReaderReadsTheProgramsOwnFileWhole) {
  const QString file = companion::useSettingsFile(QStringLiteral("own.ini"));
  EXPECT_EQ(file, root.file("own.ini"));
  EXPECT_EQ(modIni::GetINI(QStringLiteral("s"), QStringLiteral("k")), QString());
  const QString longValue = QString(300, u'x');
  modIni::WriteINI(QStringLiteral("S"), QStringLiteral("K"), longValue);
  // Written under "S" and "K" but read as "s" and "k", so names match without regard to case, and
  // all 300 characters must come back.
  EXPECT_EQ(modIni::GetINI(QStringLiteral("s"), QStringLiteral("k")), longValue);
  EXPECT_FALSE(QFileInfo::exists(root.file("vexo.ini")));
}
