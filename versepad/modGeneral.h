#pragma once
// versepad's own services: the timed-lyrics file (reading, writing, removing time tags), the
// player position and the error box. The file's name and its look-up are core's
// (core/modGeneralLyrics.h), shared with vexo2's lyrics display.

#include <atomic>
#include <QString>
#include <QUrl>

#include <functional>

namespace media {
class Player;
}

namespace versepad::modGeneral {

// The error box: a critical box titled "versepad" with the text, shown only while a failure is
// pending; no log, no count. Installed as core's reporter at start.
void Report_Error(const QString& text);
void installReporter();

// Writes text and one CR LF as UTF-8, replacing the file as a whole (never half-written).
// False, after the error box, when it cannot be written.
bool Save_Lyrics(const QString& path, const QString& text);
// The file's lines, each followed by CR LF (lines may end in CR LF, LF or CR; UTF-8 or
// Windows-1252). The empty text, after the error box, when it cannot be read.
QString Open_Lyrics(const QString& path);
// A file's reading in two halves, so that a huge file can be read away from the window's thread:
// the reading (no box; on failure the error's number and description), and the error box after.
struct LyricsRead {
  bool ok = false;
  int number = 0;
  QString description;
  QString text;
};
void Report_OpenFailure(const LyricsRead& read);
// The text an editor window shows: each line ended by LF, and the length of its longest line
// into longest; an over-long line (more than MaxLineLength) leaves the text empty. With stop,
// the reading and the work on the text end early (not ok, no text) once stop is set.
LyricsRead Read_EditorText(const QString& path, qsizetype& longest, const std::atomic<bool>* stop = nullptr);
// The longest line an editor window lays out without stalling: Qt lays out a paragraph as one
// piece in the window's thread, so a far longer line would freeze the window for seconds.
constexpr qsizetype MaxLineLength = 100000;
// The message for a lyrics file whose longest line, of length characters, is over MaxLineLength.
QString LineTooLongText(const QString& path, qsizetype length);

// The text without its time tags "[mm:ss]" and "[mm:ss.xx]", wherever they stand; other
// brackets stay.
QString Remove_TimeStamps(const QString& text);
// A small UTF-8 web page showing the text without its time tags.
QString LyricsPage(const QString& title, const QString& text);

// The player that Get_PlayerPosition reads; set by the main window.
void setPlayer(media::Player* player);
media::Player* player();
// The position in whole seconds (halves to the even second); 0 without media.
qint64 Get_PlayerPosition();
// The stamp "[mm:ss]" of the player position, minutes running on past the hour ("[60:05]" at
// 3,605 s); the empty text from 100 minutes on, which a stamp cannot hold.
QString TimeStamp();

// Where a stamp goes in text (lines separated by "\n") for the caret at position caret: the
// start of the caret's line, or -1 when the caret is in the first line and it begins with "[".
qsizetype StampPosition(const QString& text, qsizetype caret);

// Artist, title and album of versepad::modMp3::Tag from a file name: with a "-", ".mp3" (any case)
// is removed and the name split at every "-" (artist and title trimmed, the album as it stands
// or "Unknown Album" when there is no third part); without one, the title is the name before
// its first "." (the whole name when it has none). Each value cut to 30 characters. True.
bool Parse_FileNameToTag(const QString& path);

// The address of a lyric site's template with each of the words myartist, mysong and myalbum
// replaced by its value, percent-encoded as a query component. One pass over the template, so a
// value is never searched for words; the template's own blanks become %20.
QUrl lyricSiteAddress(const QString& addressTemplate, const QString& artist, const QString& track,
                      const QString& album);

// True when the system reports the internet as reachable. Without a network back end, or when
// the back end cannot tell, the computer counts as offline.
bool IsConnected();
// Test seam: answers IsConnected in place of the system; an empty function restores it.
void setConnectionCheck(std::function<bool()> check);

}  // namespace versepad::modGeneral
