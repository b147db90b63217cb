// The user's own playlists: creating, adding, removing, showing and deleting lists, the names
// refused, and the Add To Playlist dialog.

#include "library/modCRC.h"
#include "mainwindow/frmAddSongToPlayList.h"
#include "playback/modPlaylist_MyPlaylist.h"
#include "tests/mainwindow/BrowsingFixture.h"

#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>

namespace {

// The tests follow a playlist through the three places it lives: a key in the user's section of
// the settings file, a node in the tree and a text file of id|crc lines. The helpers give the
// path, the raw bytes and the section, so each place is checked on its own. Commands that work on
// the chosen list need selectNode first, and those that take tracks from the window need the rows
// listed and then selected. Contents are compared byte for byte, so line order and the \r\n
// endings are part of what is checked.
class MyPlaylistTest : public testing_support::BrowsingTest {
protected:
  // The folder is joined without a separator, so UserPlaylistFolder has to end with one.
  QString listFile(const QString& name) const { return app::UserPlaylistFolder + "myplaylist/" + name + ".txt"; }
  // An unreadable file gives "<missing>", which keeps it apart from a file that exists and is
  // empty; the removing test relies on that difference.
  QByteArray listBytes(const QString& name) const {
    QFile f(listFile(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QString section() const { return app::UserName + "_PlayLists"; }
};

}  // namespace

TEST_F(MyPlaylistTest, NewListHasItsKeyAndNodeButNoFile) {
  testing_support::ScriptedDialogs dialogs;
  // The answer is queued before the command runs, because the command asks for the name inside the
  // call.
  dialogs.answerText("Rock");
  window.mnuCreateNewPlaylist_Click();
  EXPECT_EQ(modIni::GetINI(section(), "Rock"), listFile("Rock"));
  EXPECT_NE(window.TreeView1->node("MyPlaylist\\Rock"), nullptr);
  EXPECT_FALSE(QFileInfo::exists(listFile("Rock")));
  EXPECT_EQ(dialogs.prompts()[0].text, "Enter Name of Playlist you want to create.");
  EXPECT_EQ(dialogs.prompts()[0].title, "Enter Playlist");

  // A track is listed first, so the zero below shows that opening a list without a file clears the
  // earlier rows.
  addTrack("A", "B", "C", 2000, 0, 0);
  modDB::Search_For("All", QString());
  selectNode("MyPlaylist\\Rock");
  window.Use_Treeview("MyPlaylist\\Rock");
  EXPECT_EQ(window.ListView1->itemCount(), 0);
}

TEST_F(MyPlaylistTest, NamesThatWouldLeaveTheFolderOrBreakTheSettingsAreRefused) {
  testing_support::ScriptedDialogs dialogs;
  // Separators and dot names would lead out of the folder; "=", a leading "[" or a leading ";"
  // would be read as settings syntax instead of a key.
  for (const QString& name : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("."),
                              QStringLiteral(".."), QStringLiteral("a=b"), QStringLiteral("[x"),
                              QStringLiteral(";x"), QStringLiteral("a") + QChar(0) + QStringLiteral("b")}) {
    EXPECT_FALSE(modPlaylist::Create_New_PlayList(name)) << name.toStdString();
  }
  // Eight refused names give eight prompts, so no refusal is silent, and the section stays without
  // a key.
  EXPECT_EQ(dialogs.prompts().size(), 8u);
  EXPECT_EQ(modIni::GetINISection(section()), 0);
  // Taken from the myplaylist folder, "../x" would land exactly here.
  EXPECT_FALSE(QFileInfo::exists(root.file("playlists/tester/x.txt")));
  // Brackets are refused only at the start of a name, where they would look like a section header.
  EXPECT_TRUE(modPlaylist::Create_New_PlayList("Rock'n Roll [Live]"));
}

TEST_F(MyPlaylistTest, NewListFromSelectionWritesIdAndCrcLines) {
  const int a = addTrack("Abba", "Gold", "Pop", 1976, 0, 0, "AAAA1111");
  const int b = addTrack("Beck", "Odelay", "Pop", 1996, 0, 0);  // no CRC yet: computed now
  addTrack("Cher", "Believe", "Pop", 1998, 0, 0);
  modDB::Search_For("All", QString());
  // Rows count from 1. Cher, in row 3, stays unselected and so must not appear in the file.
  selectRows({1, 2});
  testing_support::ScriptedDialogs dialogs;
  dialogs.answerText("Rock");
  window.mnuNewPlayListFromSelection_Click();
  const QString crcB = modCRC::Get_CRC(QString::number(b));
  // Without this check an empty CRC would let the comparison below pass on a line with nothing
  // after the bar.
  EXPECT_FALSE(crcB.isEmpty());
  EXPECT_EQ(listBytes("Rock"), QStringLiteral("%1|AAAA1111\r\n%2|%3\r\n").arg(a).arg(b).arg(crcB).toUtf8());
  EXPECT_EQ(status(), "File Added to Playlist.");
  selectNode("MyPlaylist\\Rock");
  window.Use_Treeview("MyPlaylist\\Rock");
  EXPECT_EQ(listedIds(), (QVector<int>{a, b}));
}

TEST_F(MyPlaylistTest, AddingKeepsOrderAndSkipsEntriesAlreadyThere) {
  root.write("playlists/tester/myplaylist/Mix.txt", "1|A\r\n\r\n2|B\r\n");
  // "2|B" is already in the file and is skipped, while 3 and 4 go to the end in the order given.
  // The blank line of the original is gone after the rewrite.
  EXPECT_TRUE(modPlaylist::addToMyPlaylist({"3|C", "2|B", "4|D"}, listFile("Mix")));
  EXPECT_EQ(listBytes("Mix"), "1|A\r\n2|B\r\n3|C\r\n4|D\r\n");
  // Adding an entry already present still returns true: the result means the list holds it, not
  // that a line was added.
  EXPECT_TRUE(modPlaylist::AddtomyPlaylist("4|D", listFile("Mix")));
  EXPECT_EQ(listBytes("Mix"), "1|A\r\n2|B\r\n3|C\r\n4|D\r\n");

  // A list file that cannot be written is reported, not said to be added.
  testing_support::ScriptedDialogs dialogs;
  app::settings.ShowErrorsEnabled = true;
  EXPECT_FALSE(modPlaylist::AddtomyPlaylist("1|A", root.file("no/such/folder/x.txt")));
  // This must stop the test on failure, since the next line reads the first prompt.
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].title, "ERROR:");
}

