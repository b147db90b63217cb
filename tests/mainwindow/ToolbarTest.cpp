// The toolbar: its buttons and drop-down items, what each key runs, and the list popup's
// "Select All" and "Select None".

#include "browser/TrackPopupMenu.h"
#include "core/WindowOpeners.h"
#include "library/modDB_Stats.h"
#include "playback/modGeneralPlayback.h"
#include "playback/modPlaylist_MyPlaylist.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/mainwindow/BrowsingFixture.h"
#include "tests/support/StubProgram.h"
#include "tests/support/UrlRecorder.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

using testing_support::Prompt;
using testing_support::ScriptedDialogs;
using testing_support::StubProgram;

const char* const kWindows[] = {"tips", "search", "randomizer", "options", "about", "playrandom"};

class ToolbarTest : public testing_support::BrowsingTest {
protected:
  // Artists count from 0 while ids count from 1, so track 2 is by "Artist 1" from 1991. The list
  // is flushed after the search and before its rows are counted, and the tests do the same after
  // each later search.
  void SetUp() override {
    BrowsingTest::SetUp();
    app::settings.ShowErrorsEnabled = true;
    // Off, and yet "winamp" and "mediaplayerplayfile" are expected to add a play below, so those
    // two counts must not depend on this setting.
    app::settings.PlayCountEnabled = false;
    for (int i = 0; i < 3; ++i) addTrack(QStringLiteral("Artist %1").arg(i), "Album", "Rock", 1990 + i);
    modDB::Search_For("All", QString());
    window.ListView1->flush();
    ASSERT_EQ(window.ListView1->itemCount(), 3);
    // Noting the key instead of opening anything lets a test compare which commands ran and in
    // which order.
    for (const char* name : kWindows)
      app::registerWindowOpener(name, [this, name](QWidget*) { opened << QString::fromLatin1(name); });
    QDesktopServices::setUrlHandler("https", &urls, "open");
    // Files for the desktop's default player travel as file URLs, so this handler catches them
    // before a real player could start.
    QDesktopServices::setUrlHandler("file", &urls, "open");
  }
  // Qt keeps URL handlers for the whole process, and these point at a member of this fixture. They
  // have to be unset before the recorder is destroyed, or a later openUrl would call into a dead
  // object.
  void TearDown() override {
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("file");
    BrowsingTest::TearDown();
  }

  // A fresh stand-in for Winamp.
  std::unique_ptr<StubProgram> winamp(const QString& folder) {
    // Each stub gets the folder the caller names, and the settings point at the newest one. The
    // caller keeps the returned object, because the recorded calls are read through it.
    auto stub = std::make_unique<StubProgram>(root.file(folder + "/"), "winamp");
    app::settings.WinampPath = stub->path();
    return stub;
  }
  // The paths a playlist holds, in order.
  static QStringList entriesOf(const QString& playlist) {
    // The marker keeps an unreadable playlist from comparing equal to an empty one.
    QFile f(playlist);
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<missing>")};
    QStringList out;
    // The split is on CR LF exactly: a list written with bare line feeds would come back as one
    // long entry and fail the comparison. Empty parts are skipped so that a final line break adds
    // no entry, and lines starting with # are left out as they hold no path.
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
      if (!line.startsWith(u'#')) out << line;
    return out;
  }
  int playCount(int id) { return modDB::Get_Stat("playcount", id); }
  // Buttons and drop-down items have separate handlers, and a key only works in its own:
  // "winampplayall" does nothing as a button, "tips" nothing as an item.
  void press(const QString& key, bool item) {
    if (item)
      window.Toolbar1_ButtonMenuClick(key);
    else
      window.Toolbar1_ButtonClick(key);
  }
  // Toolbar actions carry their key as object name. An unknown key gives null, which the callers
  // here would dereference at once.
  QAction* action(const QString& key) { return window.findChild<QAction*>(key); }

  QStringList opened;
  testing_support::UrlRecorder urls;
};

