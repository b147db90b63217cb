// The options window over a bare main window: each check box's key and flag, the opening
// steps, the portable-player drives, the program pickers and Exit.

#include "platform/ui/ReportListView.h"
#include "browser/TrackPopupMenu.h"
#include "core/AppGlobals.h"
#include "core/modIni.h"
#include "platform/base/FileWrite.h"
#include "dialogs/OptionsEvents.h"
#include "dialogs/frmOptions.h"
#include "mainwindow/frmMain.h"
#include "playback/MediaPlayerControl.h"
#include "tests/dialogs/FakeDrives.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/HungLockHolder.h"
#include "tests/support/StubProgram.h"
#include "tests/support/TempRoot.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cerrno>
#include <optional>

using testing_support::FakeDrives;
using testing_support::ScriptedDialogs;

namespace {

// Opens the options window over a real main window and checks what a click, a picker or Exit
// leaves behind. A setting lives in two places, the text in the settings file and the field in
// app::settings, and the tests look at both, because some steps change one and not the other.
// Stored values must be written before open(), since the window loads them while it is built. A
// later open() then shows what was really kept. Prompts and pickers are answered from a script, so
// an answer has to be queued before the click that asks for it.
QString option(const QString& key) { return modIni::GetINI("options", key); }

// The members are built in the order they are declared and destroyed in reverse. The scripted
// dialogs and the fake disk tree are therefore in place before the main window exists, and stay
// until it is gone.
class OptionsTest : public testing_support::RootTest {
protected:
  // The main window must be on screen: isVisible() on one of its children answers false while the
  // parent is hidden, whatever was done to the child itself.
  OptionsTest() { main.show(); }
  // Building the window already loads the stored options; show() is called apart, only where a
  // test clicks or looks at visibility. The events object is the one the main window owns, the
  // same one a later test listens to.
  std::unique_ptr<frmOptions> open() { return std::make_unique<frmOptions>(&main, main.findChild<dialogs::OptionsEvents*>()); }
  // Finds the box by its Qt object name and answers null for an unknown one, so a caller with a
  // new name should assert first.
  QCheckBox* box(frmOptions& w, const char* name) { return w.findChild<QCheckBox*>(name); }
  // Clicks near the left edge, halfway down. A check box reacts only over its indicator and text,
  // so the centre of a wide box with a short label could miss.
  void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }

  ScriptedDialogs dialogs;
  FakeDrives drives;
  frmMain main;
};

// The flag is a pointer to member, so one loop can read a different field of app::settings for
// each row.
struct BoxRow {
  const char* box;
  const char* key;
  bool app::Settings::*flag;
};

// A new row needs the box's object name, its key in the "options" section and its flag. Each row
// follows the same rule: ticked means "1" and true, unticked "0" and false. That holds for
// chkDontPlayBadSongs too: ticking it stores playnonratedsongs as "1".
const BoxRow kBoxes[] = {
    {"chkShowFolder", "showfolders", &app::Settings::ShowFoldersEnabled},
    {"chkPlayCount", "playcount", &app::Settings::PlayCountEnabled},
    {"chkCreateArtistFolders", "CreateArtistFolders", &app::Settings::CreateArtistFoldersEnabled},
    {"ckAutoSavePlaylists", "AutoSavePlaylists", &app::Settings::AutoSavePlaylistsEnabled},
    {"chkUseFilter", "UseFilter", &app::Settings::UseFilterEnabled},
    {"chkShowBookmarkButton", "ShowBookmarkButton", &app::Settings::ShowBookmarkButtonEnabled},
    {"chkGridLines", "UseGridLines", &app::Settings::UseGridLinesEnabled},
    {"chkUseCheckBoxes", "UseCheckBoxes", &app::Settings::UseCheckBoxesEnabled},
    {"chkErrors", "showerrors", &app::Settings::ShowErrorsEnabled},
    {"chkBackupDB", "BackupDB", &app::Settings::BackupDBEnabled},
    {"chkStripDriveLetter", "StripDriveLetter", &app::Settings::StripDriveLetterEnabled},
    {"chkcheckForNewFiles", "checkfornewfiles", &app::Settings::CheckForNewFilesEnabled},
    {"chkDontPlayBadSongs", "playnonratedsongs", &app::Settings::PlayNonRatedSongsEnabled},
};

