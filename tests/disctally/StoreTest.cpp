// The catalogue tables: discs and files stored, read, changed and removed, with the text users
// type (apostrophes included), and passwords kept hashed.

#include "DisctallyFixture.h"

#include "platform/db/SqlQuote.h"

using namespace disctally_testing;
using disctally::CDRecord;
namespace modDB = disctally::modDB;

namespace {

// Calls the catalogue functions of modDB directly, without a window, on an open library. Discs go
// in through Add_CD and files through addFileRow; the tests then read them back through the lookup
// functions or with plain SQL. Results arrive in shared variables: CurrentCD for one disc, CDList
// for the discs and CDFiles for the files, the last two filled from position 1. LastPassword is
// shared as well and decides whether searches see the files of a locked disc.
class StoreTest : public DisctallyTest {
protected:
  void SetUp() override { openLibrary(); }
  // The password is stored as it is handed over, so a caller that wants it hashed does that first.
  // A failed assertion leaves this helper but not the test that called it.
  void addDisc(const QString& id, const QString& label, const QString& password = QString()) {
    CDRecord cd;
    cd.cdid = id;
    cd.label = label;
    cd.password = password;
    ASSERT_TRUE(modDB::Add_CD(cd));
  }
};

TEST_F(StoreTest, AnEmptyCatalogueHasNoDiscsAndKeepsTheListsAsTheyWere) {
  // An old entry is put in beforehand, because a list that was empty anyway could not show that a
  // load without discs leaves it alone.
  modDB::CDList = {QString(), QStringLiteral("OLD")};
  EXPECT_EQ(modDB::Load_CDs(), 0);
  EXPECT_EQ(modDB::Load_CDs(3), 0);
  EXPECT_EQ(modDB::CDList, (QStringList{QString(), QStringLiteral("OLD")}));
  EXPECT_EQ(modDB::Load_Extensions(), 0);
  EXPECT_EQ(modDB::Find_DuplicateFiles(), 0);
  EXPECT_FALSE(modDB::CD_Exists(QStringLiteral("1A2B3C4D")));
}

TEST_F(StoreTest, ApostrophesInEveryTextWork) {
  addDisc(QStringLiteral("1A2B3C4D"), QStringLiteral("Bob's disc"));
  // No label is set in this record, and the disc must still be called "Bob's disc" afterwards: the
  // update leaves the label as it was.
  CDRecord changed;
  changed.mylabel = QStringLiteral("Mum's photos");
  changed.comment = QStringLiteral("Don't lose it\nline 2");
  changed.category = 3;
  modDB::Update_Record(QStringLiteral("1A2B3C4D"), changed);
  modDB::Update_Password(QStringLiteral("1A2B3C4D"), QStringLiteral("it's mine"));
  modDB::addFileRow(QStringLiteral("1A2B3C4D"), QStringLiteral("rock'n'roll.mp3"), QStringLiteral("/O'Brien/"),
                    QStringLiteral("1 KB "), QStringLiteral("mp3"));

  ASSERT_TRUE(modDB::Get_CDinfo(QStringLiteral("1A2B3C4D")));
  EXPECT_EQ(modDB::CurrentCD.label, QStringLiteral("Bob's disc"));
  EXPECT_EQ(modDB::CurrentCD.mylabel, QStringLiteral("Mum's photos"));
  EXPECT_EQ(modDB::CurrentCD.comment, QStringLiteral("Don't lose it\nline 2"));
  EXPECT_EQ(modDB::CurrentCD.category, 3);
  EXPECT_TRUE(modDB::passwordMatches(modDB::CurrentCD.password, QStringLiteral("it's mine")));
  // The function takes the key of a tree node, prefix included, and finds the folder without its
  // closing slash although the row stores "/O'Brien/".
  EXPECT_EQ(modDB::Get_CDFiles(QStringLiteral("key=1A2B3C4D"), QStringLiteral("/O'Brien")), 1);
  EXPECT_EQ(modDB::CDFiles[1].fullname, QStringLiteral("/O'Brien/rock'n'roll.mp3"));
  EXPECT_EQ(modDB::Get_FolderPaths(QStringLiteral("1A2B3C4D")), QStringList{QStringLiteral("/O'Brien/")});
  // The disc has had a password since Update_Password, so the search finds its file when the
  // matching one is remembered.
  modDB::LastPassword = QStringLiteral("it's mine");
  EXPECT_EQ(modDB::Search_CDFiles(QStringLiteral("k'n'r")), 1);
  EXPECT_EQ(modDB::Search_CDFiles(QStringLiteral("[x]")), 0);
  EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(StoreTest, ADeletedDiscLeavesNoRowInEitherTable) {
  addDisc(QStringLiteral("AAAA"), QStringLiteral("A"));
  addDisc(QStringLiteral("BBBB"), QStringLiteral("B"));
  // Two rows for the disc to be deleted and one for the other, so a delete that stops at one row
  // or goes too far shows in the counts.
  for (const char* id : {"AAAA", "AAAA", "BBBB"})
    modDB::addFileRow(QString::fromLatin1(id), QStringLiteral("f"), QStringLiteral("/"), QString(), QString());
  modDB::Delete_CD(QStringLiteral("AAAA"));
  EXPECT_EQ(count(QStringLiteral("select count(*) from cds where cdid = 'AAAA'")), 0);
  EXPECT_EQ(count(QStringLiteral("select count(*) from cd_files where cdid = 'AAAA'")), 0);
  EXPECT_EQ(count(QStringLiteral("select count(*) from cd_files where cdid = 'BBBB'")), 1);
  EXPECT_EQ(modDB::Load_CDs(), 1);
  EXPECT_EQ(modDB::CDList, (QStringList{QString(), QStringLiteral("BBBB")}));
}

TEST_F(StoreTest, ANewDiscGetsCategoryZeroAndCountsByItsExactId) {
  addDisc(QStringLiteral("1A2B3C4D"), QStringLiteral("L"));
  // The query returns the category itself, so 0 is its value here and not a number of rows.
  EXPECT_EQ(count(QStringLiteral("select category from cds")), 0);
  EXPECT_EQ(modDB::Load_CDs(0), 1);
  EXPECT_EQ(modDB::Load_CDs(1), 0);
  EXPECT_TRUE(modDB::CD_Exists(QStringLiteral("1A2B3C4D")));
  EXPECT_FALSE(modDB::CD_Exists(QStringLiteral("1A2B")));
  // Small letters find the id, but the beginning of an id does not count as a match.
  EXPECT_EQ(modDB::Get_CDIDCount(QStringLiteral("1a2b3c4d")), 1);
  EXPECT_EQ(modDB::Get_CDIDCount(QStringLiteral("1A2B")), 0);
}

TEST_F(StoreTest, DuplicatesGroupNamesIgnoringCaseAndLeaveOutLockedDiscs) {
  addDisc(QStringLiteral("OPEN"), QStringLiteral("Open"));
  addDisc(QStringLiteral("LOCKED"), QStringLiteral("Locked"), modDB::hashPassword(QStringLiteral("secret")));
  // Song.mp3 is twice on the open disc, a.doc twice on the locked one, and single.txt once on
  // both, so its pair exists only when both discs are visible.
  const struct {
    const char* cdid;
    const char* name;
  } rows[] = {{"OPEN", "Song.mp3"}, {"OPEN", "song.MP3"}, {"OPEN", "single.txt"},
              {"LOCKED", "single.txt"}, {"LOCKED", "a.doc"}, {"LOCKED", "A.DOC"}};
  for (const auto& r : rows)
    modDB::addFileRow(QString::fromLatin1(r.cdid), QString::fromLatin1(r.name), QStringLiteral("/"), QString(), QString());

  // The two songs alone. single.txt has its partner on the locked disc and so is not reported as a
  // duplicate.
  ASSERT_EQ(modDB::Find_DuplicateFiles(), 2);
  EXPECT_EQ(modDB::CDFiles[1].cdid, QStringLiteral("OPEN"));
  EXPECT_EQ(modDB::CDFiles[2].cdid, QStringLiteral("OPEN"));
  EXPECT_EQ(modDB::CDFiles[1].filename.toLower(), QStringLiteral("song.mp3"));
  EXPECT_EQ(modDB::Search_CDFiles(QString()), 3);

  modDB::LastPassword = QStringLiteral("secret");
  // With the password remembered, the three pairs give 2 + 2 + 2 = 6 rows.
  EXPECT_EQ(modDB::Find_DuplicateFiles(), 6);
  EXPECT_EQ(modDB::Search_CDFiles(QStringLiteral("SINGLE")), 2);
}

TEST_F(StoreTest, PasswordsAreStoredHashedAndALegacyPlainOneStillMatches) {
  const QString stored = modDB::hashPassword(QStringLiteral("Pa$$word"));
  EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2$")));
  EXPECT_NE(stored, modDB::hashPassword(QStringLiteral("Pa$$word"))) << "each hash has its own salt";
  // Letter case matters for hashed and for plain passwords. A disc without a password matches
  // nothing, not even an empty entry, and a text that begins like a hash but cannot be read as one
  // is a plain mismatch.
  const struct {
    const char* name;
    QString stored;
    const char* typed;
    bool matches;
  } cases[] = {
      {"hashed, right", stored, "Pa$$word", true},
      {"hashed, other case", stored, "pa$$word", false},
      {"hashed, empty", stored, "", false},
      {"legacy plain, right", QStringLiteral("plain"), "plain", true},
      {"legacy plain, wrong", QStringLiteral("plain"), "Plain", false},
      {"no password", QString(), "", false},
      {"damaged hash", QStringLiteral("pbkdf2$x$00$00"), "x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(modDB::passwordMatches(c.stored, QString::fromUtf8(c.typed)), c.matches);
  }
}

}  // namespace
