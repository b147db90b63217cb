// versepad as a user meets it: started by vexo2 with a song, a lyric stamped while it plays,
// saved, and found again by vexo2 and by versepad's next start.

#include "VersepadFixture.h"

#include "core/modGeneralLyrics.h"
#include "core/modIni.h"
#include "platform/ui/StatusPanels.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

using namespace versepad_testing;

namespace {

// The first window is destroyed at the end of the inner block, so what the second one shows has
// come from the lyrics file and the settings on disk.
TEST_F(VersepadTest, StampSaveAndReopenASong) {
  // The name has a dot after "01": cut there it would give "01.lrc", while the last dot gives "01.
  // Intro.lrc".
  const QString mp3 = track(QStringLiteral("music/Live Set/01. Intro.MP3"));
  const QString folder = root.file(QStringLiteral("music/Live Set/"));
  {
    auto window = start({u'"' + mp3 + u'"'});
    window->show();
    // The click below depends on where the first line is laid out, so the window has to be on the
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vexo 2 Lyric Editor ") + mp3);
    EXPECT_EQ(window->StatusBar1->panelText(1), QStringLiteral("Loaded Mp3 File 01. Intro.MP3"));
    EXPECT_EQ(window->StatusBar1->panelText(2), QStringLiteral("Timestamp Mode Off"));

    QTest::keyClicks(window->Text1, QStringLiteral("First line"));
    QTest::keyClick(window->Text1, Qt::Key_Return);
    QTest::keyClicks(window->Text1, QStringLiteral("Second line"));
    window->findChild<QAction*>(QStringLiteral("timestampmode"))->trigger();
    player.setPosition(75400);
    // Typing left the caret in the second line, so the first line is stamped only if the click
    // moves the caret before the stamp is made. cursorRect gives viewport coordinates, the ones
    // the click needs, so the aim does not depend on the font.
    const QRect firstLine = window->Text1->cursorRect(QTextCursor(window->Text1->document()->firstBlock()));
    QTest::mouseClick(window->Text1->viewport(), Qt::LeftButton, {}, firstLine.center() + QPoint(30, 0));
    // QTRY_COMPARE keeps events running until the text matches or time runs out, so the stamp may
    // come in after the click returns.
    QTRY_COMPARE(window->Text1->toPlainText(), QStringLiteral("[01:15]First line\nSecond line"));
    EXPECT_EQ(window->StatusBar1->panelText(1), QStringLiteral("Added TimeStamp"));

    QTest::keySequence(window.get(), QKeySequence(QStringLiteral("Ctrl+S")));
    const QString saved = folder + QStringLiteral("01. Intro.lrc");
    // Save writes each LF as CR LF and adds one at the end, which is why the second window shows
    // an LF after "Second line".
    EXPECT_EQ(bytes(saved), QByteArray("[01:15]First line\r\nSecond line\r\n"));
    EXPECT_EQ(::modGeneral::Get_LyricFile(mp3), saved);
    EXPECT_EQ(window->StatusBar1->panelText(1), QStringLiteral("Saved Lyrics file ") + saved);
  }
  auto window = start({u'"' + mp3 + u'"'});
  EXPECT_EQ(window->Text1->toPlainText(), QStringLiteral("[01:15]First line\nSecond line\n"));
  ASSERT_TRUE(window->mnuFileMRU[0]->isVisible());
  EXPECT_EQ(window->mnuFileMRU[0]->text(), QStringLiteral("1 01. Intro.MP3"));
  // The menu text has only a number and the bare file name; the full path is kept in the action's
  // data.
  EXPECT_EQ(window->mnuFileMRU[0]->data().toString(), mp3);
  const QString ini = root.file(QStringLiteral("vexolyriceditor.ini"));
  EXPECT_EQ(modIni::GetINI(QStringLiteral("options"), QStringLiteral("autosearch"), ini), QStringLiteral("0"));
  EXPECT_EQ(modIni::GetINI(QStringLiteral("options"), QStringLiteral("lastdir"), ini), folder);
  EXPECT_TRUE(errorBoxes().empty());
}

// Lyrics saved into the lyrics folder of versepad's options are found by vexo2's look-up, which
// is given no folder: it reads versepad's settings, and sees a change of folder at once.
TEST_F(VersepadTest, LyricsSavedIntoTheLyricFolderAreFoundByVexo2) {
  const QString mp3 = track(QStringLiteral("music/Song.mp3"));
  const QString ini = root.file(QStringLiteral("vexolyriceditor.ini"));
  EXPECT_EQ(::modGeneral::Get_LyricFile(mp3), QString());
  // One folder has a final slash and one has none. cleanPath below drops it, so both must come to
  // a single slash before Song.lrc.
  for (const char* folderName : {"my lyrics/", "other lyrics"}) {
    SCOPED_TRACE(folderName);
    const QString folder = root.file(QLatin1String(folderName));
    QDir().mkpath(folder);
    modIni::WriteINI(QStringLiteral("options"), QStringLiteral("lyricfolder"), folder, ini);
    auto window = start({mp3});
    QTest::keyClicks(window->Text1, QStringLiteral("[00:01]words"));
    window->mnuSave_Click();
    const QString saved = QDir::cleanPath(folder) + QStringLiteral("/Song.lrc");
    ASSERT_TRUE(QFile::exists(saved));
    // On the second round the first folder still holds its own Song.lrc, so this matches only if
    // the look-up reads the changed setting.
    EXPECT_EQ(::modGeneral::Get_LyricFile(mp3), saved);
    EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("music/Song.lrc"))));
  }
}

