/*
 * Builds small folder trees in a temporary directory, runs a cDirEx walk over them and checks the
 * exact sequence of events it emits. The fixture turns each signal into one text line in a shared
 * list; its search helper clears that list, sets recursion, starts the walk and hands the lines
 * back for comparison. The list is read as soon as SearchFile returns, so the tests rely on the
 * walk having finished by then. The table at the end checks the two static pattern matchers
 * without touching the disk.
 */
#include "core/cDirEx.h"
#include "tests/support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A temporary tree and a walker whose events are written down as text, one line per event.
class DirExTest : public ::testing::Test {
protected:
  DirExTest() {
    base = dir.path();
    QObject::connect(&walker, &cDirEx::CurrentFolder, [this](const QString& folder) {
      events << QStringLiteral("folder %1").arg(rel(folder));
    });
    QObject::connect(&walker, &cDirEx::CurrentFile, [this](const QString& folder, const QString& name, qint32 attr) {
      // Nothing separates folder and name here because CurrentFile sends its folder with a
      // trailing slash, while CurrentFolder sends it without one: "~/" and "A.mp3" give "file
      // ~/A.mp3 0".
      events << QStringLiteral("file %1%2 %3").arg(rel(folder), name).arg(attr);
    });
    QObject::connect(&walker, &cDirEx::Finished, [this](qint32 count, qint32 result) {
      events << QStringLiteral("finished %1 %2").arg(count).arg(result);
    });
  }
  // Names that are not UTF-8 are removed too.
  ~DirExTest() override { testing_support::removeTree(QFile::encodeName(dir.path())); }

  // Paths inside the tree are shown relative to it, starting with "~".
  QString rel(const QString& path) const {
    // Only the prefix is replaced, so with base /tmp/t the path /tmp/t/Sub1 becomes "~/Sub1" and
    // base itself becomes "~". The expected lists thus do not depend on the random directory name.
    return path.startsWith(base) ? u'~' + path.mid(base.size()) : path;
  }