// The whole toolbar is flattened into one string, so a missing, moved or renamed entry shows up in
// a single comparison. A separator is written as |, a disabled entry gets a trailing minus, and a
// drop-down lists its items as key=text in brackets. "move-" is thus a disabled button, and "|-" a
// disabled separator.
TEST_F(ToolbarTest, TheButtonsAndItemsStandInOrderWithTheirTipsAndPictures) {
  QStringList layout;
  for (QAction* a : window.Toolbar1->actions()) {
    QString entry = a->isSeparator() ? QStringLiteral("|") : a->objectName();
    if (!a->isEnabled()) entry += u'-';
    if (a->menu()) {
      const auto* tool = qobject_cast<QToolButton*>(window.Toolbar1->widgetForAction(a));
      // An assertion rather than an expectation, since the next lines dereference the button.
      ASSERT_NE(tool, nullptr);
      // In this mode the arrow opens the menu and the rest of the button is an ordinary click,
      // which is what lets "winamp" and "save" act on their own while also offering items.
      EXPECT_EQ(tool->popupMode(), QToolButton::MenuButtonPopup) << entry.toStdString();
      EXPECT_EQ(tool->objectName(), a->objectName());
      QStringList items;
      for (QAction* item : a->menu()->actions()) items << item->objectName() + u'=' + item->text();
      entry += u'(' + items.join(u',') + u')';
    }
    if (!a->isSeparator()) EXPECT_FALSE(a->icon().isNull()) << entry.toStdString();
    layout << entry;
  }
  EXPECT_EQ(layout.join(u' '),
            "new open save(savelisted=Save Listed,saveselected=Save Selected) |- "
            "htmlexport(htmllist=Export HTML List,htmlalbum=Export as HTML Album,htmlstats=Export HTML Stats,"
            "htmlartisttrackcount=Export Artist Stats) stats- | options | musicfolders | randomizer | "
            "winamp(winampplayall=Play All,winampplayselected=Play Selected,winampenqueue=Enqueue) "
            "mediaplayer(mediaplayerplayfile=Play File,mediaplayerplaylisted=Play Listed,"
            "mediaplayerplayselected=Play Selected) | search | join copy move- shortcut- | "
            "play(playall=Play All,playselected=Play Selected,playrandom=Play Random) "
            "favorites(addfav=Add Favorite,removefav=Remove Favorite) | properties- rename- add minus | about help tips");
  const QList<QPair<const char*, const char*>> tips = {
      {"new", "New PlayList"},          {"save", "Save Playlist"},
      {"htmlexport", "Export Listing to HTML"}, {"winamp", "Winamp Options"},
      {"mediaplayer", "Windows Media Player Options"}, {"join", "Vexo Wrap"},
      {"add", "Add To myPlaylist"},      {"minus", "Remove From myPlaylist"},
      {"help", "Vexo 2 Tutorials"},      {"tips", "Tip Of The Day!"}};
  for (const auto& [key, tip] : tips) EXPECT_EQ(action(key)->toolTip(), tip) << key;
}