TEST_F(OptionsTest, EachBoxWritesItsKeyAndFlagAndTheNextOpeningShowsIt) {
  for (const BoxRow& row : kBoxes) {
    SCOPED_TRACE(row.key);
    {
      // Each opening has its own block, so the window is destroyed before the next one is built
      // and the state can only travel through what was stored.
      auto w = open();
      w->show();
      QCheckBox* b = box(*w, row.box);
      ASSERT_NE(b, nullptr);
      // The click toggles, so the box has to start unticked; from a ticked start the same click
      // would store "0".
      ASSERT_FALSE(b->isChecked());
      click(b);
      EXPECT_EQ(option(row.key), "1");
      EXPECT_TRUE(app::settings.*row.flag);
    }
    {
      auto w = open();
      // Checked before show(), which proves that building the window is enough to load the box.
      ASSERT_TRUE(box(*w, row.box)->isChecked());
      w->show();
      click(box(*w, row.box));
      EXPECT_EQ(option(row.key), "0");
      EXPECT_FALSE(app::settings.*row.flag);
    }
    // The unnamed window lives until the end of this statement, long enough for the pointer found
    // in it to be used.
    EXPECT_FALSE(open()->findChild<QCheckBox*>(row.box)->isChecked());
  }
  // Written under exactly these names: no variant with a trailing blank.
  const QString file = root.read("vexo.ini");
  EXPECT_FALSE(file.contains("UseFilter ="));
  EXPECT_FALSE(file.contains("ShowBookmarkButton ="));
}

TEST_F(OptionsTest, FilterBarAndBookmarkButtonFollowTheirBoxesAtOnce) {
  auto w = open();
  w->show();
  main.picFilter->show();
  main.cmdBookmark->show();
  // Both boxes are ticked first because setChecked() signals only a change. A freshly opened box
  // is unticked, so setting it to false straight away would run nothing and hide nothing.
  w->chkUseFilter->setChecked(true);
  w->chkShowBookmarkButton->setChecked(true);
  w->chkUseFilter->setChecked(false);
  EXPECT_FALSE(main.picFilter->isVisible());
  EXPECT_EQ(option("UseFilter"), "0");
  w->chkShowBookmarkButton->setChecked(false);
  EXPECT_FALSE(main.cmdBookmark->isVisible());
  w->chkUseFilter->setChecked(true);
  w->chkShowBookmarkButton->setChecked(true);
  EXPECT_TRUE(main.picFilter->isVisible());
  EXPECT_TRUE(main.cmdBookmark->isVisible());
}

TEST_F(OptionsTest, OpeningRunsTheHandlingOfTheBoxesItChecks) {
  // "01" counts as ticked but is not the text the window writes. Reading back "1" further down
  // shows that the box's handling ran and stored the value anew.
  modIni::WriteINI("options", "usecrc", "01");
  modIni::WriteINI("options", "UseFilter", "1");
  modIni::WriteINI("options", "showerrors", "0");
  // An empty value is not treated like "0": the opening stores "0" for it and clears the flag,
  // which is set to true below so that the change can be seen.
  modIni::WriteINI("options", "playnonratedsongs", "");
  app::settings.UseCRCEnabled = false;
  app::settings.ShowErrorsEnabled = true;  // a stored "0" runs nothing, so the flag stays
  app::settings.PlayNonRatedSongsEnabled = true;
  // Hidden beforehand, so only the handling of the stored UseFilter "1" can bring the filter bar
  // back.
  main.picFilter->hide();
  auto w = open();
  EXPECT_TRUE(w->chkUseCRC->isChecked());
  EXPECT_FALSE(w->chkUseCRC->isEnabled());
  EXPECT_EQ(option("usecrc"), "1");
  EXPECT_TRUE(app::settings.UseCRCEnabled);
  EXPECT_FALSE(main.picFilter->isHidden());
  EXPECT_FALSE(w->chkErrors->isChecked());
  EXPECT_TRUE(app::settings.ShowErrorsEnabled);
  EXPECT_EQ(option("playnonratedsongs"), "0");
  EXPECT_FALSE(app::settings.PlayNonRatedSongsEnabled);
  EXPECT_FALSE(w->chkDontPlayBadSongs->isChecked());

  modIni::WriteINI("options", "usecrc", "0");
  // The flag is set against the stored "0" on purpose: the box opens unticked and its handling
  // does not run, so the flag stays true.
  app::settings.UseCRCEnabled = true;
  auto again = open();
  EXPECT_FALSE(again->chkUseCRC->isChecked());
  EXPECT_TRUE(app::settings.UseCRCEnabled);
}

