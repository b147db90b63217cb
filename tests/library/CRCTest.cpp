/*
 * Checks clsCRC and the crc32_kernels functions against fixed check values, a bitwise CRC-32
 * written here, and zlib. The object tests send strings, byte arrays and files through one object,
 * where Algorithm picks the sum, the Calculate calls start over and the Add calls continue. The
 * kernel test works one level lower, on the raw register before its final complement. Random data
 * comes from fixed seeds, so a failing length or split fails again on the next run.
 */
#include "core/clsCRC.h"

#include "platform/base/VbError.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

namespace {

// Bit-at-a-time CRC-32, independent of the tables under test.
quint32 referenceCrc32(const QByteArray& bytes) {
  // The register starts as all ones and is complemented at the end, so empty input gives 0, the
  // value a new clsCRC shows.
  quint32 crc = 0xFFFFFFFFu;
  for (const char ch : bytes) {
    // Without the unsigned cast, a byte of 0x80 or more could be sign-extended and flip the upper
    // 24 bits of the register too.
    crc ^= static_cast<unsigned char>(ch);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

QByteArray randomBytes(qsizetype n, quint32 seed) {
  QRandomGenerator gen(seed);
  QByteArray bytes(n, Qt::Uninitialized);
  for (auto& b : bytes) b = static_cast<char>(gen.bounded(256));
  return bytes;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
  // The file is closed when f goes out of scope, so the caller finds the bytes on disk.
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

// Gives 0 when the call raises nothing, so a missing error shows up as a wrong number. An
// exception of another type passes through and fails the test.
int errorNumberOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const vb::VbError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace

TEST(CRCTest, NewObjectHasCrc32SelectedAndValueZero) {
  clsCRC crc;
  EXPECT_EQ(crc.Algorithm(), -1);
  EXPECT_EQ(crc.Value(), 0);
}

TEST(CRCTest, CheckValuesOfBothAlgorithms) {
  struct Row {
    const char* name;
    int algorithm;
    const char* text;
    quint32 expected;
  };
  const Row rows[] = {
      {"crc32 check", 1, "123456789", 0xCBF43926u},
      {"crc32 abc", 1, "abc", 0x352441C2u},
      {"crc16 check", 0, "123456789", 0x31C3u},
      {"crc16 abc", 0, "abc", 0x9DD6u},
  };
  clsCRC crc;
  for (const Row& row : rows) {
    crc.Algorithm(row.algorithm);
    EXPECT_EQ(static_cast<quint32>(crc.CalculateString(QString::fromLatin1(row.text))), row.expected) << row.name;
    EXPECT_EQ(static_cast<quint32>(crc.Value()), row.expected) << row.name;
  }
}

TEST(CRCTest, Crc32WithTopBitSetIsANegativeValue) {
  clsCRC crc;
  // 0xCBF43926 is 3421780262 unsigned; less 2^32 that is -873187034.
  EXPECT_EQ(crc.CalculateString(QStringLiteral("123456789")), -873187034);
}

TEST(CRCTest, RunningSumsEqualOneShotSums) {
  clsCRC crc;
  crc.CalculateBytes("1234");
  EXPECT_EQ(static_cast<quint32>(crc.AddBytes("56789")), 0xCBF43926u);

  // Lengths and split points around the 16-byte steps of the sliced loop.
  const QByteArray data = randomBytes(5000, 7);
  for (const qsizetype length : {0, 1, 7, 15, 16, 17, 31, 33, 64, 100, 4999, 5000}) {
    const QByteArray whole = data.left(length);
    const qint32 expected = static_cast<qint32>(referenceCrc32(whole));
    EXPECT_EQ(crc.CalculateBytes(whole), expected) << "length " << length;
    // For length 17 the splits are 0, 5 and 16. For length 0 the last one is -1, which is skipped.
    for (const qsizetype split : {qsizetype(0), length / 3, length - 1}) {
      if (split < 0) continue;
      // AddBytes only continues a sum, so the one left by the previous split has to be cleared
      // first.
      crc.Clear();
      crc.AddBytes(whole.left(split));
      EXPECT_EQ(crc.AddBytes(whole.mid(split)), expected) << "length " << length << " split " << split;
    }
  }

  crc.Algorithm(0);
  crc.CalculateBytes("1234");
  EXPECT_EQ(crc.AddBytes("56789"), 0x31C3);
}

TEST(CRCTest, BothCrc32LoopsAgreeWithZlib) {
  // Every length through several steps of the widest loop, starting at every offset of a
  // 16-byte step (pointers into one buffer, so the alignment really changes), and the same
  // sums fed in two pieces split inside and across the blocks of each loop.
  const QByteArray data = randomBytes(1300, 3);
  const auto* base = reinterpret_cast<const unsigned char*>(data.constData());
  for (int offset = 0; offset < 16; ++offset) {
    const unsigned char* p = base + offset;
    // The longest run, 15 + 1200 bytes, stays inside the 1300-byte buffer.
    for (int length = 0; length + offset <= data.size() && length <= 1200; ++length) {
      // zlib returns the finished sum while the kernels return the raw register, so the complement
      // is undone here. At length 0 this expects 0xFFFFFFFF, the register unchanged.
      const quint32 expected = ~quint32(crc32(0L, p, uInt(length)));
      ASSERT_EQ(crc32_kernels::tables(0xFFFFFFFFu, p, std::size_t(length)), expected) << offset << "+" << length;
      ASSERT_EQ(crc32_kernels::best(0xFFFFFFFFu, p, std::size_t(length)), expected) << offset << "+" << length;
      for (const int split : {1, 15, 63, 255, 257, length / 2}) {
        if (split > length) continue;
        // The register goes into the second call exactly as it came out of the first; a complement
        // between the pieces would break the sum.
        const quint32 first = crc32_kernels::best(0xFFFFFFFFu, p, std::size_t(split));
        ASSERT_EQ(crc32_kernels::best(first, p + split, std::size_t(length - split)), expected)
            << offset << "+" << length << " split " << split;
      }
    }
  }
  // The bitwise sum agrees with zlib too, so both references say the same.
  EXPECT_EQ(referenceCrc32(data), quint32(crc32(0L, base, uInt(data.size()))));
  // On such a processor a pass says nothing about the folding loop, so the log records it.
  if (!crc32_kernels::foldingAvailable()) GTEST_LOG_(INFO) << "this processor runs the table loop only";
}

TEST(CRCTest, AlgorithmWritesSelectAndClearBothRegisters) {
  clsCRC crc;
  crc.CalculateString(QStringLiteral("abc"));
  crc.Algorithm(0);
  EXPECT_EQ(crc.Algorithm(), 0);
  EXPECT_EQ(crc.Value(), 0);
  crc.CalculateString(QStringLiteral("abc"));
  // A number other than 0 selects CRC-32 and reads back as -1.
  crc.Algorithm(5);
  EXPECT_EQ(crc.Algorithm(), -1);
  EXPECT_EQ(crc.Value(), 0);
  // The CRC-16 register was cleared by the switch too.
  crc.Algorithm(0);
  EXPECT_EQ(crc.Value(), 0);
}

TEST(CRCTest, ValueWriteSetsTheRegisterAsGiven) {
  clsCRC crc;
  crc.Value(0x12345678);
  // CRC-32 is written as the raw register but read as its complement.
  EXPECT_EQ(crc.Value(), ~qint32(0x12345678));
  // Continuing from a written register equals continuing the sum it came from.
  clsCRC other;
  other.CalculateString(QStringLiteral("1234"));
  // Value() gives the complement, so complementing it again restores the raw register after
  // "1234".
  crc.Value(~other.Value());
  EXPECT_EQ(static_cast<quint32>(crc.AddString(QStringLiteral("56789"))), 0xCBF43926u);

  crc.Algorithm(0);
  crc.Value(0x12345);
  // The CRC-16 register keeps the low 16 bits, 0x12345 becoming 0x2345, and reads back without a
  // complement.
  EXPECT_EQ(crc.Value(), 0x2345);
}

TEST(CRCTest, EmptyInputChangesNothing) {
  clsCRC crc;
  crc.CalculateString(QStringLiteral("1234"));
  const qint32 before = crc.Value();
  EXPECT_EQ(crc.AddBytes(QByteArray()), before);
  EXPECT_EQ(crc.AddString(QString()), before);
  EXPECT_EQ(crc.AddBytes(nullptr, 0), before);
  // CalculateString still starts over, then adds nothing.
  EXPECT_EQ(crc.CalculateString(QString()), 0);
}

TEST(CRCTest, CalculateFileOfContentMatchesTheBytesAndTheHexForm) {
  QTemporaryDir dir;
  struct Row {
    const char* name;
    QByteArray content;
    const char* hex;  // upper case, no leading zeros: the form the library stores
  };
  const Row rows[] = {
      {"one zero byte", QByteArray(1, '\0'), "D202EF8D"},
      {"leading zeros dropped", QByteArray("x31"), "1685F0"},
      {"check text", QByteArray("123456789"), "CBF43926"},
  };
  clsCRC crc;
  for (const Row& row : rows) {
    const auto value = crc.CalculateFile(writeFile(dir, QString::fromLatin1(row.name), row.content));
    ASSERT_TRUE(value.has_value()) << row.name;
    // The hex form is not padded: 0x001685F0 becomes "1685F0".
    EXPECT_EQ(QString::number(static_cast<quint32>(*value), 16).toUpper(), QLatin1String(row.hex)) << row.name;
  }
  // The same sum as the first row, 0xD202EF8D, as the signed value the method returns.
  EXPECT_EQ(crc.CalculateFile(writeFile(dir, "zero", QByteArray(1, '\0'))), -771559539);

  // Larger than one read block and not a multiple of the step.
  const QByteArray big = randomBytes(3 * 1024 * 1024 + 7, 11);
  EXPECT_EQ(crc.CalculateFile(writeFile(dir, "big", big)), static_cast<qint32>(referenceCrc32(big)));

  crc.Algorithm(0);
  EXPECT_EQ(crc.CalculateFile(writeFile(dir, "check16", "123456789")), 0x31C3);
}

TEST(CRCTest, CalculateFileOfAnEmptyFileGivesNothingAndKeepsTheRegister) {
  QTemporaryDir dir;
  clsCRC crc;
  crc.CalculateString(QStringLiteral("abc"));
  // No value is different from a sum of 0, so a caller can tell an empty file from a real result.
  EXPECT_FALSE(crc.CalculateFile(writeFile(dir, "empty", QByteArray())).has_value());
  EXPECT_EQ(static_cast<quint32>(crc.Value()), 0x352441C2u);
}

TEST(CRCTest, CalculateFileFailuresAreRaisedAndKeepTheRegister) {
  QTemporaryDir dir;
  clsCRC crc;
  crc.CalculateString(QStringLiteral("abc"));
  EXPECT_EQ(errorNumberOf([&] { crc.CalculateFile(dir.filePath("missing.mp3")); }), vb::ErrFileNotFound);
  EXPECT_EQ(errorNumberOf([&] { crc.CalculateFile(QString()); }), vb::ErrFileNotFound);
  // A folder exists but cannot be read as a file, so its error differs from that of a missing or
  // empty path.
  EXPECT_EQ(errorNumberOf([&] { crc.CalculateFile(dir.path()); }), vb::ErrPathFileAccess);
  EXPECT_EQ(static_cast<quint32>(crc.Value()), 0x352441C2u);
}
