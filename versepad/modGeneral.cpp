#include "versepad/modGeneral.h"

#include "core/LyricStamps.h"

#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "platform/base/Dialogs.h"
#include "platform/base/TextFile.h"
#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"
#include "platform/media/Player.h"
#include "versepad/modMp3.h"

#include <QFile>
#include <QLocale>
#include <QNetworkInformation>
#include <QRegularExpression>
#include <QStringEncoder>

namespace versepad::modGeneral {

namespace {
const QString kModule = QStringLiteral("modGeneral");
media::Player* currentPlayer = nullptr;
}  // namespace

void Report_Error(const QString& text) {
  if (vb::Err().Number == 0) return;
  // A command the user started says in one sentence what failed and why; the procedure's own
  // error text is for the others.
  const QString sentence = ::modGeneral::failedCommandSentence();
  ui::dialogs().message(sentence.isEmpty() ? text : sentence, QStringLiteral("versepad"), ui::Buttons::OK,
                        ui::Icon::Critical);
}

void installReporter() {
  ::modGeneral::setErrorReporter([](const QString& text, bool) { Report_Error(text); });
}

namespace {
// The text and one CR LF as UTF-8, in a buffer of exactly that size: toUtf8 reserves three
// bytes a character, and for a long lyric that spare room costs more than the encoding.
QByteArray utf8WithCrLf(const QString& text) {
  qsizetype size = 2;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = text.at(i).unicode();
    if (u < 0x80) {
      size += 1;
    } else if (u < 0x800) {
      size += 2;
    } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
      size += 4;
      ++i;
    } else {
      size += 3;  // the rest of the plane, and a lone surrogate written as U+FFFD
    }
  }
  QByteArray bytes(size, Qt::Uninitialized);
  QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
  char* end = encoder.appendToBuffer(bytes.data(), text);
  *end++ = '\r';
  *end++ = '\n';
  bytes.truncate(end - bytes.constData());
  return bytes;
}
}  // namespace

bool Save_Lyrics(const QString& path, const QString& text) {
  const ::modGeneral::UserCommand command(QStringLiteral("Could not save the lyrics"));
  try {
    QString reason;
    if (!textfile::writeAtomic(path, utf8WithCrLf(text), &reason)) {
      const QString refusal = ::modGeneral::writeRefusal(path);
      vb::raise(vb::ErrPathFileAccess, path + QStringLiteral(": ") + (refusal.isEmpty() ? reason : refusal));
    }
    return true;
  } catch (...) {
    ::modGeneral::Report_Failure(QStringLiteral("Save_Lyrics"), kModule);
    return false;
  }
}

namespace {
// True when every line already ends in CR LF, the last one too (the usual saved file).
bool endsEveryLineWithCrLf(const QString& text) {
  if (text.isEmpty()) return true;
  if (!text.endsWith(QStringLiteral("\r\n"))) return false;
  const QChar* d = text.constData();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (d[i] == u'\r') {
      if (i + 1 >= n || d[i + 1] != u'\n') return false;
      ++i;
    } else if (d[i] == u'\n') {
      return false;
    }
  }
  return true;
}

// Each line of text (ending in CR LF, LF or CR) followed by ending, into out, and the longest
// line's length into longest. With stop, the work ends early (false) once stop is set: it is
// looked at every few hundred thousand characters, so a close never waits for a whole file.
bool withLineEnds(const QString& text, QStringView ending, QString& out, qsizetype* longest = nullptr,
                  const std::atomic<bool>* stop = nullptr) {
  constexpr qsizetype kStepChars = 1 << 18;
  out.clear();
  out.reserve(text.size() + text.size() / 8 + ending.size());
  const QChar* d = text.constData();
  const qsizetype n = text.size();
  qsizetype start = 0;
  qsizetype most = 0;
  qsizetype nextLook = kStepChars;
  for (qsizetype i = 0; i < n; ++i) {
    if (i >= nextLook) {
      if (stop && stop->load()) return false;
      nextLook = i + kStepChars;
    }
    if (d[i] != u'\r' && d[i] != u'\n') continue;
    most = qMax(most, i - start);
    out.append(d + start, i - start);
    out.append(ending);
    if (d[i] == u'\r' && i + 1 < n && d[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) {
    most = qMax(most, n - start);
    out.append(d + start, n - start);
    out.append(ending);
  }
  if (longest) *longest = most;
  return !(stop && stop->load());
}

// Each line (ending in CR LF, LF or CR) followed by CR LF.
QString withCrLfLines(const QString& text) {
  if (endsEveryLineWithCrLf(text)) return text;
  QString out;
  withLineEnds(text, u"\r\n", out);
  return out;
}

// The file's text, decoded, or the reason it could not be read; with stop set, neither.
LyricsRead readDecoded(const QString& path, const std::atomic<bool>* stop) {
  LyricsRead read;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    read.number = vb::ErrFileNotFound;
    read.description = QStringLiteral("Cannot read ") + path;
    return read;
  }
  const std::atomic<bool> never{false};
  QByteArray bytes;
  if (!textfile::readUnlessStopped(path, bytes, stop ? *stop : never)) {
    if (stop && stop->load()) return read;  // stopped, not failed
    read.number = vb::ErrPathFileAccess;
    read.description = QStringLiteral("Cannot read ") + path;
    return read;
  }
  if (stop && stop->load()) return read;  // no longer wanted: the text is not worth making
  read.text = textfile::decode(bytes);
  read.ok = true;
  return read;
}
}  // namespace

