#include "platform/base/TextFile.h"

#include "platform/base/FileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <QStringDecoder>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace textfile {

QString decodeCp1252(const QByteArray& bytes) {
  // 0x80..0x9F differ from Latin-1; 0 marks the five codes Windows leaves undefined.
  static const char16_t high[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  QString out;
  out.resize(bytes.size());
  QChar* d = out.data();
  for (int i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    char16_t c = b;
    if (b >= 0x80 && b < 0xA0) c = high[b - 0x80] ? high[b - 0x80] : b;
    d[i] = QChar(c);
  }
  return out;
}

QString decode(const QByteArray& bytes) {
  QByteArrayView view(bytes);
  if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(view);
  if (!utf8.hasError()) return text;
  return decodeCp1252(view.toByteArray());
}

QStringList splitLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.append(text.mid(start, i - start));
      if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  if (start < n) lines.append(text.mid(start));
  return lines;
}

bool readText(const QString& path, QString& text) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) return false;
  text = decode(bytes);
  return true;
}

bool readUnlessStopped(const QString& path, QByteArray& bytes, const std::atomic<bool>& stop) {
  constexpr qint64 kBlockBytes = 1 << 20;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  bytes.reserve(file.size());
  while (!stop.load()) {
    const QByteArray block = file.read(kBlockBytes);
    if (file.error() != QFileDevice::NoError) return false;
    if (block.isEmpty()) return true;
    bytes += block;
  }
  return false;
}

namespace {

// One line's bytes as text: UTF-8, or Windows-1252 when they are not valid UTF-8.
QString decodeLine(QByteArrayView content, bool* legacy = nullptr) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(content);
  if (!utf8.hasError()) return text;
  if (legacy) *legacy = true;
  return decodeCp1252(content.toByteArray());
}

// Calls take(start, end, next) for each line: its text is [start, end), its break [end, next).
// The breaks are found with memchr, which scans many bytes a step; the next LF is remembered
// across lines, so a file of lines ended by CR alone is still read in one pass.
template <typename Take>
void forEachLine(QByteArrayView bytes, Take take) {
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  const char* lf = nullptr;  // the next LF at or after p, once searched; null when there is none
  bool searched = false;
  for (const char* p = begin; p < end;) {
    if (!searched || (lf && lf < p)) {
      lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
      searched = true;
    }
    const char* stop = lf ? lf : end;
    const auto* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(stop - p)));
    const char* lineEnd = cr ? cr : stop;
    const char* next = cr ? (cr + 1 == lf ? lf + 1 : cr + 1) : (lf ? lf + 1 : end);
    take(qsizetype(p - begin), qsizetype(lineEnd - begin), qsizetype(next - begin));
    p = next;
  }
}

QByteArrayView lineContent(const QByteArray& bytes, qsizetype start, qsizetype end) {
  QByteArrayView content = QByteArrayView(bytes).sliced(start, end - start);
  if (start == 0 && content.startsWith("\xEF\xBB\xBF")) content = content.sliced(3);
  return content;
}

bool readAll(const QString& path, QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  bytes = f.readAll();
  return f.error() == QFileDevice::NoError;
}

QByteArrayView withoutBom(const QByteArray& bytes) {
  QByteArrayView view(bytes);
  return view.startsWith("\xEF\xBB\xBF") ? view.sliced(3) : view;
}

}  // namespace

bool readLines(const QString& path, QStringList& lines) {
  QByteArray bytes;
  if (!readAll(path, bytes)) return false;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QByteArrayView view = withoutBom(bytes);
  const QString text = utf8.decode(view);
  if (!utf8.hasError()) {
    lines = splitLines(text);
    return true;
  }
  // Not all UTF-8: each line on its own, so that a file with lines of both kinds (an old
  // Windows-1252 file with lines written since) reads right.
  lines.clear();
  forEachLine(bytes, [&](qsizetype start, qsizetype end, qsizetype) {
    lines.append(decodeLine(lineContent(bytes, start, end)));
  });
  return true;
}

bool ByteLines::read(const QString& path) {
  QByteArray bytes;
  if (!readAll(path, bytes)) {
    assign({});
    return false;
  }
  assign(std::move(bytes));
  return true;
}

void ByteLines::assign(QByteArray bytes) {
  data_ = std::move(bytes);
  lines_.clear();
  lineBreak_ = QByteArrayLiteral("\r\n");
  const QByteArrayView view = withoutBom(data_);
  const qsizetype skipped = data_.size() - view.size();
  utf8_ = view.isValidUtf8();
  bool breakSeen = false;
  forEachLine(view, [&](qsizetype start, qsizetype end, qsizetype next) {
    lines_.push_back({start + skipped, end + skipped, next + skipped});
    if (!breakSeen && next > end) {
      lineBreak_ = view.sliced(end, next - end).toByteArray();
      breakSeen = true;
    }
  });
}

