#include "playback/clsLyrics.h"

#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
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
  currentline = 0;
  for (const QString& line : std::as_const(LyricLines)) {
    const QStringList pieces = line.split(u']');
    const QString& text = pieces.constLast();
    for (qsizetype p = 0; p + 1 < pieces.size(); ++p) {
      LyricTags.append(pieces.at(p) + u']');
      LyricTexts.append(text);
    }
  }
}

QStringList clsLyrics::rows() const {
  QStringList out;
  out.reserve(LyricTags.size());
  for (qsizetype i = 1; i < LyricTags.size(); ++i) out.append(LyricTags.at(i) + u' ' + LyricTexts.at(i));
  return out;
}

QString clsLyrics::SearchForTime(int seconds) {
  const int i = SequentialSearchStringArray(LyricTags, u'[' + GetThisTime(seconds) + u']');
  if (i < 1) return {};
  currentline = i;
  return LyricTexts.at(i);
}

QString clsLyrics::Get_NextLine(int seconds) {
  for (int t = seconds; t < seconds + 10; ++t) {
    const int i = SequentialSearchStringArray(LyricTags, u'[' + GetThisTime(t) + u']');
    if (i < 1) continue;
    nPos = i;
    NextTime = LyricTags.at(i);
    return LyricTexts.at(i);
  }
  return {};
}

namespace modGeneral {

int Get_TagSeconds(const QString& tag, bool* ok) {
  QString time = tag;
  time.remove(u'[');
  time.remove(u']');
  const QStringList pieces = time.split(u':');
  const auto minutes = pieces.size() >= 2 ? vb::parseNumber(pieces.at(0)) : std::nullopt;
  const auto seconds = pieces.size() >= 2 ? vb::parseNumber(pieces.at(1)) : std::nullopt;
  if (ok) *ok = minutes && seconds;
  if (!minutes || !seconds) return 0;
  return int(vb::roundHalfEven(*minutes * 60)) + int(vb::roundHalfEven(*seconds));
}

}  // namespace modGeneral
