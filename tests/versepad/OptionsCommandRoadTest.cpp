// Every command of versepad's options window (the lyrics folder's "..." and "x", "Auto Lyric
// Search") and the search pane's Hide, started from its own button or tick while the settings
// file refuses every write (read-only, on a full disk, locked by another program that hangs),
// says in its box what failed, the file and the reason, logs that sentence, and the window shows
// what is stored: the folder and the tick as the file holds them, the pane as it was. The options
// window still closes (Exit, Esc, the close box). As root the read-only settings are on a disk
// the kernel turns read-only; the test then runs itself again as a normal user (uid 65534).

#include "VersepadFixture.h"

#include "core/modIni.h"
#include "tests/support/CommandRoadWalk.h"
#include "tests/support/ReachableCopy.h"
#include "tests/support/RefusingSettings.h"
#include "versepad/VersepadCommands.h"
#include "versepad/frmOptions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

using namespace versepad_testing;
using namespace testing_support;

namespace {

TEST_F(VersepadTest, EveryOptionsCommandSaysWhatFailedAndWhyAndTheWindowShowsWhatIsStored) {
  if (::geteuid() == 0 && !runThisTestAsNormalUser()) ADD_FAILURE() << "setpriv is not installed: no normal user to run as";
  const QString elsewhere = root.file(QStringLiteral("elsewhere/"));
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  const auto walk = [&](const WorldAndClosing& each, const QString& data, RefusingSettings& refusing) {
    const Closing closing = each.closing;
    qputenv("VEXO_ROOT", data.toUtf8());
    auto window = start();
    const QString ini = ::modIni::IniFile;
    ASSERT_TRUE(ini.startsWith(data)) << ini.toStdString();
    const QString kept = root.file(QStringLiteral("kept/"));
    ASSERT_TRUE(::modIni::WriteINIKeys(QStringLiteral("options"), {{"autosearch", "0"}, {"lyricfolder", kept}}));
    QFile settingsFile(ini);
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    const QByteArray settingsBytes = settingsFile.readAll();
    settingsFile.close();
    const bool paneShown = !window->SearchHidden;
    auto* options = new versepad::frmOptions(window.get());
    const QPointer<versepad::frmOptions> alive(options);
    options->show();
    ASSERT_EQ(options->txtLyricfolder->text(), kept);

    ASSERT_TRUE(refusing.refuse({ini}));

    const auto nothingStored = [&] {
      QFile file(ini);
      EXPECT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(file.readAll(), settingsBytes) << "the settings changed";
    };
    RoadWalk<versepad::frmOptions> road{*options, versepad::optionsCommands(), &versepad::optionsPlacesWritten,
                                        data + u'/', lastBoxOf(dialogs)};
    road.prepare = [&](const versepad::OptionsCommand& command) {
      if (QLatin1String(command.name) == QLatin1String("cmdSetLyricFolder")) dialogs.answerText(elsewhere);
    };
    road.shownAsStored = [&](const versepad::OptionsCommand&) {
      nothingStored();
      EXPECT_EQ(options->txtLyricfolder->text(), kept);
      EXPECT_FALSE(options->chkAutoSearch->isChecked());
    };
    EXPECT_EQ(road.walk(), 3);

    // The main window's Hide stores the pane's state too.
    RoadWalk<versepad::frmMain> hide{*window, versepad::commands(),
                                     [&](unsigned writes) { return versepad::placesWritten(*window, writes); },
                                     data + u'/', lastBoxOf(dialogs)};
    hide.leftOut = [](const versepad::Command& command) { return QLatin1String(command.name) != QLatin1String("cmdHide"); };
    hide.shownAsStored = [&](const versepad::Command&) {
      nothingStored();
      EXPECT_EQ(!window->SearchHidden, paneShown);
      EXPECT_EQ(window->fraSearch->isHidden(), !paneShown);
    };
    EXPECT_EQ(hide.walk(), 1);

    // The window still closes.
    switch (closing) {
      case Closing::Exit: options->cmdExit->click(); break;
      case Closing::Esc: QTest::keyClick(options->focusWidget() ? options->focusWidget() : options, Qt::Key_Escape); break;
      case Closing::CloseBox: options->close(); break;
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(!alive || !alive->isVisible()) << "the options window stayed open";
    delete alive.data();
    window.reset();
    modLog::CloseErrorLogFile();
  };
  inEachSettingsWorld(root.path(), QStringLiteral("data"), walk);
}

}  // namespace
