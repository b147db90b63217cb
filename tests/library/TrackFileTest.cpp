// Renaming a track's file with its library row, and the CRC text of a file.

#include "QueryFixture.h"

#include "library/modDB_Tracks.h"
#include "library/modGeneralLibrary.h"
#include "tests/support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// Works on real files in an otherwise empty library, so it builds on LibraryTest and not on the
// filled QueryTest. Each test adds the rows it needs with track().
class TrackFileTest : public LibraryTest {
protected:
  RecordingWindow window;
  QString music;

  void SetUp() override {
    LibraryTest::SetUp();
    modDB::openLibraryAtStartup();
    ASSERT_TRUE(modDB::MusicDB.isOpen());
    app::setHooks(&window);
    app::MainWindowLoaded = true;
    music = root.file("music/");
  }
  void TearDown() override {
    app::setHooks(nullptr);
    LibraryTest::TearDown();
  }
  // Writes the file and a row with the same path, and returns that path. The path goes between
  // quotes unchanged, so the name must not hold an apostrophe. No statistics row is made.
  QString track(const QString& name, int id) {
    const QString path = root.write("music/" + name, "audio");
    modDB::MusicDB.execute(QStringLiteral("insert into mytable (ID, File) values (%1, '%2')").arg(id).arg(path));
    return path;
  }
};

// The new name is given without an extension and the file still ends in .mp3. The row must hold
// the full new path, while the status text shows the bare names.
TEST_F(TrackFileTest, RenameMovesTheFileAndItsRow) {
  const QString old = track("Old Song.mp3", 5);
  EXPECT_TRUE(modGeneral::Rename_Mp3File(old, "New Song", 5));
  EXPECT_FALSE(QFile::exists(old));
  EXPECT_EQ(root.read("music/New Song.mp3"), "audio");
  EXPECT_EQ(modDB::Get_FileFromID(5), music + "New Song.mp3");
  EXPECT_EQ(window.panels[1], "Renamed File Old Song.mp3 to New Song.mp3");
}

TEST_F(TrackFileTest, RenameNeverReplacesAFile) {
  const QString old = track("a.mp3", 5);
  root.write("music/b.mp3", "other");
  ScriptedDialogs dialogs;
  // The answer is true although nothing was renamed, so a caller cannot take true as proof of a
  // new name. The prompt is what tells the user.
  EXPECT_TRUE(modGeneral::Rename_Mp3File(old, "b.mp3", 5));
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text, "File Name Already Exists.");
  EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Warning);
  EXPECT_EQ(root.read("music/a.mp3"), "audio");
  EXPECT_EQ(root.read("music/b.mp3"), "other");
  EXPECT_EQ(modDB::Get_FileFromID(5), old);
}

TEST_F(TrackFileTest, RenameRefusesNamesOutsideTheFolder) {
  const QString old = track("a.mp3", 5);
  // The same file serves for all four names, so each refusal must leave both the file and its row
  // as they were for the next one.
  for (const QString& name : {QStringLiteral("../a"), QStringLiteral("sub/b"), QStringLiteral("."), QStringLiteral("..")}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(modGeneral::Rename_Mp3File(old, name, 5));
    EXPECT_EQ(root.read("music/a.mp3"), "audio");
    EXPECT_EQ(modDB::Get_FileFromID(5), old);
  }
}

// A rename that cannot happen says so, and why: a file that cannot be reached is not called
// missing. Whether a folder of mode 000 stops the reader depends on who runs the test.
TEST_F(TrackFileTest, ARenameThatCannotHappenSaysWhy) {
  // Root passes through a folder whatever its mode, so for root the file in the locked folder is
  // simply not there and the expected reason changes.
  const bool asRoot = ::geteuid() == 0;
  root.write("music/empty.mp3", "");
  QDir().mkpath(root.file("music/locked"));
  // A link that points to itself can never be resolved, so this path is unreachable for root too.
  ASSERT_TRUE(QFile::link(root.file("music/loop"), root.file("music/loop")));
  ASSERT_EQ(::chmod(QFile::encodeName(root.file("music/locked")).constData(), 0), 0);
  const QString missing = QStringLiteral("is missing or empty.");
  const QString unreachable = QStringLiteral("cannot be reached (a folder on its path cannot be read, or its disk is away).");
  const struct {
    const char* name;
    QString file;
    QString reason;
  } cases[] = {
      {"missing", music + "none.mp3", missing},
      {"empty", music + "empty.mp3", missing},
      {"behind a link loop", music + "loop/a.mp3", unreachable},
      {"in a folder this user may not enter", music + "locked/a.mp3", asRoot ? missing : unreachable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so that prompts() holds the message of this case alone.
    ScriptedDialogs dialogs;
    EXPECT_FALSE(modGeneral::Rename_Mp3File(c.file, "x", 5));
    ASSERT_EQ(dialogs.prompts().size(), 1u);
    EXPECT_EQ(dialogs.prompts()[0].text, QStringLiteral("Cannot rename ") + c.file + QStringLiteral(": the file ") + c.reason);
    EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Warning);
    EXPECT_FALSE(QFileInfo::exists(music + "x.mp3"));
  }
  ::chmod(QFile::encodeName(root.file("music/locked")).constData(), 0755);
}

TEST_F(TrackFileTest, FileCrcIsUpperCaseHexWithoutLeadingZeros) {
  struct Row {
    const char* name;
    QByteArray content;  // empty: the file is not written
    // Decides whether the file is made, since the missing and the empty file both have no content
    // here.
    bool write;
    QString crc;
  };
  // Both a missing and an empty file give an empty text, not "0". The last row has the checksum
  // 0E988438, which comes out as the seven digits E988438. Its length is passed explicitly because
  // the content ends in a zero byte.
  const Row rows[] = {
    {"missing", {}, false, ""},
    {"empty", {}, true, ""},
    {"one zero byte", QByteArray(1, '\0'), true, "D202EF8D"},
    {"leading zero", QByteArray("\x07\x00", 2), true, "E988438"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const QString path = music + r.name;
    if (r.write) root.write("music/" + QString::fromLatin1(r.name), r.content);
    EXPECT_EQ(modGeneral::Get_FileCRC(path), r.crc);
  }
}

}  // namespace
