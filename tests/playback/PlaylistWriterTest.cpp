// The playlist writer, Save Listed and Save Selected, and the path upkeep after renames.

#include "library/modDB.h"
#include "playback/modPlaylist.h"
#include "tests/playback/PlaybackFixture.h"
#include "tests/support/ReachableCopy.h"

#include <QDir>
#include <QFileInfo>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <unistd.h>

namespace {

using testing_support::PlaybackTest;

// Expected files are compared byte for byte, so the space after the second # and the CRLF are both
// part of what the writer must produce.
const QByteArray kHeader = "#EXTM3U# \r\n";

// Each test drives the real modPlaylist functions against a scratch folder, the test library and
// scripted dialogs, then compares file bytes, status text and prompts. The settings, the rename
// records and the two hooks are global state, so they are reset around each test.
class PlaylistWriterTest : public PlaybackTest {
protected:
  // The base set-up goes first because the statements below change the library it prepares. Rename
  // records left by an earlier test would otherwise be applied to this one's playlists.
  void SetUp() override {
    PlaybackTest::SetUp();
    app::settings.PlayNonRatedSongsEnabled = false;
    modPlaylist::RenamedFiles.clear();
    // Track 3 rated "Awfull", track 6 without a statistics row, track 5 not rated.
    modDB::MusicDB.execute("update tester_statstable set rating = 1 where id = 3");
    modDB::MusicDB.execute("delete from tester_statstable where id = 6");
  }
  // The txt writer registered in one test captures that test's locals by reference, so it has to
  // be removed before anything can call it again. This also runs when an ASSERT ends a test early.
  void TearDown() override {
    modPlaylist::setDriveResolver({});
    modPlaylist::setListWriter("txt", {});
    PlaybackTest::TearDown();
  }
  QString out(const QString& name) const { return root.file(name); }
};

TEST_F(PlaylistWriterTest, WritesExactBytesForEachKindOfList) {
  struct Row {
    const char* name;
    QStringList paths;
    bool filter;
    // A playlist with no entries still expects the header, so an empty value here can stand for
    // "no file" without being mistaken for an empty list.
    QByteArray expected;  // empty: no file and an empty answer
  };
  // Path lists count from 1 and entry 0 is a placeholder. A list holding nothing but entry 0
  // therefore gives no file, while a list with no elements at all gives the header. In the third
  // row "/zero.mp3" is dropped and the empty entry 2 becomes a bare CRLF between the two paths.
  const std::vector<Row> rows{
      {"no elements: the header alone", {}, false, kHeader},
      {"upper bound 0: nothing", {"/music/abba/SOS.mp3"}, false, {}},
      {"entry 0 is never written", {"/zero.mp3", "/music/abba/SOS.mp3", "", "/not/in/library.mp3"}, false,
       kHeader + "/music/abba/SOS.mp3\r\n\r\n/not/in/library.mp3\r\n"},
      {"filter: outside the library, an empty entry and Awfull left out; unrated and no statistics stay",
       {"", "/music/abba/SOS.mp3", "/not/in/library.mp3", "", "/music/abc/The Look of Love.mp3",
        "/music/updown/Side One.mp3", "/music/fifty/Half.mp3", "/music/obrien/Irish Rover.mp3"},
       true,
       kHeader + "/music/abba/SOS.mp3\r\n/music/updown/Side One.mp3\r\n/music/fifty/Half.mp3\r\n"
                 "/music/obrien/Irish Rover.mp3\r\n"},
      {"filter: paths differing in case are other files", {"", "/MUSIC/abba/SOS.mp3", "/music/case/song.mp3"}, true,
       kHeader + "/music/case/song.mp3\r\n"},
      {"text outside Latin-1 as UTF-8", {"", "/music/ümlaut/Żółw.mp3"}, false, kHeader + "/music/ümlaut/Żółw.mp3\r\n"},
      {"a path holding a line break is left out", {"", "/music/two\nlines.mp3", "/music/abba/SOS.mp3", "/music/cr\r.mp3"},
       false, kHeader + "/music/abba/SOS.mp3\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    app::settings.PlayNonRatedSongsEnabled = row.filter;
    // The row's offset from the start of the vector numbers the file, 0.m3u to 6.m3u, so no row
    // sees another's output. This needs the loop to iterate by reference; a copied row would have
    // an unrelated address.
    const QString file = out(QStringLiteral("lists/%1.m3u").arg(&row - rows.data()));
    // The folder has to exist beforehand, since the writer answers with an empty name when the
    // target's folder is missing.
    QDir().mkpath(root.file("lists"));
    const QString answer = modPlaylist::Save_PlayList(row.paths, file, false);
    if (row.expected.isEmpty()) {
      EXPECT_EQ(answer, "");
      EXPECT_FALSE(QFileInfo::exists(file));
    } else {
      EXPECT_EQ(answer, file);
      EXPECT_EQ(bytes(file), row.expected);
    }
  }
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(PlaylistWriterTest, AllLeftOutWritesTheHeaderUnlessTheCallerPlaysIt) {
  app::settings.PlayNonRatedSongsEnabled = true;
  // With the filter on, entry 1 goes because it is not in the library and entry 2 because SetUp
  // rated it 1. Entry 0 is not counted, which is why leftOut is 2 below and not 3.
  const QStringList paths{"", "/not/in/library.mp3", "/music/abc/The Look of Love.mp3"};
  EXPECT_EQ(modPlaylist::Save_PlayList(paths, out("a.m3u"), false), out("a.m3u"));
  EXPECT_EQ(bytes(out("a.m3u")), kHeader);

  modPlaylist::PlaylistWriteOptions forPlay;
  forPlay.askOverwrite = false;
  forPlay.skipWhenAllLeftOut = true;
  const modPlaylist::PlaylistWrite w = modPlaylist::Write_PlayList(paths, out("b.m3u"), forPlay);
  EXPECT_EQ(w.file, "");
  EXPECT_EQ(w.leftOut, 2);
  // An empty file name with failed unset lets a caller tell "nothing left to play" from a write
  // that went wrong.
  EXPECT_FALSE(w.failed);
  EXPECT_FALSE(QFileInfo::exists(out("b.m3u")));
}

TEST_F(PlaylistWriterTest, AsksBeforeReplacingANonEmptyFile) {
  const QStringList paths{"", "/new.mp3"};
  const QString file = root.write("old.m3u", "old\r\n");
  // The answer is queued before the call, because the question is put and answered inside
  // Save_PlayList.
  dialogs.answer(ui::Answer::No);
  EXPECT_EQ(modPlaylist::Save_PlayList(paths, file), "");
  EXPECT_EQ(bytes(file), "old\r\n");
  // An ASSERT rather than an EXPECT, since indexing an empty prompt list below would be undefined
  // behaviour.
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text, "File Exists.\r\n" + file + "\r\nOverwrite Existing file?");
  EXPECT_EQ(dialogs.prompts()[0].title, "Overwrite");
  EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Warning);
  EXPECT_EQ(dialogs.prompts()[0].buttons, ui::Buttons::YesNo);

  dialogs.answer(ui::Answer::Yes);
  EXPECT_EQ(modPlaylist::Save_PlayList(paths, file), file);
  EXPECT_EQ(bytes(file), kHeader + "/new.mp3\r\n");
  // An empty file counts as missing: no question.
  const QString empty = root.write("empty.m3u", "");
  EXPECT_EQ(modPlaylist::Save_PlayList(paths, empty), empty);
  // Still the two prompts from the No and Yes runs; the empty file added none.
  EXPECT_EQ(dialogs.prompts().size(), 2u);
}

TEST_F(PlaylistWriterTest, AnUnwritableTargetAnswersEmptyAndLeavesNothingBehind) {
  const QString file = root.write("lists/old.m3u", "old\r\n");
  const QString folderNamed = root.file("lists/a folder.m3u/");
  // The inner folder makes the target a non-empty directory, and finding it again at the end shows
  // the failed save did not replace it.
  QDir().mkpath(folderNamed + "inside");
  // Three ways to fail: the parent folder is missing, the parent is a regular file, and the name
  // is taken by a folder. chopped(1) removes the final slash so that the last target reads as a
  // file name.
  for (const QString& target : {root.file("missing/x.m3u"), file + "/x.m3u", folderNamed.chopped(1)}) {
    SCOPED_TRACE(target.toStdString());
    EXPECT_EQ(modPlaylist::Save_PlayList({"", "/a.mp3"}, target, false), "");
  }
  EXPECT_EQ(bytes(file), "old\r\n");
  // Hidden entries are listed too, so a temporary file left behind under a dotted name would show
  // up here.
  EXPECT_EQ(QDir(root.file("lists")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"a folder.m3u", "old.m3u"}));
  EXPECT_TRUE(QFileInfo(folderNamed + "inside").isDir());
}