// Each key that hands files to a player: which player (Winamp, or the desktop's default player for
// the Windows Media Player items), what it gets, and whether a play counts.
TEST_F(ToolbarTest, PlayerKeysHandTheirFilesToThePlayer) {
  // The first two kinds compare the arguments themselves; an enqueued file is preceded by "/ADD".
  // The other three hand over one playlist file, whose entries are read and compared. Random
  // refers to the file's name, of which only the start is checked: the entries must still stand in
  // list order.
  enum What { SelectedFile, EnqueuedFile, RandomListOfAll, RandomListOfSelected, TempM3uOfAll };
  struct Case {
    const char* key;
    bool item;
    bool mediaPlayer;
    What what;
    // The expected rise in track 2's play count. Only the two keys that play the selected file
    // directly add one; lists and enqueuing add nothing.
    int plays;
  };
  const Case cases[] = {
      {"winamp", false, false, SelectedFile, 1},
      {"winampplayselected", true, false, SelectedFile, 0},
      {"winampenqueue", true, false, EnqueuedFile, 0},
      {"winampplayall", true, false, TempM3uOfAll, 0},
      {"mediaplayerplayfile", true, true, SelectedFile, 1},
      {"mediaplayerplaylisted", true, true, RandomListOfAll, 0},
      {"mediaplayerplayselected", true, true, RandomListOfSelected, 0},
      // Through the player of the player mode (Winamp here).
      {"playall", true, false, RandomListOfAll, 0},
      {"playselected", true, false, RandomListOfSelected, 0},
  };
  app::settings.PlayerMode = 1;
  // One row of three is selected, so a list of the selection has one entry and a list of
  // everything has three, and the two cannot be mistaken for each other.
  window.ListView1->setSelected(2, true);
  const QString selected = fileOf(2);
  // A track an external player can play: one it could not play would count nothing.
  ASSERT_TRUE(testing_support::writeMp3(selected, testing_support::Mp3Tags()));
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ScriptedDialogs dialogs;
    dialogs.setAutoOk(false);
    // The folders run p1, p2 and so on, so each case starts with a stub that has recorded nothing.
    const QString folder = QStringLiteral("p%1").arg(++n);
    const auto program = winamp(folder);
    // The URL recorder is shared by all cases, unlike the stub, and must be emptied by hand.
    urls.opened.clear();
    // The count carries over from case to case, so only the difference is checked: "winamp" takes
    // it from 0 to 1, and "mediaplayerplayfile" later from 1 to 2.
    const int before = playCount(2);
    press(c.key, c.item);
    QList<QStringList> calls;
    if (c.mediaPlayer) {
      // Each URL is recast as a call with one argument, so that the checks below serve both kinds
      // of player.
      for (const QUrl& url : urls.opened) calls << QStringList{url.toLocalFile()};
      EXPECT_TRUE(program->calls(0).isEmpty());
    } else {
      calls = program->calls(1);
    }
    // Exactly one hand-over per key; this also guards the access to the first call below.
    ASSERT_EQ(calls.size(), 1);
    const QStringList args = calls[0];
    switch (c.what) {
      case SelectedFile: EXPECT_EQ(args, QStringList{selected}); break;
      case EnqueuedFile: EXPECT_EQ(args, (QStringList{"/ADD", selected})); break;
      case TempM3uOfAll:
        EXPECT_EQ(args, QStringList{app::UserPlaylistFolder + "temp.m3u"});
        // temp.m3u has a fixed name and is rewritten on each use, whereas the lists checked below
        // go to the temp folder under varying names.
        EXPECT_EQ(entriesOf(args.value(0)), files);
        break;
      case RandomListOfAll:
      case RandomListOfSelected:
        ASSERT_EQ(args.size(), 1);
        EXPECT_TRUE(args[0].startsWith(root.file("temp/vexoplaylist_"))) << args[0].toStdString();
        EXPECT_EQ(entriesOf(args[0]), c.what == RandomListOfAll ? files : QStringList{selected});
        break;
    }
    EXPECT_EQ(playCount(2) - before, c.plays);
    EXPECT_TRUE(dialogs.prompts().empty());
  }
}

TEST_F(ToolbarTest, NoPlayIsCountedWhenThePlayerDidNotStart) {
  window.ListView1->setSelected(1, true);
  app::settings.WinampPath.clear();
  // A desktop without a default player: its handler for files refuses them.
  QDesktopServices::setUrlHandler("file", &urls, "noSuchPlayer");
  const struct {
    const char* key;
    const char* box;
  } rows[] = {{"winamp", "Cannot Run the Application"},
              {"mediaplayerplayfile", "Unable to play file in Windows Media Player, Path not found."}};
  for (const auto& row : rows) {
    ScriptedDialogs dialogs;
    // Of the two keys, "winamp" is a button and the other a drop-down item.
    press(row.key, QLatin1String(row.key) != QLatin1String("winamp"));
    ASSERT_EQ(dialogs.prompts().size(), 1u) << row.key;
    // Only the beginning is compared, which leaves room for details after it.
    EXPECT_TRUE(dialogs.prompts()[0].text.startsWith(row.box)) << row.key;
  }
  // Checked after both keys, so neither failed start may have stored a play.
  EXPECT_EQ(playCount(1), 0);
}

