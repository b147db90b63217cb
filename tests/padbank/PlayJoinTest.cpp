// Playing a sound, the error box, and joining the selected sounds into "temp.mp3".

#include "PadbankFixture.h"

#include "core/AppGlobals.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QStorageInfo>
#include <QTest>
#include <QTimer>

#include <unistd.h>

using namespace padbank_testing;
namespace pg = padbank::modGeneral;
using testing_support::Prompt;

namespace {

// The window is a member of this class, so it is destroyed before the player, the dialogs and the
// temporary folder of the base class that it works with. contents and paths count from 0, the
// lines given to select() from 1.
class JoinTest : public PadbankTest {
protected:
  // A board "Kit" of four sounds of 5, 10, 20 and 30 bytes, chosen, in the list view.
  void SetUp() override {
    const QString names[] = {"1 low.mp3", "2 snare.mp3", "3 tom.wav", "4 crash.mp3"};
    const int sizes[] = {5, 10, 20, 30};
    for (int i = 0; i < 4; ++i) {
      QByteArray content;
      for (int b = 0; b < sizes[i]; ++b) content += char('A' + i * 8 + b % 8);
      contents << content;
      paths << root.write(QStringLiteral("music/kit/") + names[i], content);
    }
    // The settings must be on disk before start(), whose Form_Load reads them. Without a stored
    // view the window opens in the list view, which the join needs for its selection.
    writeIni("[settings1]\r\nname=Kit\r\ntotal=4\r\nfolder=" + root.file("music/kit/").toUtf8() + "\r\n");
    window = start();
    choose(*window, QStringLiteral("Kit"));
    ASSERT_EQ(window->lstFiles->count(), 4);
  }
  // Replaces the selection; an empty list leaves nothing selected. The order of the numbers has no
  // effect on the order of the join.
  void select(std::initializer_list<int> lines) {
    window->lstFiles->clearSelection();
    for (int line : lines) window->lstFiles->item(line - 1)->setSelected(true);
  }
  void join() { window->cmdJoinSelectedFiles->click(); }

  QString out() const { return root.file(QStringLiteral("temp.mp3")); }
  std::unique_ptr<padbank::frmMain> window;
  QList<QByteArray> contents;
  QStringList paths;
};

TEST_F(JoinTest, TheSelectedLinesAreJoinedInListOrderAndPlayed) {
  select({4, 2});
  join();
  EXPECT_EQ(pg::SelectedSounds, (QStringList{QString(), paths[1], paths[3]}));
  EXPECT_EQ(bytes(out()), contents[1] + contents[3]);
  EXPECT_EQ(bytes(out()).size(), 40);
  EXPECT_EQ(played, (QStringList{out()}));
  EXPECT_TRUE(dialogs.prompts().empty());
  EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("temp.ini"))));  // no side file

  // A second join asks; No keeps and plays the first result, Yes replaces it.
  select({3});
  dialogs.answer(ui::Answer::No);
  join();
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text,
            "File Exists\r\n\r\n" + out() + "\r\nDo You want to Replace the existing File?");
  EXPECT_EQ(dialogs.prompts()[0].title, QStringLiteral("padbank"));
  EXPECT_EQ(dialogs.prompts()[0].buttons, ui::Buttons::YesNo);
  EXPECT_EQ(bytes(out()), contents[1] + contents[3]);
  EXPECT_EQ(played, (QStringList{out(), out()}));
  dialogs.answer(ui::Answer::Yes);
  join();
  EXPECT_EQ(bytes(out()), contents[2]);  // one line: a copy
  EXPECT_EQ(played.size(), 3);

  select({});
  join();  // nothing selected: nothing written, nothing played
  EXPECT_EQ(played.size(), 3);
  // Still the two questions from before: with nothing selected the join does not even ask about
  // the existing file.
  EXPECT_EQ(dialogs.prompts().size(), 2u);
}

TEST_F(JoinTest, AFailedJoinKeepsTheOldResultAndPlaysNothing) {
  // With an old result in place the replace question comes first. The Yes lets the join go on to
  // the missing sound, so boxes() holds the question at 0 and the failure at 1.
  root.write(QStringLiteral("temp.mp3"), "old result");
  QFile::remove(paths[2]);  // gone since the board was chosen
  select({1, 3});
  dialogs.answer(ui::Answer::Yes);
  join();
  EXPECT_EQ(bytes(out()), QByteArray("old result"));
  EXPECT_TRUE(played.isEmpty());
  ASSERT_EQ(boxes().size(), 2);
  EXPECT_EQ(boxes()[1], "padbank|Could not join the selected sounds: " + paths[2] + ": File not found.");
  EXPECT_EQ(dialogs.prompts()[1].icon, ui::Icon::Warning);
  EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"SoundBoard.bak", "SoundBoard.ini", "temp.mp3"}));  // no temporary file left
}