TEST_F(PlaylistWriterTest, StrippedPathsAreRelativeToTheirVolume) {
  // The resolver answers the volume's root with its final slash. StripDrive removes that root but
  // keeps one leading slash: "/media/u/STICK/Music/a.mp3" becomes "/Music/a.mp3", and a path on
  // "/" comes out unchanged.
  modPlaylist::setDriveResolver([](const QString& path) {
    return path.startsWith("/media/u/STICK/") ? QString("/media/u/STICK/") : QString("/");
  });
  EXPECT_EQ(modPlaylist::StripDrive("/media/u/STICK/Music/a.mp3"), "/Music/a.mp3");
  EXPECT_EQ(modPlaylist::StripDrive("/home/u/Music/a.mp3"), "/home/u/Music/a.mp3");
  // The last argument turns stripping on. The empty entry at the end still gets its own blank
  // line.
  EXPECT_EQ(modPlaylist::Save_PlayList({"", "/media/u/STICK/Music/a.mp3", "/home/u/b.mp3", ""}, out("s.m3u"), false,
                                       true),
            out("s.m3u"));
  EXPECT_EQ(bytes(out("s.m3u")), kHeader + "/Music/a.mp3\r\n/home/u/b.mp3\r\n\r\n");
}

TEST_F(PlaylistWriterTest, PlsListsTheSameEntries) {
  app::settings.PlayNonRatedSongsEnabled = true;
  // Track 3 is rated 1 and filtered out, so the numbering follows the entries written: track 5
  // becomes File2, and NumberOfEntries is 2.
  listTracks({2, 3, 5});
  EXPECT_TRUE(modPlaylist::Save_Listed(out("list.pls")));
  EXPECT_EQ(bytes(out("list.pls")),
            "[playlist]\r\nFile1=/music/abba/SOS.mp3\r\nFile2=/music/updown/Side One.mp3\r\n"
            "NumberOfEntries=2\r\nVersion=2\r\n");
}

