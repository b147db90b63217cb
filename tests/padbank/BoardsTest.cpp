// Boards: listing, choosing, saving into a free slot, deleting, choosing a folder, the backup.

#include "PadbankFixture.h"

#include "core/IniFile.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>

using namespace padbank_testing;
namespace pg = padbank::modGeneral;
using testing_support::Prompt;

namespace {

// Checks padbank's sound boards through SoundBoard.ini: the tests write the file, start a window
// on it, then compare the list, the INI sections and the prompts. A board sits in one of ten
// slots, the sections settings1 to settings10, and a slot with an empty name is free. board()
// builds the text of one section, and several are joined before start(), which reads the file. The
// number after the equals sign in the list is the slot and not the position, and the two drift
// apart as soon as a slot in the middle is free.
QByteArray board(int n, const QString& name, int total, const QString& folder) {
  return QStringLiteral("[settings%1]\r\nname=%2\r\ntotal=%3\r\nfolder=%4\r\n").arg(n).arg(name).arg(total).arg(folder).toUtf8();
}

// Gives hit01.wav to hit12.wav. Padding to two digits makes the names sort in number order;
// unpadded, hit10 would come before hit2.
QStringList twelve() {
  QStringList names;
  for (int i = 1; i <= 12; ++i) names << QStringLiteral("hit%1.wav").arg(i, 2, 10, QChar(u'0'));
  return names;
}

// Slot 2 has no name and section 11 lies past the last slot, so neither is listed. Bells and Keys
// keep their numbers 3 and 4 although they stand second and third.
TEST_F(PadbankTest, LiveSlotsAreListedInSlotOrderWithTheirNumbers) {
  writeIni(board(1, "Drums", 1, "/x/") + board(2, "", 0, "") + board(3, "Bells", 1, "/y/") + board(4, "Keys", 1, "/z/") +
           "[settings11]\r\nname=Beyond\r\n");
  auto window = start();
  EXPECT_EQ(boards(*window), (QStringList{"Drums=1", "Bells=3", "Keys=4"}));
  EXPECT_EQ(window->Combo1->currentIndex(), -1);
}

TEST_F(PadbankTest, APickedFolderIsSavedInTheFirstFreeSlot) {
  const QString drums = sounds(QStringLiteral("Drums"), twelve());
  struct Row {
    const char* name;
    QByteArray live;
    QString section;
    QStringList listed;
  };
  const Row rows[] = {
      {"slots 1 and 2 live", board(1, "A", 1, "/a/") + board(2, "B", 1, "/b/"), "settings3", {"A=1", "B=2", "Drums=3"}},
      // Three boards listed, yet slot 4 is live: the save must not land on it.
      {"slot 2 freed", board(1, "A", 1, "/a/") + board(2, "", 0, "") + board(3, "C", 1, "/c/") + board(4, "D", 1, "/d/"),
       "settings2", {"A=1", "C=3", "D=4", "Drums=2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    writeIni(row.live);
    auto window = start();
    dialogs.clear();
    // Answers are used up in the order they are queued: the folder picker first, then the box that
    // asks for the name.
    dialogs.answerText(drums);
    // The blanks are deliberate: the name has to be stored and listed as Drums.
    dialogs.answerText(QStringLiteral("  Drums "));
    window->cmdSetFolder->click();
    ASSERT_EQ(dialogs.prompts().size(), 2u);
    EXPECT_EQ(dialogs.prompts()[0].kind, Prompt::Folder);
    EXPECT_EQ(dialogs.prompts()[0].title, QStringLiteral("Select Folder to Use"));
    EXPECT_EQ(dialogs.prompts()[1].kind, Prompt::Input);
    EXPECT_EQ(dialogs.prompts()[1].text, QStringLiteral("Save Settings as..."));
    EXPECT_EQ(dialogs.prompts()[1].title, QStringLiteral("padbank"));
    EXPECT_EQ(ini(row.section, "name"), QStringLiteral("Drums"));
    EXPECT_EQ(ini(row.section, "total"), QStringLiteral("12"));
    EXPECT_EQ(ini(row.section, "folder"), drums);
    // In the second row three boards are listed, so a slot worked out as list length plus one
    // would be 4 and overwrite D. In the first row slot 4 has to stay unused.
    EXPECT_EQ(ini("settings4", "name"), row.section == u"settings2" ? QStringLiteral("D") : QString());
    // The new board goes to the end of the list, so Drums=2 follows D=4; slot order is what a
    // start gives.
    EXPECT_EQ(boards(*window), row.listed);
    EXPECT_EQ(window->lstFiles->count(), 12);  // the folder's sounds stay on display
    EXPECT_EQ(window->Combo1->currentIndex(), -1);
    // The stored folder ends in a slash, while LastSetFolder is kept without it.
    EXPECT_EQ(pg::LastSetFolder, drums.chopped(1));
  }
}

TEST_F(PadbankTest, WhatASaveRefuses) {
  QByteArray ten;
  for (int n = 1; n <= 10; ++n) ten += board(n, QStringLiteral("B%1").arg(n), 1, "/b/");
  writeIni(ten);
  // The whole file is compared byte by byte later, so a write to any section would show.
  const QByteArray before = root.read(QStringLiteral("SoundBoard.ini"));
  auto window = start();

  window->cmdSaveSettings->click();  // nothing chosen yet: nothing to save
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_TRUE(dialogs.prompts()[0].text.startsWith(QStringLiteral("There is nothing to save")));

  const QString kit = sounds(QStringLiteral("kit"), {QStringLiteral("a.mp3")});
  choose(*window, QStringLiteral("B1"));
  // Drops the prompts recorded so far, so that below prompt 0 is the picker and prompt 1 the
  // refusal.
  dialogs.clear();
  dialogs.answerText(kit);
  window->cmdSetFolder->click();  // all ten live: said, nothing asked, nothing written
  ASSERT_EQ(dialogs.prompts().size(), 2u);
  EXPECT_TRUE(dialogs.prompts()[1].text.startsWith(QStringLiteral("All ten boards are in use")));
  EXPECT_EQ(root.read(QStringLiteral("SoundBoard.ini")), before);
  EXPECT_EQ(window->Combo1->count(), 10);

  // A free slot, then a cancelled name and a blank one: nothing is written.
  window->Combo1->setCurrentIndex(4);
  dialogs.answer(ui::Answer::Yes);
  window->cmdDeleteSetting->click();
  const QByteArray freed = root.read(QStringLiteral("SoundBoard.ini"));
  // The null string is a cancelled box; the three blanks are a name with nothing left once
  // trimmed.
  for (const QString& answer : {QString(), QStringLiteral("   ")}) {
    dialogs.answerText(answer);
    window->cmdSaveSettings->click();
  }
  // Compared with the file as it was after the deletion, because freeing the slot had changed it.
  EXPECT_EQ(root.read(QStringLiteral("SoundBoard.ini")), freed);
  EXPECT_EQ(window->Combo1->count(), 9);
}

TEST_F(PadbankTest, DeletingEmptiesTheSlotAndTheNextStartSkipsIt) {
  writeIni(board(1, "A", 1, "/a/") + board(2, "B", 1, "/b/") + board(3, "Drums", 12, "/d/"));
  {
    auto window = start();
    window->cmdDeleteSetting->click();  // no board chosen: nothing asked
    EXPECT_TRUE(dialogs.prompts().empty());

    window->Combo1->setCurrentIndex(2);
    dialogs.answer(ui::Answer::No);
    window->cmdDeleteSetting->click();
    EXPECT_EQ(ini("settings3", "name"), QStringLiteral("Drums"));
    ASSERT_EQ(dialogs.prompts().size(), 1u);
    EXPECT_EQ(dialogs.prompts()[0].text, QStringLiteral("Are you sure you want to delete the profile: Drums"));
    EXPECT_EQ(dialogs.prompts()[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Warning);

    // Answering No left Drums chosen, so this click asks about the same board again.
    dialogs.answer(ui::Answer::Yes);
    window->cmdDeleteSetting->click();
    EXPECT_EQ(boards(*window), (QStringList{"A=1", "B=2"}));
    EXPECT_EQ(window->Combo1->currentIndex(), -1);  // no other board is left chosen for a next delete
  }
  // The section stays with its three keys; only the values are emptied and total becomes 0. That
  // is the same shape board(2, "", 0, "") gives a free slot.
  EXPECT_EQ(ini::keys(padbank::modINI::IniFile, "settings3"), (QStringList{"name", "total", "folder"}));
  EXPECT_EQ(ini("settings3", "name"), QString());
  EXPECT_EQ(ini("settings3", "total"), QStringLiteral("0"));
  EXPECT_EQ(ini("settings3", "folder"), QString());
  // The first window is gone, so this list comes from the file alone.
  auto window = start();
  EXPECT_EQ(boards(*window), (QStringList{"A=1", "B=2"}));
}

TEST_F(PadbankTest, ChoosingABoardListsItsFolderAfresh) {
  // Three names should be listed, sorted and with their endings matched in any case. The other
  // ending, the hidden .e.mp3 and the file in the sub-folder should not appear.
  const QString kit = sounds(QStringLiteral("kit"), {QStringLiteral("b.WAV"), QStringLiteral("A.mp3"),
                                                     QStringLiteral("c.Mp3"), QStringLiteral("d.ogg"), QStringLiteral(".e.mp3")});
  root.write(QStringLiteral("music/kit/sub/f.mp3"), "x");
  // board() takes a whole number for the total, so the text for Odd is swapped in afterwards.
  writeIni(board(1, "Kit", 2, kit) + board(2, "Empty", 0, kit) + board(3, "Odd", 0, kit).replace("total=0", "total=some") +
           board(4, "Gone", 3, root.file("music/gone/")) + board(5, "NoSlash", 3, kit.chopped(1)));
  auto window = start();
  struct Row {
    const char* board;
    QStringList files;
    QStringList boxes;
  };
  const Row rows[] = {
      {"Kit", {"A.mp3", "b.WAV", "c.Mp3"}, {}},  // sounds added since the save are listed too
      {"Empty", {}, {}},                         // "total" 0 lists nothing
      {"Odd", {"A.mp3", "b.WAV", "c.Mp3"}, {}},  // no whole number: the folder is listed
      {"Gone", {}, {"padbank|Could not show the board: Path not found: " + root.file("music/gone/") + "."}},
      {"NoSlash", {"A.mp3", "b.WAV", "c.Mp3"}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.board);
    // The rows share one window and its dialogs, so old messages have to go. Empty and Gone each
    // follow a board with three files, so sounds left over from the board before would be caught.
    dialogs.clear();
    choose(*window, row.board);
    // Sounds count from 1, and mid(1) skips the unused entry 0.
    EXPECT_EQ(pg::SoundFiles.mid(1), row.files);
    EXPECT_EQ(window->lstFiles->count(), row.files.size());
    EXPECT_EQ(boxes(), row.boxes);
  }
  // The last row's folder was stored without its slash; the box and the global have it again.
  EXPECT_EQ(window->txtFolder->text(), kit);
  EXPECT_EQ(pg::SoundFolder, kit);
}

TEST_F(PadbankTest, AnUnreadableFolderIsReported) {
  const QString kit = sounds(QStringLiteral("locked"), {QStringLiteral("a.mp3")});
  QFile::setPermissions(kit, QFileDevice::WriteOwner);
  // Root can read the folder whatever its permissions say, and then there is no failure to report.
  // The test restores the permissions and is skipped.
  if (QDir(kit).isReadable()) {
    QFile::setPermissions(kit, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    GTEST_SKIP() << "file permissions do not bind for this user (root)";
  }
  writeIni(board(1, "Locked", 1, kit));
  auto window = start();
  choose(*window, QStringLiteral("Locked"));
  // Restored before the checks, so the folder is usable again whatever they find.
  QFile::setPermissions(kit, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(boxes(), (QStringList{"padbank|Could not show the board: Permission denied: " + kit + "."}));
  EXPECT_EQ(window->lstFiles->count(), 0);
}

TEST_F(PadbankTest, TheRootAsFolderAndEachStartsBackup) {
  writeIni(board(1, "A", 1, "/a/"));
  auto first = start();
  EXPECT_EQ(root.read(QStringLiteral("SoundBoard.bak")), root.read(QStringLiteral("SoundBoard.ini")));
  dialogs.answerText(QStringLiteral("/"));
  dialogs.answerText(QString());  // no name: nothing saved
  first->cmdSetFolder->click();
  // The root is already its own closing slash, so none is added.
  EXPECT_EQ(first->txtFolder->text(), QStringLiteral("/"));
  EXPECT_EQ(pg::SoundFolder, QStringLiteral("/"));
  // Taking the last slash off "/" leaves nothing, which is why the next picker opens with an empty
  // text.
  EXPECT_EQ(pg::LastSetFolder, QString());
  dialogs.answerText(QString());  // the picker opens with LastSetFolder; cancelled
  first->cmdSetFolder->click();
  EXPECT_EQ(dialogs.prompts().back().kind, Prompt::Folder);
  EXPECT_EQ(dialogs.prompts().back().text, QString());
  // Cancelling the picker empties the folder box; the "/" from before does not stay.
  EXPECT_EQ(first->txtFolder->text(), QString());
  first.reset();

  // The file now differs from the first backup, so a start that kept an existing SoundBoard.bak
  // would fail the last check.
  writeIni(board(1, "A", 1, "/a/") + board(2, "B", 1, "/b/"));
  const QByteArray second = root.read(QStringLiteral("SoundBoard.ini"));
  auto window = start();
  EXPECT_EQ(root.read(QStringLiteral("SoundBoard.bak")), second);
}

}  // namespace