TEST_F(MyPlaylistTest, ShowingFindsEntriesByCrcOrIdInFileOrder) {
  const int a = addTrack("Abba", "Gold", "Pop", 1976, 0, 0, "AAAA1111");
  const int b = addTrack("Beck", "Odelay", "Pop", 1996, 0, 0, "BBBB2222");
  const int c = addTrack("Cher", "Believe", "Pop", 1998, 0, 0);
  const int d = addTrack("Dido", "No Angel", "Pop", 1999, 0, 0, "DDDD4444");
  // 99|aaaa1111: the id is gone, the content is still in the library (row a). c|: no CRC, so
  // the id decides; d alone: the older form. "junk" names nothing; 7| names a row that is gone.
  root.write("playlists/tester/myplaylist/Mix.txt",
             QStringLiteral("%1|BBBB2222\r\n99|aaaa1111\r\njunk\r\n7|\r\n%2|\r\n%3\r\n").arg(b).arg(c).arg(d).toUtf8());
  modPlaylist::Display_MyPlaylist(listFile("Mix"));
  // Six lines give four rows: b and a by CRC, with aaaa1111 matching AAAA1111 whatever the case,
  // then c and d by id.
  EXPECT_EQ(listedIds(), (QVector<int>{b, a, c, d}));
  // The size is one more than the four rows shown, so it can't be used as the row count.
  EXPECT_EQ(modDB::ResultRecords.size(), 5);

  root.write("playlists/tester/myplaylist/Empty.txt", "\r\n");
  modPlaylist::Display_MyPlaylist(listFile("Empty"));
  EXPECT_EQ(window.ListView1->itemCount(), 0);
  EXPECT_EQ(status(), "No Files in myPlaylist.");
}

