#pragma once
// The suite's line files: written as UTF-8 with CR LF, read with CR LF, LF or CR endings.
// Files from older installations may be in Windows-1252; invalid UTF-8 falls back to it.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <utility>
#include <vector>

namespace textfile {

// Bytes as text: UTF-8 (a BOM is dropped), or Windows-1252 when the bytes are not valid UTF-8.
QString decode(const QByteArray& bytes);
QString decodeCp1252(const QByteArray& bytes);

// Splits at CR LF, LF or CR. A final line break does not make an empty last line.
QStringList splitLines(const QString& text);

// Reads the file; false when it cannot be read (missing, a folder, no permission). readLines
// decodes a file that is not all UTF-8 line by line, so that lines of both kinds read right.
bool readText(const QString& path, QString& text);
bool readLines(const QString& path, QStringList& lines);

// The file's bytes, read a megabyte at a time, for a reader on a thread of its own that may be
// told to stop: false as soon as stop is set, or when the file cannot be read.
bool readUnlessStopped(const QString& path, QByteArray& bytes, const std::atomic<bool>& stop);

// A line file kept as its bytes, each line decoded only when asked: for readers of large files
// that take most lines straight from their bytes. text(i) is the line readLines gives.
class ByteLines {
public:
  // False when the file cannot be read (missing, a folder, no permission).
  bool read(const QString& path);
  // The same for bytes already read.
  void assign(QByteArray bytes);
  qsizetype size() const { return qsizetype(lines_.size()); }
  // The line's bytes, without its line break (nor the file's BOM).
  QByteArrayView bytes(qsizetype i) const {
    return QByteArrayView(data_).sliced(lines_[size_t(i)].start, lines_[size_t(i)].end - lines_[size_t(i)].start);
  }
  // The line's bytes as they stand in the file: with its line break, and the first line with
  // the file's BOM.
  QByteArrayView raw(qsizetype i) const {
    const qsizetype from = i == 0 ? 0 : lines_[size_t(i)].start;
    return QByteArrayView(data_).sliced(from, lines_[size_t(i)].next - from);
  }
  QString text(qsizetype i) const;
  // The whole file's bytes.
  const QByteArray& data() const { return data_; }
  // False when some line is not UTF-8 (an older installation's Windows-1252 text).
  bool utf8() const { return utf8_; }
  // The file's first line break, CR LF when it has none.
  QByteArrayView lineBreak() const { return lineBreak_; }

private:
  struct Span {
    qsizetype start, end, next;  // text [start, end), line break [end, next) in data_
  };
  QByteArray data_;
  std::vector<Span> lines_;
  bool utf8_ = true;  // the whole file is UTF-8
  QByteArray lineBreak_ = QByteArrayLiteral("\r\n");
};

// A line file read a block at a time, for readers of files of any size that must stop between
// two lines to let the window answer: little of the file is held at once, and no line is
// looked at twice. Lines are split as ByteLines splits them (CR LF, LF or CR; the file's BOM
// dropped; a final line break makes no empty last line).
class LineStream {
public:
  explicit LineStream(qsizetype blockBytes = 1 << 20) : block_(blockBytes) {}
  // False when the file cannot be opened.
  bool open(const QString& path);
  // The next line's bytes, without its line break, valid until the next call; false at the end
  // of the file or when a read failed (failed() tells which).
  bool next(QByteArrayView& line);
  bool failed() const { return failed_; }
  // A line's text: UTF-8, or Windows-1252 when its bytes are not valid UTF-8.
  static QString text(QByteArrayView line);

private:
  bool fill();  // reads one more block after what is left; false at the end or on failure
  QFile file_;
  qsizetype block_;
  QByteArray buffer_;
  qsizetype pos_ = 0;      // the start of the next line in buffer_
  qsizetype lf_ = -1;      // the next LF at or after pos_ once searched, or -1 when there is none
  bool lfSearched_ = false;
  bool end_ = false;       // the whole file is in buffer_
  bool failed_ = false;
  bool started_ = false;   // the BOM was looked for
};

// A line's text in a file's own encoding: Windows-1252 when the file holds such lines
// (windows1252) and the text fits it, else UTF-8.
QByteArray encodeLine(const QString& text, bool windows1252);

// Writes bytes to a temporary file beside the target and renames it over the target, so a
// crash or a full disk never leaves half a file. False on any failure (the old file stays),
// with the system's reason in reason when given.
bool writeAtomic(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// The same for files the program makes again whenever asked (generated playlists): still
// replaced whole, so never seen half-written, but nothing waits for the disk to keep them.
bool writeRemakeable(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// While one lives (on this thread), writeAtomic still replaces each file whole, but leaves the
// flush to the disk to the end of the scope, once for the batch, instead of once per file: for
// jobs that write thousands of small files in a row (generated playlists).
class DeferredSync {
public:
  DeferredSync();
  ~DeferredSync();
  DeferredSync(const DeferredSync&) = delete;
  DeferredSync& operator=(const DeferredSync&) = delete;
};

// Each line followed by CR LF, UTF-8.
QByteArray joinLines(const QStringList& lines);
bool writeLines(const QString& path, const QStringList& lines, QString* reason = nullptr);

// A line file read so that writing it back keeps the bytes of every line left unchanged (a
// line in Windows-1252, a lone LF): only the lines a change touches are encoded anew, in the
// file's own encoding (Windows-1252 when some line was read as such and the text fits it,
// else UTF-8) and with its own line break.
class LineFile {
public:
  // False when the file cannot be read (missing, a folder, no permission).
  bool read(const QString& path);
  QStringList lines;  // the text of each line, free to change
  QByteArray bytes() const;
  bool write(const QString& path) const { return writeAtomic(path, bytes()); }

private:
  QList<QByteArray> raw_;  // each line as read, its line break included
  QStringList read_;       // each line's text as read
  bool legacy_ = false;    // some line was not UTF-8
  bool bom_ = false;       // the file starts with a UTF-8 BOM (not part of raw_)
  QByteArray lineBreak_ = QByteArrayLiteral("\r\n");
};

// Appends one line and CR LF, creating the file when missing.
bool appendLine(const QString& path, const QString& line);

}  // namespace textfile
