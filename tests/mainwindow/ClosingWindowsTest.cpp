// Every window of vexo2 that Exit, Esc and the close box close, walked through the program's own
// registry of them over its main window (offscreen; the real windows on a desktop are the
// process test's). Closed any of the three ways with nothing changed, a window stores nothing:
// the settings file keeps its bytes and its time. With a change it keeps for its closing that
// cannot be stored (a full disk, a data disk turned read-only, another program holding the
// settings' lock), it closes all the same, the status bar and the error log say what was not
// stored and why, and the setting stays as it was.

#include "core/AppGlobals.h"
#include "core/UiHooks.h"
#include "core/modIni.h"
#include "core/modLog.h"
#include "dialogs/frmRandomize.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSetupMusicDb.h"
#include "platform/base/FileWrite.h"
#include "platform/ui/ClosingWindow.h"
#include "tests/library/QueryFixture.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/HungLockHolder.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <optional>

namespace {

using namespace testing_support;

enum class Way { Exit, Esc, CloseBox };
const struct {
  Way way;
  const char* name;
} kWays[] = {{Way::Exit, "Exit"}, {Way::Esc, "Esc"}, {Way::CloseBox, "the close box"}};

// What a user changes in a window that the window keeps for its closing, by the window's
// name; the setting it lands in; and the text the not-stored sentence names. A window not
// listed keeps nothing for its closing.
struct Change {
  std::function<void(ui::ClosingWindow&)> make;
  QString section, key;
  QString named;
};
const QHash<QString, Change>& changes() {
  static const QHash<QString, Change> table{
      {QStringLiteral("frmOptions"),
       {[](ui::ClosingWindow& w) {
          // The player after the one shown.
          const QList<QRadioButton*> players = w.findChildren<QRadioButton*>();
          int shown = 0;
          for (int i = 0; i < players.size(); ++i)
            if (players[i]->isChecked()) shown = i;
          players[(shown + 1) % players.size()]->click();
        },
        QStringLiteral("options"), QStringLiteral("playermode"), QStringLiteral("Player")}},
      {QStringLiteral("frmRandomize"),
       {[](ui::ClosingWindow& w) { static_cast<frmRandomize&>(w).txtNumber->setText(QStringLiteral("77")); },
        QStringLiteral("options"), QStringLiteral("Randommax"), QStringLiteral("Randomize")}},
      {QStringLiteral("frmSetupMusicDb"),
       {[](ui::ClosingWindow& w) {
          QLineEdit* row = static_cast<frmSetupMusicDb&>(w).txtFolder[2];
          row->setFocus();
          QTest::keyClicks(row, QDir::tempPath());
        },
        QStringLiteral("Musicfolders"), QStringLiteral("folder 2"), QStringLiteral("music folder")}},
  };
  return table;
}

// The file's bytes and its modification time.
struct FileState {
  QByteArray bytes;
  QDateTime modified;
  bool operator==(const FileState&) const = default;
};
FileState stateOf(const QString& file) {
  QFile f(file);
  f.open(QIODevice::ReadOnly);
  return {f.readAll(), QFileInfo(file).fileTime(QFileDevice::FileModificationTime)};
}

class ClosingWindowsTest : public RootTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("logs"))));
    modLog::OpenErrorLogFile();
    main = std::make_unique<frmMain>();
    main->show();
    app::setHooks(&status);
    app::MainWindowLoaded = true;
  }
  void TearDown() override {
    app::MainWindowLoaded = false;
    app::setHooks(nullptr);
    ui::ClosingWindow::setTeller({});
    main.reset();
    modLog::CloseErrorLogFile();
  }

  QString errorLog() {
    modLog::CloseErrorLogFile();
    const QString text = QString::fromUtf8(root.read(QStringLiteral("logs/errorlog.txt")));
    modLog::OpenErrorLogFile();
    return text;
  }

  // Opens the window through the registry and, once it is shown, makes the change (when given),
  // runs before (when given) and closes it the way given, from inside the window's own loop
  // when it is modal. Whether it was shown and is closed.
  bool openAndClose(const QString& name, Way way, const std::function<void(ui::ClosingWindow&)>& change,
                    const std::function<void()>& before) {
    QPointer<ui::ClosingWindow> seen;
    bool shown = false, stayedOpen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (shown) return;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<ui::ClosingWindow*>(w);
        if (!window || !window->isVisible() || window->objectName() != name) continue;
        shown = true;
        seen = window;
        poll.stop();
        if (change) change(*window);
        if (before) before();
        switch (way) {
          case Way::Exit:
            QTest::mouseClick(window->exitButton(), Qt::LeftButton);
            break;
          case Way::Esc:
            // As the keyboard sends it: to the control that has the focus.
            QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
            break;
          case Way::CloseBox:
            window->close();
            break;
        }
        // A window that stays open is closed by force a moment later, so that a modal one
        // gives its loop back and the test goes on to fail.
        QTimer::singleShot(3000, window, [window, &stayedOpen] {
          if (!window->isVisible()) return;
          stayedOpen = true;
          window->QDialog::done(QDialog::Rejected);
        });
        return;
      }
    });
    poll.start(10);
    if (!ui::openClosingWindow(name, main.get())) return false;
    QTest::qWaitFor([&] { return shown && (!seen || !seen->isVisible()); }, 5000);
    poll.stop();
    return shown && !stayedOpen && (!seen || !seen->isVisible());
  }

  ScriptedDialogs dialogs;
  RecordingWindow status;
  std::unique_ptr<frmMain> main;
};