TEST_F(MyPlaylistTest, RemovingTakesTheFirstLineOfTheIdOrOfTheRowsCrc) {
  const int a = addTrack("Abba", "Gold", "Pop", 1976, 0, 0, "3F4A");
  const int b = addTrack("Beck", "Odelay", "Pop", 1996, 0, 0, "77AB");
  // The file text and the call below spell this id as a plain 2.
  ASSERT_EQ(b, 2);
  // The id 12 ends in 2, so removing 2 has to match the whole id; a search for the text "2|" would
  // hit the first line.
  root.write("playlists/tester/myplaylist/Mix.txt", "12|3F4A\r\n2|77AB\r\n");
  modPlaylist::RemoveFromnyplaylist(2, listFile("Mix"));
  EXPECT_EQ(listBytes("Mix"), "12|3F4A\r\n");
  // Removing also shows the list again: the remaining line has an id not in the library and is
  // found as row a by its CRC.
  EXPECT_EQ(listedIds(), QVector<int>{a});

  // Row 1 is listed as 12 (found by its content): removing id 1 takes that line.
  modPlaylist::RemoveFromnyplaylist(a, listFile("Mix"));
  // Taking out the last line leaves an empty file, not a deleted one.
  EXPECT_EQ(listBytes("Mix"), "");
  EXPECT_EQ(status(), "No Files in myPlaylist.");

  // A missing file: nothing written, nothing shown.
  modPlaylist::RemoveFromnyplaylist(1, listFile("Gone"));
  EXPECT_FALSE(QFileInfo::exists(listFile("Gone")));
}

TEST_F(MyPlaylistTest, PopupRemovesTheSelectedRowsFromTheSelectedList) {
  const int a = addTrack("Abba", "Gold", "Pop", 1976, 0, 0, "A1");
  const int b = addTrack("Beck", "Odelay", "Pop", 1996, 0, 0, "B2");
  const int c = addTrack("Cher", "Believe", "Pop", 1998, 0, 0, "C3");
  modPlaylist::Create_New_PlayList("Mix");
  modPlaylist::addToMyPlaylist({QStringLiteral("%1|A1").arg(a), QStringLiteral("%1|B2").arg(b),
                                QStringLiteral("%1|C3").arg(c)},
                               listFile("Mix"));
  selectNode("MyPlaylist\\Mix");
  window.Use_Treeview("MyPlaylist\\Mix");
  // The selected rows have a gap between them. Once row 1 is gone Cher moves to row 2, so removing
  // by stale positions would take the wrong track or miss one.
  selectRows({1, 3});
  window.mnuRemoveFromMyPlayList_Click();
  EXPECT_EQ(listBytes("Mix"), QStringLiteral("%1|B2\r\n").arg(b).toUtf8());
  EXPECT_EQ(listedIds(), QVector<int>{b});
}

TEST_F(MyPlaylistTest, DeleteRemovesKeyAndNodeAndKeepsTheFile) {
  // The same key in another section shows that deleting touches only the user's own section.
  modIni::WriteINI("Other", "Rock", "keep");
  modPlaylist::Create_New_PlayList("Rock");
  modPlaylist::Create_New_PlayList("Jazz");
  modPlaylist::AddtomyPlaylist("1|X", listFile("Rock"));
  // The whole settings file is kept, so a stray write anywhere in it would show.
  const QByteArray before = root.read("vexo.ini");

  selectNode("Artist\\A");  // not a list: nothing
  window.mnuDeletePlayList_Click();
  EXPECT_EQ(root.read("vexo.ini"), before);
  EXPECT_TRUE(modPlaylist::Get_SelectedPlayList().isEmpty());

  selectNode("MyPlaylist\\Rock");
  EXPECT_EQ(modPlaylist::Get_SelectedPlayList(), listFile("Rock"));
  window.mnuDeletePlayList_Click();
  EXPECT_TRUE(modIni::GetINI(section(), "Rock").isEmpty());
  EXPECT_EQ(modIni::GetINI(section(), "Jazz"), listFile("Jazz"));
  EXPECT_EQ(modIni::GetINI("Other", "Rock"), "keep");
  EXPECT_EQ(window.TreeView1->node("MyPlaylist\\Rock"), nullptr);
  EXPECT_TRUE(QFileInfo::exists(listFile("Rock")));

  // Since the file outlives its list, creating the name again brings the old entries back.
  modPlaylist::Create_New_PlayList("Rock");
  EXPECT_EQ(listBytes("Rock"), "1|X\r\n");
}

