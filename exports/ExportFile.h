#pragma once
// The one way the exports put a file on disk: the bytes go to a temporary file in the target's
// folder, which is renamed over the target only when all of it was written. A failure leaves
// the old file as it was, tells the user, and answers false.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVector>

#include <memory>

class QSaveFile;

namespace exports {

// Writes bytes as the file path; false (the user told why) when that failed.
bool writeExportFile(const QString& path, const QByteArray& bytes);

// The same for files the program can make again at any time (the pages of the web site, which
// come by the thousand): the bytes still go to a temporary file renamed over the target, so a
// page is never seen half-written and a failure leaves the old one, but nothing waits for the
// disk to confirm each file. False with the reason when it failed; the caller tells the user.
// writableFolders, when given, holds the folders already found writable by earlier files of the
// same job: the folder is looked at once for all of them.
bool writeRemakeableFile(const QString& path, const QByteArray& bytes, QString* reason = nullptr,
                         QSet<QString>* writableFolders = nullptr);

// Several files that are replaced together: each is written to its own temporary file, and the
// targets are replaced only when every one of them was written whole.
class FileSet {
public:
  FileSet();
  ~FileSet();  // a set not committed leaves every target alone
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // Opens the temporary file of the next target; answers its index, or -1 (nothing more
  // happens then: commit() fails).
  int open(const QString& path);
  void write(int index, const QByteArray& bytes);
  // Replaces the targets; false when anything failed (the user is told, the old files stay).
  bool commit();

private:
  std::vector<std::unique_ptr<QSaveFile>> files_;
  QString failedPath_;
  QString failure_;
};

// The bytes of one file of a FileSet on their way: gathered in a buffer of about a megabyte
// that goes to the file whenever it fills, so an export of any length needs no more memory
// than that, and no page of a large buffer is touched only once.
class ChunkedFile {
public:
  static constexpr qsizetype kChunk = qsizetype(1) << 20;
  // index as FileSet::open answered it (a negative one writes nothing).
  ChunkedFile(FileSet& set, int index) : set_(set), index_(index) { bytes.reserve(kChunk + kChunk / 4); }
  ~ChunkedFile() { flush(); }
  ChunkedFile(const ChunkedFile&) = delete;
  ChunkedFile& operator=(const ChunkedFile&) = delete;

  // Append here, then call filled().
  QByteArray bytes;
  void filled() {
    if (bytes.size() >= kChunk) flush();
  }
  void flush() {
    if (!bytes.isEmpty()) set_.write(index_, bytes);
    bytes.resize(0);
  }

private:
  FileSet& set_;
  int index_;
};

// "Could not write the file:" with the path and the reason, in a box with the critical icon,
// the status bar and the error log.
void reportWriteFailure(const QString& path, const QString& reason);

// The failure block of a list export (call inside a catch): "The list was not exported." with
// the error, in a box, the status bar and the error log.
void tellListNotExported(const QString& procedure);

}  // namespace exports