TEST_F(ClosingWindowsTest, EachWayClosesEveryWindowAndWithNothingChangedStoresNothing) {
  const QString settings = app::RootFolder + QStringLiteral("vexo.ini");
  ASSERT_TRUE(modIni::WriteINI(QStringLiteral("options"), QStringLiteral("showerrors"), QStringLiteral("0")));
  const QStringList names = ui::closingWindowNames();
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    for (const auto& [way, wayName] : kWays) {
      SCOPED_TRACE(name.toStdString() + ", " + wayName);
      // A file written a moment ago may get the same time again: the time tells a write only
      // once the clock has moved on.
      std::optional<FileState> opened;
      EXPECT_TRUE(openAndClose(name, way, {}, [&] {
        QThread::msleep(20);
        opened = stateOf(settings);
      })) << "the window did not close";
      ASSERT_TRUE(opened.has_value());
      EXPECT_TRUE(stateOf(settings) == *opened) << "closing a window with nothing changed wrote the settings";
      EXPECT_EQ(dialogs.prompts().size(), 0u);
    }
  }
}

TEST_F(ClosingWindowsTest, AChangeThatCannotBeStoredIsToldAndTheWindowClosesAllTheSame) {
  std::optional<FailingDisk> disk;
  disk.emplace(root.file(QStringLiteral("settingsdisk")));
  const bool haveDisk = disk->whyNot().isEmpty();
  if (!haveDisk) disk.reset();
  const QString onDisk = root.file(QStringLiteral("settingsdisk/vexo.ini"));
  const QString settings = app::RootFolder + QStringLiteral("vexo.ini");
  enum class World { FullDisk, ReadOnlyDisk, LockHeld };
  const struct {
    World world;
    const char* name;
    const char* why;
  // The reason, where the settings give one of their own; on a read-only disk, any reason.
  } worlds[] = {{World::FullDisk, "the data disk is full", "No space left"},
                {World::ReadOnlyDisk, "the data disk turned read-only", "("},
                {World::LockHeld, "another program holds the settings' lock", "locked"}};
  for (const QString& name : ui::closingWindowNames()) {
    if (!changes().contains(name)) continue;
    const Change& change = changes()[name];
    for (const auto& [world, worldName, why] : worlds) {
      if (world == World::ReadOnlyDisk && !haveDisk) continue;
      for (const auto& [way, wayName] : kWays) {
        SCOPED_TRACE(name.toStdString() + ", " + worldName + ", " + wayName);
        const QString file = world == World::ReadOnlyDisk ? onDisk : settings;
        if (world == World::ReadOnlyDisk) {
          // The settings on a disk of their own, which turns read-only once the window is up.
          QFile::remove(onDisk);
          ASSERT_TRUE(QFile::copy(settings, onDisk));
          modIni::UseINIFile(onDisk);
        }
        const QString kept = modIni::GetINI(change.section, change.key);
        status.panels.clear();
        std::optional<HungLockHolder> holder;
        std::optional<FileState> before;
        const bool closed = openAndClose(name, way, change.make, [&] {
          before = stateOf(file);
          if (world == World::FullDisk)
            base::setWriteFunctionForTests([](int, const char*, qint64) -> qint64 {
              errno = ENOSPC;
              return -1;
            });
          if (world == World::ReadOnlyDisk) ASSERT_TRUE(disk->turnReadOnly());
          if (world == World::LockHeld) {
            holder.emplace(file);
            ASSERT_TRUE(holder->holds());
          }
        });
        base::setWriteFunctionForTests({});
        holder.reset();
        EXPECT_TRUE(closed) << "the window stayed open";
        ASSERT_TRUE(before.has_value());
        EXPECT_EQ(stateOf(file).bytes, before->bytes) << "something was written";
        EXPECT_EQ(modIni::GetINI(change.section, change.key), kept);
        const QString told = status.panels.value(1);
        EXPECT_TRUE(told.contains(change.named) && told.contains(QLatin1String(why))) << "the status bar says: " << told.toStdString();
        EXPECT_TRUE(errorLog().contains(told)) << errorLog().toStdString();
        if (world == World::ReadOnlyDisk) {
          modIni::UseINIFile(settings);
          // A fresh disk for the next round.
          disk.reset();
          disk.emplace(root.file(QStringLiteral("settingsdisk")));
          ASSERT_EQ(disk->whyNot(), QString());
        }
      }
    }
  }
}

}  // namespace
