// The loaded main window's Alt keys: every letter marked in a top menu's title or on a shown
// button opens or presses exactly one thing.

#include "tests/e2e/LoadedWindow.h"
#include "tests/library/GeneratedMp3.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QMap>
#include <QMenuBar>

namespace {

class KeyboardWindowTest : public testing_support::LoadedWindowTest {};

TEST_F(KeyboardWindowTest, AltLettersAreUniqueAcrossTheMenuBarAndTheButtons) {
  testing_support::Mp3Tags tags;
  tags.title = QStringLiteral("Tune");
  ASSERT_TRUE(testing_support::writeMp3(root.file(QStringLiteral("Music/Tune.mp3")), tags));
  loadWindow(1);
  QMap<QString, QStringList> owners;  // Alt+letter -> the captions that carry it
  const auto note = [&](const QString& caption) {
    const QKeySequence key = QKeySequence::mnemonic(caption);
    if (!key.isEmpty()) owners[key.toString()] << caption;
  };
  for (QAction* top : window->menuBar()->actions())
    if (top->isVisible()) note(top->text());
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    if (button->isVisibleTo(window.get())) note(button->text());
  ASSERT_TRUE(owners.contains(QStringLiteral("Alt+A")));
  EXPECT_EQ(owners.value(QStringLiteral("Alt+A")), QStringList{QStringLiteral("&About")});
  for (auto it = owners.cbegin(); it != owners.cend(); ++it)
    EXPECT_EQ(it.value().size(), 1) << it.key().toStdString() << ": " << it.value().join(u' ').toStdString();
}

}  // namespace
