/*
 * Joins files into one and splits the result again, working on files under the fixture's temporary
 * root. Join_File writes the joined file and an ini file beside it that lists the number, sizes
 * and names of the parts; Split_JoinedFiles needs that list to cut the parts out again. The
 * fixture's window catches status and percent texts, RecordingBar the progress values, and
 * ScriptedDialogs gives the answers and keeps the prompts. The lists handed to Join_File start
 * with an empty entry, so the parts count from 1, as the ini keys do.
 */
#include "core/AppGlobals.h"
#include "core/IniFile.h"
#include "core/UiHooks.h"
#include "core/modFileJoin.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>

using testing_support::RootTest;
using testing_support::ScriptedDialogs;

namespace {

// Keeps the whole series of values in order, not just the last, so a test can compare the full
// course of the progress.
class RecordingBar : public app::ProgressTarget {
public:
  bool isVisible() const override { return visible; }
  void setVisible(bool v) override { visible = v; }
  void setMaximum(int m) override { maximum = m; }
  void setValue(int v) override { values << v; }
  // back() is undefined on an empty list, so a bar that was never given a value answers 0.
  int value() const override { return values.isEmpty() ? 0 : values.back(); }
  bool visible = false;
  int maximum = 0;
  QList<int> values;
};

// Passes its own address to setHooks for as long as it lives and withdraws it in the destructor,
// so no pointer to a dead object stays behind. The hooks are global: with two alive at once, the
// first to go would also cut off the other.
class PercentLabel : public app::MainWindowHooks {
public:
  PercentLabel() { app::setHooks(this); }
  ~PercentLabel() override { app::setHooks(nullptr); }
  void setStatusText(int, const QString& text) override { status << text; }
  void setSplashStatus(const QString&) override {}
  void showPercent(const QString& caption) override { percent = caption; }
  void unloadAndEnd() override {}
  QStringList status;
  QString percent;
};

// Repeats seven consecutive characters from seed on: bytes(10, 'a') is "abcdefgabc". Seven does
// not divide the block sizes used here, so a repeated or misplaced block changes the content and
// fails the comparison.
QByteArray bytes(int n, char seed) {
  QByteArray b;
  for (int i = 0; i < n; ++i) b += static_cast<char>(seed + i % 7);
  return b;
}

// Status texts reach the hooks only while MainWindowLoaded is set, so the constructor turns it on.
// The flag is global and outlives the test, which is why the destructor turns it off again.
class FileJoinTest : public RootTest {
protected:
  FileJoinTest() {
    app::settings.ShowErrorsEnabled = true;
    app::MainWindowLoaded = true;
  }
  ~FileJoinTest() override { app::MainWindowLoaded = false; }

  // Four parts: 10 bytes, empty, two and a half blocks of 16, 5 bytes.
  QStringList makeParts() {
    contents = {bytes(10, 'a'), QByteArray(), bytes(40, 'k'), bytes(5, 'x')};
    QStringList files{QString()};
    const char* names[] = {"one.mp3", "empty.mp3", "long one.mp3", "last.mp3"};
    // The list already holds its empty entry, so contents[i] ends up in files[i + 1].
    for (int i = 0; i < 4; ++i) files << root.write(QString("in/") + names[i], contents[i]);
    return files;
  }
  QString side(const QString& joined) { return modFileJoin::SideFile(joined); }