// Each key that starts with a question or a file picker, cancelled there.
TEST_F(ToolbarTest, AskingKeysPutTheirOwnQuestion) {
  struct Case {
    const char* key;
    bool item;
    Prompt::Kind kind;
    const char* title;
  };
  const Case cases[] = {
      {"copy", false, Prompt::Folder, "Select Folder to Copy File(s) to."},
      {"move", false, Prompt::Folder, "Select Folder to Move File(s) to."},
      {"save", false, Prompt::SaveFile, "Save File As.."},
      {"savelisted", true, Prompt::SaveFile, "Save File As.."},
      {"saveselected", true, Prompt::SaveFile, "Save File As.."},
      {"rename", false, Prompt::Input, "Rename File"},
      {"join", false, Prompt::SaveFile, "Save Joined Files As."},
      {"new", false, Prompt::Input, "Enter Playlist"},
      {"open", false, Prompt::OpenFile, "Open Playlist."},
      {"htmllist", true, Prompt::SaveFile, "Save HTML Listing as."},
      {"htmlalbum", true, Prompt::Message, "Create Html Album"},
      {"minus", false, Prompt::Message, "No PlayList Selected"},
  };
  app::settings.PlaylistPrefix = "vexo";
  // This node supplies the names suggested by the save pickers. It is also no playlist, which is
  // why "minus" can only answer with its warning.
  selectNode("Genre");
  window.ListView1->setSelected(1, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ScriptedDialogs dialogs;
    // Pickers and input boxes are cancelled with an empty text. Of the two message boxes only
    // "htmlalbum" asks something and needs a No; the one for "minus" just informs.
    if (c.kind == Prompt::Message) {
      if (QLatin1String(c.key) == QLatin1String("htmlalbum")) dialogs.answer(ui::Answer::No);
    } else
      dialogs.answerText(QString());
    press(c.key, c.item);
    // One prompt exactly: a cancelled command must stop there and not go on to a second question
    // or an error box.
    ASSERT_EQ(dialogs.prompts().size(), 1u);
    const Prompt& p = dialogs.prompts()[0];
    EXPECT_EQ(p.kind, c.kind);
    if (c.title) EXPECT_EQ(p.title, c.title);
    // The "save" button acts like its item "savelisted": both put the playlist prefix before the
    // node's name, giving "vexo_Genre", while "saveselected" suggests plain "Genre".
    if (QLatin1String(c.key) == QLatin1String("savelisted") || QLatin1String(c.key) == QLatin1String("save"))
      EXPECT_EQ(p.choices.value(1), "vexo_Genre");
    if (QLatin1String(c.key) == QLatin1String("saveselected")) EXPECT_EQ(p.choices.value(1), "Genre");
    if (QLatin1String(c.key) == QLatin1String("htmllist")) {
      EXPECT_EQ(p.text, root.file("temp/"));
      EXPECT_EQ(p.choices.value(0), "HTML Files (.htm)|*.htm");
    }
    if (QLatin1String(c.key) == QLatin1String("htmlalbum")) {
      EXPECT_EQ(p.text,
                "This will create a Html view of your Music library.  it may take a few mins to process.\r\nDo you still "
                "want to continue?");
      EXPECT_EQ(p.icon, ui::Icon::Question);
      EXPECT_EQ(p.buttons, ui::Buttons::YesNo);
    }
    if (QLatin1String(c.key) == QLatin1String("minus")) {
      EXPECT_EQ(p.text, "No PlayList Selected.");
      EXPECT_EQ(p.icon, ui::Icon::Warning);
    }
  }
  // "htmlalbum" answered No wrote no page.
  EXPECT_TRUE(QDir(root.file("temp")).entryList({"*.htm"}, QDir::Files).isEmpty());
}

