// The main window's tag panel: its boxes are shown and read by the tag glue.

#include "browser/modListview.h"
#include "library/modDB.h"
#include "mainwindow/frmMain.h"
#include "tags/clsID3.h"
#include "tags/modID3v2Tags.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testing_support::RootTest;

namespace {

// An MP3 file with a 2.3 tag holding title, artist and the genre number 17.
QByteArray taggedFile() {
  // Builds one ID3v2.3 frame: the id, a four-byte big-endian size, two flag bytes, then the body.
  // Only the lowest size byte is filled in, so a body must stay under 256 bytes. The leading zero
  // in the body is the encoding byte (Latin-1) and counts towards the size: "Title" gives 6.
  auto frame = [](const QByteArray& id, const QByteArray& value) {
    const QByteArray body = QByteArray(1, '\0') + value;
    return id + QByteArray(3, '\0') + char(body.size()) + QByteArray(2, '\0') + body;
  };
  const QByteArray frames = frame("TIT2", "Title") + frame("TPE1", "Artist") + frame("TCON", "(17)");
  // The 20 zero bytes are padding after the last frame.
  const QByteArray body = frames + QByteArray(20, '\0');
  // The tag size is stored in 7-bit bytes and only the last one is set, so the body must stay
  // under 128 bytes. Here it is 16 + 17 + 15 + 20 = 68.
  QByteArray file = QByteArray("ID3\x03\0\0\0\0\0", 9) + char(body.size()) + body;
  // Each round adds one MPEG-1 Layer III frame of 128 kbit/s at 44.1 kHz: 4 header bytes and 413
  // of filler make the 417 bytes such a header announces.
  for (int i = 0; i < 3; ++i) file += QByteArray("\xFF\xFB\x90\x64", 4) + QByteArray(413, '\x11');
  return file;
}

class TagPanelTest : public RootTest {
protected:
  frmMain window;
  template <class T>
  T* control(const char* name) {
    // A missing control is reported by name, but null still comes back, so a test has to assert
    // before relying on the result.
    T* c = window.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
};

TEST_F(TagPanelTest, BoxesOfThePanel) {
  auto* panel = control<QWidget>("picId3");
  ASSERT_TRUE(panel);
  // Finding the same box from the panel and from the window shows that it sits inside the panel.
  for (const char* name : {"txtTitle", "txtArtist", "txtAlbum", "txtYear", "txtTrackNum", "txtComment"})
    EXPECT_EQ(panel->findChild<QLineEdit*>(name), window.findChild<QLineEdit*>(name)) << name;
  EXPECT_TRUE(control<QComboBox>("cboGenre")->isEditable());
  EXPECT_EQ(control<QPushButton>("cmdSaveId3")->text(), "Save ID3 Tag");
}

TEST_F(TagPanelTest, ShowsTheFileAndSavesWhatWasTyped) {
  const QString path = root.write("music/a.mp3", taggedFile());
  modID3v2Tags::Show_ID3TagInfo(path);
  EXPECT_EQ(window.txtTitle->text(), "Title");
  EXPECT_EQ(window.txtArtist->text(), "Artist");
  EXPECT_EQ(window.cboGenre->currentText(), "Rock");

  // Typed keys are inserted into the text already there, so the box is emptied first.
  window.txtTitle->clear();
  QTest::keyClicks(window.txtTitle, "Typed Title");
  window.txtYear->clear();
  QTest::keyClicks(window.txtYear, "1999");
  window.txtComment->setText(QStringLiteral("Ünïcode ✓"));  // typing simulates ASCII keys only
  window.cboGenre->setEditText("Jazz");
  ASSERT_TRUE(modID3v2Tags::Save_ID3TagInfo(path));

  clsID3 check;
  check.FileName(path);
  EXPECT_EQ(check.Title(), "Typed Title");
  // Not edited above, so the save must carry it over from the box.
  EXPECT_EQ(check.Artist(), "Artist");
  EXPECT_EQ(check.Year(), "1999");
  EXPECT_EQ(check.Comments(), QStringLiteral("Ünïcode ✓"));
  EXPECT_EQ(check.GenreID(), 8);
}

TEST_F(TagPanelTest, SaveWithoutASelectedFileWritesNothing) {
  const QByteArray before = taggedFile();
  const QString path = root.write("music/a.mp3", before);
  testing_support::ScriptedDialogs dialogs;
  QTest::mouseClick(window.cmdSaveId3, Qt::LeftButton);
  EXPECT_EQ(root.read("music/a.mp3"), before);
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(TagPanelTest, RemoveTagCutsTheId3v1TagOfTheSelectedFiles) {
  QByteArray v1(128, '\0');
  v1.replace(0, 3, "TAG");
  // This already starts with an ID3v2 tag, so comparing with it later also shows that tag survives
  // the removal.
  const QByteArray audio = taggedFile();
  const QString tagged = root.write("music/v1.mp3", audio + v1);
  const QString other = root.write("music/other.mp3", audio + v1);
  modListview::Create_ListViewColumns(true);
  RecordInfo record;
  record.id = 1;
  record.file = tagged;
  modListview::Add_ListViewItem(record, 59, true, true, true, true);
  record.id = 2;
  record.file = other;
  modListview::Add_ListViewItem(record);
  // Guards the setup: only the row added with the extra arguments counts as selected.
  ASSERT_EQ(modListview::Get_SelectedFiles(), 1);
  window.mnuRemoveTag_Click();
  EXPECT_EQ(root.read("music/v1.mp3"), audio);          // selected: its ID3v1 tag is gone
  EXPECT_EQ(root.read("music/other.mp3"), audio + v1);  // not selected: unchanged
}

}  // namespace