  // What makeParts wrote, counted from 0. It stays empty in tests that do not call makeParts.
  QList<QByteArray> contents;
  PercentLabel window;
};

TEST_F(FileJoinTest, JoinThenSplitGivesBackEveryPart) {
  const QStringList files = makeParts();
  const QString joined = root.file("joined.mp3");
  RecordingBar bar;
  modFileJoin::Join_File(files, joined, 16, &bar);

  EXPECT_EQ(root.read("joined.mp3"), contents[0] + contents[1] + contents[2] + contents[3]);
  EXPECT_EQ(side(joined), root.file("joined.ini"));
  // The comparison includes the order: the total first, then for each part its size before its
  // name.
  EXPECT_EQ(ini::keys(side(joined), "vexojoinedfile"),
            (QStringList{"total", "1", "1_filename", "2", "2_filename", "3", "3_filename", "4", "4_filename"}));
  EXPECT_EQ(ini::read(side(joined), "vexojoinedfile", "total"), "4");
  EXPECT_EQ(ini::read(side(joined), "vexojoinedfile", "2"), "0");
  EXPECT_EQ(ini::read(side(joined), "vexojoinedfile", "3"), "40");
  EXPECT_EQ(ini::read(side(joined), "vexojoinedfile", "3_filename"), "long one.mp3");
  // Whole blocks only (the 8 bytes after the two blocks of 16 are not counted): 10, 10 + 0,
  // 10 + 16, 10 + 32 and 47 of 55 bytes, then 100.
  EXPECT_EQ(bar.values, (QList<int>{18, 18, 47, 76, 85, 100}));
  EXPECT_EQ(window.percent, "100 %");

  // The split runs in a folder that holds none of the parts, so no overwrite question can come up.
  // The ini file has to move along under the same base name, because its path is derived from that
  // of the joined file.
  QDir().mkpath(root.file("out"));
  QFile::copy(joined, root.file("out/joined.mp3"));
  QFile::copy(side(joined), root.file("out/joined.ini"));
  EXPECT_EQ(modFileJoin::Split_JoinedFiles(root.file("out/joined.mp3"), root.file("out/")), 4);
  const char* names[] = {"one.mp3", "empty.mp3", "long one.mp3", "last.mp3"};
  for (int i = 0; i < 4; ++i) {
    // Needed for the empty part above all: reading nothing would not by itself prove that the file
    // was made.
    EXPECT_TRUE(QFile::exists(root.file(QString("out/") + names[i]))) << names[i];
    EXPECT_EQ(root.read(QString("out/") + names[i]), contents[i]) << names[i];
  }
  EXPECT_EQ(window.status.back(), "Extracting File 4 of 4 From joined File");
}

TEST_F(FileJoinTest, PartsOfTheDefaultBlockSize) {
  // A part of two whole 4 MB blocks and a rest, next to a small one.
  const QByteArray big = bytes(2 * 4194304 + 1000, 'A');
  const QStringList files{QString(), root.write("in/big.mp3", big), root.write("in/small.mp3", "tail")};
  modFileJoin::Join_File(files, root.file("big joined.mp3"));
  EXPECT_EQ(root.read("big joined.mp3"), big + "tail");
  // The split goes back into the folder of the originals; with them still there it would ask
  // before overwriting.
  QFile::remove(files[1]);
  QFile::remove(files[2]);
  EXPECT_EQ(modFileJoin::Split_JoinedFiles(root.file("big joined.mp3"), root.file("in/")), 2);
  EXPECT_EQ(root.read("in/big.mp3"), big);
  EXPECT_EQ(root.read("in/small.mp3"), "tail");
}

TEST_F(FileJoinTest, ExistingTargetIsReplacedOnlyOnYes) {
  const QStringList files = makeParts();
  const QString joined = root.write("joined.mp3", "old");
  // A real join of these parts would write total=4, so a surviving 9 shows that declining leaves
  // the list alone as well as the joined file.
  root.write("joined.ini", "[vexojoinedfile]\r\ntotal=9\r\n");
  {
    ScriptedDialogs dialogs;
    dialogs.answer(ui::Answer::No);
    modFileJoin::Join_File(files, joined, 16);
    ASSERT_EQ(dialogs.prompts().size(), 1u);
    EXPECT_EQ(dialogs.prompts()[0].text, "File Exists\r\n\r\n" + joined + "\r\nDo You want to Replace the existing File?");
    EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Warning);
  }
  EXPECT_EQ(root.read("joined.mp3"), "old");
  EXPECT_EQ(ini::read(side(joined), "vexojoinedfile", "total"), "9");
  {
    ScriptedDialogs dialogs;
    dialogs.answer(ui::Answer::Yes);
    modFileJoin::Join_File(files, joined, 16);
  }
  EXPECT_EQ(root.read("joined.mp3").size(), 55);
  {
    ScriptedDialogs dialogs;  // a new target and an unconfirmed one ask nothing
    modFileJoin::Join_File(files, root.file("new.mp3"), 16);
    modFileJoin::Join_File(files, joined, 16, nullptr, false);
    EXPECT_TRUE(dialogs.prompts().empty());
  }
  EXPECT_EQ(root.read("new.mp3").size(), 55);
}

