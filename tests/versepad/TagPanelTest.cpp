// The ID3v1 block as versepad reads and writes it, the panel that shows it, and the file-name
// fallback for songs without one.

#include "VersepadFixture.h"

#include "platform/base/VbError.h"
#include "tags/SafeRewrite.h"
#include "versepad/modMp3.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cerrno>

using namespace versepad_testing;
namespace modMp3 = versepad::modMp3;

namespace {

// Pads or cuts to exactly width bytes; the last argument of leftJustified turns the cutting on.
// "Band" at width 30 gets 26 fill bytes, so the offsets of later fields never shift.
QByteArray field(const QByteArray& text, int width, char fill) { return text.leftJustified(width, fill, true); }

// Builds the 128-byte ID3v1 block: TAG at 0, title at 3, artist at 33, album at 63, year at 93,
// comment at 97 and the genre byte at 127. The defaults, blanks and genre 255, match what versepad
// writes when no genre is chosen. Files that come from elsewhere are imitated with a NUL fill.
struct Block {
  QByteArray title, artist, album, year, comment;
  int genre = 255;
  char fill = ' ';
  QByteArray bytes() const {
    return "TAG" + field(title, 30, fill) + field(artist, 30, fill) + field(album, 30, fill) + field(year, 4, fill) +
           field(comment, 30, fill) + char(genre);
  }
};

// Audio bytes that never look like a tag.
QByteArray audio(int size) {
  QByteArray bytes(size, '\0');
  // The values run from 0x80 to 0xE0, above all ASCII letters, so the bytes "TAG" cannot turn up
  // by chance. The pattern repeats only every 97 bytes, so audio that was shifted or overwritten
  // shows up in a comparison.
  for (int i = 0; i < size; ++i) bytes[i] = char(0x80 + i % 97);
  return bytes;
}

class TagPanelTest : public VersepadTest {
protected:
  // Replaces a file of the same name, which lets the loops below reuse one name with new content
  // for each row.
  QString song(const QString& name, const QByteArray& content) { return root.write(QStringLiteral("music/") + name, content); }
  // Gives an empty string when nothing is selected, which is how the rows state that a genre byte
  // has no name.
  QString genreShown(const versepad::frmMain& window) const { return window.cboGenre->currentText(); }
};

// The list is sorted by name, so a row's position is not its genre number; the number travels as
// item data. Rock has to carry 17 while standing at some other position, and code that took the
// index for the genre would write the wrong byte.
TEST_F(TagPanelTest, TheGenreBoxHoldsEveryNameSortedWithItsNumber) {
  auto window = start();
  ASSERT_EQ(window->cboGenre->count(), 148);
  EXPECT_FALSE(window->cboGenre->isEditable());
  EXPECT_EQ(window->cboGenre->currentIndex(), -1);
  // Strictly less, so a name listed twice fails as well as one out of order.
  for (int i = 1; i < window->cboGenre->count(); ++i)
    EXPECT_LT(window->cboGenre->itemText(i - 1).compare(window->cboGenre->itemText(i), Qt::CaseInsensitive), 0);
  const int rock = window->cboGenre->findText(QStringLiteral("Rock"), Qt::MatchExactly | Qt::MatchCaseSensitive);
  ASSERT_GE(rock, 0);
  EXPECT_EQ(window->cboGenre->itemData(rock).toInt(), 17);
  EXPECT_NE(rock, 17);
  EXPECT_EQ(window->cboGenre->itemData(window->cboGenre->findText(QStringLiteral("Blues"))).toInt(), 0);
}

// Files loaded one after the other into one window: nothing of a song stays for the next.
TEST_F(TagPanelTest, TheLoadShowsEachSongsOwnTag) {
  // The order of the rows matters. The tagless file follows two tagged ones, so anything left in
  // the panel would show. Its name fills only the search boxes, while the ID3 boxes stay empty.
  // Blank fill counts as text and is shown, so "Song" appears with 26 blanks after it, whereas a
  // NUL ends the text.
  const struct {
    const char* name;
    QByteArray content;  // empty: a tagless file named by the row
    QString file;
    QString track, artist, album, comment, year, genre;  // panel
    QString searchArtist, searchTrack, searchAlbum;
  } rows[] = {
      {"blank-filled fields show whole, genre 17 is Rock", audio(500) + Block{"Song", "Band", "Album", "1999", "Hi", 17}.bytes(),
       QStringLiteral("a.mp3"), QStringLiteral("Song") + QString(26, u' '), QStringLiteral("Band") + QString(26, u' '),
       QStringLiteral("Album") + QString(25, u' '), QStringLiteral("Hi") + QString(28, u' '), QStringLiteral("1999"),
       QStringLiteral("Rock"), QStringLiteral("Band") + QString(26, u' '), QStringLiteral("Song") + QString(26, u' '),
       QStringLiteral("Album") + QString(25, u' ')},
      {"NUL-filled fields show up to the NUL, 255 shows no genre",
       audio(500) + Block{"Title", "Artist", "", "2001", "", 255, '\0'}.bytes(), QStringLiteral("b.mp3"),
       QStringLiteral("Title"), QStringLiteral("Artist"), QString(), QString(), QStringLiteral("2001"), QString(),
       QStringLiteral("Artist"), QStringLiteral("Title"), QString()},
      {"a tagless file after a tagged one: empty panel, search boxes from the name", {},
       QStringLiteral("Other Band - Other Song - Their Album.MP3"), QString(), QString(), QString(), QString(),
       QString(), QString(), QStringLiteral("Other Band"), QStringLiteral("Other Song"), QStringLiteral("Their Album")},
      {"a genre byte past the list shows none", audio(500) + Block{"X", "Y", "", "", "", 200, '\0'}.bytes(),
       QStringLiteral("c.mp3"), QStringLiteral("X"), QStringLiteral("Y"), QString(), QString(), QString(), QString(),
       QStringLiteral("Y"), QStringLiteral("X"), QString()},
      {"ISO-8859-1 text", audio(500) + Block{"Ace of Spades", "Mot\xF6rhead", "", "", "", 43, '\0'}.bytes(),
       QStringLiteral("d.mp3"), QStringLiteral("Ace of Spades"), QStringLiteral("Motörhead"), QString(), QString(),
       QString(), QStringLiteral("Punk"), QStringLiteral("Motörhead"), QStringLiteral("Ace of Spades"), QString()},
  };
  auto window = start();
  for (const auto& row : rows) {
    // Empty content stands for a song without a tag, made by track(); the other rows write audio
    // followed by their block.
    const QString path = row.content.isEmpty() ? track(QStringLiteral("music/") + row.file) : song(row.file, row.content);
    window->Load_File(path);
    EXPECT_EQ(window->txtID3Track->text(), row.track) << row.name;
    EXPECT_EQ(window->txtID3Artist->text(), row.artist) << row.name;
    EXPECT_EQ(window->txtId3Album->text(), row.album) << row.name;
    EXPECT_EQ(window->txtID3Comment->text(), row.comment) << row.name;
    EXPECT_EQ(window->txtID3Year->text(), row.year) << row.name;
    EXPECT_EQ(genreShown(*window), row.genre) << row.name;
    EXPECT_EQ(window->txtArtist->text(), row.searchArtist) << row.name;
    EXPECT_EQ(window->txtTrack->text(), row.searchTrack) << row.name;
    EXPECT_EQ(window->txtAlbum->text(), row.searchAlbum) << row.name;
  }
  EXPECT_TRUE(errorBoxes().empty());
}

// A save rewrites the whole block with blank fill, even where the file had NULs, but must carry
// over what the panel cannot show: a genre byte without a name, such as 200, and an ID3v1.1 track
// number. The audio in front has to stay byte for byte the same.
TEST_F(TagPanelTest, SaveWritesBlankFilledFieldsAndKeepsTheRest) {
  const QByteArray sound = audio(700);
  // In ID3v1.1 the comment field gives up its last two bytes: 28 for the text, a zero, then the
  // track number, here 7. The 17 after it is the genre byte.
  const QByteArray v11 = "TAG" + field("Song", 30, '\0') + field("Band", 30, '\0') + field("", 30, '\0') +
                         field("2004", 4, '\0') + field("old", 28, '\0') + char(0) + char(7) + char(17);
  const struct {
    const char* name;
    QByteArray tag;                                // the file's block before
    std::function<void(versepad::frmMain&)> edit;  // what the user does
    QByteArray expected;                           // the block after
  } rows[] = {
      {"artist and ISO-8859-1 text, blank-filled", Block{"Song", "Old", "", "", "", 17, '\0'}.bytes(),
       [](versepad::frmMain& w) { w.txtID3Artist->setText(QStringLiteral("Motörhead")); },
       Block{"Song", "Mot\xF6rhead", "", "", "", 17}.bytes()},
      {"the boxes take no more than their fields hold", Block{"", "", "", "", "", 0, '\0'}.bytes(),
       [](versepad::frmMain& w) {
         // setText() obeys maxLength too, so 40 characters become 30 in the box itself, before the
         // save sees them.
         w.txtID3Track->setText(QString(40, u'x'));
         w.txtID3Comment->setText(QString(35, u'c'));
       },
       Block{QByteArray(30, 'x'), "", "", "", QByteArray(30, 'c'), 0}.bytes()},
      {"255 stays 255", Block{"A", "", "", "", "", 255, '\0'}.bytes(), [](versepad::frmMain&) {},
       Block{"A", "", "", "", "", 255}.bytes()},
      {"a genre past the list stays as it was", Block{"A", "", "", "", "", 200, '\0'}.bytes(),
       [](versepad::frmMain&) {}, Block{"A", "", "", "", "", 200}.bytes()},
      {"a genre picked replaces it", Block{"A", "", "", "", "", 200, '\0'}.bytes(),
       [](versepad::frmMain& w) { w.cboGenre->setCurrentIndex(w.cboGenre->findText(QStringLiteral("Blues"))); },
       Block{"A", "", "", "", "", 0}.bytes()},
      {"an ID3v1.1 track survives a short comment", v11,
       [](versepad::frmMain& w) { w.txtID3Comment->setText(QStringLiteral("new comment")); },
       "TAG" + field("Song", 30, ' ') + field("Band", 30, ' ') + field("", 30, ' ') + field("2004", 4, ' ') +
           field("new comment", 28, ' ') + char(0) + char(7) + char(17)},
      {"beside a track the comment box takes 28 characters", v11,
       [](versepad::frmMain& w) { w.txtID3Comment->setText(QString(30, u'c')); },
       "TAG" + field("Song", 30, ' ') + field("Band", 30, ' ') + field("", 30, ' ') + field("2004", 4, ' ') +
           QByteArray(28, 'c') + char(0) + char(7) + char(17)},
  };
  auto window = start();
  for (const auto& row : rows) {
    const QString path = song(QStringLiteral("save.mp3"), sound + row.tag);
    window->Load_File(path);
    row.edit(*window);
    window->cmdSaveId3->click();
    const QByteArray after = bytes(path);
    // The block must be replaced in place; one appended after the old one would make the file 128
    // bytes longer.
    ASSERT_EQ(after.size(), sound.size() + 128) << row.name;
    EXPECT_EQ(after.left(sound.size()), sound) << row.name;
    EXPECT_EQ(after.mid(sound.size()), row.expected) << row.name;
    // What was written reads back as the panel showed it.
    window->Load_File(path);
    // Offset 33 is where the artist starts, after the 3 bytes of TAG and the 30 of the title. Both
    // sides are trimmed because the saved field now comes back with its blank fill.
    EXPECT_EQ(window->txtID3Artist->text().trimmed(), QString::fromLatin1(row.expected.mid(33, 30)).trimmed()) << row.name;
  }
  EXPECT_TRUE(errorBoxes().empty());
}

// Each box holds at most what its field can take; the comment's width follows the loaded file's
// block: 28 beside an ID3v1.1 track number, 30 otherwise.
TEST_F(TagPanelTest, TheBoxesTakeAtMostTheirFieldWidths) {
  const QByteArray v11 = "TAG" + field("Song", 30, '\0') + field("Band", 30, '\0') + field("", 30, '\0') +
                         field("2004", 4, '\0') + field("note", 28, '\0') + char(0) + char(9) + char(17);
  // The 64 NULs cover artist, album and year (30 + 30 + 4), so the block still comes to 128 bytes.
  // Its comment ends in two zero bytes, which is also how a short NUL-filled ID3v1.0 comment ends,
  // so they must not be read as a track number.
  const QByteArray zeroTrack = "TAG" + field("Song", 30, '\0') + QByteArray(64, '\0') + field("x", 28, '\0') +
                               char(0) + char(0) + char(17);
  // Rows with 28 and 30 alternate so that the width has to change in both directions; a limit left
  // over from the previous song fails the next row.
  const struct {
    const char* name;
    QByteArray tag;
    int comment;
  } rows[] = {
      {"ID3v1.1 with track 9", v11, 28},
      {"ID3v1.0", Block{"Song", "Band", "", "", QByteArray(30, 'c'), 17}.bytes(), 30},
      {"no tag after a tag with a track", QByteArray(), 30},
      {"ID3v1.1 again", v11, 28},
      {"track byte 0 is no track", zeroTrack, 30},
  };
  auto window = start();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    window->Load_File(song(QStringLiteral("widths.mp3"), audio(400) + row.tag));
    EXPECT_EQ(window->txtID3Artist->maxLength(), 30);
    EXPECT_EQ(window->txtID3Track->maxLength(), 30);
    EXPECT_EQ(window->txtId3Album->maxLength(), 30);
    EXPECT_EQ(window->txtID3Year->maxLength(), 4);
    EXPECT_EQ(window->txtID3Comment->maxLength(), row.comment);
    // Typing past the width stops at it.
    window->txtID3Comment->clear();
    // insert() is held to maxLength as typing is. The box is cleared first because text already in
    // it would use up part of the width.
    window->txtID3Comment->insert(QString(40, u'k'));
    EXPECT_EQ(window->txtID3Comment->text().size(), row.comment);
    window->txtID3Artist->clear();
    window->txtID3Artist->insert(QString(31, u'a'));
    EXPECT_EQ(window->txtID3Artist->text().size(), 30);
  }
}

