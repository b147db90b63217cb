/*
 * Adds entries to the three recent lists, or loads them from the settings, and compares what
 * arrives in the window's list, in its menu items and in the twenty numbered keys of the section.
 * A recording window registers itself as the host when the fixture is built, and the list code
 * reaches its lists and menus through that host. Files and playlists are shown by file name and
 * need a file on disk to appear, whereas views are plain backslash paths.
 */
#include "core/IniFile.h"
#include "core/modIni.h"
#include "core/modMRU.h"
#include "tests/support/TempRoot.h"

#include <QMap>

using modMRU::RecentList;
using testing_support::RootTest;

namespace {

// An item counts as visible by default, so a test that expects a hidden one passes only if the
// list code really hid it.
struct Item {
  QString caption, tag;
  bool visible = true;
};

// The main window's side: three lists and their menus, recorded.
class FakeWindow : public modMRU::Host {
public:
  FakeWindow() { modMRU::setHost(this); }
  ~FakeWindow() override { modMRU::setHost(nullptr); }
  // Hands out a pointer into the map, so the list code changes the recorded list directly; the
  // first request for a list creates it empty.
  QStringList* recentList(RecentList which) override { return &lists[which]; }
  void showMenuItem(RecentList which, int index, const QString& caption, const QString& tag) override {
    menus[which][index] = {caption, tag, true};
  }
  // Indexing creates an item that was never shown, so hidden positions are recorded and counted
  // too.
  void hideMenuItem(RecentList which, int index) override { menus[which][index].visible = false; }
  QStringList visibleCaptions(RecentList which) const {
    QStringList out;
    // The map runs by ascending index, so the captions come out in menu order.
    for (const Item& item : menus[which])
      if (item.visible) out << item.caption;
    return out;
  }
  QMap<RecentList, QStringList> lists;
  QMap<RecentList, QMap<int, Item>> menus;
};

QString key(int i) { return QStringLiteral("FileMRU%1").arg(i); }

class RecentListsTest : public RootTest {
protected:
  // The twenty keys of the section as the file holds them.
  QStringList stored(const QString& section) {
    // GetINI also gives empty text for a key that is absent, so the presence of each key is
    // checked separately.
    QStringList out;
    for (int i = 1; i <= 20; ++i) {
      EXPECT_TRUE(ini::contains(modIni::IniFile, section, key(i))) << i;
      out << modIni::GetINI(section, key(i));
    }
    return out;
  }
  FakeWindow window;
};

// After the four first adds the list is A\1, c\3, b\2, a\1; adding b\2 again lifts it to the front
// instead of doubling it. A\1 and a\1 differ in case and both stay.
TEST_F(RecentListsTest, AddMovesAnEqualEntryUpAndKeepsOtherCases) {
  for (const char* v : {"a\\1", "b\\2", "c\\3", "A\\1"}) modMRU::Add_FileMRU3(v);
  modMRU::Add_FileMRU3("b\\2");
  const QStringList expected{"b\\2", "A\\1", "c\\3", "a\\1"};
  EXPECT_EQ(window.lists[RecentList::Views], expected);
  QStringList keys = stored("MRU Files3");
  EXPECT_EQ(keys.mid(0, 4), expected);
  EXPECT_EQ(keys.mid(4), QStringList(16, QString()));
  EXPECT_EQ(window.visibleCaptions(RecentList::Views),
            (QStringList{"1. b\\2", "2. A\\1", "3. c\\3", "4. a\\1"}));
  EXPECT_EQ(window.menus[RecentList::Views][1].tag, "b\\2");
}

TEST_F(RecentListsTest, TwentyNewestKept) {
  for (int i = 1; i <= 21; ++i) modMRU::Add_FileMRU3(QString("view%1").arg(i));
  // With 21 adds and room for 20, view1 falls off the end and view21 stands first.
  QStringList newest;
  for (int i = 21; i >= 2; --i) newest << QString("view%1").arg(i);
  EXPECT_EQ(window.lists[RecentList::Views], newest);
  EXPECT_EQ(stored("MRU Files3"), newest);
  EXPECT_EQ(window.visibleCaptions(RecentList::Views).size(), 20);
}

// Key 3 is empty, key 4 names a missing file and key 5 was not written. Menu numbers follow the
// kept entries and not the keys, so the file under key 6 is shown as number 3.
TEST_F(RecentListsTest, LoadSkipsGapsAndVanishedFilesAndKeepsEmptyOnes) {
  const QString one = root.write("music/one.mp3", "x");
  const QString empty = root.write("music/empty & quiet.mp3", "");
  const QString gone = root.file("music/gone.mp3");
  const QString four = root.write("music/four.mp3", "x");
  modIni::WriteINI("MRU Files", key(1), one);
  modIni::WriteINI("MRU Files", key(2), empty);
  modIni::WriteINI("MRU Files", key(3), "");
  modIni::WriteINI("MRU Files", key(4), gone);
  modIni::WriteINI("MRU Files", key(6), four);
  modMRU::Load_FileMRU();
  EXPECT_EQ(window.lists[RecentList::Files], (QStringList{one, empty, four}));
  EXPECT_EQ(window.visibleCaptions(RecentList::Files),
            (QStringList{"&1.  one.mp3", "&2.  empty && quiet.mp3", "&3.  four.mp3"}));
  // The vanished file's key stays until the next add rewrites the section without gaps.
  EXPECT_EQ(modIni::GetINI("MRU Files", key(4)), gone);

  const QString added = root.file("music/not yet written.mp3");
  modMRU::Add_FileMRU(added);
  // The add rewrites all twenty keys from the loaded list, which closes the gaps and drops the
  // vanished file.
  QStringList expected{added, one, empty, four};
  expected += QStringList(16, QString());
  EXPECT_EQ(stored("MRU Files"), expected);
  // Written, but not shown while its file is missing.
  EXPECT_EQ(window.lists[RecentList::Files], (QStringList{one, empty, four}));
  EXPECT_FALSE(window.menus[RecentList::Files][4].visible);
}

TEST(RecentListRule, ShorterListsThatIgnoreCase) {
  const QStringList eight{"1", "2", "3", "4", "5", "6", "7", "/Music/A.mp3"};
  // The equal entry is taken out before the new one goes in front, so the list stays at eight,
  // loses nothing else and takes the new spelling.
  EXPECT_EQ(modMRU::Added(eight, "/music/a.mp3", 8, Qt::CaseInsensitive),
            (QStringList{"/music/a.mp3", "1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(modMRU::Added(eight, "new", 8, Qt::CaseInsensitive),
            (QStringList{"new", "1", "2", "3", "4", "5", "6", "7"}));
}

// A single ampersand marks a shortcut letter in a Qt menu, so those within names are doubled. A
// playlist entry without a slash gives only its number.
TEST_F(RecentListsTest, CaptionsOfTheThreeLists) {
  struct Case {
    RecentList which;
    int index;
    QString entry, caption;
  } cases[] = {
      {RecentList::Files, 1, "/music/Rock & Roll.mp3", "&1.  Rock && Roll.mp3"},
      {RecentList::Files, 12, "/music/a.mp3", "&12.  a.mp3"},
      {RecentList::Playlists, 2, "/lists/best&worst.m3u", "2 best&&worst.m3u"},
      {RecentList::Playlists, 3, "nofolder.m3u", "3 "},
      {RecentList::Views, 4, "Root\\Artist\\AC&DC", "4. Root\\Artist\\AC&&DC"},
  };
  for (const Case& c : cases) EXPECT_EQ(modMRU::Caption(c.which, c.index, c.entry), c.caption) << c.entry.toStdString();
}

TEST_F(RecentListsTest, PlaylistsAndEmptySections) {
  const QString list = root.write("playlists/mine.m3u", "#EXTM3U\r\n");
  modMRU::Add_FileMRU2(list);
  EXPECT_EQ(window.visibleCaptions(RecentList::Playlists), QStringList{"1 mine.m3u"});
  EXPECT_EQ(modIni::GetINI("MRU Files2", key(1)), list);

  modMRU::Load_FileMRU();
  modMRU::Load_FileMRU3();
  for (RecentList which : {RecentList::Files, RecentList::Views}) {
    // Loading a section without keys still addresses all twenty menu positions, hiding each one.
    ASSERT_EQ(window.menus[which].size(), 20);
    EXPECT_TRUE(window.visibleCaptions(which).isEmpty());
  }
}

TEST_F(RecentListsTest, WithoutTheWindowNothingHappens) {
  modMRU::setHost(nullptr);
  modMRU::Add_FileMRU("/music/a.mp3");  // silent
  modMRU::Load_FileMRU2();
  EXPECT_EQ(modIni::GetINI("MRU Files", key(1)), "");
  EXPECT_ANY_THROW(modMRU::Add_FileMRU3("view"));  // the views' caller reports it
  // The fixture's window is put back as host for whatever runs until it is destroyed.
  modMRU::setHost(&window);
}

}  // namespace
