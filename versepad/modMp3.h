#pragma once
// versepad's own ID3v1 codec: the 128-byte block at the end of an MP3, read into one record and
// written back with every text left-aligned and filled up with blanks (0x20), never with NUL
// bytes. Only this block is touched; the audio and any other tag stay as they are.

#include <QString>

namespace versepad::modMp3 {

constexpr int TagSize = 128;
// Widths of the text fields behind "TAG", in file order.
constexpr int TitleWidth = 30, ArtistWidth = 30, AlbumWidth = 30, YearWidth = 4, CommentWidth = 30;
// The comment's width in an ID3v1.1 block, whose last two comment bytes hold 0 and the track.
constexpr int V11CommentWidth = 28;

// One tag. Each text holds exactly its field's width in characters, one character per byte of
// ISO-8859-1 (a NUL byte is the character U+0000); Genre is the genre byte, 255 for none.
struct ID3v1Record {
  QString Title, Artist, Album, Year, Comment;
  int Genre = 255;
};

// The record shared by the reader, the writer, the file-name parser and the tag panel.
extern ID3v1Record Tag;

// True when the record was read from an ID3v1.1 block with a track number.
bool HasTrackNumber(const ID3v1Record& record);
// How many characters the comment may take so that a save keeps everything: 28 beside a track
// number (which the writer keeps), else 30.
int CommentBoxWidth(const ID3v1Record& record);

// The text left-aligned in a field of width characters: cut, or filled up with blanks.
QString fieldText(const QString& text, int width);
// A record of empty fields (all blanks) and no genre.
ID3v1Record emptyRecord();

// True when the file ends with an ID3v1 block; the block's fields are then in record. A file
// without one, shorter than a tag or unreadable gives false and leaves record as it was.
bool Read_ID3v1(const QString& path, ID3v1Record& record = Tag);

// Writes record as the file's ID3v1 block: over the old block, or appended when the file has
// none. An ID3v1.1 track number of the old block is kept when the new comment leaves room for
// it (at most 28 bytes before its trailing blanks). The file is replaced as a whole; raises
// vb::VbError (53 missing, 70 not writable, 61 disk full, 62 shorter than a tag, 75 other) and
// then leaves it byte for byte as it was.
void Write_ID3v1(const QString& path, const ID3v1Record& record);

// The 125 bytes behind "TAG" for record, given the old block (empty when there is none).
QByteArray encodeFields(const ID3v1Record& record, const QByteArray& oldBlock);

}  // namespace versepad::modMp3
