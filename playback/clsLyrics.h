#pragma once
// The timed lyrics of the track that plays: found beside the track or in the program's lyrics
// folder, read, and split into entries of one time tag and one text each, which the display
// searches by the player's position.

#include "platform/base/TextFile.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>

class clsLyrics {
public:
  // Index of the entry last found by SearchForTime; 0 after a load.
  int currentline = 0;
  // The tag of the entry last found by Get_NextLine ("" until the first), and its index.
  QString NextTime;
  int nPos = 0;

  // "mm:ss" of the seconds, hours dropped (3725 gives "02:05").
  static QString GetThisTime(int seconds);
  // The text after the last "/"; empty when there is none.
  static QString GetFile(const QString& path);
  // The text up to and including the last "/"; empty when there is none.
  static QString getPath(const QString& path);
  // Reads the lines of the file (kept as bytes, each decoded when parsed: a huge file reads
  // at once); false when it cannot be read.
  bool ReadFileContents(const QString& path);
  // The index of the first element equal to the text; -1 when none.
  static int SequentialSearchStringArray(const QStringList& list, const QString& text);
  // True when the path is not empty and names an existing file with content.
  static bool Validate_File(const QString& path);
  // The track's timed-lyrics file (see modGeneral::Get_LyricFile); empty when it has none.
  static QString CheckForLyrics(const QString& mp3Path, const QString& folder = QString());
  // Finds, reads and parses the track's lyrics. False when it has none, or they cannot be
  // read: the entries of the previous track then stay.
  bool Read_Lyrics(const QString& mediaPath);
  // Read_Lyrics in pieces, for a window that must keep answering while a huge file loads:
  // startReading finds and reads the file and empties the entries (false, the previous entries
  // kept, when there is none); each parseSome then adds entries until the deadline and answers
  // whether the whole file is parsed. Searches meanwhile see the entries parsed so far.
  bool startReading(const QString& mediaPath);
  // startReading in two halves, for a huge file read away from the window's thread: the look-up
  // (empty when the track has none, also for a source without a folder), then the file's lines,
  // read elsewhere, taken in with the entries emptied for parseSome.
  static QString lyricsFile(const QString& mediaPath);
  void takeLines(textfile::ByteLines lines);
  bool parseSome(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
  bool parsed() const { return parseLine_ >= LyricLines.size(); }
  // The text of the first entry stamped with the seconds ("[mm:ss]" or "[mm:ss.xx]", minutes
  // 00 to 99, so stamps of an hour and more are due at their own time); "" when none.
  QString SearchForTime(int seconds);
  // The first entry tagged with one of the ten seconds from seconds on; "" when none.
  QString Get_NextLine(int seconds);

  // The entries (index 1 to count; index 0 stays empty) and the list rows they make.
  int entryCount() const { return int(LyricTags.size()) - 1; }
  const QStringList& tags() const { return LyricTags; }
  const QStringList& texts() const { return LyricTexts; }
  // Row i - 1 of the lyrics list shows entry i: the tag, one blank, the text.
  QStringList rows() const;

private:
  void Parse_Lyrics();
  void beginParse();
  // The first entry whose stamp is due at the seconds; -1 when none.
  int entryOfSecond(int seconds) const;

  // The lines of the file; empty ones give no entry.
  textfile::ByteLines LyricLines;
  QStringList LyricTags{QString()};
  QStringList LyricTexts{QString()};
  // Second to the first entry stamped with it (-1: none), so a search by time does not walk
  // the entries. A stamp reaches 99:59.
  QList<int> FirstOfSecond;
  // Where parsing goes on: the line, the start of its next tag, the line and its text.
  qsizetype parseLine_ = 0;
  qsizetype parseFrom_ = 0;
  QString parseLineText_;
  QString parseText_;
};

namespace modGeneral {

// Seconds of a tag: a stamp "[mm:ss]" or "[mm:ss.xx]" (the display's own reader) gives its whole
// seconds. Any other tag ("[1:05]", "[01:00:00]", "[00:01.5e3]") is no time: false in ok, and 0,
// so a row the display never shows at a time never seeks either.
int Get_TagSeconds(const QString& tag, bool* ok = nullptr);

}  // namespace modGeneral