// The first save appends a block, so 1000 bytes become 1128. The second must find that block and
// replace it, leaving the size alone. Offsets in the new file are the audio length plus the
// field's place in the block, so the artist is at 1000 + 33.
TEST_F(TagPanelTest, AFileWithoutATagGrowsByOneBlockOnce) {
  const QByteArray sound = audio(1000);
  const QString path = song(QStringLiteral("plain.mp3"), sound);
  auto window = start({path});
  EXPECT_EQ(window->txtID3Track->text(), QString());
  window->txtID3Artist->setText(QStringLiteral("Band"));
  window->cmdSaveId3->click();
  QByteArray after = bytes(path);
  ASSERT_EQ(after.size(), 1128);
  EXPECT_EQ(after.mid(1000, 3), QByteArray("TAG"));
  EXPECT_EQ(after.left(1000), sound);
  EXPECT_EQ(after.mid(1033, 30), field("Band", 30, ' '));
  // char may be signed, in which case the byte 255 would compare as -1; the cast avoids that.
  EXPECT_EQ(static_cast<quint8>(after.at(1127)), 255);  // no genre chosen
  window->cmdSaveId3->click();
  after = bytes(path);
  EXPECT_EQ(after.size(), 1128);
  EXPECT_EQ(after.left(1000), sound);
  EXPECT_TRUE(errorBoxes().empty());

  // Nothing loaded: nothing to write.
  auto fresh = start();
  // This window has no song, so the click must not fall back on the file that the earlier window
  // saved. The comparison below shows that file unchanged.
  fresh->txtID3Artist->setText(QStringLiteral("Band"));
  fresh->cmdSaveId3->click();
  EXPECT_EQ(bytes(path), after);
}

