// The playlists found for the menu, the favourite list's tracks and the two recent lists.

#include "NookjukeFixture.h"
#include "tests/support/ShownText.h"

#include "core/cDirEx.h"
#include "nookjuke/modHotKey.h"
#include "nookjuke/modMRU.h"
#include "nookjuke/modSort.h"

#include <QAction>
#include <QMenu>

using namespace nookjuke_testing;

namespace {

class DiscoveryTest : public NookjukeTest {
protected:
  // Slot 0 of PlayLists is a blank placeholder, kept even when nothing is found, so the real
  // entries start at index 1 and are compared without it.
  QStringList found(nookjuke::frmMain& w) const { return w.PlayLists.mid(1); }
};

TEST_F(DiscoveryTest, LowerCaseM3uFilesOfTheWholeTreeSortedByName) {
  const QString lists = root.file(QStringLiteral("lists/"));
  const QString a = root.write(QStringLiteral("lists/a.m3u"), "x");
  const QString b = root.write(QStringLiteral("lists/x/B.m3u"), "x");
  // The upper-case extension and the .txt file must not be counted: four files are written here
  // and the count below is 2, from a.m3u at the top and B.m3u one folder down.
  root.write(QStringLiteral("lists/y/c.M3U"), "x");
  root.write(QStringLiteral("lists/y/notes.txt"), "x");
  auto w = window();
  nookjuke::modGeneral::PlaylistFolder = lists;
  w->SearchForPlaylists();
  EXPECT_EQ(w->PlayListCount, 2);
  nookjuke::modSort::Sort_ByFileName(w->PlayLists);
  EXPECT_EQ(found(*w), (QStringList{a, b}));
  EXPECT_TRUE(boxes().isEmpty());

  // Two playlists of one name keep the walker's order (folder "p" before folder "q").
  const QString p = root.write(QStringLiteral("same/p/same.m3u"), "x");
  const QString q = root.write(QStringLiteral("same/q/same.m3u"), "x");
  // Alpha.m3u sits in the later folder but must come first, which shows that the folder part of
  // the path has no weight. The two same.m3u entries have equal keys, so their order depends on a
  // stable sort.
  const QString first = root.write(QStringLiteral("same/q/Alpha.m3u"), "x");
  nookjuke::modGeneral::PlaylistFolder = root.file(QStringLiteral("same"));  // without the final "/"
  w->SearchForPlaylists();
  nookjuke::modSort::Sort_ByFileName(w->PlayLists);
  EXPECT_EQ(found(*w), (QStringList{first, p, q}));
}

TEST_F(DiscoveryTest, MissingFolderSaysSoAndNoFolderSearchesNothing) {
  auto w = window();
  nookjuke::modGeneral::PlaylistFolder = root.file(QStringLiteral("gone/"));
  w->SearchForPlaylists();
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("Path name does not exist.")});
  EXPECT_EQ(dialogs.prompts().back().icon, ui::Icon::Critical);
  EXPECT_EQ(w->PlayListCount, 0);
  EXPECT_EQ(w->PlayLists, QStringList{QString()});

  dialogs.clear();
  nookjuke::modGeneral::PlaylistFolder.clear();
  w->SearchForPlaylists();
  EXPECT_TRUE(boxes().isEmpty());
  EXPECT_EQ(w->PlayListCount, 0);
}

TEST_F(DiscoveryTest, ExitDuringTheSearchStopsItAndEndsAfterTheStartUp) {
  // Forty folders with one playlist each keep the walk going long enough for Exit to come in its
  // middle; a finished search would count 40.
  for (int i = 0; i < 40; ++i) root.write(QStringLiteral("lists/f%1/a%1.m3u").arg(i), "x");
  const QString fav = root.write(QStringLiteral("fav.m3u"), "#EXTM3U# \r\n");
  ::modIni::UseINIFile(root.file(QStringLiteral("nookjuke.ini")));
  ::modIni::WriteINI(QStringLiteral("alice"), QStringLiteral("FavPlayList"), fav);
  ::modIni::WriteINI(QStringLiteral("alice"), QStringLiteral("PlaylistFolder"), root.file(QStringLiteral("lists/")));
  auto w = window();
  bool exited = false;
  // The handler runs inside the walk, within the call to Form_Load below. The flag lets Exit be
  // triggered once, however many folders are still reported afterwards.
  QObject::connect(w->DirEx, &cDirEx::CurrentFolder, w.get(), [&] {
    if (exited) return;
    exited = true;
    w->mnuExit->trigger();  // as from the tray menu while the walk lets events run
  });
  EXPECT_FALSE(w->Form_Load());
  EXPECT_TRUE(exited);
  EXPECT_TRUE(w->unloaded());
  EXPECT_LT(w->PlayListCount, 40);
  EXPECT_FALSE(tray.isShown());
  EXPECT_EQ(nookjuke::modHotKey::IdCounter(), 0);
}