TEST_F(ToolbarTest, WindowKeysOpenTheirWindows) {
  const QList<QPair<const char*, bool>> keys = {{"tips", false},       {"search", false}, {"randomizer", false},
                                                {"options", false},    {"about", false},  {"playrandom", true}};
  // The recorded order has to equal the order of pressing, so a key wired to another key's window
  // fails even though the same names turn up.
  for (const auto& [key, item] : keys) press(key, item);
  EXPECT_EQ(opened, (QStringList{"tips", "search", "randomizer", "options", "about", "playrandom"}));

  // The music folders open beside the main window, which stays usable.
  window.Toolbar1_ButtonClick("musicfolders");
  auto* folders = window.findChild<QDialog*>("frmSetupMusicDb");
  ASSERT_NE(folders, nullptr);
  EXPECT_TRUE(folders->isVisible());
  EXPECT_FALSE(folders->isModal());
  folders->close();

  // "add" is modal: it is open while the press runs.
  QString modal;
  // The press for "add" does not return until its dialog closes, so the closing is queued
  // beforehand and runs inside the dialog's own event loop. If no modal window comes up, the name
  // stays empty and the check after the press fails.
  QTimer::singleShot(0, [&modal] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      modal = w->objectName();
      w->close();
    }
  });
  window.Toolbar1_ButtonClick("add");
  EXPECT_EQ(modal, "frmAddSongToPlayList");

  window.Toolbar1_ButtonClick("help");
  // No earlier key in this test may have opened a URL, since the recorder has not been cleared.
  ASSERT_EQ(urls.opened.size(), 1);
  EXPECT_EQ(urls.opened[0].toString(), modGeneral::DefaultWebsite() + "/tutorials/");
}

TEST_F(ToolbarTest, DropDownButtonsThemselvesAndUnknownKeysDoNothing) {
  app::settings.PlayerMode = 1;
  const auto program = winamp("w");
  window.ListView1->setSelected(1, true);
  ScriptedDialogs dialogs;
  dialogs.setAutoOk(false);
  // The clicks below are aimed at a point inside each button, so the toolbar must be shown and
  // laid out first.
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QString status0 = status();
  for (const char* key : {"htmlexport", "mediaplayer", "favorites"}) {
    auto* tool = window.Toolbar1->findChild<QToolButton*>(key);
    ASSERT_NE(tool, nullptr) << key;
    // The button's own part, left of its arrow.
    QTest::mouseClick(tool, Qt::LeftButton, {}, QPoint(4, tool->height() / 2));
  }
  // "stats" and "shortcut" are real but disabled buttons, "Tips" differs from a working key only
  // in case, and "winampplayall" belongs to the item handler.
  for (const char* key : {"stats", "shortcut", "Tips", "winampplayall", ""}) window.Toolbar1_ButtonClick(key);
  // The reverse mix: two button keys sent to the item handler, and an item key in the wrong case.
  for (const char* key : {"tips", "Playall", "save"}) window.Toolbar1_ButtonMenuClick(key);
  // Gives a player started by mistake time to record its call before the absence of calls is
  // checked.
  QTest::qWait(200);
  EXPECT_TRUE(dialogs.prompts().empty());
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(program->calls().isEmpty());
  EXPECT_TRUE(urls.opened.isEmpty());  // nothing handed to the desktop's player
  EXPECT_EQ(status(), status0);
  // Playlists for the players are written to this folder, so its absence shows that none was
  // prepared.
  EXPECT_FALSE(QFileInfo::exists(root.file("temp")));

  // A plain button's click reaches its command.
  auto* tips = window.Toolbar1->findChild<QToolButton*>("tips");
  ASSERT_NE(tips, nullptr);
  // The counterpart to the silence above: it shows that simulated clicks do reach the commands, so
  // the earlier empty results mean something.
  QTest::mouseClick(tips, Qt::LeftButton);
  EXPECT_EQ(opened, QStringList{"tips"});
}