TEST_F(OptionsTest, AStoredValueThatIsNoNumberIsReportedAndStopsTheOpening) {
  app::settings.ShowErrorsEnabled = true;
  modIni::WriteINI("options", "showfolders", "yes");
  modIni::WriteINI("options", "UseGridLines", "1");
  auto w = open();
  // Asserted, not just expected, because the next line reads the first prompt and would go out of
  // range on an empty list.
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_TRUE(dialogs.prompts()[0].text.contains("in procedure Form_Load of Form frmOptions"));
  // The grid lines are loaded after the folders box, so once "yes" has failed their stored "1"
  // never reaches the box.
  EXPECT_FALSE(w->chkGridLines->isChecked());
}

TEST_F(OptionsTest, NoRemovableDriveLeavesTheListEmptyAndSetDoesNothing) {
  auto w = open();
  // The fake machine starts with the disk sda alone, whose removable file says 0, so it is left
  // out of the list.
  EXPECT_EQ(w->cboRemoveableDrives->count(), 0);
  EXPECT_EQ(w->lblFreeSpace->text(), "");
  // The text is the stored volume name, a blank and the state. With no name stored only the
  // leading blank remains; with one it reads "PLAYER Not Connected".
  EXPECT_EQ(w->lblMp3DeviceStatus->text(), " Not Connected");
  w->cmdSetMp3Device_Click();
  EXPECT_EQ(option("mp3devicedriveletter"), "");
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(OptionsTest, SetStoresTheDriveAndTheNextOpeningSelectsIt) {
  // Sizes are in bytes and shown in the largest fitting unit: 2048 * 1024 is 2 MB and 4096 is 4
  // KB. The drives must be added before open(), which fills the list.
  const QString first = drives.add({"PLAYER", "ABCD-1234", 2048 * 1024, 1024 * 1024});
  const QString second = drives.add({"STICK", "0BCD-00FF", 4096, 1024});
  auto w = open();
  ASSERT_EQ(w->cboRemoveableDrives->count(), 2);
  EXPECT_EQ(w->cboRemoveableDrives->itemText(0), first + " PLAYER");
  // The item's data is the volume id read as a hexadecimal number without its dash. 0BCD-00FF fits
  // a signed int, while ABCD-1234 would lie above its limit of 0x7FFFFFFF.
  EXPECT_EQ(w->cboRemoveableDrives->itemData(1).toInt(), 0x0BCD00FF);
  EXPECT_EQ(w->cboRemoveableDrives->currentIndex(), -1);
  EXPECT_EQ(w->lblFreeSpace->text(), "1 KB  Of 4 KB ");  // none selected: the last drive's
  w->cboRemoveableDrives->setCurrentIndex(0);
  EXPECT_EQ(w->lblFreeSpace->text(), "1 MB Of 2 MB");

  dialogs.answerText(first + "Music");
  QDir().mkpath(first + "Music");
  w->cmdSetMp3Device_Click();
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text, first);  // the picker starts on the drive
  EXPECT_EQ(option("mp3devicedriveletter"), first);
  // The serial number is stored as hexadecimal text without the dash, and the chosen folder gains
  // a closing slash: "Music" is kept as "Music/".
  EXPECT_EQ(option("mp3deviceserialnumber"), "ABCD1234");
  EXPECT_EQ(option("mp3deviceindex"), "0");
  EXPECT_EQ(option("mp3devicevolname"), "PLAYER");
  EXPECT_EQ(option("mp3devicefolder"), first + "Music/");
  EXPECT_EQ(w->lblMp3DeviceStatus->text(), "Drive Connected");
  EXPECT_EQ(w->lblDeviceFolder->text(), "Using Folder: " + first + "Music/");

  auto again = open();
  // The stored drive is found again among the two and selected. Now the status carries the volume
  // name, which it did not right after Set.
  EXPECT_EQ(again->cboRemoveableDrives->currentIndex(), 0);
  EXPECT_EQ(again->lblMp3DeviceStatus->text(), "PLAYER Drive Connected");

  again->cmdSetNone_Click();
  // None clears only the drive letter and the serial number. The index, volume name and folder
  // stay, which is why the next opening still names PLAYER, as not connected.
  EXPECT_EQ(option("mp3devicedriveletter"), "");
  EXPECT_EQ(option("mp3deviceserialnumber"), "");
  EXPECT_EQ(option("mp3deviceindex"), "0");
  EXPECT_EQ(option("mp3devicevolname"), "PLAYER");
  EXPECT_EQ(option("mp3devicefolder"), first + "Music/");
  EXPECT_EQ(again->lblMp3DeviceStatus->text(), "None");
  EXPECT_EQ(again->cboRemoveableDrives->currentIndex(), -1);
  EXPECT_EQ(open()->lblMp3DeviceStatus->text(), "PLAYER Not Connected");
  Q_UNUSED(second);
}