  // Missing parent folders are created first, since opening a QFile for writing does not create
  // them. A failed ASSERT leaves only this helper; the calling test goes on.
  void make(const QString& relative, const QByteArray& bytes = "x") {
    const QString path = base + u'/' + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  void makeFolder(const QString& relative) { QDir().mkpath(base + u'/' + relative); }

  // Recursion is set on each call, so a non-recursive search does not affect the next one.
  // CaseSensitive is not reset here and stays as the test left it.
  QStringList search(const QString& relativePattern, bool recursive = true, qint32 attrs = 0, qint32 notAttrs = 0) {
    events.clear();
    walker.RecursiveSearch(recursive);
    walker.SearchFile(base + u'/' + relativePattern, attrs, notAttrs);
    return events;
  }

  QTemporaryDir dir;
  QString base;
  cDirEx walker;
  QStringList events;
};

// Event lists compared as one line each, so a failure prints them readably.
std::string lines(const QStringList& list) { return list.join(u'\n').toStdString(); }

// A folder's own matches come first, then each subfolder with everything below it, so Sub1/deep is
// finished before sub2 begins. The final 5 counts the reported files; the four folder events are
// not in it.
TEST_F(DirExTest, ReportsSortedEntriesBeforeSubFoldersDepthFirst) {
  make("b.mp3");
  make("A.mp3");
  make("c.txt");
  make("sub2/x.mp3");
  make("Sub1/y.mp3");
  make("Sub1/deep/z.mp3");
  EXPECT_EQ(lines(search("*.mp3")), lines((QStringList{
                                 "folder ~",
                                 "file ~/A.mp3 0",
                                 "file ~/b.mp3 0",
                                 "folder ~/Sub1",
                                 "file ~/Sub1/y.mp3 0",
                                 "folder ~/Sub1/deep",
                                 "file ~/Sub1/deep/z.mp3 0",
                                 "folder ~/sub2",
                                 "file ~/sub2/x.mp3 0",
                                 "finished 5 0",
                             })));
}

// A folder of ASCII names is sorted and matched by its bytes, one with any other name as text:
// both give the same order (case folded, then the bytes) and the same matches.
TEST_F(DirExTest, AsciiAndOtherNamesSortAndMatchAlike) {
  // Six of these eight match: "song.mp3.part" has a tail after the extension and "mp3" has no dot.
  // Ab precedes ab because they fold to the same text and 'A' is the smaller byte. "_x" comes
  // first because '_' sorts below the lower-case letters, though above the upper-case ones.
  const QStringList ascii{"Zed.mp3", "ab.mp3", "Ab.mp3", "_x.mp3", "b.MP3", "C.mp3", "song.mp3.part", "mp3"};
  for (const QString& name : ascii) {
    make("ascii/" + name);
    make("mixed/" + name);
  }
  // This single non-ASCII name is what makes the mixed folder take the text path. It sorts after
  // Zed, as U+00E4 lies above 'z'.
  make(QStringLiteral("mixed/äb.Mp3"));
  QStringList expected{"folder ~"};
  for (const QString& folder : {QStringLiteral("ascii"), QStringLiteral("mixed")}) {
    expected << "folder ~/" + folder;
    for (const char* name : {"_x.mp3", "Ab.mp3", "ab.mp3", "b.MP3", "C.mp3", "Zed.mp3"})
      expected << QStringLiteral("file ~/%1/%2 0").arg(folder, QString::fromLatin1(name));
  }
  // Six matches in ascii and seven in mixed make 13.
  expected << QStringLiteral("file ~/mixed/äb.Mp3 0") << "finished 13 0";
  EXPECT_EQ(lines(search("*.MP3")), lines(expected));
}

// A folder among the entries is reported through CurrentFile with attribute 16 and counted, even
// when recursion is off and it is not entered.
TEST_F(DirExTest, TrailingSlashTakesEveryNameWithoutRecursion) {
  make("music/README");
  make("music/song.mp3");
  make("music/inner/deeper.mp3");
  EXPECT_EQ(lines(search("music/", false)), lines((QStringList{
                                         "folder ~/music",
                                         "file ~/music/inner 16",
                                         "file ~/music/README 0",
                                         "file ~/music/song.mp3 0",
                                         "finished 3 0",
                                     })));
}

// Without the slash the last part is a name pattern and the search starts in its parent. The
// folder Music is therefore a match in itself, and is then entered like other subfolders, where
// a.mp3 does not match.
TEST_F(DirExTest, PathWithoutTrailingSlashLooksForItsOwnName) {
  make("Music/a.mp3");
  make("other/music");
  EXPECT_EQ(lines(search("Music")), lines((QStringList{
                                 "folder ~",
                                 "file ~/Music 16",
                                 "folder ~/Music",
                                 "folder ~/other",
                                 "file ~/other/music 0",
                                 "finished 2 0",
                             })));
}

TEST_F(DirExTest, PatternsIgnoreCaseUnlessCaseSensitive) {
  make("SONG.MP3");
  make("tune.mp3");
  make("tune.mp3.part");
  EXPECT_EQ(lines(search("*.mp3", false)), lines((QStringList{"folder ~", "file ~/SONG.MP3 0", "file ~/tune.mp3 0", "finished 2 0"})));
  // With case respected, SONG.MP3 drops out and the count falls from 2 to 1.
  walker.CaseSensitive(true);
  EXPECT_EQ(lines(search("*.mp3", false)), lines((QStringList{"folder ~", "file ~/tune.mp3 0", "finished 1 0"})));
  EXPECT_TRUE(walker.CaseSensitive());
}

// 1121 means there was no folder to search, and no folder event comes before it. 1122 means
// folders were walked but nothing matched.
TEST_F(DirExTest, StatusesOfMissingAndEmptySearches) {
  makeFolder("empty/a/b");
  make("empty/a/notes.txt");

  events.clear();
  walker.SearchFile(QString());
  EXPECT_EQ(lines(events), lines(QStringList{"finished 0 1121"}));

  EXPECT_EQ(lines(search("missing/*.mp3")), lines(QStringList{"finished 0 1121"}));
  EXPECT_EQ(lines(search("missing/")), lines(QStringList{"finished 0 1121"}));
  // A file is no folder to search in.
  make("file.txt");
  EXPECT_EQ(lines(search("file.txt/*.mp3")), lines(QStringList{"finished 0 1121"}));

  EXPECT_EQ(search("empty/*.mp3"),
            (QStringList{"folder ~/empty", "folder ~/empty/a", "folder ~/empty/a/b", "finished 0 1122"}));
}

// The current folder belongs to the whole process, so it is put back before the result is checked.
// The reported paths are absolute and have the ".." resolved.
TEST_F(DirExTest, RelativePathsAreTakenAgainstTheCurrentFolder) {
  make("rel/one.mp3");
  const QString saved = QDir::currentPath();
  QDir::setCurrent(base);
  events.clear();
  walker.SearchFile(QStringLiteral("rel/../rel/*.MP3"));
  QDir::setCurrent(saved);
  EXPECT_EQ(lines(events), lines((QStringList{"folder ~/rel", "file ~/rel/one.mp3 0", "finished 1 0"})));
}

// Links carry 1024, and a link to a folder adds 16, giving 1040 for loop. A dangling link is still
// reported and counted. Entering loop would lead back into top, so no folder event for it may
// appear.
TEST_F(DirExTest, SymbolicLinksAreReportedButNeverEntered) {
  make("top/a.mp3");
  ASSERT_TRUE(QFile::link(base + "/top", base + "/top/loop"));
  ASSERT_TRUE(QFile::link(base + "/top/a.mp3", base + "/top/link.mp3"));
  ASSERT_TRUE(QFile::link(base + "/top/gone.mp3", base + "/top/dangling.mp3"));
  EXPECT_EQ(lines(search("top/")), lines((QStringList{
                                "folder ~/top",
                                "file ~/top/a.mp3 0",
                                "file ~/top/dangling.mp3 1024",
                                "file ~/top/link.mp3 1024",
                                "file ~/top/loop 1040",
                                "finished 4 0",
                            })));
}

TEST_F(DirExTest, EachReportCarriesTheSizeOfARegularFile) {
  make("z/a.mp3", "12345");
  make("z/empty.mp3", "");
  make("z/sub.mp3/x");
  ASSERT_TRUE(QFile::link(base + "/z/a.mp3", base + "/z/link.mp3"));
  ASSERT_TRUE(QFile::link(base + "/z/gone.mp3", base + "/z/dangling.mp3"));
  QStringList sizes;
  // The size is read inside the handler because it belongs to the report being delivered; once the
  // walk is over it is -1 again.
  QObject::connect(&walker, &cDirEx::CurrentFile, [&](const QString&, const QString& name) {
    sizes << QStringLiteral("%1 %2").arg(name).arg(walker.CurrentFileSize());
  });
  search("z/*.mp3", false);
  // A link gives the size of its target, here 5. Folders and dangling links give -1, which keeps
  // them distinct from an empty file's 0.
  EXPECT_EQ(lines(sizes), lines((QStringList{"a.mp3 5", "dangling.mp3 -1", "empty.mp3 0", "link.mp3 5", "sub.mp3 -1"})));
  EXPECT_EQ(walker.CurrentFileSize(), -1);
}

TEST_F(DirExTest, AttributesAndAttributeFilters) {
  make("f/.hidden.mp3");
  make("f/locked.mp3");
  make("f/plain.mp3");
  make("f/sub.mp3/inside.txt");
  // Taking away the write permission is what gives this file attribute 1; the leading dot gives
  // .hidden.mp3 its 2.
  QFile::setPermissions(base + "/f/locked.mp3", QFile::ReadOwner | QFile::ReadGroup);
  EXPECT_EQ(lines(search("f/*.mp3", false)), lines((QStringList{
                                          "folder ~/f",
                                          "file ~/f/.hidden.mp3 2",
                                          "file ~/f/locked.mp3 1",
                                          "file ~/f/plain.mp3 0",
                                          "file ~/f/sub.mp3 16",
                                          "finished 4 0",
                                      })));
  // The third argument demands attributes: only the entry that has the directory bit remains.
  EXPECT_EQ(search("f/*.mp3", false, cDirEx::AttrDirectory),
            (QStringList{"folder ~/f", "file ~/f/sub.mp3 16", "finished 1 0"}));
  // The fourth argument excludes an entry that has either bit: .hidden.mp3 goes for 2, sub.mp3 for
  // 16, and two of the four remain.
  EXPECT_EQ(search("f/*.mp3", false, 0, cDirEx::AttrDirectory | cDirEx::AttrHidden),
            (QStringList{"folder ~/f", "file ~/f/locked.mp3 1", "file ~/f/plain.mp3 0", "finished 2 0"}));
  // Nothing qualifies: the count decides, not the listing.
  EXPECT_EQ(lines(search("f/*.mp3", false, cDirEx::AttrReparsePoint)), lines((QStringList{"folder ~/f", "finished 0 1122"})));
}

TEST_F(DirExTest, StopFromHandlersEndsTheWalk) {
  make("s/1.mp3");
  make("s/2.mp3");
  make("s/deeper/3.mp3");

  // From CurrentFile: the count so far and 1120, no event after the one that stopped it.
  auto stopper = QObject::connect(&walker, &cDirEx::CurrentFile, [this] { walker.StopSearch(); });
  // The fixture's handler was connected first and so runs before the stopper, which is why the
  // file that triggers the stop is still in the list and in the count.
  EXPECT_EQ(lines(search("s/*.mp3")), lines((QStringList{"folder ~/s", "file ~/s/1.mp3 0", "finished 1 1120"})));
  QObject::disconnect(stopper);

  // From CurrentFolder, before any entry: stopped, not "nothing found".
  stopper = QObject::connect(&walker, &cDirEx::CurrentFolder, [this] { walker.StopSearch(); });
  EXPECT_EQ(lines(search("s/*.mp3")), lines((QStringList{"folder ~/s", "finished 0 1120"})));
  QObject::disconnect(stopper);

  // From another part of the program while the walk lets pending events run.
  QTimer::singleShot(0, &walker, [this] { walker.StopSearch(); });
  const QStringList stopped = search("s/*.mp3");
  EXPECT_EQ(stopped.last(), "finished 0 1120");

  // The next search starts again at 0.
  EXPECT_EQ(search("s/*.mp3").last(), "finished 3 0");
}

TEST_F(DirExTest, NamesThatAreNotUtf8AreToldApartAndNotCounted) {
  make("u/ok.mp3");
  make("u/\uFFFD real replacement character.mp3");  // valid UTF-8 that holds U+FFFD
  // Paths are built as bytes from here on, because a QString could not carry the invalid names to
  // the system calls unchanged.
  const QByteArray raw = QFile::encodeName(base) + "/u/";
  auto touch = [](const QByteArray& path) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
  };
  touch(raw + "bad \xff.mp3");
  // 0xE9 opens a multi-byte UTF-8 sequence that is never completed here. The folder is still
  // entered, and its name is shown with U+FFFD in place of the byte.
  ASSERT_EQ(::mkdir((raw + "sub\xe9").constData(), 0755), 0);
  touch(raw + "sub\xe9/inside.mp3");
  QList<QByteArray> unreadable;
  QObject::connect(&walker, &cDirEx::UnreadableName, [&](const QString& folder, const QByteArray& path) {
    events << QStringLiteral("unreadable in %1").arg(rel(folder));
    unreadable << path;
  });
  // Only the two readable files count. The one whose name really contains U+FFFD is an ordinary
  // match, so the walker cannot detect bad names just by looking for that character in the decoded
  // text.
  EXPECT_EQ(lines(search("u/*.mp3")),
            lines((QStringList{"folder ~/u", "unreadable in ~/u/", "file ~/u/ok.mp3 0",
                               "file ~/u/\uFFFD real replacement character.mp3 0", "folder ~/u/sub\uFFFD",
                               "unreadable in ~/u/sub\uFFFD/", "finished 2 0"})));
  // The bytes open the file.
  ASSERT_EQ(unreadable.size(), 2);
  EXPECT_EQ(unreadable[0], raw + "bad \xff.mp3");
  EXPECT_EQ(unreadable[1], raw + "sub\xe9/inside.mp3");
  EXPECT_EQ(::access(unreadable[1].constData(), R_OK), 0);
}

