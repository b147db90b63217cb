#pragma once
// Where the tag readers get their bytes: a file read in a few large pieces, or bytes in memory
// (tests, the fuzz target). A read outside the source gives fewer bytes or none, never fails.

#include <QByteArray>
#include <QString>

class ByteSource {
public:
  virtual ~ByteSource() = default;
  virtual qint64 size() const = 0;
  // Up to len bytes from offset; fewer at the end, none for a range outside the source.
  virtual QByteArray read(qint64 offset, qint64 len) = 0;
};

// The part of [offset, offset + len) that lies inside [0, size); false when none does.
bool clipRange(qint64 size, qint64& offset, qint64& len);

// Up to len bytes of an open file from offset, fewer at its end. When a read fails, the bytes
// read before it are answered and *error (when given) holds the errno.
QByteArray readAt(int fd, qint64 offset, qint64 len, int* error = nullptr);

class MemorySource : public ByteSource {
public:
  explicit MemorySource(QByteArray bytes) : bytes_(std::move(bytes)) {}
  qint64 size() const override { return bytes_.size(); }
  QByteArray read(qint64 offset, qint64 len) override;

private:
  QByteArray bytes_;
};

class FileSource : public ByteSource {
public:
  FileSource() = default;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ~FileSource() override;

  // Opens the file for reading; false when it cannot be opened (missing, empty name, no access,
  // a folder). The first bytes are read at once: header, tag and first audio frame usually lie
  // there, so most files need this read and one of the tail.
  bool open(const QString& path);
  bool isOpen() const { return fd_ >= 0; }
  qint64 size() const override { return size_; }
  // The file's modification time in whole seconds since 1970 (UTC), from the look at the open file.
  qint64 modifiedSecs() const { return modified_; }
  QByteArray read(qint64 offset, qint64 len) override;

private:
  static constexpr qint64 kHeadBytes = 8192;

  int fd_ = -1;
  qint64 size_ = 0;
  qint64 modified_ = 0;
  QByteArray head_;
};
