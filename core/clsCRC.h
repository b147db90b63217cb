#pragma once
// Checksums over bytes, texts and whole files: CRC-32 (the default, the one the library keeps
// per file) or CRC-16/XMODEM. The object keeps a running register, so a sum can be fed in pieces.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

class clsCRC {
public:
  clsCRC();

  // Feeds the bytes into the selected algorithm's register and returns Value(). No bytes: no change.
  qint32 AddBytes(const QByteArray& bytes);
  qint32 AddBytes(const char* data, std::size_t length);
  // The text's UTF-8 bytes (the suite's text encoding) through AddBytes.
  qint32 AddString(const QString& text);

  // 0 selects CRC-16, any other value CRC-32; either way both registers are cleared.
  void Algorithm(int value);
  // -1 while CRC-32 is selected, 0 while CRC-16 is.
  int Algorithm() const;

  qint32 CalculateBytes(const QByteArray& bytes);
  qint32 CalculateString(const QString& text);
  // The sum of the whole file, read in large blocks; nothing for an empty file (the registers
  // then keep their state). Raises vb::VbError 53 for a missing file, 70 when it may not be
  // read, 75 for a folder or another failure to open or read.
  std::optional<qint32> CalculateFile(const QString& path);

  // CRC-32: the complement of the register, as a signed number; CRC-16: the register's low 16 bits.
  qint32 Value() const;
  // Sets the selected register as given (for CRC-32 the register before the final inversion).
  void Value(qint32 value);

  void Clear();

private:
  bool crc32Selected_ = true;
  std::uint32_t crc32Register_ = 0xFFFFFFFFu;
  std::uint32_t crc16Register_ = 0;
};

// The CRC-32 sum loops (register in, register out, no final inversion). `best` is the one the
// class uses: carry-less multiplication where the processor has it (on 64-byte registers when it
// has VPCLMULQDQ, else on 16-byte ones), else `tables`, a sliced table loop that any machine runs.
namespace crc32_kernels {
std::uint32_t tables(std::uint32_t reg, const unsigned char* data, std::size_t length);
std::uint32_t best(std::uint32_t reg, const unsigned char* data, std::size_t length);
bool foldingAvailable();
}  // namespace crc32_kernels

// The program's one CRC object; every CRC of the program is computed through it.
extern clsCRC SharedCRC;

namespace modCRC {
// The CRC text of a file as the library's crc column keeps it (upper-case hexadecimal of the
// CRC-32); empty for a missing or empty file.
QString fileCRCText(const QString& file);
}  // namespace modCRC
