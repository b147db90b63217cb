#pragma once
// A versepad window on a temporary program folder, scripted dialogs, the fake player, a fake web
// pane and a computer that is offline unless the test says otherwise.

#include "core/modGeneral.h"
#include "platform/media/FakePlayer.h"
#include "platform/ui/FakeWebPane.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"
#include "versepad/frmMain.h"
#include "versepad/modGeneral.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <gtest/gtest.h>
#include <memory>

namespace versepad_testing {

class VersepadTest : public ::testing::Test {
protected:
  VersepadTest() {
    qputenv("VEXO_ROOT", root.path().toUtf8());
    versepad::modGeneral::installReporter();
    versepad::modGeneral::setConnectionCheck([this] { return online; });
  }
  ~VersepadTest() override {
    versepad::modGeneral::setConnectionCheck(nullptr);
    ::modGeneral::setErrorReporter(nullptr);
    qunsetenv("VEXO_ROOT");
  }

  std::unique_ptr<versepad::frmMain> start(const QStringList& arguments = {}) {
    pane = new ui::FakeWebPane;
    auto window = std::make_unique<versepad::frmMain>(&player, pane);
    window->Form_Load(arguments);
    return window;
  }
  // A small generated MP3 under the temporary folder; answers its full path.
  QString track(const QString& relative) const {
    return root.write(relative, testing_support::makeMp3(testing_support::Mp3Tags{}));
  }
  // Lets window events run until the window's lyrics file is all in the editor.
  static void waitForLoad(const versepad::frmMain& window) {
    QElapsedTimer waited;
    waited.start();
    while (window.editorLoading() && waited.elapsed() < 60000) QCoreApplication::processEvents();
  }
  QByteArray bytes(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The error boxes shown so far.
  std::vector<testing_support::Prompt> errorBoxes() const {
    std::vector<testing_support::Prompt> boxes;
    for (const auto& p : dialogs.prompts())
      if (p.kind == testing_support::Prompt::Message && p.icon == ui::Icon::Critical) boxes.push_back(p);
    return boxes;
  }
  QString panel(const versepad::frmMain& window, int i) const;

  testing_support::TempRoot root;
  testing_support::ScriptedDialogs dialogs;
  media::FakePlayer player;
  bool online = false;
  ui::FakeWebPane* pane = nullptr;  // the last started window's
};

}  // namespace versepad_testing