TEST_F(ToolbarTest, WinampPlayAllReplacesItsPlaylistWithoutAsking) {
  const auto program = winamp("w");
  ScriptedDialogs dialogs;
  dialogs.setAutoOk(false);
  window.Toolbar1_ButtonMenuClick("winampplayall");
  const QString list = app::UserPlaylistFolder + "temp.m3u";
  EXPECT_EQ(entriesOf(list), files);
  // Narrows the list to track 2, because the artists count from 0.
  modDB::Search_For("Artist", "Artist 1");
  window.ListView1->flush();
  window.Toolbar1_ButtonMenuClick("winampplayall");
  EXPECT_EQ(entriesOf(list), QStringList{fileOf(2)});
  // Both calls name the same file, so the second list took the place of the first: three entries
  // before, one after, with no question about overwriting.
  EXPECT_EQ(program->calls(2), (QList<QStringList>{{list}, {list}}));
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(ToolbarTest, JoinSelectedFilesRunsTheJoinButtonAndNeedsASelection) {
  ScriptedDialogs dialogs;
  const QString joined = root.file("out/joined.mp3");
  QDir().mkpath(root.file("out"));
  window.ListView1->setSelected(1, true);
  window.ListView1->setSelected(3, true);
  // The answer must be waiting before the action is triggered, since the picker is asked during
  // the trigger.
  dialogs.answerText(joined);
  window.mnuJoinSelectedFiles->trigger();
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].title, "Save Joined Files As.");
  EXPECT_EQ(dialogs.prompts()[0].choices.value(0), "Mp3 Files (.mp3)|*.mp3");
  // Rows 1 and 3 are joined. The result may be larger than the two files together but not smaller,
  // so neither can be missing or cut.
  EXPECT_TRUE(QFileInfo(joined).size() >= QFileInfo(fileOf(1)).size() + QFileInfo(fileOf(3)).size());

  // Without a selected row nothing is asked and nothing joined: the status bar says why.
  window.ListView1->clearSelection();
  const QString none = root.file("out/none.mp3");
  window.Toolbar1_ButtonClick("join");
  // Still 1 and not 0, because the same dialogs object holds the prompt from the first join.
  EXPECT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(status(), "No Files Selected.");
  EXPECT_FALSE(QFileInfo::exists(none));
}

