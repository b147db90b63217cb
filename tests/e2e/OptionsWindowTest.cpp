// The options window, the tip of the day and the about box as a user meets them in the loaded
// main window: a box changes the window at once, Exit applies the player mode, the portable
// player is found again at the next opening, and the tips and the about link work.

#include "platform/ui/ReportListView.h"
#include "core/AppGlobals.h"
#include "core/WindowOpeners.h"
#include "core/modIni.h"
#include "core/modSettings.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmOptions.h"
#include "dialogs/frmTip.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "playback/MediaPlayerControl.h"
#include "tests/dialogs/FakeDrives.h"
#include "tests/e2e/LoadedWindow.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/StubProgram.h"
#include "tests/support/TempRoot.h"
#include "tests/support/UrlRecorder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using testing_support::ScriptedDialogs;

namespace {

// Each test gets one generated track in a loaded main window, its own temporary XDG_CONFIG_HOME,
// scripted answers for the dialogs and drives that exist only in the test.
class OptionsWindowTest : public testing_support::LoadedWindowTest {
protected:
  // Everything the window reads has to be in place before loadWindow at the end: the config
  // folder, the tips file, the track and the UseFilter setting. UseFilter starts as 1 so that the
  // test can see the filter disappear. The 1 given to loadWindow matches the single track written
  // here.
  void SetUp() override {
    savedConfig_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    ASSERT_TRUE(QFile::copy(VEXO_TIPS_FILE, root.file("TIPOFDAY.TXT")));
    testing_support::Mp3Tags t;
    t.title = "Song";
    t.artist = "Artist";
    root.write("Music/Song.mp3", testing_support::makeMp3(t));
    modIni::WriteINI("options", "UseFilter", "1");
    withSkinsFolder = false;
    loadWindow(1);
  }
  void TearDown() override {
    // The base fixture is torn down while XDG_CONFIG_HOME still names the temporary folder; the
    // former value comes back only afterwards.
    LoadedWindowTest::TearDown();
    qputenv("XDG_CONFIG_HOME", savedConfig_);
  }
  // Runs the menu item; the modal window it opens is handed to the steps.
  template <class Window>
  void whileOpen(QAction* item, const std::function<void(Window&)>& steps) {
    // A modal window holds trigger() until it closes, so the steps are queued first and run from
    // the window's own event loop. They must close the window themselves, or trigger() does not
    // return. An ASSERT in the lambda leaves only the lambda, so ran tells the caller whether the
    // expected window came up.
    bool ran = false;
    QTimer::singleShot(0, [&] {
      auto* w = qobject_cast<Window*>(QApplication::activeModalWidget());
      ASSERT_NE(w, nullptr);
      ran = true;
      steps(*w);
    });
    item->trigger();
    EXPECT_TRUE(ran);
  }
  static QString ini(const char* key) { return modIni::GetINI("options", key); }