TEST_F(MyPlaylistTest, TheSelectedListIsOnlyAListNode) {
  modPlaylist::Create_New_PlayList("MyPlaylist");
  // This key is a trap: looking up only the last part of "Artist\\A" would find it and return a
  // path for a node that is no list.
  modIni::WriteINI(section(), "A", "/somewhere/A.txt");
  selectNode("MyPlaylist");
  EXPECT_EQ(modPlaylist::Get_SelectedPlayList(), "");  // the root node, not a list named MyPlaylist
  selectNode("MyPlaylist\\MyPlaylist");
  EXPECT_EQ(modPlaylist::Get_SelectedPlayList(), listFile("MyPlaylist"));
  selectNode("Artist\\A");
  EXPECT_EQ(modPlaylist::Get_SelectedPlayList(), "");
}

TEST_F(MyPlaylistTest, AddToPlaylistDialog) {
  {
    // No lists: an empty choice, and "Add To List" closes without adding.
    frmAddSongToPlayList dialog;
    EXPECT_EQ(dialog.cboAddToPlayList->count(), 0);
    EXPECT_EQ(dialog.windowTitle(), "Add To Playlist");
    dialog.Command2_Click();
  }
  const int a = addTrack("Abba", "Gold", "Pop", 1976, 0, 0, "A1");
  const int b = addTrack("Beck", "Odelay", "Pop", 1996, 0, 0, "B2");
  modPlaylist::Create_New_PlayList("One");
  modPlaylist::Create_New_PlayList("Two");
  modDB::Search_For("All", QString());
  selectRows({1, 2});
  {
    // The choices are filled when the dialog is built, so it has to be created after the lists.
    frmAddSongToPlayList dialog;
    ASSERT_EQ(dialog.cboAddToPlayList->count(), 2);
    dialog.cboAddToPlayList->setCurrentIndex(1);
    dialog.Command2_Click();
  }
  EXPECT_EQ(listBytes("Two"), QStringLiteral("%1|A1\r\n%2|B2\r\n").arg(a).arg(b).toUtf8());
  EXPECT_EQ(frmAddSongToPlayList::LastPlayListIndex, 1);
  // After lists were deleted the remembered position is past the end: the last list is chosen.
  selectNode("MyPlaylist\\Two");
  window.mnuDeletePlayList_Click();
  // One list is left, at position 0, while the remembered position is still 1.
  frmAddSongToPlayList dialog;
  EXPECT_EQ(dialog.cboAddToPlayList->currentText(), "One");
  // The index is static and outlives every dialog, so it is put back for the tests that follow.
  frmAddSongToPlayList::LastPlayListIndex = 0;
}

TEST_F(MyPlaylistTest, TreePopupIsOfferedOnListNodesOnly) {
  modPlaylist::Create_New_PlayList("Rock");
  selectNode("Genre");
  window.TreeView1_MouseDown(2, 0, QPoint(5, 5));
  EXPECT_FALSE(window.mnuTreeviewPopup->isVisible());
  selectNode("MyPlaylist\\Rock");
  // The click is the same as before; only the selected node differs, so that is what decides
  // whether the menu opens.
  window.TreeView1_MouseDown(2, 0, QPoint(5, 5));
  EXPECT_TRUE(window.mnuTreeviewPopup->isVisible());
  window.mnuTreeviewPopup->hide();
}