TEST_F(DiscoveryTest, FavouriteTracksAreTheExistingLinesInNameOrder) {
  const QString y = track(QStringLiteral("music/y.mp3"));
  const QString x = track(QStringLiteral("music/sub/x.mp3"));
  const QString comma = track(QStringLiteral("music/Zed, the song.mp3"));
  const QString empty = root.write(QStringLiteral("music/e.mp3"), "");
  // The header, the missing gone.mp3 and the blank line give no track. The relative sub/x.mp3 is
  // resolved against the list's own folder, music/, and the comma in the Zed name must not split
  // its line. The zero-byte e.mp3 counts because it exists. That leaves y, x, Zed and e, hence 4.
  const QString list = root.write(QStringLiteral("music/fav.m3u"),
                                  "#EXTM3U# \r\n" + y.toUtf8() + "\r\n" + root.file("music/gone.mp3").toUtf8() +
                                      "\r\nsub/x.mp3\r\n\r\n" + comma.toUtf8() + "\r\n" + empty.toUtf8() + "\r\n");
  auto w = window();
  nookjuke::modGeneral::FavPlayList = list;
  EXPECT_EQ(w->Load_Fav_Tracks(), 4);
  nookjuke::modSort::Sort_ByFileName(nookjuke::modGeneral::FavTracks);
  EXPECT_EQ(nookjuke::modGeneral::FavTracks, (QStringList{QString(), empty, x, y, comma}));
  w->Load_FavTrackMenuArray(4);
  w->Setup_FavTrackMenu(4);
  // The menu array starts at 0 while FavTracks starts at 1, so item 1 shows FavTracks[2], x.mp3,
  // with the number 2 in its caption.
  EXPECT_EQ(w->mnuPlayFavTrack[1]->text(), QStringLiteral("2.x.mp3"));
  EXPECT_EQ(w->mnuPlayFavTrack[3]->text(), QStringLiteral("4.Zed, the song.mp3"));
  EXPECT_TRUE(boxes().isEmpty());

  // Set but gone: the box, and no tracks. Not set: nothing at all.
  nookjuke::modGeneral::FavPlayList = root.file(QStringLiteral("music/none.m3u"));
  EXPECT_EQ(w->Load_Fav_Tracks(), 0);
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes()[0].startsWith(QStringLiteral("Load_Fav_Tracks()\r\n\r\n")));
  EXPECT_TRUE(boxes()[0].endsWith(QStringLiteral("ERROR CODE:  53")));
  nookjuke::modGeneral::FavPlayList.clear();
  EXPECT_EQ(w->Load_Fav_Tracks(), 0);
  EXPECT_EQ(boxes().size(), 1);
  EXPECT_EQ(nookjuke::modGeneral::FavTracks, QStringList{QString()});
}

// The expected order holds only if names are folded to lower case first: '_' is 95, before 'a' at
// 97 but after 'A' at 65, so _x precedes Alpha. 'ä' is 228 and goes last, as no locale rules
// apply. Beta and beta have equal keys and keep their input order, /b before /a, and the blank
// slot 0 stays in front.
TEST(SortByFileName, KeysAreLowerCaseNamesByCharacterCode) {
  QStringList list{QString(), QStringLiteral("/b/Beta.m3u"), QStringLiteral("/a/beta.m3u"), QStringLiteral("/z/Alpha.m3u"),
                   QStringLiteral("/c/_x.m3u"), QStringLiteral("/d/Ärger.m3u")};
  nookjuke::modSort::Sort_ByFileName(list);
  EXPECT_EQ(list, (QStringList{QString(), QStringLiteral("/c/_x.m3u"), QStringLiteral("/z/Alpha.m3u"),
                               QStringLiteral("/b/Beta.m3u"), QStringLiteral("/a/beta.m3u"), QStringLiteral("/d/Ärger.m3u")}));
}

class RecentTest : public NookjukeTest {
protected:
  RecentTest() {
    nookjuke::modINI::InitINI();
    nookjuke::modGeneral::setPlayer(&player);
  }
  // The module is handed a bare pointer to the fixture's player. This destructor runs before the
  // base class members are destroyed, so the pointer is withdrawn while the player still exists.
  ~RecentTest() override { nookjuke::modGeneral::setPlayer(nullptr); }
  // Reads the stored list rather than the menu, since the two may differ. It gives eight values in
  // key order, so index 0 is FileMRU1, the newest entry.
  QStringList keys(const QString& section) const {
    QStringList values;
    for (int n = 1; n <= 8; ++n) values.append(setting(section, QStringLiteral("FileMRU%1").arg(n)));
    return values;
  }
  static QStringList captions(const QVector<QAction*>& items) {
    QStringList texts;
    for (int i = 1; i < items.size(); ++i)
      if (items[i]->isVisible()) texts.append(items[i]->text());
    return texts;
  }
};