// Each row makes the save fail at a different point, and all must end alike: one box with the
// reason, the song's bytes as before, and no extra file in the folder.
TEST_F(TagPanelTest, AFailedSaveSaysSoAndLeavesTheFileAsItWas) {
  const QByteArray original = audio(900) + Block{"Song", "Band", "", "", "", 17}.bytes();
  const struct {
    const char* name;
    QByteArray content;
    int errnoAtCheck;   // made to fail at the writable check (the superuser may write anything)
    int errnoAtWrite;   // made to fail while the new file is written
    bool remove;        // the file is gone when Save is clicked
    const char* reason;
  } rows[] = {
      {"read-only", original, EACCES, 0, false, "Permission denied"},
      {"disk full", original, 0, ENOSPC, false, "No space left on device"},
      {"missing", original, 0, 0, true, "No such file or directory"},
      {"shorter than a tag", QByteArray("short"), 0, 0, false, "The file is shorter than a tag"},
  };
  auto window = start();
  for (const auto& row : rows) {
    dialogs.clear();
    const QString path = song(QStringLiteral("locked.mp3"), row.content);
    // The load comes before the permissions are changed or the file is removed, so it is the save
    // that meets the trouble and not the load.
    window->Load_File(path);
    window->txtID3Artist->setText(QStringLiteral("Changed"));
    if (row.errnoAtCheck) QFile::setPermissions(path, QFile::ReadOwner);
    if (row.remove) QFile::remove(path);
    // The hook is asked at each step of the rewrite and returns the errno to fail with, or 0 to go
    // on. The last two rows inject nothing: a missing file and one of 5 bytes, less than the 128
    // of a block, have to fail by themselves.
    tagfile::setFaultHook([&](tagfile::Step step, qint64) {
      if (step == tagfile::Step::CheckWritable) return row.errnoAtCheck;
      return step == tagfile::Step::Write ? row.errnoAtWrite : 0;
    });
    window->cmdSaveId3->click();
    // Cleared straight after the click, because the hook refers to this row and would otherwise
    // also make later saves fail.
    tagfile::setFaultHook(nullptr);
    const auto boxes = errorBoxes();
    ASSERT_EQ(boxes.size(), 1u) << row.name;
    // One sentence: what failed, the file and the reason.
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Could not save the ID3 tag: "))) << row.name << " " << boxes[0].text.toStdString();
    // The path and the reason must stand next to each other, joined by a colon, so a message that
    // names the file in one place and the cause in another does not pass.
    EXPECT_TRUE(boxes[0].text.contains(path + QStringLiteral(": ") + QLatin1String(row.reason)))
        << row.name << " " << boxes[0].text.toStdString();
    EXPECT_EQ(boxes[0].title, QStringLiteral("versepad")) << row.name;
    if (!row.remove) {
      EXPECT_EQ(bytes(path), row.content) << row.name;
    }
    // Hidden files are counted too, since a temporary file might be one. Only the song itself may
    // be there, or nothing at all when the row removed it.
    EXPECT_EQ(QDir(root.file(QStringLiteral("music"))).entryList(QDir::Files | QDir::Hidden).size(), row.remove ? 0 : 1)
        << row.name << ": no temporary file is left";
    // Gives back the write permission and empties the folder, because the next row writes the same
    // name and the file count above expects no leftovers.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(path);
  }
}

