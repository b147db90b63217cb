// Removing one key of a settings file: only that line goes, whatever the spelling of its name.

#include "core/IniFile.h"
#include "tests/support/TempRoot.h"

#include <QFileInfo>

using testing_support::RootTest;

// Runs removals against one file on disk, first a key that occurs twice in its section and again
// in another, then targets that do not exist, comparing bytes so that blank lines and CR LF breaks
// count too.
TEST_F(RootTest, RemoveKeyTakesOnlyThatLine) {
  const QString f = root.write("vexo.ini",
                               "[guest_PlayLists]\r\n"
                               "Rock=/x/Rock.txt\r\n"
                               "\r\n"
                               " rock = /x/other.txt\r\n"
                               "Jazz=/x/Jazz.txt\r\n"
                               "\r\n"
                               "[Other]\r\n"
                               "Rock=stays\r\n");
  // Only the first of two matching lines goes, so " rock = /x/other.txt" stays and becomes the
  // value a later read finds.
  EXPECT_TRUE(ini::removeKey(f, " GUEST_playlists ", "ROCK"));
  EXPECT_EQ(root.read("vexo.ini"),
            "[guest_PlayLists]\r\n"
            "\r\n"
            " rock = /x/other.txt\r\n"
            "Jazz=/x/Jazz.txt\r\n"
            "\r\n"
            "[Other]\r\n"
            "Rock=stays\r\n");
  // Nothing to remove counts as success, not failure.
  EXPECT_TRUE(ini::removeKey(f, "guest_PlayLists", "Missing"));
  EXPECT_TRUE(ini::removeKey(f, "NoSection", "Rock"));
  EXPECT_EQ(ini::read(f, "Other", "Rock"), "stays");
  // An absent file also answers true, and must not be created by the call.
  EXPECT_TRUE(ini::removeKey(root.file("absent.ini"), "a", "b"));
  EXPECT_FALSE(QFileInfo::exists(root.file("absent.ini")));
}
