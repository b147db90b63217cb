// padbank as a user meets it: a folder becomes a board, the next start lists it, its sounds
// play from buttons and list, two of them are joined, and boards come and go without one
// overwriting another.

#include "PadbankFixture.h"

#include "tests/library/GeneratedMp3.h"

#include <QAction>
#include <QListWidget>
#include <QTest>

using namespace padbank_testing;

namespace {

TEST_F(PadbankTest, ABoardFromPickToJoin) {
  const QString drums = root.file(QStringLiteral("music/Drums/"));
  QStringList paths;
  for (const char* name : {"Kick.mp3", "Snare.mp3", "Tom.mp3"}) {
    testing_support::Mp3Tags tags;
    tags.title = QString::fromLatin1(name);
    // Kick gets 2 frames, Snare 3 and Tom 4, since paths.size() is read before this file is
    // appended. The different contents let the byte comparisons below show which sounds were
    // joined and in what order.
    tags.frames = 2 + int(paths.size());
    paths << root.write(QStringLiteral("music/Drums/") + name, testing_support::makeMp3(tags));
  }
  root.write(QStringLiteral("music/Drums/notes.txt"), "not a sound");
  {
    auto window = start();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Both answers must wait before the click: the folder box takes the first, the name box the
    // second. notes.txt lies in the picked folder too, yet the stored total must be 3.
    dialogs.answerText(drums);
    dialogs.answerText(QStringLiteral("Drums"));
    QTest::mouseClick(window->cmdSetFolder, Qt::LeftButton);
    EXPECT_EQ(ini("settings1", "name"), QStringLiteral("Drums"));
    EXPECT_EQ(ini("settings1", "total"), QStringLiteral("3"));
    EXPECT_EQ(ini("settings1", "folder"), drums);
    EXPECT_EQ(window->Combo1->currentIndex(), -1);  // listed, not chosen
  }
  // Read after the first window is gone and before the next start, so that the comparison with
  // SoundBoard.bak shows the second start backed up the settings as it found them.
  const QByteArray saved = root.read(QStringLiteral("SoundBoard.ini"));
  auto window = start();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(boards(*window), QStringList{"Drums=1"});
  EXPECT_FALSE(window->buttonsViewShown());
  EXPECT_EQ(root.read(QStringLiteral("SoundBoard.bak")), saved);

  choose(*window, QStringLiteral("Drums"));
  window->mnuViewButtons->trigger();
  EXPECT_EQ(shownButtons(*window), (QList<int>{1, 2, 3}));
  for (int k = 2; k <= 3; ++k)
    EXPECT_EQ(window->cmdSound[k]->geometry().left(), window->cmdSound[1]->geometry().left());
  QTest::mouseClick(window->cmdSound[2], Qt::LeftButton);
  EXPECT_EQ(played, QStringList{paths[1]});
  EXPECT_EQ(player.source(), paths[1]);

  window->mnuViewButtons->trigger();
  QListWidget* list = window->lstFiles;
  // The plain click selects Kick alone and the Ctrl click adds Tom. Clicking a line also plays it,
  // so played is cleared before the join is checked.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualItemRect(list->item(2)).center());
  played.clear();
  QTest::mouseClick(window->cmdJoinSelectedFiles, Qt::LeftButton);
  const QString joined = root.file(QStringLiteral("temp.mp3"));
  EXPECT_EQ(bytes(joined), bytes(paths[0]) + bytes(paths[2]));
  EXPECT_EQ(played, QStringList{joined});
  // temp.mp3 exists by now, so this join asks first. After No its bytes stay as they were and the
  // old result is played again, hence the second entry.
  dialogs.answer(ui::Answer::No);
  QTest::mouseClick(window->cmdJoinSelectedFiles, Qt::LeftButton);
  EXPECT_EQ(bytes(joined), bytes(paths[0]) + bytes(paths[2]));
  EXPECT_EQ(played, (QStringList{joined, joined}));

  // A second board, Drums deleted, a third board: it takes Drums' slot, Keys stays as it was.
  dialogs.answerText(QStringLiteral("Keys"));
  QTest::mouseClick(window->cmdSaveSettings, Qt::LeftButton);
  EXPECT_EQ(boards(*window), (QStringList{"Drums=1", "Keys=2"}));
  window->Combo1->setCurrentIndex(0);
  dialogs.answer(ui::Answer::Yes);
  QTest::mouseClick(window->cmdDeleteSetting, Qt::LeftButton);
  dialogs.answerText(QStringLiteral("Bells"));
  QTest::mouseClick(window->cmdSaveSettings, Qt::LeftButton);
  // List position and slot number differ: Bells is appended after Keys, but its item data is 1,
  // the section that Drums left free.
  EXPECT_EQ(boards(*window), (QStringList{"Keys=2", "Bells=1"}));
  EXPECT_EQ(ini("settings1", "name"), QStringLiteral("Bells"));
  EXPECT_EQ(ini("settings2", "name"), QStringLiteral("Keys"));
  EXPECT_EQ(ini("settings2", "total"), QStringLiteral("3"));
  EXPECT_EQ(ini("settings2", "folder"), drums);
  EXPECT_EQ(window->Combo1->count(), 2);
  EXPECT_TRUE(boxes().filter(QStringLiteral("Error|")).isEmpty());
}

}  // namespace