bool LineStream::open(const QString& path) {
  file_.setFileName(path);
  buffer_.clear();
  pos_ = 0;
  lf_ = -1;
  lfSearched_ = end_ = failed_ = started_ = false;
  return file_.open(QIODevice::ReadOnly);
}

bool LineStream::fill() {
  if (end_ || failed_) return false;
  // The part of a line already read moves to the front; the block is read behind it.
  buffer_.remove(0, pos_);
  if (lfSearched_ && lf_ >= 0) lf_ -= pos_;
  pos_ = 0;
  const qsizetype kept = buffer_.size();
  buffer_.resize(kept + block_);
  const qint64 got = file_.read(buffer_.data() + kept, block_);
  if (got < 0) {
    failed_ = true;
    buffer_.resize(kept);
    return false;
  }
  buffer_.resize(kept + got);
  if (got == 0) end_ = true;
  // A line without an LF so far may find one in the new bytes.
  if (lfSearched_ && lf_ < 0) lfSearched_ = false;
  if (!started_ && (buffer_.size() >= 3 || end_)) {
    started_ = true;
    if (QByteArrayView(buffer_).startsWith("\xEF\xBB\xBF")) pos_ = 3;
  }
  return got > 0;
}

bool LineStream::next(QByteArrayView& line) {
  for (;;) {
    const char* const data = buffer_.constData();
    const qsizetype size = buffer_.size();
    if (started_ && pos_ < size) {
      if (!lfSearched_ || (lf_ >= 0 && lf_ < pos_)) {
        const auto* lf = static_cast<const char*>(std::memchr(data + pos_, '\n', size_t(size - pos_)));
        lf_ = lf ? lf - data : -1;
        lfSearched_ = true;
      }
      const qsizetype stop = lf_ >= 0 ? lf_ : size;
      const auto* cr = static_cast<const char*>(std::memchr(data + pos_, '\r', size_t(stop - pos_)));
      // A line ends at its CR or LF; a CR that ends the bytes read may be half of a CR LF.
      if (cr && (cr - data + 1 < size || end_)) {
        line = QByteArrayView(data + pos_, cr - data - pos_);
        pos_ = cr - data + 1;
        if (pos_ < size && data[pos_] == '\n') ++pos_;
        return true;
      }
      if (!cr && lf_ >= 0) {
        line = QByteArrayView(data + pos_, lf_ - pos_);
        pos_ = lf_ + 1;
        return true;
      }
      if (end_) {  // the last line, without a break
        line = QByteArrayView(data + pos_, size - pos_);
        pos_ = size;
        return true;
      }
    }
    if (end_) return false;
    if (!fill() && failed_) return false;  // else at the end: the last line is given above
  }
}

QString LineStream::text(QByteArrayView line) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString text = utf8.decode(line);
  if (!utf8.hasError()) return text;
  return decodeCp1252(line.toByteArray());
}