  QTemporaryDir config_;
  QByteArray savedConfig_;
  ScriptedDialogs dialogs;
  testing_support::FakeDrives drives;
};

TEST_F(OptionsWindowTest, OptionsTipsAndAboutAsAUserMeetsThem) {
  const QString drive = drives.add({"PLAYER", "ABCD-1234", 1 << 30, 1 << 29});
  QDir().mkpath(drive + "Music");
  testing_support::StubProgram winamp(root.path(), "winamp");
  ASSERT_TRUE(window->mnuProgramOptions->isEnabled());
  ASSERT_TRUE(app::hasWindowOpener("tips"));
  ASSERT_FALSE(window->picFilter->isHidden());
  // A known size, compared again once the options window has closed.
  window->resize(900, 500);

  whileOpen<frmOptions>(window->mnuProgramOptions, [&](frmOptions& w) {
    // QTest clicks the centre by default, which can miss a box stretched wider than its text; 6
    // pixels from the left lands on the indicator.
    QTest::mouseClick(w.chkUseFilter, Qt::LeftButton, {}, QPoint(6, w.chkUseFilter->height() / 2));
    EXPECT_TRUE(window->picFilter->isHidden());
    EXPECT_EQ(ini("UseFilter"), "0");
    QTest::mouseClick(w.optPlayer[1], Qt::LeftButton, {}, QPoint(6, w.optPlayer[1]->height() / 2));
    // The answer is queued before the click, because the click opens the dialog that takes it.
    dialogs.answerText(winamp.path());
    QTest::mouseClick(w.cmdWinampLocation, Qt::LeftButton);
    w.cboRemoveableDrives->setCurrentIndex(0);
    dialogs.answerText(drive + "Music");
    QTest::mouseClick(w.cmdSetMp3Device, Qt::LeftButton);
    QTest::mouseClick(w.Command1, Qt::LeftButton);
  });
  EXPECT_EQ(ini("winamppath"), winamp.path());
  EXPECT_EQ(ini("playermode"), "1");
  EXPECT_TRUE(window->MediaPlayer1->isHidden());
  EXPECT_TRUE(window->cmdEnqueue->isEnabled());
  EXPECT_EQ(window->size(), QSize(900, 500)) << "leaving the options window resized the window";
  EXPECT_EQ(ini("mp3devicedriveletter"), drive);
  // The serial number is stored without its dash: ABCD-1234 becomes ABCD1234.
  EXPECT_EQ(ini("mp3deviceserialnumber"), "ABCD1234");
  EXPECT_EQ(ini("mp3devicefolder"), drive + "Music/");

  // Nothing is chosen this time: the drive, the filter box and the player mode must come from what
  // the first opening saved.
  whileOpen<frmOptions>(window->mnuProgramOptions, [&](frmOptions& w) {
    EXPECT_EQ(w.cboRemoveableDrives->currentIndex(), 0);
    EXPECT_EQ(w.lblMp3DeviceStatus->text(), "PLAYER Drive Connected");
    EXPECT_FALSE(w.chkUseFilter->isChecked());
    EXPECT_TRUE(w.optPlayer[1]->isChecked());
    QTest::keyClick(&w, Qt::Key_Escape);
  });

  ASSERT_TRUE(app::openWindow("tips", window.get()));
  frmTip* tip = window->findChild<frmTip*>();
  ASSERT_NE(tip, nullptr);
  QFile tips(VEXO_TIPS_FILE);
  ASSERT_TRUE(tips.open(QIODevice::ReadOnly));
  // The label must equal one whole line of the CRLF file. An empty label could match a blank
  // entry, hence the next check.
  EXPECT_TRUE(QString::fromUtf8(tips.readAll()).split("\r\n").contains(tip->lblTipText->text()));
  EXPECT_FALSE(tip->lblTipText->text().isEmpty());
  QTest::mouseClick(tip->chkLoadTipsAtStartup, Qt::LeftButton, {}, QPoint(6, tip->chkLoadTipsAtStartup->height() / 2));
  EXPECT_EQ(modSettings::GetSetting("vexo2", "Options", "Show Tips at Startup"), "0");
  QTest::mouseClick(tip->cmdOK, Qt::LeftButton);

  testing_support::UrlRecorder recorder;
  // Links with https now go to the recorder's open slot instead of a browser.
  QDesktopServices::setUrlHandler("https", &recorder, "open");
  whileOpen<frmAbout>(window->mnuAbout, [&](frmAbout& w) {
    QTest::mouseClick(w.lblwensite, Qt::LeftButton);
    QTest::mouseClick(w.cmdExit, Qt::LeftButton);
  });
  // Unset before the ASSERT, which could return early and leave the handler pointing at a
  // destroyed recorder.
  QDesktopServices::unsetUrlHandler("https");
  ASSERT_EQ(recorder.opened.size(), 1);
  EXPECT_EQ(recorder.opened[0].scheme(), "https");
}

}  // namespace