TEST_F(OptionsTest, SetWithoutAFolderShowsTheDriveRoot) {
  const QString only = drives.add({"PLAYER", "ABCD-1234", 4096, 2048});
  auto w = open();
  w->cboRemoveableDrives->setCurrentIndex(0);
  // An empty answer stands for a picker left without a choice. The folder is stored empty, and the
  // label falls back to the drive's mount point.
  dialogs.answerText("");
  w->cmdSetMp3Device_Click();
  EXPECT_EQ(option("mp3devicefolder"), "");
  EXPECT_EQ(w->lblDeviceFolder->text(), "Using Folder: " + only);
}

TEST_F(OptionsTest, ProgramPickersStoreOnlyAProgramThatCanRun) {
  const QString empty = root.write("empty", "");
  const QString text = root.write("notes.txt", "not a program");
  testing_support::StubProgram editor(root.path(), "editor");
  struct Case {
    const char* name;
    QString answer;
    bool stored;
  } cases[] = {{"cancel", "", false}, {"empty file", empty, false}, {"not executable", text, false},
               {"program", editor.path(), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything is emptied before each case, so a path left by an earlier one cannot pass for a
    // stored answer.
    modIni::WriteINI("options", "lyriceditor", "");
    modIni::WriteINI("options", "MusicEditor", "");
    modIni::WriteINI("options", "winamppath", "");
    app::settings.MusicEditorPath.clear();
    app::settings.WinampPath.clear();
    auto w = open();
    // Each picker takes one answer from the script, so the same answer is queued again before each
    // of the three clicks.
    dialogs.answerText(c.answer);
    w->cmdLyricEditor_Click();
    dialogs.answerText(c.answer);
    w->cmdMusicEditor_Click();
    dialogs.answerText(c.answer);
    w->cmdWinampLocation_Click();
    // A refused answer must leave the empty values set above; a null QString compares equal to an
    // empty one.
    const QString expected = c.stored ? c.answer : QString();
    EXPECT_EQ(option("lyriceditor"), expected);
    EXPECT_EQ(option("MusicEditor"), expected);
    EXPECT_EQ(option("winamppath"), expected);
    EXPECT_EQ(app::settings.MusicEditorPath, expected);
    EXPECT_EQ(app::settings.WinampPath, expected);
    EXPECT_EQ(w->txtLyricEditor->text(), expected);
  }
  ASSERT_GE(dialogs.prompts().size(), 3u);
  EXPECT_EQ(dialogs.prompts()[0].title, "Select Lyric Editor");
  EXPECT_EQ(dialogs.prompts()[0].choices.join("|"), "Programs (*)|*");
}

TEST_F(OptionsTest, PrefixIsStoredOnlyBySet) {
  app::settings.PlaylistPrefix = "before";
  auto w = open();
  // With nothing stored the field offers a default, but opening neither stores it nor touches the
  // prefix in use.
  EXPECT_EQ(w->txtPlayListPrefix->text(), "myPlayList");
  EXPECT_EQ(option("myplaylistprefix"), "");
  EXPECT_EQ(app::settings.PlaylistPrefix, "before");
  // Set with a cleared field does not put the default into the settings: the stored prefix is
  // still empty.
  w->txtPlayListPrefix->clear();
  w->cmdPlayListPrefix_Click();
  EXPECT_EQ(option("myplaylistprefix"), "");
  w->txtPlayListPrefix->setText("Mine");
  w->cmdPlayListPrefix_Click();
  EXPECT_EQ(option("myplaylistprefix"), "Mine");
  EXPECT_EQ(app::settings.PlaylistPrefix, "Mine");
  EXPECT_EQ(open()->txtPlayListPrefix->text(), "Mine");
}

TEST_F(OptionsTest, ExitAppliesThePlayerModeAndTheListToTheMainWindow) {
  // The chosen number is both the index of the radio button and the value stored: 0 shows the
  // built-in player, 1 enables Enqueue, 2 does neither. The mode before differs from the one
  // picked, so each pick is a real change.
  struct Case {
    const char* name;
    int selected;  // -1: the user picks none
    int modeBefore;
    bool playerVisible, enqueue;
  } cases[] = {{"internal", 0, 1, true, false},
               {"winamp", 1, 0, false, true},
               {"media player", 2, 0, false, false},
               // Never stored: the mode in use (Winamp) is the one shown, and Exit keeps it (and,
               // nothing changed, stores nothing).
               {"none picked, winamp shown and kept", -1, 1, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::settings.PlayerMode = c.modeBefore;
    main.resize(800, 400);
    // The main window is first brought in line with the mode before, and only then is its height
    // taken, so a difference at the end can come only from the options window.
    main.MediaPlayer1->setVisible(c.modeBefore == 0);
    const int heightBefore = main.height();
    // An empty value means never stored, so the window has to show the mode held in app::settings.
    modIni::WriteINI("options", "playermode", "");
    auto w = open();
    w->show();
    if (c.selected >= 0) w->optPlayer[c.selected]->setChecked(true);
    else EXPECT_TRUE(w->optPlayer[c.modeBefore]->isChecked());
    w->chkGridLines->setChecked(true);
    w->chkUseCheckBoxes->setChecked(true);
    w->Command1_Click();
    EXPECT_FALSE(w->isVisible());
    const int mode = c.selected < 0 ? c.modeBefore : c.selected;
    EXPECT_EQ(option("playermode"), c.selected < 0 ? QString() : QString::number(mode));
    EXPECT_EQ(app::settings.PlayerMode, mode);
    EXPECT_EQ(!main.MediaPlayer1->isHidden(), c.playerVisible);
    EXPECT_EQ(main.cmdEnqueue->isEnabled(), c.enqueue);
    EXPECT_EQ(main.height(), heightBefore);  // leaving the options never resizes the window
    EXPECT_TRUE(main.ListView1->checkboxes());
  }
}

TEST_F(OptionsTest, ExitShowsEditLyricsWhenAnEditorIsSetAndNeverHidesIt) {
  // No editor is stored yet, so Exit has a reason neither to show the entry nor, as the check
  // below proves, to take it away.
  main.mnuPopup->mnuEditLyrics->setVisible(true);
  open()->Command1_Click();
  EXPECT_TRUE(main.mnuPopup->mnuEditLyrics->isVisible());
  main.mnuPopup->mnuEditLyrics->setVisible(false);
  modIni::WriteINI("options", "lyriceditor", "/usr/bin/true");
  auto w = open();
  w->reject();  // Esc and the close button run Exit too
  EXPECT_TRUE(main.mnuPopup->mnuEditLyrics->isVisible());
}

TEST_F(OptionsTest, HoverHelpAndTheWinampLink) {
  auto w = open();
  w->show();
  // The event is sent by hand and handled before sendEvent() returns, so the help text can be read
  // at once without moving a pointer.
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(w->txtWinampPath, &enter);
  EXPECT_EQ(w->lblStatus->text(), "Folder where winamp is installed");
  QCoreApplication::sendEvent(w->chkPlayCount, &enter);
  EXPECT_EQ(w->lblStatus->text(), "Update playcount of each track when adding a track to a playlist.");
  EXPECT_TRUE(frmOptions::WinampHomePage().startsWith("https://"));
}

}  // namespace

// A box whose setting cannot be stored (another program of the suite hung while it holds the
// settings lock: stopped, spinning, or blocked in the kernel; a full disk) goes back to what is
// kept, the window says so and why at once, and nothing else follows the click; the window waits
// for the hung program a moment, not more, whatever it does.
TEST_F(OptionsTest, ABoxWhoseSettingCannotBeStoredGoesBackAndTheWindowSaysWhy) {
  modIni::WriteINI("options", "showerrors", "0");
  const QString settings = app::RootFolder + QStringLiteral("vexo.ini");
  // The whole file is kept as bytes, so a failed save can be shown to have changed nothing, not
  // even outside the clicked key.
  const QByteArray before = [&] {
    QFile f(settings);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  using How = testing_support::HungLockHolder::How;
  const struct Case {
    const char* name;
    std::optional<How> holder;
    const char* why;
  } cases[] = {{"a stopped program holds the lock", How::Stopped, "locked"},
               {"a program that spins holds the lock", How::Spinning, "locked"},
               {"a program blocked in the kernel holds the lock", How::Blocked, "locked"},
               {"the disk is full", std::nullopt, "No space left"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<testing_support::HungLockHolder> holder;
    if (c.holder) {
      holder.emplace(settings, *c.holder);
      // The lock must really be held before the window opens; otherwise the click would simply be
      // stored and the case would test nothing.
      ASSERT_TRUE(holder->holds());
    } else {
      // Each write now fails as on a full disk. The status is expected to carry the system's text
      // for ENOSPC, "No space left".
      base::setWriteFunctionForTests([](int, const char*, qint64) -> qint64 {
        errno = ENOSPC;
        return -1;
      });
    }
    app::settings.ShowErrorsEnabled = false;
    // The window, from its opening to the click's answer, waits a moment in all.
    QElapsedTimer clock;
    clock.start();
    auto w = open();
    w->show();
    // The spy is attached after the opening, so it counts only what the click announces. None
    // means that listeners are not told of a change that was not kept.
    QSignalSpy told(main.findChild<dialogs::OptionsEvents*>(), &dialogs::OptionsEvents::optionSet);
    click(w->chkErrors);
    EXPECT_LT(clock.elapsed(), 2000) << "the window waited for the program that holds the lock";
    EXPECT_FALSE(w->chkErrors->isChecked()) << "the box shows a change that was not kept";
    EXPECT_FALSE(app::settings.ShowErrorsEnabled);
    EXPECT_EQ(told.count(), 0);
    EXPECT_TRUE(w->lblStatus->text().contains("Show Errors") && w->lblStatus->text().contains("could not be saved") &&
                w->lblStatus->text().contains(QLatin1String(c.why), Qt::CaseInsensitive))
        << qPrintable(w->lblStatus->text());
    // Both obstacles are cleared whichever one was used: an empty function brings back normal
    // writing, and resetting an empty holder does nothing.
    base::setWriteFunctionForTests({});
    holder.reset();
    QFile f(settings);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Stored at the next click, the box no longer tells the earlier reason.
    click(w->chkErrors);
    EXPECT_TRUE(w->chkErrors->isChecked());
    EXPECT_FALSE(w->lblStatus->text().contains("could not be saved")) << qPrintable(w->lblStatus->text());
    // Back to "0" for the next case, which needs an unticked box at the start and the same file
    // bytes as the first.
    ASSERT_TRUE(modIni::WriteINI("options", "showerrors", "0"));
  }
  // Opened while nothing can be stored, the window shows the ticked boxes as they are kept and
  // says nothing: setting a box to what is stored stores nothing.
  ASSERT_TRUE(modIni::WriteINI("options", "showerrors", "1"));
  base::setWriteFunctionForTests([](int, const char*, qint64) -> qint64 {
    errno = ENOSPC;
    return -1;
  });
  {
    auto w = open();
    w->show();
    EXPECT_TRUE(w->chkErrors->isChecked()) << "a ticked option shows as off";
    EXPECT_TRUE(app::settings.ShowErrorsEnabled);
    EXPECT_EQ(w->lblStatus->text(), QString());
  }
  base::setWriteFunctionForTests({});
  ASSERT_TRUE(modIni::WriteINI("options", "showerrors", "0"));
  // File and flag are both off again, so the last click has to turn the box on and store "1"
  // itself.
  app::settings.ShowErrorsEnabled = false;

  // Once the settings can be stored again, the same click is kept.
  auto w = open();
  w->show();
  click(w->chkErrors);
  EXPECT_TRUE(w->chkErrors->isChecked());
  EXPECT_EQ(option("showerrors"), "1");
}