// The exception does not reach the caller of SearchFile: the walk ends with 1123, and the file
// being reported when it was thrown is already counted.
TEST_F(DirExTest, AFailureInsideTheWalkEndsItWithError) {
  make("e/1.mp3");
  make("e/2.mp3");
  QObject::connect(&walker, &cDirEx::CurrentFile, [] { throw std::runtime_error("handler failed"); });
  EXPECT_EQ(lines(search("e/*.mp3")), lines((QStringList{"folder ~/e", "file ~/e/1.mp3 0", "finished 1 1123"})));
}

// Each row: the system's case-blind match, then the case-sensitive match with its wildcards.
TEST(DirExPatternTest, SystemAndCaseSensitiveMatches) {
  struct Row {
    const char* name;
    const char* pattern;
    bool system;
    bool caseSensitive;
  };
  // In the case-sensitive match '#' stands for one digit, brackets for a set, and '!' negates it.
  // A leading '-' in a set is literal, an unclosed '[' stands for itself and "[]" matches nothing
  // at all, so "a[]b" takes "ab". The system match reads these characters literally, but lets ".*"
  // match a missing extension, so "track.*" takes "track" and not "tracks". For "*ab?" on "abcabd"
  // the star must reach past the first "ab", since stopping there would leave "abd" over.
  const Row rows[] = {
      {"README", "*.*", true, false},  // "*.*" takes a name without a dot; the literal match does not
      {"song.MP3", "*.mp3", true, false},
      {"song.mp3", "*.mp3", true, true},
      {"song.mp3x", "*.mp3", false, false},
      {"\u00c4.mp3", "\u00e4.MP3", true, false},
      {"a1.mp3", "a?.mp3", true, true},
      {"a.mp3", "a?.mp3", false, false},
      {"track", "track.*", true, false},
      {"track.ogg", "track.*", true, true},
      {"tracks", "track.*", false, false},
      {"abcabd", "*ab?", true, true},
      {"", "*", true, true},
      {"x", "", false, false},
      {"track07.mp3", "track##.mp3", false, true},
      {"trackx7.mp3", "track##.mp3", false, false},
      {"b.mp3", "[a-c].mp3", false, true},
      {"d.mp3", "[a-c].mp3", false, false},
      {"d.mp3", "[!a-c].mp3", false, true},
      {"b.mp3", "[!a-c].mp3", false, false},
      {"-", "[-x]", false, true},
      {"a[b", "a[b", true, true},
      {"ab", "a[]b", false, true},
  };
  for (const Row& row : rows) {
    // Decoding as UTF-8 matters for the row with Ä and ä, which tests case folding beyond ASCII.
    const QString name = QString::fromUtf8(row.name), pattern = QString::fromUtf8(row.pattern);
    EXPECT_EQ(cDirEx::matchesSystemPattern(name, pattern), row.system) << row.name << " ~ " << row.pattern;
    EXPECT_EQ(cDirEx::matchesLikePattern(name, pattern), row.caseSensitive) << row.name << " ~ " << row.pattern;
  }
}

}  // namespace