TEST_F(RecentTest, AddsMoveUpKeepEightAndDropDeletedFiles) {
  auto w = window();
  nookjuke::modMRU::GetFileMRU();
  EXPECT_EQ(captions(w->mnuFileMRU), QStringList{QString()});  // empty: item 1 with no caption
  w->mnuFileMRU[1]->trigger();
  EXPECT_TRUE(player.items().isEmpty());
  // An empty list's menu is disabled, not a blank strip; it opens once the list has an entry.
  EXPECT_FALSE(w->mnuRecentFiles->menuAction()->isEnabled());
  EXPECT_FALSE(w->mnuRecentPlaylists->menuAction()->isEnabled());

  QStringList tracks;
  for (int i = 1; i <= 9; ++i) tracks.append(track(QStringLiteral("music/t%1.mp3").arg(i)));
  for (int i = 0; i < 8; ++i) nookjuke::modMRU::Add_FileMRU(tracks[i]);
  EXPECT_EQ(captions(w->mnuFileMRU).first(), QStringLiteral("1.)  t8.mp3"));
  EXPECT_TRUE(w->mnuRecentFiles->menuAction()->isEnabled());
  EXPECT_FALSE(w->mnuRecentPlaylists->menuAction()->isEnabled());
  // The order becomes t3, t8, t7, t6, t5, t4, t2, t1. The old place has to go as the new one is
  // added, or t3 would be counted twice.
  nookjuke::modMRU::Add_FileMRU(tracks[2]);  // a replay moves to the top
  EXPECT_EQ(keys(QStringLiteral("MRU Files")).first(), tracks[2]);
  EXPECT_EQ(keys(QStringLiteral("MRU Files")).count(tracks[2]), 1);
  // The same path in other letter case is the same entry, kept in the newest case.
  const QString upper = track(QStringLiteral("music/T5.MP3"));  // here a file of its own
  // T5.MP3 takes the place of t5.mp3 instead of being a ninth entry, so t1 is not pushed out yet.
  nookjuke::modMRU::Add_FileMRU(upper);
  EXPECT_EQ(keys(QStringLiteral("MRU Files"))[0], upper);
  EXPECT_FALSE(keys(QStringLiteral("MRU Files")).contains(tracks[4]));
  nookjuke::modMRU::Add_FileMRU(tracks[8]);  // a ninth path drops the oldest
  const QStringList now = keys(QStringLiteral("MRU Files"));
  EXPECT_EQ(now.first(), tracks[8]);
  EXPECT_FALSE(now.contains(tracks[0]));
  EXPECT_EQ(now.size(), 8);

  // A deleted file leaves the menu at the next load and the file at the next add.
  QFile::remove(tracks[7]);
  nookjuke::modMRU::GetFileMRU();
  EXPECT_FALSE(captions(w->mnuFileMRU).contains(QStringLiteral("1.)  t8.mp3")));
  EXPECT_EQ(captions(w->mnuFileMRU).size(), 7);
  EXPECT_TRUE(keys(QStringLiteral("MRU Files")).contains(tracks[7]));
  // t9 is already on top, so this add moves nothing; it serves to have the list written again, now
  // without t8.
  nookjuke::modMRU::Add_FileMRU(tracks[8]);
  EXPECT_FALSE(keys(QStringLiteral("MRU Files")).contains(tracks[7]));

  // A click on a recent item plays it and moves nothing.
  const QStringList before = keys(QStringLiteral("MRU Files"));
  // Menu item n plays key n, which is index n - 1 in the result of keys(): item 3 is index 2, here
  // t3.mp3.
  w->mnuFileMRU[3]->trigger();
  EXPECT_EQ(player.source(), before[2]);
  EXPECT_EQ(keys(QStringLiteral("MRU Files")), before);
}