LyricsRead Read_EditorText(const QString& path, qsizetype& longest, const std::atomic<bool>* stop) {
  LyricsRead read = readDecoded(path, stop);
  longest = 0;
  if (!read.ok) return read;
  QString lines;
  if (!withLineEnds(read.text, u"\n", lines, &longest, stop)) {
    read.ok = false;
    read.text.clear();
    return read;
  }
  read.text = longest > MaxLineLength ? QString() : std::move(lines);
  return read;
}

void Report_OpenFailure(const LyricsRead& read) {
  try {
    vb::raise(read.number, read.description);
  } catch (...) {
    ::modGeneral::Report_Failure(QStringLiteral("Open_Lyrics"), kModule);
  }
}

QString Open_Lyrics(const QString& path) {
  LyricsRead read = readDecoded(path, nullptr);
  if (!read.ok) {
    Report_OpenFailure(read);
    return QString();
  }
  return withCrLfLines(read.text);
}

QString LineTooLongText(const QString& path, qsizetype length) {
  const QLocale english(QLocale::English);
  return QStringLiteral("The lyrics file ") + path + QStringLiteral(" has a line of ") + english.toString(length) +
         QStringLiteral(" characters; versepad edits lines of up to ") + english.toString(MaxLineLength) +
         QStringLiteral(" characters.\n\nThe file was not loaded and is left as it is; Save will not replace it.");
}

QString Remove_TimeStamps(const QString& text) {
  // One pass: the text between the stamps is copied, the stamps are skipped.
  QString result;
  result.reserve(text.size());
  qsizetype copied = 0;
  for (qsizetype i = text.indexOf(u'['); i >= 0; i = text.indexOf(u'[', i)) {
    const auto stamp = lyricstamps::stampAt(text, i);
    if (!stamp) {
      ++i;
      continue;
    }
    result.append(QStringView(text).mid(copied, i - copied));
    i += stamp->length;
    copied = i;
  }
  if (copied == 0) return text;
  result.append(QStringView(text).mid(copied));
  return result;
}

QString LyricsPage(const QString& title, const QString& text) {
  return QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>") +
         title.toHtmlEscaped() + QStringLiteral("</title>\r\n</head>\r\n<body>\r\n<pre>") +
         Remove_TimeStamps(text).toHtmlEscaped() + QStringLiteral("</pre>\r\n</body>\r\n</html>");
}

void setPlayer(media::Player* player) { currentPlayer = player; }

media::Player* player() { return currentPlayer; }

qint64 Get_PlayerPosition() {
  if (!currentPlayer) return 0;
  const qint64 ms = currentPlayer->position();
  return ms > 0 ? static_cast<qint64>(vb::roundHalfEven(static_cast<double>(ms) / 1000.0)) : 0;
}

QString TimeStamp() { return lyricstamps::stampOf(Get_PlayerPosition()).value_or(QString()); }

qsizetype StampPosition(const QString& text, qsizetype caret) {
  const qsizetype lineBreak = caret > 0 ? text.lastIndexOf(u'\n', caret - 1) : -1;
  if (lineBreak >= 0) return lineBreak + 1;
  return text.startsWith(u'[') ? -1 : 0;
}

bool Parse_FileNameToTag(const QString& path) {
  constexpr int width = 30;
  QString name = modFileFunctions::Get_FileName(path);
  QString artist, title, album;
  if (name.contains(u'-')) {
    name.remove(QStringLiteral(".mp3"), Qt::CaseInsensitive);
    const QStringList parts = name.split(u'-');
    artist = parts.at(0).trimmed();
    title = parts.at(1).trimmed();
    album = parts.size() >= 3 ? parts.at(2) : QStringLiteral("Unknown Album");
  } else {
    const int dot = modFileFunctions::Get_DotPosition(name);
    title = dot == 0 ? name : name.left(dot - 1);
  }
  modMp3::Tag.Artist = modMp3::fieldText(artist, width);
  modMp3::Tag.Title = modMp3::fieldText(title, width);
  modMp3::Tag.Album = modMp3::fieldText(album, width);
  return true;
}

QUrl lyricSiteAddress(const QString& addressTemplate, const QString& artist, const QString& track,
                      const QString& album) {
  static const QRegularExpression placeholder(QStringLiteral("myartist|mysong|myalbum"));
  QString address;
  qsizetype copied = 0;
  for (auto matches = placeholder.globalMatch(addressTemplate); matches.hasNext();) {
    const QRegularExpressionMatch match = matches.next();
    const QStringView word = match.capturedView();
    const QString& value = word == u"myartist" ? artist : word == u"mysong" ? track : album;
    address += QStringView(addressTemplate).mid(copied, match.capturedStart() - copied);
    address += QString::fromLatin1(QUrl::toPercentEncoding(value));
    copied = match.capturedEnd();
  }
  address += QStringView(addressTemplate).mid(copied);
  // The values hold no blank now: those left are the template's.
  address.replace(u' ', QStringLiteral("%20"));
  return QUrl(address, QUrl::StrictMode);
}

namespace {
std::function<bool()>& connectionCheck() {
  static std::function<bool()> check;
  return check;
}
}  // namespace

bool IsConnected() {
  if (connectionCheck()) return connectionCheck()();
  if (!QNetworkInformation::instance() && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
    return false;
  return QNetworkInformation::instance()->reachability() == QNetworkInformation::Reachability::Online;
}

void setConnectionCheck(std::function<bool()> check) { connectionCheck() = std::move(check); }

}  // namespace versepad::modGeneral