TEST_F(ToolbarTest, MinusTakesTheChosenRowsOutOfTheSelectedList) {
  // These become tracks 4 and 5, giving a list long enough to remove several scattered rows.
  for (int i = 0; i < 2; ++i) addTrack("More", "Album", "Rock", 2000);
  ASSERT_TRUE(modPlaylist::Create_New_PlayList("Mix"));
  modDB::Search_For("All", QString());
  window.ListView1->flush();
  window.ListView1->selectAll();
  // The ini section named after the user maps a playlist's name to its file, and entries are added
  // through that file.
  const QString listFile = modIni::GetINI(app::UserName + "_PlayLists", "Mix");
  modPlaylist::addToMyPlaylist(modPlaylist::playListEntries(modPlaylist::selectedTrackIds()), listFile);
  selectNode("MyPlaylist\\Mix");
  window.Use_Treeview("MyPlaylist\\Mix");
  window.ListView1->flush();
  // The removals below rely on this start: row n shows track n.
  ASSERT_EQ(listedIds(), (QVector<int>{1, 2, 3, 4, 5}));

  ScriptedDialogs dialogs;
  dialogs.setAutoOk(false);
  window.ListView1->clearSelection();
  window.ListView1->setSelected(2, true);
  window.Toolbar1_ButtonClick("minus");
  window.ListView1->flush();
  EXPECT_EQ(listedIds(), (QVector<int>{1, 3, 4, 5}));
  window.ListView1->clearSelection();
  // After the first removal, rows 1 to 4 show tracks 1, 3, 4 and 5, so these rows are tracks 1, 3
  // and 5, and track 4 stays. Code that took row numbers for ids, or removed from the top while
  // the rows moved up, would leave something else.
  for (int row : {1, 2, 4}) window.ListView1->setSelected(row, true);
  window.Toolbar1_ButtonClick("minus");
  window.ListView1->flush();
  EXPECT_EQ(listedIds(), (QVector<int>{4}));
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(ToolbarTest, SelectAllAndNoneMarkEveryRow) {
  browser::ReportListView& list = *window.ListView1;
  // Plain rows: selected and unselected.
  window.mnuPopup->mnuSelectAll->trigger();
  EXPECT_EQ(list.selectedItemIndexes(), (QVector<int>{1, 2, 3}));
  window.mnuPopup->mnuSelectNone->trigger();
  EXPECT_TRUE(list.selectedItemIndexes().isEmpty());

  // Check boxes: ticked and cleared, the selection left as it was.
  list.setCheckboxes(true);
  // One selected row, so that a change to the selection by the tick commands would be noticed.
  list.setSelected(2, true);
  window.mnuSelectAll_Click();
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(list.isChecked(i)) << i;
  EXPECT_EQ(list.selectedItemIndexes(), QVector<int>{2});
  // With check boxes on, the ticks are what counts as chosen: 3, although only one row is
  // selected.
  EXPECT_EQ(modListview::Get_SelectedFiles(), 3);
  window.mnuSelectNone_Click();
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(list.isChecked(i)) << i;
  EXPECT_EQ(list.selectedItemIndexes(), QVector<int>{2});

  // An empty list: nothing to do, nothing reported.
  list.clearItems();
  ScriptedDialogs dialogs;
  dialogs.setAutoOk(false);
  window.mnuSelectAll_Click();
  window.mnuSelectNone_Click();
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(ToolbarTest, FavouriteItemsMarkTheRowsAndSayWhatTheyDid) {
  // Row 2 stays selected until near the end of the test; selecting row 3 later adds to it and
  // makes two.
  window.ListView1->setSelected(2, true);
  window.Toolbar1_ButtonMenuClick("addfav");
  EXPECT_EQ(status(), "Set 2.mp3 as Favorite.");
  EXPECT_EQ(modDB::Get_Stat("fav", 2), 1);
  window.Toolbar1_ButtonMenuClick("removefav");
  EXPECT_EQ(status(), "Removed 2.mp3 as Favorite.");
  EXPECT_EQ(modDB::Get_Stat("fav", 2), 0);
  // The name for exactly one row, the count for more; every chosen row becomes a favourite.
  window.ListView1->setSelected(3, true);
  window.Toolbar1_ButtonMenuClick("addfav");
  EXPECT_EQ(status(), "Set 2 Tracks as Favorite.");
  // Each flag is 1 when set, so a sum of 2 means that both rows were stored.
  EXPECT_EQ(modDB::Get_Stat("fav", 2) + modDB::Get_Stat("fav", 3), 2);
  window.Toolbar1_ButtonMenuClick("removefav");
  EXPECT_EQ(status(), "Removed 2 Tracks as Favorite.");
  EXPECT_EQ(modDB::Get_Stat("fav", 2) + modDB::Get_Stat("fav", 3), 0);
  // No row chosen: nothing is stored, and the status bar says what the item needs.
  window.ListView1->setSelected(2, false);
  window.ListView1->setSelected(3, false);
  for (const char* item : {"addfav", "removefav"}) {
    window.Toolbar1_ButtonMenuClick(item);
    EXPECT_EQ(status(), "No Files Selected.") << item;
    // Every track is checked, not just the rows chosen before, so a command falling back to some
    // other row would show.
    for (int id = 1; id <= 3; ++id) EXPECT_EQ(modDB::Get_Stat("fav", id), 0) << item << " " << id;
  }
}

TEST_F(ToolbarTest, WindowCommandsFollowTheRegistry) {
  // The window was built before SetUp registered the openers, so the actions must follow
  // registrations made later.
  for (const char* name : kWindows) EXPECT_TRUE(action(name)->isEnabled()) << name;
  // Registering an empty function withdraws the command, and its action is disabled at once; the
  // others keep their state.
  app::registerWindowOpener("about", {});
  app::registerWindowOpener("playrandom", {});
  EXPECT_FALSE(action("about")->isEnabled());
  EXPECT_FALSE(action("playrandom")->isEnabled());
  EXPECT_TRUE(action("tips")->isEnabled());
  app::registerWindowOpener("about", [this](QWidget*) { opened << "about again"; });
  EXPECT_TRUE(action("about")->isEnabled());
  // Triggering a disabled action does nothing, so this shows both that the command is back and
  // that the newest opener is the one called.
  action("about")->trigger();
  EXPECT_EQ(opened, QStringList{"about again"});
}

}  // namespace
