#pragma once
// The timed lyrics of the track that plays: found beside the track or in the program's lyrics
// folder, read, and split into entries of one time tag and one text each, which the display
// searches by the player's position.

#include <QHash>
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
  // Reads the non-empty lines of the file; false when it cannot be read.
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
  // The text of the first entry tagged "[mm:ss]" (or "[mm:ss.xx]") of the seconds; "" when none.
  QString SearchForTime(int seconds);
  // The first entry tagged with one of the ten seconds from seconds on; "" when none.
  QString Get_NextLine(int seconds);

  // The entries (index 1 to count; index 0 stays empty) and the list rows they make.
  int entryCount() const { return int(LyricTags.size()) - 1; }
  const QStringList& tags() const { return LyricTags; }
  const QStringList& texts() const { return LyricTexts; }
  // Row i - 1 of the lyrics list shows entry i: the tag, one blank, the text.
  QStringList rows() const;
  const QStringList& lines() const { return LyricLines; }

private:
  void Parse_Lyrics();
  // The first entry whose stamp is due at the seconds (hours dropped); -1 when none.
  int entryOfSecond(int seconds) const;

  QStringList LyricLines;
  QStringList LyricTags{QString()};
  QStringList LyricTexts{QString()};
  // "[mm:ss]" to the first entry stamped with it, so a search by time does not walk the entries.
  QHash<QString, int> FirstOfTag;
};

namespace modGeneral {

// Seconds of a tag: a stamp "[mm:ss]" or "[mm:ss.xx]" gives its whole seconds; another
// "[minutes:seconds]" gives minutes times 60 plus seconds, each rounded to a whole number (halves
// to even). False in ok, and 0, when the tag holds no such time or a negative one or one of more
// than a day.
int Get_TagSeconds(const QString& tag, bool* ok = nullptr);

}  // namespace modGeneral
