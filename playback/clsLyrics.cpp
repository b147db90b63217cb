/*
 * Turns the lines of a lyrics file into parallel lists of tags and texts, with a table from each
 * second to its first entry, so a search by playing time is one lookup. A load finds the file,
 * reads its lines, empties the entries in beginParse and fills them in parseSome, which can be
 * called again until it returns true. The searches use the same lists and table, so they also work
 * while a file is half parsed.
 */
#include "playback/clsLyrics.h"

#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/LyricStamps.h"
#include "core/modGeneralLyrics.h"
#include "platform/base/TextFile.h"

#include <QFileInfo>

#include <utility>

QString clsLyrics::GetThisTime(int seconds) { return modGeneral::Get_TimeString(seconds); }

QString clsLyrics::GetFile(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? QString() : path.mid(slash + 1);
}

QString clsLyrics::getPath(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? QString() : path.left(slash + 1);
}

bool clsLyrics::ReadFileContents(const QString& path) { return LyricLines.read(path); }

int clsLyrics::SequentialSearchStringArray(const QStringList& list, const QString& text) {
  return int(list.indexOf(text));
}

bool clsLyrics::Validate_File(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  return info.isFile() && info.size() > 0;
}

QString clsLyrics::CheckForLyrics(const QString& mp3Path, const QString& folder) {
  return modGeneral::Get_LyricFile(mp3Path, folder);
}

bool clsLyrics::Read_Lyrics(const QString& mediaPath) {
  if (!startReading(mediaPath)) return false;
  parseSome();
  return true;
}

bool clsLyrics::startReading(const QString& mediaPath) {
  const QString file = lyricsFile(mediaPath);
  if (file.isEmpty() || !ReadFileContents(file)) return false;
  beginParse();
  return true;
}

QString clsLyrics::lyricsFile(const QString& mediaPath) {
  // A source without a folder (a stream's address) has no lyrics beside it.
  return getPath(mediaPath).isEmpty() ? QString() : CheckForLyrics(mediaPath);
}

void clsLyrics::takeLines(textfile::ByteLines lines) {
  LyricLines = std::move(lines);
  beginParse();
}

void clsLyrics::Parse_Lyrics() {
  beginParse();
  parseSome();
}

void clsLyrics::beginParse() {
  // Index 0 is a blank placeholder, so real entries start at 1 and the searches can take any index
  // below 1 as not found.
  LyricTags = QStringList{QString()};
  LyricTexts = QStringList{QString()};
  // One slot per second: 99:59 is 99 * 60 + 59 = 5999, the last slot.
  FirstOfSecond.fill(-1, 100 * 60);
  currentline = 0;
  parseLine_ = 0;
  parseFrom_ = 0;
  parseLineText_.clear();
  parseText_.clear();
}

bool clsLyrics::parseSome(QDeadlineTimer deadline) {
  // The clock is read every so many entries: one line may hold a million stamps.
  constexpr int kEntriesBetweenLooks = 512;
  int untilLook = kEntriesBetweenLooks;
  // parseFrom_ goes back to 0 only when the line advances. A return in mid-line keeps both, and
  // the next call goes on at the next tag of that line.
  for (; parseLine_ < LyricLines.size(); ++parseLine_, parseFrom_ = 0) {
    if (parseFrom_ == 0) {
      // The raw bytes are tested first, so a line without a closing bracket is never decoded.
      if (LyricLines.bytes(parseLine_).indexOf(']') < 0) continue;
      parseLineText_ = LyricLines.text(parseLine_);
    }
    const QString& line = parseLineText_;
    const qsizetype last = line.lastIndexOf(u']');
    if (last < 0) continue;
    // Every tag on a line shares the text after its last bracket: "[00:10][00:50]Hello" has last =
    // 13 and gives two entries, both "Hello".
    if (parseFrom_ == 0) parseText_ = line.mid(last + 1);
    while (parseFrom_ <= last) {
      // The look comes before the tag is taken, so stopping here neither loses nor repeats an
      // entry. Even with an expired deadline a call can add 511 entries, so repeated calls always
      // get on.
      if (--untilLook == 0) {
        if (deadline.hasExpired()) return false;
        untilLook = kEntriesBetweenLooks;
      }
      const qsizetype close = line.indexOf(u']', parseFrom_);
      const QString tag = line.mid(parseFrom_, close + 1 - parseFrom_);
      parseFrom_ = close + 1;
      LyricTags.append(tag);
      LyricTexts.append(parseText_);
      // A stamp with hundredths is due at its whole second, like the stamp without them.
      const auto stamp = lyricstamps::stampAt(tag);
      // A tag that is not a stamp from end to end, such as "[ar:Name]", stays in the lists but is
      // due at no second.
      if (!stamp || stamp->length != tag.size()) continue;
      int& first = FirstOfSecond[stamp->totalSeconds()];
      if (first < 0) first = int(LyricTags.size() - 1);
    }
  }
  parseLineText_.clear();
  parseText_.clear();
  return true;
}

QStringList clsLyrics::rows() const {
  QStringList out;
  out.reserve(LyricTags.size());
  for (qsizetype i = 1; i < LyricTags.size(); ++i) out.append(LyricTags.at(i) + u' ' + LyricTexts.at(i));
  return out;
}

int clsLyrics::entryOfSecond(int seconds) const {
  return seconds >= 0 && seconds < FirstOfSecond.size() ? FirstOfSecond.at(seconds) : -1;
}

// A miss leaves currentline on the entry found before.
QString clsLyrics::SearchForTime(int seconds) {
  const int i = entryOfSecond(seconds);
  if (i < 1) return {};
  currentline = i;
  return LyricTexts.at(i);
}

QString clsLyrics::Get_NextLine(int seconds) {
  // The given second counts too: 58 looks at 58 to 67. A miss leaves nPos and NextTime as they
  // were.
  for (int t = seconds; t < seconds + 10; ++t) {
    const int i = entryOfSecond(t);
    if (i < 1) continue;
    nPos = i;
    NextTime = LyricTags.at(i);
    return LyricTexts.at(i);
  }
  return {};
}

namespace modGeneral {

int Get_TagSeconds(const QString& tag, bool* ok) {
  const auto stamp = lyricstamps::stampAt(tag);
  const bool valid = stamp && stamp->length == tag.size();
  if (ok) *ok = valid;
  return valid ? stamp->totalSeconds() : 0;
}

}  // namespace modGeneral