TEST_F(FileJoinTest, TargetOrSideFileAmongThePartsIsRefused) {
  const QStringList files{QString(), root.write("in/a.mp3", "aaaa"), root.write("in/b.ini", "bbbb")};
  // The first target is itself a part. The second is not, but its side file would be in/b.ini,
  // which is. The third would have its own path as side file, so the list and the joined data
  // would collide. All three are refused even with the replace question turned off.
  for (const QString& target : {files[1], root.file("in/b.mp3"), root.file("in/x.ini")}) {
    ScriptedDialogs dialogs;
    modFileJoin::Join_File(files, target, 0, nullptr, false);
    ASSERT_EQ(dialogs.prompts().size(), 1u) << target.toStdString();
    EXPECT_TRUE(dialogs.prompts()[0].text.startsWith("The joined file cannot replace one of the files being joined"));
  }
  EXPECT_EQ(root.read("in/a.mp3"), "aaaa");
  EXPECT_EQ(root.read("in/b.ini"), "bbbb");
  // The refusal has to come before anything is written, so no side file of the first target may
  // appear either.
  EXPECT_FALSE(QFile::exists(root.file("in/a.ini")));
  EXPECT_FALSE(QFile::exists(root.file("in/b.mp3")));
}

TEST_F(FileJoinTest, DecliningOneOverwriteStillWritesTheOthers) {
  const QStringList files{QString(), root.write("in/1.mp3", "first"), root.write("in/2.mp3", "second"),
                          root.write("in/3.mp3", "third")};
  modFileJoin::Join_File(files, root.file("j.mp3"));
  root.write("in/1.mp3", "changed1");
  root.write("in/2.mp3", "changed2");
  QFile::remove(files[3]);
  ScriptedDialogs dialogs;
  dialogs.answer(ui::Answer::Yes);
  dialogs.answer(ui::Answer::No);
  // The result is the number of parts handled, the declined one included, not the number of files
  // written. Part 3 was removed above and asks nothing, hence two prompts for three parts.
  EXPECT_EQ(modFileJoin::Split_JoinedFiles(root.file("j.mp3"), root.file("in/")), 3);
  ASSERT_EQ(dialogs.prompts().size(), 2u);
  EXPECT_EQ(dialogs.prompts()[1].text, "File already Exists.  Over Write Existing File?\r\n" + files[2]);
  EXPECT_EQ(dialogs.prompts()[1].title, "Overwrite Files");
  EXPECT_EQ(root.read("in/1.mp3"), "first");
  EXPECT_EQ(root.read("in/2.mp3"), "changed2");
  // Declining part 2 must still move past its 6 bytes: part 3 starts at 5 + 6 = 11, and a split
  // that stayed at 5 would write "secon" here.
  EXPECT_EQ(root.read("in/3.mp3"), "third");
}

