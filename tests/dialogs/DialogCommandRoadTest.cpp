// Every command of vexo2's own dialogs that stores something (the options' ticks and buttons, the
// music folders' "..." and "X", the random picker's Save Preset and Auto Play, the search's Save
// Preset and Erase, the tip's "Show Tips at Startup"), started
// from its own button or tick while the settings refuse every write (read-only, on a full disk,
// locked by another program that hangs), says in the status bar what failed, the file and the
// reason, logs that sentence, and the dialog then shows what is stored: the ticks and paths as
// stored, the preset lists as stored. Each window still closes (Exit, Esc, the close box). As root the
// read-only settings are on a disk the kernel turns read-only; the test then runs itself again as
// a normal user (uid 65534), where the folder and its files lose their write permission.

#include "core/AppGlobals.h"
#include "core/UiHooks.h"
#include "core/modIni.h"
#include "core/modLog.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/PresetNames.h"
#include "dialogs/frmFind.h"
#include "dialogs/frmOptions.h"
#include "dialogs/frmRandomize.h"
#include "dialogs/frmTip.h"
#include "mainwindow/SetupMusicDbCommands.h"
#include "mainwindow/frmSetupMusicDb.h"
#include "platform/system/clsREg.h"
#include "tests/dialogs/FakeDrives.h"
#include "tests/support/CommandRoadWalk.h"
#include "tests/support/ReachableCopy.h"
#include "tests/support/RefusingSettings.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

namespace {

using namespace testing_support;

struct StatusRecorder : app::MainWindowHooks {
  QMap<int, QString> panels;
  void setStatusText(int panel, const QString& text) override { panels[panel] = text; }
  void setSplashStatus(const QString&) override {}
  void showPercent(const QString&) override {}
  void unloadAndEnd() override {}
};

QStringList itemsOf(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

class DialogCommandRoadTest : public RootTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("logs"))));
    modLog::OpenErrorLogFile(false);
    app::setHooks(&status);
    app::MainWindowLoaded = true;
    configHome = qgetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    qputenv("XDG_CONFIG_HOME", configHome);
    frmRandomize::Unload();
    frmFind::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app::MainWindowLoaded = false;
    app::setHooks(nullptr);
    modLog::CloseErrorLogFile();
  }

  // The status bar's sentence since the last call; forgets it.
  std::function<QString()> told() {
    return [this] {
      const QString text = status.panels.value(1);
      status.panels.clear();
      return text;
    };
  }

  StatusRecorder status;
  ScriptedDialogs dialogs;
  QByteArray configHome;
};