// A tagged song's tag corrected and saved, a tagless song's words looked up on a lyric site, and
// the search frame put away for good.
TEST_F(VersepadTest, CorrectATagAndLookUpTheWords) {
  testing_support::Mp3Tags tags;
  tags.title = QStringLiteral("Paranoid");
  tags.artist = QStringLiteral("Black Sabath");
  tags.album = QStringLiteral("Paranoid");
  tags.year = QStringLiteral("1970");
  tags.track = QStringLiteral("2");
  tags.withV1 = true;
  QByteArray content = testing_support::makeMp3(tags);
  // An ID3v1 tag is the last 128 bytes of the file, and its last byte is the genre number.
  content[content.size() - 1] = char(9);  // Metal
  const QString tagged = root.write(QStringLiteral("music/paranoid.mp3"), content);
  const QString tagless = track(QStringLiteral("music/Band - Song.mp3"));
  {
    auto window = start();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    dialogs.answerText(tagged);
    window->findChild<QAction*>(QStringLiteral("open"))->trigger();
    EXPECT_EQ(window->txtID3Artist->text(), QStringLiteral("Black Sabath"));
    EXPECT_EQ(window->txtID3Track->text(), QStringLiteral("Paranoid"));
    EXPECT_EQ(window->txtID3Year->text(), QStringLiteral("1970"));
    EXPECT_EQ(window->cboGenre->currentText(), QStringLiteral("Metal"));
    EXPECT_EQ(window->cboGenre->currentData().toInt(), 9);
    EXPECT_EQ(window->txtArtist->text(), QStringLiteral("Black Sabath"));
    EXPECT_EQ(window->txtTrack->text(), QStringLiteral("Paranoid"));
    EXPECT_EQ(window->txtAlbum->text(), QStringLiteral("Paranoid"));

    window->txtID3Artist->selectAll();
    QTest::keyClicks(window->txtID3Artist, QStringLiteral("Black Sabbath"));
    QTest::mouseClick(window->cmdSaveId3, Qt::LeftButton);
    const QByteArray saved = bytes(tagged);
    // The tag is overwritten in place: the length and everything before the last 128 bytes stay as
    // they were.
    EXPECT_EQ(saved.size(), content.size());
    EXPECT_EQ(saved.left(content.size() - 128), content.left(content.size() - 128));
    // The artist starts at 33, after 3 bytes of "TAG" and 30 of title. The field is 30 wide, so
    // the 13 characters of the name are followed by 17 blanks.
    EXPECT_EQ(saved.mid(saved.size() - 128 + 33, 30), QByteArray("Black Sabbath").leftJustified(30, ' '));
    EXPECT_EQ(saved.at(saved.size() - 2), char(2)) << "the track number stays";
    EXPECT_EQ(saved.at(saved.size() - 1), char(9));

    dialogs.answerText(tagless);
    window->findChild<QAction*>(QStringLiteral("open"))->trigger();
    // The boxes still held the tagged song's values, so loading a song without a tag has to empty
    // them.
    for (QLineEdit* box : {window->txtID3Artist, window->txtID3Track, window->txtId3Album, window->txtID3Comment,
                           window->txtID3Year})
      EXPECT_EQ(box->text(), QString()) << box->objectName().toStdString();
    EXPECT_EQ(window->cboGenre->currentIndex(), -1);
    // Without a tag the search boxes are filled from the file name, split at " - ".
    EXPECT_EQ(window->txtArtist->text(), QStringLiteral("Band"));
    EXPECT_EQ(window->txtTrack->text(), QStringLiteral("Song"));

    window->SSTab1->setCurrentIndex(1);
    // The & must arrive as %26; left bare it would end the search value after "Band".
    window->txtArtist->setText(QStringLiteral("Band & Friends"));
    QTest::mouseClick(window->cmdSearch, Qt::LeftButton);
    ASSERT_EQ(pane->visited().size(), 1);
    EXPECT_EQ(pane->visited().at(0).toEncoded(),
              QByteArray("https://lyricsvault.example/search.php?search=Band%20%26%20Friends-Song&sartist=1&ssongtitle=1"));
    EXPECT_EQ(window->StatusBar1->panelText(1), QStringLiteral("Searching For Lyrics..."));

    QTest::mouseClick(window->cmdHide, Qt::LeftButton);
    EXPECT_TRUE(window->fraSearch->isHidden());
  }
  auto window = start();
  // isHidden tells a frame that was put away from one whose window is merely not shown yet;
  // isVisible would be false for both.
  EXPECT_TRUE(window->fraSearch->isHidden());
  EXPECT_TRUE(window->SearchHidden);
  EXPECT_TRUE(errorBoxes().empty());
}

}  // namespace