TEST_F(RecentTest, ListsAreSharedLongPathsStayWholeAndTheOtherMenuKeepsItsItems) {
  const QString longPath =
      track(QStringLiteral("music/") + QString(120, u'd') + u'/' + QString(120, u'e') + QStringLiteral("/long.m3u"));
  ASSERT_GT(longPath.size(), 250);
  const QString list = root.write(QStringLiteral("lists/a.m3u"), "x");
  auto w = window();
  nookjuke::modMRU::Add_FileMRU2(longPath);
  nookjuke::modMRU::Add_FileMRU2(list);
  EXPECT_EQ(captions(w->mnuFileMRU2), (QStringList{QStringLiteral("1.)  a.m3u"), QStringLiteral("2.)  long.m3u")}));
  EXPECT_EQ(w->mnuFileMRU2[2]->data().toString(), longPath);
  EXPECT_TRUE(w->mnuRecentPlaylists->menuAction()->isEnabled());
  // The other list's menu keeps its items when its list is empty, but is disabled.
  QFile::remove(list);
  QFile::remove(longPath);
  const QString t = track(QStringLiteral("music/t.mp3"));
  // This add goes to the track list, yet it is also what turns the playlist submenu off, since
  // both files behind that one have been deleted.
  nookjuke::modMRU::Add_FileMRU(t);
  EXPECT_EQ(captions(w->mnuFileMRU), QStringList{QStringLiteral("1.)  t.mp3")});
  EXPECT_EQ(captions(w->mnuFileMRU2).size(), 2);
  EXPECT_FALSE(w->mnuRecentPlaylists->menuAction()->isEnabled());
  // The sections belong to no user: another user's start sees them.
  nookjuke::modGeneral::setUserNameForTests(QStringLiteral("bob"));
  const QString fav = root.write(QStringLiteral("lists/fav.m3u"), "#EXTM3U# \r\n");
  ::modIni::WriteINI(QStringLiteral("bob"), QStringLiteral("FavPlayList"), fav);
  auto second = std::make_unique<nookjuke::frmMain>(&player, &tray);
  w.reset();
  ASSERT_TRUE(second->Form_Load());
  EXPECT_EQ(captions(second->mnuFileMRU), QStringList{QStringLiteral("1.)  t.mp3")});
}

}  // namespace

TEST_F(RecentTest, TrayMenuItemsShowPlaylistAndTrackNamesAsTheyAre) {
  auto w = window();
  const QStringList names = testing_support::awkwardNames();
  QStringList lists{QString()}, tracks{QString()};
  for (const QString& name : names) {
    lists << root.write(QStringLiteral("lists/") + name + QStringLiteral(".m3u"), "x\r\n");
    tracks << track(QStringLiteral("music/") + name + QStringLiteral(".mp3"));
  }
  const int n = static_cast<int>(names.size());
  nookjuke::modGeneral::FavPlayList = lists[3];  // "Tom & Jerry.m3u"
  w->PlayLists = lists;
  w->PlayListCount = n;
  w->Load_PlayListMenuArray();
  w->Setup_PlayListMenu();
  nookjuke::modGeneral::FavTracks = tracks;
  w->Load_FavTrackMenuArray(n);
  w->Setup_FavTrackMenu(n);
  // At most six names go in, below the limit of eight. The checks further down expect name i at
  // position n + 1 - i, which holds as long as there are no more than six names: with n = 6 the
  // first one added ends at 6 and the last at 1.
  for (int i = 1; i <= 6 && i <= n; ++i) {
    nookjuke::modMRU::Add_FileMRU(tracks[i]);
    nookjuke::modMRU::Add_FileMRU2(lists[i]);
  }
  using testing_support::drawnCaption;
  // In a Qt menu text a single '&' marks a shortcut letter and is not drawn, so the stored caption
  // has to differ from the file name; the comparison is made on what the user sees.
  EXPECT_EQ(drawnCaption(w->mnuPlayFavouriteList->text()), QStringLiteral("Tom & Jerry.m3u"));
  for (int i = 1; i <= n; ++i) {
    const QString& name = names[i - 1];
    SCOPED_TRACE(name.toStdString());
    // The numbering differs per menu: found playlists count from 0 with a dot and a space,
    // favourite tracks from 1 with a bare dot.
    EXPECT_EQ(drawnCaption(w->mnuPlaylist[i - 1]->text()), QString::number(i - 1) + QStringLiteral(". ") + name + QStringLiteral(".m3u"));
    EXPECT_EQ(drawnCaption(w->mnuPlayFavTrack[i - 1]->text()), QString::number(i) + u'.' + name + QStringLiteral(".mp3"));
    // The recent lists, newest first.
    EXPECT_EQ(drawnCaption(w->mnuFileMRU[n + 1 - i]->text()), QString::number(n + 1 - i) + QStringLiteral(".)  ") + name + QStringLiteral(".mp3"));
    EXPECT_EQ(drawnCaption(w->mnuFileMRU2[n + 1 - i]->text()), QString::number(n + 1 - i) + QStringLiteral(".)  ") + name + QStringLiteral(".m3u"));
  }
}