QString ByteLines::text(qsizetype i) const {
  if (!utf8_) return decodeLine(bytes(i));
  // As one decoding of the whole file: only its start may lose one more BOM.
  QStringDecoder utf8(QStringDecoder::Utf8, i == 0 ? QStringDecoder::Flag::Stateless
                                                   : QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  return utf8.decode(bytes(i));
}

namespace {

thread_local int deferredDepth = 0;
thread_local QString deferredFolder;  // a folder written while the flush was deferred

bool failWith(QString* reason, const QString& why) {
  if (reason) *reason = why;
  return false;
}

// A temporary file beside the target, renamed over it once complete; no flush to the disk.
bool replaceWithoutSync(const QString& path, const QByteArray& bytes, QString* reason) {
  const QString temporary =
      path + QStringLiteral(".tmp-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
  QFile f(temporary);
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return failWith(reason, f.errorString());
  if (const int err = base::writeAll(f, bytes); err != 0) {
    f.close();
    QFile::remove(temporary);
    return failWith(reason, base::errnoText(err));
  }
  f.close();
  if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
    const int err = errno;
    QFile::remove(temporary);
    return failWith(reason, base::errnoText(err));
  }
  base::madeFile(path);
  return true;
}

}  // namespace

DeferredSync::DeferredSync() { ++deferredDepth; }

DeferredSync::~DeferredSync() {
  if (--deferredDepth > 0 || deferredFolder.isEmpty()) return;
  // One flush of the file system the batch was written to.
  const int fd = ::open(QFile::encodeName(deferredFolder).constData(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
  deferredFolder.clear();
}

bool writeRemakeable(const QString& path, const QByteArray& bytes, QString* reason) {
  return replaceWithoutSync(path, bytes, reason);
}

bool writeAtomic(const QString& path, const QByteArray& bytes, QString* reason) {
  if (deferredDepth > 0) {
    if (!replaceWithoutSync(path, bytes, reason)) return false;
    deferredFolder = QFileInfo(path).absolutePath();
    return true;
  }
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return failWith(reason, f.errorString());
  if (const int err = base::writeAll(f, bytes); err != 0) {
    f.cancelWriting();
    return failWith(reason, base::errnoText(err));
  }
  if (!f.commit()) return failWith(reason, f.errorString());
  base::madeFile(path);
  return true;
}

QByteArray joinLines(const QStringList& lines) {
  QByteArray out;
  for (const QString& line : lines) {
    out += line.toUtf8();
    out += "\r\n";
  }
  return out;
}

bool writeLines(const QString& path, const QStringList& lines, QString* reason) {
  return writeAtomic(path, joinLines(lines), reason);
}

namespace {

// The text in Windows-1252; false when a character has no place in it.
bool encodeCp1252(const QString& text, QByteArray& out) {
  static const QHash<char16_t, char> high = [] {
    QHash<char16_t, char> map;
    const QString upper = decodeCp1252(QByteArray::fromHex("808182838485868788898a8b8c8d8e8f"
                                                           "909192939495969798999a9b9c9d9e9f"));
    for (int i = 0; i < upper.size(); ++i) map.insert(upper[i].unicode(), char(0x80 + i));
    return map;
  }();
  out.clear();
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out += char(u);
    } else if (const auto it = high.constFind(u); it != high.constEnd()) {
      out += *it;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

QByteArray encodeLine(const QString& text, bool windows1252) {
  QByteArray encoded;
  if (!windows1252 || !encodeCp1252(text, encoded)) encoded = text.toUtf8();
  return encoded;
}

bool LineFile::read(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) return false;
  lines.clear();
  raw_.clear();
  read_.clear();
  legacy_ = false;
  lineBreak_ = QByteArrayLiteral("\r\n");
  // The BOM belongs to the file, not to its first line: it stays when that line changes.
  bom_ = bytes.startsWith("\xEF\xBB\xBF");
  const qsizetype bomSize = bom_ ? 3 : 0;
  bool breakSeen = false;
  forEachLine(bytes, [&](qsizetype start, qsizetype end, qsizetype next) {
    read_.append(decodeLine(lineContent(bytes, start, end), &legacy_));
    const qsizetype from = start == 0 ? bomSize : start;
    raw_.append(bytes.mid(from, next - from));
    if (!breakSeen && next > end) {
      lineBreak_ = bytes.mid(end, next - end);
      breakSeen = true;
    }
  });
  lines = read_;
  return true;
}

QByteArray LineFile::bytes() const {
  // Each line takes the bytes of the first line read with the same text that comes after the
  // last one taken, so that lines inserted, removed or replaced leave the others as they were.
  QHash<QString, QList<int>> positions;
  for (int i = 0; i < read_.size(); ++i) positions[read_[i]].append(i);
  QHash<QString, qsizetype> used;
  QByteArray out;
  if (bom_) out += "\xEF\xBB\xBF";
  int next = 0;
  for (int j = 0; j < lines.size(); ++j) {
    const QString& line = lines[j];
    int taken = -1;
    if (const auto it = positions.constFind(line); it != positions.constEnd()) {
      qsizetype& cursor = used[line];
      while (cursor < it->size() && it->at(cursor) < next) ++cursor;
      if (cursor < it->size()) taken = it->at(cursor++);
    }
    if (taken >= 0) {
      out += raw_[taken];
      const bool broken = raw_[taken].endsWith('\n') || raw_[taken].endsWith('\r');
      if (!broken && j + 1 < lines.size()) out += lineBreak_;
      next = taken + 1;
      continue;
    }
    out += encodeLine(line, legacy_);
    out += lineBreak_;
  }
  return out;
}

bool appendLine(const QString& path, const QString& line) {
  QFile f(path);
  const bool existed = f.exists();
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  if (!existed) base::madeFile(path);
  const QByteArray bytes = line.toUtf8() + "\r\n";
  return base::writeAll(f, bytes) == 0;
}

}  // namespace textfile