// A join whose result does not fit on the disk names the file it could not write (temp.mp3 in
// the program's folder) and the system's reason, never the sound it was copying.
TEST_F(JoinTest, AJoinOnAFullDiskNamesTheFileItCouldNotWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs the superuser";
  const QString disk = root.file(QStringLiteral("full"));
  ASSERT_TRUE(QDir().mkpath(disk));
  if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                  QStringLiteral("size=64k"), QStringLiteral("tmpfs"), disk}) != 0)
    GTEST_SKIP() << "no tmpfs could be mounted";
  const QString savedRoot = app::RootFolder;
  // Runs on every way out, a failed ASSERT included, and before the fixture removes its temporary
  // folder, which could not be emptied while the disk is mounted inside it.
  struct Undo {
    QString disk, root;
    ~Undo() {
      app::RootFolder = root;
      QProcess::execute(QStringLiteral("umount"), {disk});
    }
  } undo{disk, savedRoot};
  {
    QFile filler(disk + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    // QFile buffers what it is given, so write() alone may succeed on a full disk; flush() brings
    // out the refusal. The block around it closes the filler before the free space is measured.
    while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
    }
  }
  ASSERT_EQ(QStorageInfo(disk).bytesAvailable(), 0);
  // Only the target moves to the full disk. The sounds stay where they can be read, so writing is
  // the one step that can fail, and no temp.mp3 is there to ask about.
  app::RootFolder = disk + u'/';
  select({4, 2});
  join();
  const QString target = disk + QStringLiteral("/temp.mp3");
  ASSERT_EQ(boxes().size(), 1) << boxes().join(u'\n').toStdString();
  EXPECT_EQ(boxes()[0], "padbank|Could not join the selected sounds: " + target + ": No space left on device.");
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_TRUE(played.isEmpty());
}

TEST_F(JoinTest, TheJoinedFileIsNeverJoinedIntoItself) {
  root.write(QStringLiteral("temp.mp3"), "joined before");
  // The program folder itself becomes the board, which makes temp.mp3 a sound in the list. The
  // settings and their backup lie there too but are not listed.
  writeIni("[settings2]\r\nname=Root\r\ntotal=1\r\nfolder=" + root.path().toUtf8() + "\r\n");
  window = start();
  choose(*window, QStringLiteral("Root"));
  ASSERT_EQ(pg::SoundFiles.mid(1), QStringList{"temp.mp3"});
  select({1});
  join();
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_TRUE(dialogs.prompts()[0].text.startsWith(QStringLiteral("A sound cannot be joined into itself")));
  EXPECT_EQ(bytes(out()), QByteArray("joined before"));
  EXPECT_TRUE(played.isEmpty());
}

TEST_F(JoinTest, AJoinStartedWhileOneRunsDoesNothing) {
  select({1, 2});
  int nested = 0;
  // A zero timer fires only when events are processed. The nested join() therefore runs inside the
  // outer one, and nested would stay 0 if the join stopped processing events while it works.
  QTimer::singleShot(0, window.get(), [&] {
    ++nested;
    join();
  });
  join();
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(bytes(out()), contents[0] + contents[1]);
  EXPECT_EQ(played, (QStringList{out()}));
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(JoinTest, PlayingAMissingOrUnplayableSound) {
  QFile::remove(paths[1]);
  player.refuse(paths[0]);
  window->mnuViewButtons->trigger();
  QTest::mouseClick(window->cmdSound[2], Qt::LeftButton);
  window->mnuViewButtons->trigger();
  // Moving the current row opens no box by itself, so lstFiles_Click() is called to play the line.
  // That makes three boxes: one from the button and two from the list.
  window->lstFiles->setCurrentRow(1);
  window->lstFiles_Click();
  window->lstFiles->setCurrentRow(0);
  window->lstFiles_Click();
  EXPECT_EQ(boxes(), (QStringList{"padbank|File Not Found\r\n\r\n" + paths[1], "padbank|File Not Found\r\n\r\n" + paths[1],
                                  "Error|Cannot play " + paths[0] + ": the file cannot be played."}));
  for (const Prompt& p : dialogs.prompts()) EXPECT_EQ(p.icon, ui::Icon::Warning);
  EXPECT_TRUE(played.isEmpty());

  // The player's own failure, once it has started: the same box.
  dialogs.clear();
  Q_EMIT player.errorOccurred(QStringLiteral("Could not decode"));
  EXPECT_EQ(boxes(), (QStringList{"Error|Could not decode"}));
}

}  // namespace