// The path is split as plain text; none of these files exist. Only the last part counts, so the
// dots and hyphens of "/Some.Folder-X/" are ignored. Two parts give "Unknown Album", a third
// becomes the album with its leading blank kept, and a fourth is dropped, as B is in
// "Band-Song-A-B". Without a hyphen the name up to its first dot is the title, so "song.title.mp3"
// gives "song".
TEST_F(TagPanelTest, FileNamesGiveArtistTitleAndAlbum) {
  const struct {
    QString path, artist, title, album;
  } rows[] = {
      {QStringLiteral("/m/Band - Song.mp3"), QStringLiteral("Band"), QStringLiteral("Song"), QStringLiteral("Unknown Album")},
      {QStringLiteral("/m/Band - Song - Album.MP3"), QStringLiteral("Band"), QStringLiteral("Song"), QStringLiteral(" Album")},
      {QStringLiteral("/m/song.title.mp3"), QString(), QStringLiteral("song"), QString()},
      {QStringLiteral("/m/noextension"), QString(), QStringLiteral("noextension"), QString()},
      {QStringLiteral("/Some.Folder-X/Band-Song-A-B.Mp3"), QStringLiteral("Band"), QStringLiteral("Song"), QStringLiteral("A")},
      {QStringLiteral("/m/") + QString(40, u'a') + QStringLiteral(" - t.mp3"), QString(30, u'a'), QStringLiteral("t"),
       QStringLiteral("Unknown Album")},
  };
  for (const auto& row : rows) {
    EXPECT_TRUE(versepad::modGeneral::Parse_FileNameToTag(row.path)) << row.path.toStdString();
    // The result lands in modMp3::Tag, which each call fills anew. The expected text goes through
    // fieldText() at width 30 so that both sides have the form of a tag field; for the same reason
    // the artist of 40 letters is expected as 30.
    EXPECT_EQ(modMp3::Tag.Artist, modMp3::fieldText(row.artist, 30)) << row.path.toStdString();
    EXPECT_EQ(modMp3::Tag.Title, modMp3::fieldText(row.title, 30)) << row.path.toStdString();
    EXPECT_EQ(modMp3::Tag.Album, modMp3::fieldText(row.album, 30)) << row.path.toStdString();
  }
}

}  // namespace