TEST_F(DialogCommandRoadTest, EveryCommandOfTheDialogsThatStoresSaysWhatFailedAndWhyAndTheDialogShowsWhatIsStored) {
  if (::geteuid() == 0 && !runThisTestAsNormalUser()) ADD_FAILURE() << "setpriv is not installed: no normal user to run as";
  // A portable player plugged in, and a program to pick, for the options' buttons.
  FakeDrives drives;
  drives.add({QStringLiteral("PLAYER"), QStringLiteral("ABCD-1234"), 1 << 30, 1 << 29});
  const QString program = root.write(QStringLiteral("bin/player"), "#!/bin/sh\n");
  ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  const auto walk = [&](const WorldAndClosing& each, const QString& folder, RefusingSettings& refusing) {
    const SettingsWorld world = each.world;
    const Closing closing = each.closing;
    // The settings, and the store of the application settings, in the refusing folder.
    const QString ini = folder + QStringLiteral("/vexo.ini");
    modIni::UseINIFile(ini);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    ASSERT_TRUE(modIni::WriteINIKeys(QStringLiteral("options"), {{"showerrors", "0"}, {"randomizer_autoplay", "0"}}));
    ASSERT_TRUE(modIni::WriteINI(presets::randomizeListSection(), QStringLiteral("KeptPick"), QStringLiteral("KeptPick")));
    ASSERT_TRUE(modIni::WriteINI(presets::findListSection(), QStringLiteral("KeptFind"), QStringLiteral("KeptFind")));
    ASSERT_TRUE(frmTip::SaveShowAtStartup(true));
    ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("music"))));
    ASSERT_TRUE(modIni::WriteINI(QStringLiteral("Musicfolders"), QStringLiteral("folder 0"), root.file(QStringLiteral("music/"))));
    const QString store = clsREg::storePath();
    ASSERT_TRUE(store.startsWith(folder)) << store.toStdString();

    auto options = std::make_unique<frmOptions>();
    options->show();
    frmRandomize& pick = frmRandomize::Get();
    pick.show();
    frmFind& find = frmFind::Get();
    find.show();
    // The tip deletes itself once closed.
    QPointer<frmTip> tipWindow = new frmTip;
    frmTip& tip = *tipWindow;
    tip.show();
    ASSERT_EQ(itemsOf(pick.cboPresets), QStringList{QStringLiteral("KeptPick")});
    ASSERT_EQ(itemsOf(find.cboPresets), QStringList{QStringLiteral("KeptFind")});

    QFile settingsFile(ini);
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    const QByteArray settingsBytes = settingsFile.readAll();
    settingsFile.close();
    // The key store has no lock of its own: another program cannot hold it.
    const bool storeRefuses = world != SettingsWorld::Locked;
    ASSERT_TRUE(refusing.refuse(storeRefuses ? QStringList{ini, store} : QStringList{ini}));

    const auto nothingStored = [&] {
      QFile file(ini);
      EXPECT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(file.readAll(), settingsBytes) << "the settings changed";
    };
    RoadWalk<frmRandomize> pickWalk{pick, dialogcommands::randomizeCommands(), &dialogcommands::placesWritten,
                                    root.path(), told()};
    pickWalk.prepare = [&](const auto& command) {
      if (QLatin1String(command.name) == QLatin1String("cmdSavePreset")) dialogs.answerText(QStringLiteral("New pick"));
    };
    pickWalk.shownAsStored = [&](const auto&) {
      nothingStored();
      EXPECT_FALSE(pick.chkAutoPlay->isChecked());
      EXPECT_FALSE(pick.AutoPlay);
      EXPECT_EQ(itemsOf(pick.cboPresets), QStringList{QStringLiteral("KeptPick")});
    };
    EXPECT_EQ(pickWalk.walk(), 2);

    RoadWalk<frmFind> findWalk{find, dialogcommands::findCommands(), &dialogcommands::placesWritten, root.path(),
                               told()};
    findWalk.prepare = [&](const auto& command) {
      if (QLatin1String(command.name) == QLatin1String("cmdSavePreset")) dialogs.answerText(QStringLiteral("New find"));
      find.cboPresets->setCurrentIndex(find.cboPresets->findText(QStringLiteral("KeptFind")));
    };
    findWalk.shownAsStored = [&](const auto&) {
      nothingStored();
      EXPECT_EQ(itemsOf(find.cboPresets), QStringList{QStringLiteral("KeptFind")});
    };
    EXPECT_EQ(findWalk.walk(), 2);

    // The options as the settings hold them when the window opened.
    const auto shownOptions = [&] {
      QStringList shown;
      for (QCheckBox* box : options->findChildren<QCheckBox*>()) shown << box->objectName() + (box->isChecked() ? "+" : "-");
      for (QLineEdit* line : options->findChildren<QLineEdit*>()) shown << line->objectName() + u'=' + line->text();
      shown << options->lblMp3DeviceStatus->text();
      return shown;
    };
    const QStringList optionsShown = shownOptions();
    const QString prefixShown = options->txtPlayListPrefix->text();
    RoadWalk<frmOptions> optionsWalk{*options, dialogcommands::optionsCommands(), &dialogcommands::placesWritten,
                                     root.path(), told()};
    optionsWalk.prepare = [&](const auto& command) {
      const QLatin1String name(command.name);
      if (name == QLatin1String("cmdWinampLocation") || name == QLatin1String("cmdLyricEditor") ||
          name == QLatin1String("cmdMusicEditor"))
        dialogs.answerText(program);
      if (name == QLatin1String("cmdPlayListPrefix")) options->txtPlayListPrefix->setText(QStringLiteral("Other"));
      if (name == QLatin1String("cmdSetMp3Device")) options->cboRemoveableDrives->setCurrentIndex(0);
    };
    optionsWalk.shownAsStored = [&](const auto& command) {
      nothingStored();
      // What the user typed stays in the box.
      if (QLatin1String(command.name) == QLatin1String("cmdPlayListPrefix")) options->txtPlayListPrefix->setText(prefixShown);
      EXPECT_EQ(shownOptions(), optionsShown);
    };
    EXPECT_EQ(optionsWalk.walk(), int(dialogcommands::optionsCommands().size()));
    options.reset();

    // The music folders: the first row holds one, "..." picks another.
    const QString musicFolder = root.file(QStringLiteral("music/"));
    const QString otherFolder = root.file(QStringLiteral("other music/"));
    ASSERT_TRUE(QDir().mkpath(otherFolder));
    frmSetupMusicDb setup;
    setup.show();
    ASSERT_EQ(setup.txtFolder[0]->text(), musicFolder);
    RoadWalk<frmSetupMusicDb> setupWalk{setup, mainwindow::setupMusicDbCommands(), &dialogcommands::placesWritten,
                                        root.path(), told()};
    setupWalk.prepare = [&](const auto& command) {
      if (QLatin1String(command.name) == QLatin1String("cmdSetFolder")) dialogs.answerText(otherFolder);
    };
    setupWalk.shownAsStored = [&](const auto&) {
      nothingStored();
      EXPECT_EQ(setup.txtFolder[0]->text(), musicFolder);
    };
    EXPECT_EQ(setupWalk.walk(), 2);

    if (storeRefuses) {
      RoadWalk<frmTip> tipWalk{tip, dialogcommands::tipCommands(), &dialogcommands::placesWritten, root.path(), told()};
      tipWalk.shownAsStored = [&](const auto&) {
        EXPECT_TRUE(tip.chkLoadTipsAtStartup->isChecked());
        EXPECT_EQ(frmTip::SettingValue(), QStringLiteral("1"));
      };
      EXPECT_EQ(tipWalk.walk(), 1);
    }

    // Every window still closes.
    for (QPointer<QDialog> window : {QPointer<QDialog>(&pick), QPointer<QDialog>(&find), QPointer<QDialog>(&tip)}) {
      SCOPED_TRACE(window->objectName().toStdString());
      switch (closing) {
        case Closing::Exit: {
          QPushButton* exit = window == tipWindow ? tip.cmdOK : window->findChild<QPushButton*>(QStringLiteral("cmdExit"));
          ASSERT_NE(exit, nullptr);
          exit->click();
          break;
        }
        case Closing::Esc:
          // As the keyboard sends it: to the control that has the focus.
          QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.data(), Qt::Key_Escape);
          break;
        case Closing::CloseBox: window->close(); break;
      }
      QCoreApplication::processEvents();
      EXPECT_TRUE(!window || !window->isVisible()) << "the window stayed open";
    }
    frmRandomize::Unload();
    frmFind::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete tipWindow.data();
    modLog::CloseErrorLogFile();
    modLog::OpenErrorLogFile(false);
  };
  inEachSettingsWorld(root.path(), QStringLiteral("settings"), walk);
}

}  // namespace
