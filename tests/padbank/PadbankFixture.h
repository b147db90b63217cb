#pragma once
// A padbank window on a temporary program folder and music folder, scripted dialogs and the
// fake player, which records every file it starts.

#include "core/modGeneral.h"
#include "core/modIni.h"
#include "padbank/frmMain.h"
#include "padbank/modGeneral.h"
#include "padbank/modINI.h"
#include "platform/media/FakePlayer.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace padbank_testing {

class PadbankTest : public ::testing::Test {
protected:
  PadbankTest() {
    qputenv("VEXO_ROOT", root.path().toUtf8());
    padbank::modGeneral::installReporter();
    QObject::connect(&player, &media::Player::itemStarted, [this](int, const QString& path) { played << path; });
  }
  ~PadbankTest() override {
    ::modGeneral::setErrorReporter(nullptr);
    qunsetenv("VEXO_ROOT");
  }

  std::unique_ptr<padbank::frmMain> start() {
    auto window = std::make_unique<padbank::frmMain>(&player);
    window->Form_Load();
    return window;
  }
  // Files of the given sizes (bytes 'a', 'b', ... by position) in music/<folder>/; answers the
  // folder with its final "/".
  QString sounds(const QString& folder, const QStringList& names, int size = 4) const {
    for (int i = 0; i < names.size(); ++i)
      root.write(QStringLiteral("music/") + folder + u'/' + names[i], QByteArray(size, char('a' + i % 26)));
    return root.file(QStringLiteral("music/") + folder + u'/');
  }
  void writeIni(const QByteArray& text) const { root.write(QStringLiteral("SoundBoard.ini"), text); }
  QString ini(const QString& section, const QString& key) const { return modIni::GetINI(section, key); }
  // Chooses the board as a user does in the drop-down list.
  static void choose(padbank::frmMain& window, const QString& name) {
    const int index = window.Combo1->findText(name);
    ASSERT_GE(index, 0) << name.toStdString();
    window.Combo1->setCurrentIndex(index);
    Q_EMIT window.Combo1->activated(index);
  }
  static QStringList boards(const padbank::frmMain& window) {
    QStringList items;
    for (int i = 0; i < window.Combo1->count(); ++i)
      items << window.Combo1->itemText(i) + u'=' + window.Combo1->itemData(i).toString();
    return items;
  }
  // The numbers of the sound buttons that are not hidden.
  static QList<int> shownButtons(const padbank::frmMain& window) {
    QList<int> shown;
    for (int k = 1; k < window.cmdSound.size(); ++k)
      if (!window.cmdSound[k]->isHidden()) shown << k;
    return shown;
  }
  QByteArray bytes(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The warning boxes shown so far, as "title|text".
  QStringList boxes() const {
    QStringList shown;
    for (const auto& p : dialogs.prompts())
      if (p.kind == testing_support::Prompt::Message) shown << p.title + u'|' + p.text;
    return shown;
  }

  testing_support::TempRoot root;
  testing_support::ScriptedDialogs dialogs;
  media::FakePlayer player;
  QStringList played;
};

}  // namespace padbank_testing
