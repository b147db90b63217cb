#include "playback/clsLyrics.h"

#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/LyricStamps.h"
#include "core/modGeneralLyrics.h"
#include "platform/base/TextFile.h"
#include "platform/base/VbConv.h"

#include <QFileInfo>

QString clsLyrics::GetThisTime(int seconds) { return modGeneral::Get_TimeString(seconds); }

QString clsLyrics::GetFile(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? QString() : path.mid(slash + 1);
}

QString clsLyrics::getPath(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? QString() : path.left(slash + 1);
}

bool clsLyrics::ReadFileContents(const QString& path) {
  LyricLines.clear();
  QStringList lines;
  if (!textfile::readLines(path, lines)) return false;
  for (const QString& line : std::as_const(lines))
    if (!line.isEmpty()) LyricLines.append(line);
  return true;
}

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
  // A source without a folder (a stream's address) has no lyrics beside it.
  if (getPath(mediaPath).isEmpty()) return false;
  const QString file = CheckForLyrics(mediaPath);
  if (file.isEmpty()) return false;
  if (!ReadFileContents(file)) return false;
  currentline = 0;
  Parse_Lyrics();
  return true;
}

void clsLyrics::Parse_Lyrics() {
  LyricTags = QStringList{QString()};
  LyricTexts = QStringList{QString()};
  FirstOfTag.clear();
  currentline = 0;
  for (const QString& line : std::as_const(LyricLines)) {
    const qsizetype last = line.lastIndexOf(u']');
    if (last < 0) continue;
    const QString text = line.mid(last + 1);
    for (qsizetype from = 0; from <= last;) {
      const qsizetype close = line.indexOf(u']', from);
      const QString tag = line.mid(from, close + 1 - from);
      from = close + 1;
      LyricTags.append(tag);
      LyricTexts.append(text);
      // A stamp with hundredths is due at its whole second, like the stamp without them.
      const auto stamp = lyricstamps::stampAt(tag);
      if (!stamp || stamp->length != tag.size()) continue;
      const QString key = stamp->length == 7 ? tag : tag.left(6) + u']';
      if (!FirstOfTag.contains(key)) FirstOfTag.insert(key, int(LyricTags.size() - 1));
    }
  }
}

QStringList clsLyrics::rows() const {
  QStringList out;
  out.reserve(LyricTags.size());
  for (qsizetype i = 1; i < LyricTags.size(); ++i) out.append(LyricTags.at(i) + u' ' + LyricTexts.at(i));
  return out;
}

int clsLyrics::entryOfSecond(int seconds) const {
  return FirstOfTag.value(u'[' + GetThisTime(seconds) + u']', -1);
}

QString clsLyrics::SearchForTime(int seconds) {
  const int i = entryOfSecond(seconds);
  if (i < 1) return {};
  currentline = i;
  return LyricTexts.at(i);
}

QString clsLyrics::Get_NextLine(int seconds) {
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
  if (const auto stamp = lyricstamps::stampAt(tag); stamp && stamp->length == tag.size()) {
    if (ok) *ok = true;
    return stamp->totalSeconds();
  }
  QString time = tag;
  time.remove(u'[');
  time.remove(u']');
  const QStringList pieces = time.split(u':');
  // A negative time, or one no song reaches (a day at most), is no time: not a timed line.
  constexpr double kDay = 24 * 3600;
  const auto part = [&](qsizetype i, double scale) -> double {
    if (pieces.size() < 2) return -1;
    const auto number = vb::parseNumber(pieces.at(i));
    return number && *number >= 0 && *number * scale <= kDay ? *number * scale : -1;
  };
  const double minutes = part(0, 60), seconds = part(1, 1);
  const bool valid = minutes >= 0 && seconds >= 0;
  if (ok) *ok = valid;
  if (!valid) return 0;
  return int(vb::roundHalfEven(minutes)) + int(vb::roundHalfEven(seconds));
}

}  // namespace modGeneral
