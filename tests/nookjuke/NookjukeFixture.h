/*
 * Gives each nookjuke test its own surroundings and removes them afterwards. The constructor moves
 * the config and runtime folders into a temporary tree and sets the process-wide hooks before a
 * window exists. Tests then build windows over the fixture's player and tray and read the outcome
 * back from the dialogs, the player and the stored settings. The destructor clears the hooks and
 * restores the environment.
 */
#pragma once
// nookjuke on a temporary program folder and config folder, with scripted dialogs, the fake
// player, a fake notification area and a desktop that only records the wallpaper.

#include "core/modGeneral.h"
#include "core/modIni.h"
#include "nookjuke/frmMain.h"
#include "nookjuke/frmOptions.h"
#include "nookjuke/modGeneral.h"
#include "nookjuke/modINI.h"
#include "platform/media/FakePlayer.h"
#include "platform/system/TrayIcon.h"
#include "platform/system/Wallpaper.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace nookjuke_testing {

// Of the three ways to set a wallpaper only run() reports success, and it keeps what it was asked:
// program a with arguments b and c is stored as "a|b|c".
class RecordingDesktop : public sys::DesktopSystem {
public:
  QString currentDesktop() const override { return QStringLiteral("GNOME"); }
  bool run(const QString& program, const QStringList& arguments, QByteArray*, QString*) override {
    commands.append((QStringList{program} + arguments).join(u'|'));
    return true;
  }
  bool evaluatePlasmaScript(const QString&, QString*) override { return false; }
  bool setRootPixmap(const QImage&, QString*) override { return false; }
  QStringList commands;
};

class NookjukeTest : public ::testing::Test {
protected:
  NookjukeTest() : savedConfig_(qgetenv("XDG_CONFIG_HOME")), savedRuntime_(qgetenv("XDG_RUNTIME_DIR")) {
    qputenv("XDG_CONFIG_HOME", root.file(QStringLiteral("config")).toUtf8());
    // The single-instance lock lives here.
    const QString runtime = root.file(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    nookjuke::modGeneral::installReporter();
    nookjuke::modGeneral::setUserNameForTests(QStringLiteral("alice"));
    sys::setDesktopSystem(&desktop);
    nookjuke::modGeneral::FavTracks = QStringList{QString()};
  }
  // The desktop hook points at a member of this fixture, so it is cleared here, before the members
  // are destroyed.
  ~NookjukeTest() override {
    nookjuke::modGeneral::setOptionsDriver(nullptr);
    nookjuke::modGeneral::setUserNameForTests(QString());
    sys::setDesktopSystem(nullptr);
    ::modGeneral::setErrorReporter(nullptr);
    nookjuke::modGeneral::FavTracks = QStringList{QString()};
    restore("XDG_CONFIG_HOME", savedConfig_);
    restore("XDG_RUNTIME_DIR", savedRuntime_);
  }

  // The window is built but not started; a test that needs the start-up calls Form_Load itself. It
  // is given pointers to player and tray, so it must go before the fixture does.
  std::unique_ptr<nookjuke::frmMain> window() { return std::make_unique<nookjuke::frmMain>(&player, &tray); }
  QString track(const QString& relative) const {
    return root.write(relative, testing_support::makeMp3(testing_support::Mp3Tags{}));
  }
  QString picture(const QString& relative, const QColor& colour) const {
    const QString path = root.file(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path, "JPG");
    return path;
  }
  QString setting(const QString& section, const QString& key) const {
    nookjuke::modINI::InitINI();
    return modIni::GetINI(section, key);
  }
  // The message boxes shown so far, by text.
  QStringList boxes() const {
    QStringList texts;
    for (const auto& p : dialogs.prompts())
      if (p.kind == testing_support::Prompt::Message) texts.append(p.text);
    return texts;
  }

  testing_support::TempRoot root;
  testing_support::ScriptedDialogs dialogs;
  media::FakePlayer player;
  sys::FakeTrayIcon tray;
  RecordingDesktop desktop;

private:
  // qgetenv gives a null array for a variable that was not set, as opposed to an empty one; such a
  // variable is removed again rather than left as an empty string.
  static void restore(const char* name, const QByteArray& value) {
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  }
  QByteArray savedConfig_;
  QByteArray savedRuntime_;
};

}  // namespace nookjuke_testing
