#include "platform/base/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringDecoder>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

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

bool readLines(const QString& path, QStringList& lines) {
  QString text;
  if (!readText(path, text)) return false;
  lines = splitLines(text);
  return true;
}

namespace {

thread_local int deferredDepth = 0;
thread_local QString deferredFolder;  // a folder written while the flush was deferred

// A temporary file beside the target, renamed over it once complete; no flush to the disk.
bool replaceWithoutSync(const QString& path, const QByteArray& bytes) {
  const QString temporary =
      path + QStringLiteral(".tmp-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
  QFile f(temporary);
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  if (f.write(bytes) != bytes.size() || !f.flush()) {
    f.close();
    QFile::remove(temporary);
    return false;
  }
  f.close();
  if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
    QFile::remove(temporary);
    return false;
  }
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

bool writeRemakeable(const QString& path, const QByteArray& bytes) { return replaceWithoutSync(path, bytes); }

bool writeAtomic(const QString& path, const QByteArray& bytes) {
  if (deferredDepth > 0) {
    if (!replaceWithoutSync(path, bytes)) return false;
    deferredFolder = QFileInfo(path).absolutePath();
    return true;
  }
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

QByteArray joinLines(const QStringList& lines) {
  QByteArray out;
  for (const QString& line : lines) {
    out += line.toUtf8();
    out += "\r\n";
  }
  return out;
}

bool writeLines(const QString& path, const QStringList& lines) { return writeAtomic(path, joinLines(lines)); }

bool appendLine(const QString& path, const QString& line) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  const QByteArray bytes = line.toUtf8() + "\r\n";
  return f.write(bytes) == bytes.size();
}

}  // namespace textfile