TEST_F(PlaylistWriterTest, SaveListedDispatchesByExtensionAndRecordsOnlyWhatWasWritten) {
  listTracks({1, 2});
  // The upper-case extension still selects the m3u writer, and the file keeps its name as given.
  EXPECT_TRUE(modPlaylist::Save_Listed(out("LIST.M3U")));
  EXPECT_EQ(bytes(out("LIST.M3U")), kHeader + "/music/abba/Dancing Queen.mp3\r\n/music/abba/SOS.mp3\r\n");
  EXPECT_EQ(status(), "Saved Files To Playlist.");
  EXPECT_EQ(recent.playlists.value(0), out("LIST.M3U"));

  // No writer for the type: said so, nothing recorded.
  EXPECT_FALSE(modPlaylist::Save_Listed(out("list.txt")));
  EXPECT_FALSE(QFileInfo::exists(out("list.txt")));
  EXPECT_EQ(status(), "Cannot save a list as .txt here: nothing was saved.");
  EXPECT_EQ(recent.playlists.value(0), out("LIST.M3U"));

  // A registered writer that fails, then one that succeeds.
  bool succeed = false;
  QString asked;
  modPlaylist::setListWriter("txt", [&](const QString& file, int&) {
    asked = file;
    // While succeed is false the && stops before root.write, so no file appears. root.write takes
    // a name below the root, hence the cut, and its answer is compared with the full path that was
    // asked for.
    return succeed && root.write(file.mid(root.path().size()), "text\r\n") == file;
  });
  EXPECT_FALSE(modPlaylist::Save_Listed(out("list.txt")));
  EXPECT_EQ(status(), "Could not write " + out("list.txt"));
  EXPECT_EQ(recent.playlists.value(0), out("LIST.M3U"));
  succeed = true;
  // The writer was registered as "txt" and is found for ".TXT" as well, yet it receives the path
  // with its case unchanged.
  EXPECT_TRUE(modPlaylist::Save_Listed(out("list.TXT")));
  EXPECT_EQ(asked, out("list.TXT"));
  EXPECT_EQ(recent.playlists.value(0), out("list.TXT"));
  // Saving leaves the displayed list as it was, including the empty placeholder at index 0.
  EXPECT_EQ(modListview::DisplayedFiles, (QStringList{"", "/music/abba/Dancing Queen.mp3", "/music/abba/SOS.mp3"}));
}

