// Playlists the library writes on its own: the automatic playlist of a quick search, one
// playlist per category value, and random picks.

#include "library/modDB_Stats.h"
#include "playback/modDB_Playlists.h"
#include "platform/base/TextFile.h"
#include "tests/mainwindow/BrowsingFixture.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QSet>

namespace {

// Runs the code that writes playlists and reads the .m3u files back from disk, checking both which
// files appear below a folder and which track paths each one holds. A test first adds tracks, tree
// nodes or cache files, then calls the writer, then compares results as lists relative to the
// output folder. The auto-save switch lives in the global app::settings, so a test that turns it
// on relies on TearDown to turn it off.
class GeneratedPlaylistsTest : public testing_support::BrowsingTest {
protected:
  void TearDown() override {
    app::settings.AutoSavePlaylistsEnabled = false;
    BrowsingTest::TearDown();
  }
  // The paths of a playlist (its header line left out); "<missing>" when there is no file.
  QStringList paths(const QString& file) {
    QStringList lines;
    if (!textfile::readLines(file, lines)) return {"<missing>"};
    // An empty file gives an empty list, which stays distinct from "<missing>".
    if (!lines.isEmpty() && lines.first().startsWith("#EXTM3U")) lines.removeFirst();
    return lines;
  }
  QStringList written(const QString& folder) {
    QStringList out;
    // The folder must end in a slash, because its length is cut from each path found:
    // "…/auto/Artist/A/Alpha.m3u" becomes "Artist/A/Alpha.m3u". A folder that does not exist gives
    // an empty list.
    QDirIterator it(folder, {"*.m3u"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next().mid(folder.size());
    // Directory iteration has no fixed order, so sorting is what allows a comparison with a
    // literal list.
    out.sort();
    return out;
  }
};

}  // namespace

TEST_F(GeneratedPlaylistsTest, QuickSearchWritesTheAutomaticPlaylistOfTheSelectedNode) {
  const int a = addTrack("Alpha", "One", "Pop", 1990, 0, 0);
  addTrack("Beta", "Two", "Pop", 1991, 0, 0);
  modTreeview::Populate_Node("Artist\\A");
  selectNode("Artist\\A\\Alpha");
  // The slash keeps the number whole: "/1.mp3" is not part of "/11.mp3".
  window.txtQuickSearch->setText(QStringLiteral("/%1.mp3").arg(a));

  window.cmdQuickSearch_Click();  // the setting is off
  EXPECT_TRUE(written(app::UserPlaylistFolder + "auto/").isEmpty());

  app::settings.AutoSavePlaylistsEnabled = true;
  window.Use_Treeview("Artist\\A\\Alpha");  // a tree view never writes one
  EXPECT_TRUE(written(app::UserPlaylistFolder + "auto/").isEmpty());
  window.cmdQuickSearch_Click();
  EXPECT_EQ(written(app::UserPlaylistFolder + "auto/"), QStringList{"Artist/A/Alpha.m3u"});
  EXPECT_EQ(paths(app::UserPlaylistFolder + "auto/Artist/A/Alpha.m3u"), QStringList{fileOf(a)});
}

TEST_F(GeneratedPlaylistsTest, NodeTextsBecomeOneSafeFolderEach) {
  app::settings.AutoSavePlaylistsEnabled = true;
  modTreeview::Add_Child("Genre", "Genre\\Hip-Hop", "Hip-Hop", 4);
  // The key ends in "x" while the text is "..", so this node shows that file names come from node
  // texts and not from keys.
  modTreeview::Add_Child("Genre\\Hip-Hop", "Genre\\Hip-Hop\\x", "..", 4);
  modTreeview::Add_Child("Genre", "Genre\\a/b", "a/b", 4);
  // Displayed files count from 1; slot 0 is a filler that must not reach the playlist.
  modListview::DisplayedFiles = {QString(), "/m/1.mp3"};
  selectNode("Genre\\Hip-Hop");
  modDB::AutoCreatePlayLists();
  EXPECT_EQ(paths(app::UserPlaylistFolder + "auto/Genre/Hip-Hop.m3u"), QStringList{"/m/1.mp3"});
  selectNode("Genre\\a/b");
  modDB::AutoCreatePlayLists();
  EXPECT_TRUE(QFileInfo::exists(app::UserPlaylistFolder + "auto/Genre/a_b.m3u"));
  selectNode("Genre\\Hip-Hop\\x");
  testing_support::ScriptedDialogs dialogs;
  app::settings.ShowErrorsEnabled = true;
  modDB::AutoCreatePlayLists();  // ".." cannot be a name: reported, nothing written outside
  EXPECT_EQ(dialogs.prompts().size(), 1u);
  app::settings.ShowErrorsEnabled = false;
  // Scans from the playlist folder instead of auto/, so a file that ".." had put a level higher
  // would show up too.
  EXPECT_EQ(written(app::UserPlaylistFolder),
            (QStringList{"auto/Genre/Hip-Hop.m3u", "auto/Genre/a_b.m3u"}));
}

TEST_F(GeneratedPlaylistsTest, CategoryPlaylistsFollowTheCachesAndLeaveTheViewAlone) {
  const int a1 = addTrack("Alpha", "Vol. 2", "Rock'n Roll", 1984, 0, 0);
  const int b = addTrack("Beta", "Don't Stop", "Pop", 1984, 0, 0);
  const int a2 = addTrack("alpha", "Vol. 2", "rock'n roll", 1990, 0, 0);
  addTrack("Gamma", "G", "Jazz", 2001, 0, 0);  // not in the caches
  // Only Alpha and Beta lead to files: the placeholder, the blank line and the names without
  // tracks are passed over.
  root.write("dat/artist.dat", "Alpha\r\n<Unknown>\r\n \r\nBeta\r\nAlpha\r\nNobody\r\nAC/DC.\r\n");
  root.write("dat/Album.dat", "Vol. 2\r\nDon't Stop\r\n");
  root.write("dat/year.dat", "1984\r\n1990\r\nabc\r\n");
  root.write("dat/genre.dat", "Rock'n Roll\r\n");
  modDB::Search_For("All", QString());
  const QString view = modDB::CurrentViewSQL;
  const int history = int(modDB::ViewHistory.size());
  const QVector<RecordInfo> result = modDB::ResultRecords;

  const QString out = root.file("out/");
  const auto run = modDB::Create_CategoryPlayLists(out);
  EXPECT_EQ(written(out), (QStringList{"album/D/Don't Stop.m3u", "album/V/Vol 2.m3u", "artist/A/Alpha.m3u",
                                       "artist/B/Beta.m3u", "genre/Rock'n Roll.m3u", "year/1984.m3u",
                                       "year/1990.m3u"}));
  // Counts writes, not files: artists 3 (Alpha, Beta, Alpha), albums 2, years 2 and genre 1 make
  // 8, while the second Alpha lands on the same file and leaves 7.
  EXPECT_EQ(run.written, 8);  // Alpha twice
  // The second track is stored as "alpha", so matching a cache entry ignores case.
  EXPECT_EQ(paths(out + "artist/A/Alpha.m3u"), (QStringList{fileOf(a1), fileOf(a2)}));
  EXPECT_EQ(paths(out + "year/1984.m3u"), (QStringList{fileOf(a1), fileOf(b)}));
  EXPECT_EQ(paths(out + "genre/Rock'n Roll.m3u"), (QStringList{fileOf(a1), fileOf(a2)}));
  EXPECT_EQ(status(), "Saving genre Playlist 1 of 1");
  EXPECT_EQ(modDB::CurrentViewSQL, view);
  EXPECT_EQ(int(modDB::ViewHistory.size()), history);
  EXPECT_EQ(modDB::ResultRecords.size(), result.size());

  // Esc stops after the playlist being written.
  const auto stopped = modDB::Create_CategoryPlayLists(root.file("stop/"), nullptr, [] { return true; });
  EXPECT_TRUE(stopped.stopped);
  // The callback says stop from the start, yet one playlist exists, so it is asked after a write;
  // artists come first.
  EXPECT_EQ(written(root.file("stop/")), QStringList{"artist/A/Alpha.m3u"});
}

TEST_F(GeneratedPlaylistsTest, RandomTracks) {
  for (int i = 1; i <= 20; ++i) addTrack("A", "B", "C", 2000, 0, 0);
  modDB::Search_For("All", QString());
  QStringList all;
  for (int i = 1; i <= 20; ++i) all << modDB::ResultRecords[i].file;

  const QString five = modDB::Get_RandomTracks(5);
  ASSERT_FALSE(five.isEmpty());
  EXPECT_TRUE(five.startsWith(root.file("temp/")));
  const QStringList picked = paths(five);
  EXPECT_EQ(picked.size(), 5);
  // A set drops repeats, so five entries here mean no track was picked twice.
  EXPECT_EQ(QSet<QString>(picked.begin(), picked.end()).size(), 5);
  // Asking for all tracks, or for more than there are, gives the whole result in its own order,
  // not shuffled.
  EXPECT_EQ(paths(modDB::Get_RandomTracks(20)), all);
  EXPECT_EQ(paths(modDB::Get_RandomTracks(25)), all);
  const QString none = modDB::Get_RandomTracks(0);
  // The name is cut down to its part below the root, as root.read expects.
  EXPECT_EQ(root.read(none.mid(root.path().size())), "");
  EXPECT_TRUE(modDB::Get_RandomTracks(-1).isEmpty());

  const QVector<RecordInfo> before = modDB::ResultRecords;
  // With true the picks are also shown in the list view, while the search result keeps its size.
  const QStringList shown = paths(modDB::Get_RandomTracks(3, true));
  EXPECT_EQ(window.ListView1->itemCount(), 3);
  EXPECT_EQ(shown.size(), 3);
  // Listing a track is no play of it.
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(modDB::Get_Stat("playcount", i), 0) << i;
  EXPECT_EQ(modDB::ResultRecords.size(), before.size());
}