TEST_F(FileJoinTest, PartNamesStayInTheDestinationFolder) {
  // Five parts of two bytes each: part 1 is "ab" and part 5 is "ij".
  root.write("j.mp3", "abcdefghij");
  root.write("j.ini",
             "[vexojoinedfile]\r\ntotal=5\r\n1=2\r\n1_filename=../../escape.mp3\r\n2=2\r\n2_filename=..\r\n"
             "3=2\r\n3_filename=\r\n4=2\r\n4_filename=/\r\n5=2\r\n5_filename=sub/dir\\name.mp3\r\n");
  QDir().mkpath(root.file("out/deep"));
  EXPECT_EQ(modFileJoin::Split_JoinedFiles(root.file("j.mp3"), root.file("out/deep/")), 5);
  QStringList written = QDir(root.file("out/deep")).entryList(QDir::Files, QDir::Name);
  // Only what follows the last slash or backslash of a listed name is used. Where that leaves no
  // usable name, as with "..", an empty name or "/", the part's number takes its place, giving
  // 2.mp3, 3.mp3 and 4.mp3.
  EXPECT_EQ(written, (QStringList{"2.mp3", "3.mp3", "4.mp3", "escape.mp3", "name.mp3"}));
  EXPECT_EQ(root.read("out/deep/escape.mp3"), "ab");
  EXPECT_EQ(root.read("out/deep/name.mp3"), "ij");
  // Two levels above out/deep is the root, where the first name would lead if it were followed as
  // written.
  EXPECT_FALSE(QFile::exists(root.file("escape.mp3")));
}

TEST_F(FileJoinTest, SplitRefusals) {
  ScriptedDialogs dialogs;
  // No side file.
  root.write("lonely.mp3", "data");
  EXPECT_EQ(modFileJoin::Split_JoinedFiles(root.file("lonely.mp3"), root.path()), 0);
  EXPECT_EQ(dialogs.prompts().back().text,
            "Error: This file cannot be Un-Joined without the following file;\r\n" + root.file("lonely.ini"));
  EXPECT_EQ(dialogs.prompts().back().title, "Error");
  // An empty joined file.
  root.write("empty.mp3", "");
  root.write("empty.ini", "[vexojoinedfile]\r\ntotal=1\r\n1=3\r\n1_filename=x.mp3\r\n");
  EXPECT_EQ(modFileJoin::Split_JoinedFiles(root.file("empty.mp3"), root.path()), 0);
  EXPECT_EQ(dialogs.prompts().back().text, "Error Join File " + root.file("empty.ini") + "Not Found.");
  EXPECT_EQ(dialogs.prompts().back().icon, ui::Icon::Critical);
  // A joined file shorter than its parts: an error, and not even the first part is written.
  root.write("short.mp3", "12345");
  root.write("short.ini", "[vexojoinedfile]\r\ntotal=2\r\n1=3\r\n1_filename=p1.mp3\r\n2=3\r\n2_filename=p2.mp3\r\n");
  // The sizes add up to 3 + 3 = 6, one more than the file holds. Part 1 alone would fit, so the
  // sum has to be checked before the first write.
  EXPECT_EQ(modFileJoin::Split_JoinedFiles(root.file("short.mp3"), root.path()), 0);
  EXPECT_EQ(dialogs.prompts().back().text,
            "Error 13 (its list of parts " + root.file("short.ini") +
                " is damaged (its parts are longer than the 5 bytes of the joined file)) in procedure "
                "Split_JoinedFiles of Module modFileJoin");
  EXPECT_FALSE(QFile::exists(root.file("p1.mp3")));
  EXPECT_FALSE(QFile::exists(root.file("p2.mp3")));
  // Values that are not numbers.
  root.write("bad.mp3", "12345");
  root.write("bad.ini", "[vexojoinedfile]\r\ntotal=2\r\n1=three\r\n");
  EXPECT_EQ(modFileJoin::Split_JoinedFiles(root.file("bad.mp3"), root.path()), 0);
  EXPECT_EQ(dialogs.prompts().back().text, "Error 13 (its list of parts " + root.file("bad.ini") +
                                               " is damaged (1=three)) in procedure Split_JoinedFiles of Module "
                                               "modFileJoin");
}

TEST_F(FileJoinTest, MissingPartIsReportedAndNoJoinedFileAppears) {
  ScriptedDialogs dialogs;
  // The missing part comes second, after one that can be read, so a target begun with the first
  // part must not be left behind.
  const QStringList files{QString(), root.write("in/a.mp3", "aaaa"), root.file("in/gone.mp3")};
  modFileJoin::Join_File(files, root.file("j.mp3"));
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text, "Error 53 (File not found) in procedure Join_File of Module modFileJoin");
  EXPECT_FALSE(QFile::exists(root.file("j.mp3")));
}

}  // namespace