TEST_F(PlaylistWriterTest, SaveListedLeavesOutPathsWithALineBreakAndSaysHowMany) {
  listTracks({1});
  // The two bad rows are added between tracks 1 and 2, so track 2 in the output shows that writing
  // goes on after a path is left out.
  for (const auto& [id, path] : {std::pair{90, "/music/two\nlines.mp3"}, std::pair{91, "/music/cr\r.mp3"}}) {
    RecordInfo r;
    r.id = id;
    r.file = QString::fromUtf8(path);
    modListview::Add_ListViewItem(r);
  }
  listTracks({2});
  for (const char* name : {"list.m3u", "list.pls"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(modPlaylist::Save_Listed(out(name)));
    EXPECT_FALSE(bytes(out(name)).contains("lines.mp3"));
    EXPECT_FALSE(bytes(out(name)).contains("/music/cr"));
    EXPECT_EQ(status(), "Saved Files To Playlist. 2 tracks left out: a line break in the file name would split the entry.");
  }
  EXPECT_EQ(bytes(out("list.m3u")), kHeader + "/music/abba/Dancing Queen.mp3\r\n/music/abba/SOS.mp3\r\n");
}

TEST_F(PlaylistWriterTest, SaveSelectedWritesM3uWhateverTheExtension) {
  listTracks({1, 2, 4});
  // With nothing selected the save answers false and creates no file, not even one with a header.
  EXPECT_FALSE(modPlaylist::Save_Selected(out("none.m3u")));
  EXPECT_FALSE(QFileInfo::exists(out("none.m3u")));
  // Rows count from 1: rows 1 and 3 of the list are tracks 1 and 4.
  list.setSelected(1, true);
  list.setSelected(3, true);
  EXPECT_TRUE(modPlaylist::Save_Selected(out("sel.txt")));
  EXPECT_EQ(bytes(out("sel.txt")), kHeader + "/music/abba/Dancing Queen.mp3\r\n/music/obrien/Irish Rover.mp3\r\n");
  EXPECT_EQ(recent.playlists.value(0), out("sel.txt"));
  // Unlike .txt, which gets m3u content, .pls does switch the format.
  EXPECT_TRUE(modPlaylist::Save_Selected(out("sel.pls")));
  EXPECT_TRUE(bytes(out("sel.pls")).startsWith("[playlist]\r\nFile1=/music/abba/Dancing Queen.mp3\r\n"));
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(PlaylistWriterTest, UpdatePlaylistsReplacesEveryEqualLineOnce) {
  const QString folder = root.file("playlists/tester/");
  // The old path occurs twice to show that repeated lines are all replaced, and "/old/x.mp3
  // (live)" shows that a line must match as a whole, not by its beginning.
  const QString a = root.write("playlists/tester/a.m3u",
                               "#EXTM3U# \r\n/old/x.mp3\r\n/music/abba/SOS.mp3\r\n/old/y.mp3\r\n/old/x.mp3\r\n"
                               "/old/x.mp3 (live)\r\n\r\n");
  // A subfolder and an upper-case extension together: the search goes below the given folder and
  // ignores the extension's case.
  const QString b = root.write("playlists/tester/sub/B.M3U", "/old/x.mp3\r\n");
  // Without its leading slash this line is not equal to the recorded path, so the file must stay
  // as it is.
  const QString stripped = root.write("playlists/tester/stripped.m3u", "#EXTM3U# \r\nold/x.mp3\r\n");
  const QString untouched = root.write("playlists/tester/other.m3u", "#EXTM3U# \r\n/music/queen/Radio.mp3\r\n");
  const QByteArray strippedBefore = bytes(stripped), untouchedBefore = bytes(untouched);

  // Nothing recorded: no search, no summary, no change.
  modPlaylist::Update_PlayLists(folder);
  EXPECT_TRUE(dialogs.prompts().empty());

  // A record holds the track's id and its old path; the new path is read from the track's library
  // row when the update runs.
  modPlaylist::Add_RenamedFile(1, "/old/x.mp3");
  modPlaylist::Add_RenamedFile(2, "/old/y.mp3");
  modPlaylist::Add_RenamedFile(0, "");            // no old path: skipped
  modPlaylist::Add_RenamedFile(4, "/music/abba/SOS.mp3");  // its row has another path now... or not
  // Track 4's current path now equals its recorded old one, so the SOS line is replaced by itself.
  // Track 2 moves to "SOS moved.mp3", which is what "/old/y.mp3" turns into.
  modDB::MusicDB.execute("update mytable set file = '/music/abba/SOS.mp3' where id = 4");
  modDB::MusicDB.execute("update mytable set file = '/music/abba/SOS moved.mp3' where id = 2");
  modPlaylist::Update_PlayLists(folder);

  // Both "/old/x.mp3" lines now carry track 1's path, the "(live)" line is untouched, and the
  // blank line at the end is gone.
  EXPECT_EQ(bytes(a), "#EXTM3U# \r\n/music/abba/Dancing Queen.mp3\r\n/music/abba/SOS.mp3\r\n"
                      "/music/abba/SOS moved.mp3\r\n/music/abba/Dancing Queen.mp3\r\n/old/x.mp3 (live)\r\n");
  EXPECT_EQ(bytes(b), "/music/abba/Dancing Queen.mp3\r\n");
  EXPECT_EQ(bytes(stripped), strippedBefore);
  EXPECT_EQ(bytes(untouched), untouchedBefore);
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  const QString text = dialogs.prompts()[0].text;
  EXPECT_TRUE(text.startsWith("Updated 2 Playlists\r\n\r\n")) << text.toStdString();
  // A playlist is named once in the summary however many of its lines changed; this one had
  // several.
  EXPECT_EQ(text.count(a), 1);
  EXPECT_EQ(text.count(b), 1);
  EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Information);
  EXPECT_TRUE(modPlaylist::RenamedFiles.isEmpty());
}

TEST_F(PlaylistWriterTest, UpdateKeepsTheBytesOfTheLinesItLeavesAlone) {
  const QString folder = root.file("playlists/tester/");
  // An old Latin-1 playlist with a lone LF: only the renamed line is written anew, in Latin-1.
  const QString a = root.write("playlists/tester/a.m3u",
                               "#EXTM3U# \r\n/old/caf\xe9.mp3\r\n/music/b\xe9" "b\xe9.mp3\n/music/abba/SOS.mp3\r\n");
  // This file has a lone LF and no line end after its last line; both must survive the update.
  const QString b = root.write("playlists/tester/b.m3u", "/old/caf\xc3\xa9.mp3\n/music/\xc3\xbc.mp3");  // UTF-8
  modPlaylist::Add_RenamedFile(1, QString::fromUtf8("/old/caf\xc3\xa9.mp3"));
  modDB::MusicDB.execute(QString::fromUtf8("update mytable set file = '/music/new/Caf\xc3\xa9.mp3' where id = 1"));
  modPlaylist::Update_PlayLists(folder);
  // The same rename is written as the single byte E9 here and as C3 A9 in b, following the
  // encoding each file already had.
  EXPECT_EQ(bytes(a), "#EXTM3U# \r\n/music/new/Caf\xe9.mp3\r\n/music/b\xe9" "b\xe9.mp3\n/music/abba/SOS.mp3\r\n");
  EXPECT_EQ(bytes(b), "/music/new/Caf\xc3\xa9.mp3\n/music/\xc3\xbc.mp3");

  // A BOM stays when the first line is the one renamed.
  const QString c = root.write("playlists/tester/c.m3u", "\xEF\xBB\xBF/music/new/Caf\xc3\xa9.mp3\r\n/music/x.mp3\r\n");
  // The first update emptied the records, so the second move needs its own, with the path the
  // first one gave as the old path.
  modPlaylist::Add_RenamedFile(1, QString::fromUtf8("/music/new/Caf\xc3\xa9.mp3"));
  modDB::MusicDB.execute("update mytable set file = '/music/newer/Cafe.mp3' where id = 1");
  modPlaylist::Update_PlayLists(folder);
  EXPECT_EQ(bytes(c), "\xEF\xBB\xBF/music/newer/Cafe.mp3\r\n/music/x.mp3\r\n");
}

// A read-only playlist among writable ones. Root writes over read-only files, so as root the
// test runs itself again as a normal user, from copies of the test program and the library
// template that user can reach (the build may lie in a folder only root may enter).
TEST_F(PlaylistWriterTest, AReadOnlyPlaylistIsNamedAndTheOthersAreStillUpdated) {
  if (geteuid() == 0) {
    const QString libraryTemplate = testing_support::reachableCopy(testing_support::libraryTemplate());
    ASSERT_FALSE(libraryTemplate.isEmpty());
    QProcessEnvironment env;
    // The run as a normal user gets the copied template through this variable, because it may be
    // unable to reach the original.
    env.insert(QStringLiteral("VEXO_TEST_DB_TEMPLATE"), libraryTemplate);
    if (!testing_support::runThisTestAsNormalUser(env)) GTEST_SKIP() << "setpriv is not installed: no normal user to run as";
    // The checks below belong to the normal user's run; as root the read-only file would simply be
    // overwritten.
    return;
  }
  const QString folder = root.file("playlists/tester/");
  const QByteArray locked = kHeader + "/old/x.mp3\r\n/music/abba/SOS.mp3\r\n";
  const QString readOnly = root.write("playlists/tester/locked.m3u", locked);
  const QString writable = root.write("playlists/tester/open.m3u", "/old/x.mp3\r\n");
  // Taking away write permission is what makes this playlist fail while its neighbour in the same
  // folder succeeds.
  QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  modPlaylist::Add_RenamedFile(1, "/old/x.mp3");
  modPlaylist::Update_PlayLists(folder);

  EXPECT_EQ(bytes(readOnly), locked);
  EXPECT_EQ(bytes(writable), "/music/abba/Dancing Queen.mp3\r\n");
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  // The summary lists successes first and failures after them, and a single failure is enough to
  // change the icon from Information to Warning.
  EXPECT_EQ(dialogs.prompts()[0].text, "Updated 1 Playlists\r\n\r\n" + writable +
                                           "\r\n\r\nCould not update 1 Playlists (read-only or not writable):\r\n\r\n" +
                                           readOnly + "\r\n");
  EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Warning);
  EXPECT_EQ(modPlaylist::RenamedFiles.size(), 1);  // kept for a later run

  QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // The kept record is applied again. open.m3u no longer holds the old path, so the locked
  // playlist is the one left to change, and with no failure the records are cleared.
  modPlaylist::Update_PlayLists(folder);  // once it can be written
  EXPECT_EQ(bytes(readOnly), kHeader + "/music/abba/Dancing Queen.mp3\r\n/music/abba/SOS.mp3\r\n");
  EXPECT_TRUE(modPlaylist::RenamedFiles.isEmpty());
}

}  // namespace
