/*
 * Computes a CRC-32 or a 16-bit CRC over byte blocks, text and files. An object keeps one running
 * register per algorithm, and a flag picks which one the next bytes go into. CRC-32 data passes
 * through a dispatcher that takes the widest folding kernel the processor and the length allow,
 * then leaves the tail to a table loop. The kernels take and return the raw register, so data may
 * be cut anywhere between calls; the final inversion happens only when the value is read.
 * Whole-input calls reset first, while the adding calls continue from the current state.
 */
#include "core/clsCRC.h"

#include "core/modFileFunctions.h"
#include "platform/base/VbError.h"

#include <QFile>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VEXO_CRC_FOLDING 1
#endif

// One object for the whole program: its selected algorithm and registers are common to all
// callers, and fileCRCText below uses it too.
clsCRC SharedCRC;

namespace {

constexpr std::uint32_t kCrc32Polynomial = 0xEDB88320u;  // 04C11DB7 bit-reflected
constexpr std::uint32_t kCrc16Polynomial = 0x1021u;
// Bytes consumed per step of the sliced CRC-32 loop; one table per byte of the step.
constexpr int kSlices = 16;
// File read size: large enough that system calls cost nothing next to the sum itself.
constexpr std::size_t kFileBlock = std::size_t{1} << 20;

using Crc32Tables = std::array<std::array<std::uint32_t, 256>, kSlices>;

// Table 0 is the classic byte table; table k advances a byte that still has k zero bytes to pass.
constexpr Crc32Tables makeCrc32Tables() {
  Crc32Tables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int round = 0; round < 8; ++round) c = (c & 1u) ? (c >> 1) ^ kCrc32Polynomial : c >> 1;
    t[0][i] = c;
  }
  // Each table is the one before it pushed through one more zero byte, so table 0 has to be
  // complete before this loop starts.
  for (int k = 1; k < kSlices; ++k)
    for (std::uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFu];
  return t;
}

constexpr std::array<std::uint32_t, 256> makeCrc16Table() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t data = i << 8;
    std::uint32_t crc = 0;
    for (int round = 0; round < 8; ++round) {
      // Only bit 15 is tested, so bits shifted above it do no harm and are masked off once at the
      // end. For i = 1 the set bit reaches bit 15 in the last round only, which gives the entry
      // 0x1021.
      crc = ((crc ^ data) & 0x8000u) ? (crc << 1) ^ kCrc16Polynomial : crc << 1;
      data <<= 1;
    }
    t[i] = crc & 0xFFFFu;
  }
  return t;
}

constexpr Crc32Tables kCrc32 = makeCrc32Tables();
constexpr std::array<std::uint32_t, 256> kCrc16 = makeCrc16Table();
// Two known entries are checked at compile time, so a slip in the polynomial or the shift
// direction stops the build.
static_assert(kCrc32[0][1] == 0x77073096u && kCrc32[0][255] == 0x2D02EF8Du);

// Reads four bytes as a little-endian number on any machine. The copy through memcpy allows an
// unaligned p.
inline std::uint32_t load32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

}  // namespace

namespace crc32_kernels {

// Register in, register out (no inversion here).
std::uint32_t tables(std::uint32_t crc, const unsigned char* p, std::size_t n) {
  const auto& t = kCrc32;
  while (n >= kSlices) {
    // The register only overlaps the first four bytes of a step; the other twelve are looked up as
    // they are.
    const std::uint32_t a = load32(p) ^ crc;
    const std::uint32_t b = load32(p + 4);
    const std::uint32_t c = load32(p + 8);
    const std::uint32_t d = load32(p + 12);
    // The first byte still has 15 bytes of the step behind it, so it uses table 15; the last has
    // none and uses table 0. With n = 35 the loop runs twice and the byte loop below takes the
    // last 3.
    crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
          t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
          t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
          t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
    p += kSlices;
    n -= kSlices;
  }
  while (n--) crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFFu];
  return crc;
}

#ifdef VEXO_CRC_FOLDING
namespace {

// Carry-less multiplication folds 16-byte lanes towards the end of the data; the fold
// constants are x^(8d+32) and x^(8d-32) mod P, bit-reflected, for a fold over d bytes.
alignas(16) const std::uint64_t kFold64[2] = {0x0154442bd4, 0x01c6e41596};
alignas(16) const std::uint64_t kFold16[2] = {0x01751997d0, 0x00ccaa009e};
alignas(16) const std::uint64_t kFold8[2] = {0x0163cd6124, 0x0000000000};
// The low constant is the polynomial bit-reflected with its top term included: 0xEDB88320 shifted
// left by one, plus 1. The high one is the quotient factor, which finishLane multiplies by first.
alignas(16) const std::uint64_t kBarrett[2] = {0x01db710641, 0x01f7011641};

// These attributes enable the instructions for single functions, so the rest of the file still
// runs on a plain processor. A function marked so may only be reached after the matching support
// check below.
#define VEXO_CRC_CLMUL __attribute__((target("pclmul,sse4.1")))
#define VEXO_CRC_WIDE __attribute__((target("pclmul,sse4.1,avx512f,avx512vl,avx512bw,vpclmulqdq")))

// One 16-byte lane folded forward by the distance of k and added to next.
VEXO_CRC_CLMUL inline __m128i fold(__m128i x, __m128i k, __m128i next) {
  // The low half holds the earlier eight bytes, which have 64 more bits to travel than the high
  // half, so it takes the constant with the larger exponent.
  const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
  const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

// The last whole 16-byte blocks folded into x, then the Barrett reduction to 32 bits.
VEXO_CRC_CLMUL std::uint32_t finishLane(__m128i x1, const unsigned char*& p, std::size_t& n) {
  __m128i x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold16));
  while (n >= 16) {
    x1 = fold(x1, x0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    p += 16;
    n -= 16;
  }

  // 128 bits to 64.
  const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
  // The low 64 bits are multiplied by the high constant of kFold16 and added to the high 64 bits.
  // The next step does the same with the lowest 32 bits and kFold8, leaving 64 bits.
  __m128i x2 = _mm_clmulepi64_si128(x1, x0, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
  x0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFold8));
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_and_si128(x1, mask32);
  x1 = _mm_clmulepi64_si128(x1, x0, 0x00);
  x1 = _mm_xor_si128(x1, x2);

  // Barrett reduction to 32 bits.
  x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(kBarrett));
  x2 = _mm_and_si128(x1, mask32);
  x2 = _mm_clmulepi64_si128(x2, x0, 0x10);
  x2 = _mm_and_si128(x2, mask32);
  x2 = _mm_clmulepi64_si128(x2, x0, 0x00);
  x1 = _mm_xor_si128(x1, x2);
  // The remainder ends up in the second 32-bit lane, not the lowest.
  return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

// Four lanes at a time, then one. Needs at least 64 bytes; takes whole 16-byte blocks and
// answers how many bytes it consumed through `used`.
VEXO_CRC_CLMUL std::uint32_t foldBlocks(std::uint32_t crc, const unsigned char* p, std::size_t n,
                                        std::size_t& used) {
  const unsigned char* const start = p;
  auto load = [](const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  // The incoming register is added to the first four bytes, just as the table loop does, so both
  // kernels continue any earlier sum.
  __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = load(p + 0x10);
  __m128i x3 = load(p + 0x20);
  __m128i x4 = load(p + 0x30);
  const __m128i k64 = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold64));
  // The first 64 bytes are already in the lanes. With n = 100 the loop below does not run,
  // finishLane takes two blocks, and used is 96.
  p += 64;
  n -= 64;
  while (n >= 64) {
    x1 = fold(x1, k64, load(p + 0x00));
    x2 = fold(x2, k64, load(p + 0x10));
    x3 = fold(x3, k64, load(p + 0x20));
    x4 = fold(x4, k64, load(p + 0x30));
    p += 64;
    n -= 64;
  }
  const __m128i k16 = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold16));
  // The lanes lie 16 bytes apart with x1 the earliest, so they must be merged in this order.
  x1 = fold(fold(fold(x1, k16, x2), k16, x3), k16, x4);
  const std::uint32_t reg = finishLane(x1, p, n);
  used = std::size_t(p - start);
  return reg;
}

VEXO_CRC_WIDE inline __m512i loadWide(const unsigned char* at) { return _mm512_loadu_si512(at); }

// Four 16-byte lanes folded at once, and the three-way sum in one instruction.
VEXO_CRC_WIDE inline __m512i foldWideLane(__m512i x, __m512i k, __m512i next) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11), next,
                                   0x96);
}

// The same with 64-byte registers (VPCLMULQDQ): four of them, 256 bytes a step. Needs at
// least 256 bytes.
VEXO_CRC_WIDE std::uint32_t foldWide(std::uint32_t crc, const unsigned char* p, std::size_t n, std::size_t& used) {
  const unsigned char* const start = p;
  // x^(8*256+32) and x^(8*256-32), in every 16-byte lane.
  const __m512i k256 = _mm512_set_epi64(0x01322d1430, 0x011542778a, 0x01322d1430, 0x011542778a, 0x01322d1430,
                                        0x011542778a, 0x01322d1430, 0x011542778a);
  // The same pair as kFold64 in each lane; the arguments run from the highest element down, so the
  // pair appears swapped.
  const __m512i k64 = _mm512_set_epi64(0x01c6e41596, 0x0154442bd4, 0x01c6e41596, 0x0154442bd4, 0x01c6e41596,
                                       0x0154442bd4, 0x01c6e41596, 0x0154442bd4);
  // The zero-extending conversion matters: a plain cast would leave the upper 384 bits undefined
  // and spoil the sum.
  __m512i x0 = _mm512_xor_si512(loadWide(p), _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(crc))));
  __m512i x1 = loadWide(p + 64);
  __m512i x2 = loadWide(p + 128);
  __m512i x3 = loadWide(p + 192);
  p += 256;
  n -= 256;
  while (n >= 256) {
    x0 = foldWideLane(x0, k256, loadWide(p));
    x1 = foldWideLane(x1, k256, loadWide(p + 64));
    x2 = foldWideLane(x2, k256, loadWide(p + 128));
    x3 = foldWideLane(x3, k256, loadWide(p + 192));
    p += 256;
    n -= 256;
  }
  // The registers are 64 bytes apart, so the 64-byte constants join them, earliest first. For n =
  // 1000: 256 loaded, two steps of 256, three of 64 and two blocks of 16 make used 992.
  x0 = foldWideLane(x0, k64, x1);
  x0 = foldWideLane(x0, k64, x2);
  x0 = foldWideLane(x0, k64, x3);
  while (n >= 64) {
    x0 = foldWideLane(x0, k64, loadWide(p));
    p += 64;
    n -= 64;
  }
  // The four lanes into one.
  const __m128i k16 = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold16));
  // The aligned 64-byte store requires this alignment.
  alignas(64) __m128i lanes[4];
  _mm512_store_si512(lanes, x0);
  const __m128i x = fold(fold(fold(lanes[0], k16, lanes[1]), k16, lanes[2]), k16, lanes[3]);
  const std::uint32_t reg = finishLane(x, p, n);
  used = std::size_t(p - start);
  return reg;
}

bool wideSupported() {
  static const bool supported = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                                __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("vpclmulqdq") &&
                                __builtin_cpu_supports("pclmul");
  return supported;
}

bool foldingSupported() {
  static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return supported;
}

}  // namespace
#endif

// Tells of the 16-byte-lane kernel only; best makes its own checks.
bool foldingAvailable() {
#ifdef VEXO_CRC_FOLDING
  return foldingSupported();
#else
  return false;
#endif
}

// The length limits are preconditions of the kernels, which load their first 64 or 256 bytes
// unconditionally. After a kernel at most 15 bytes are left for the tables: n = 300 leaves 12,
// while n = 63 goes to the tables whole.
std::uint32_t best(std::uint32_t crc, const unsigned char* p, std::size_t n) {
#ifdef VEXO_CRC_FOLDING
  if (n >= 256 && wideSupported()) {
    std::size_t used = 0;
    crc = foldWide(crc, p, n, used);
    p += used;
    n -= used;
  } else if (n >= 64 && foldingSupported()) {
    std::size_t used = 0;
    crc = foldBlocks(crc, p, n, used);
    p += used;
    n -= used;
  }
#endif
  return tables(crc, p, n);
}

}  // namespace crc32_kernels

namespace {

// Works from the high bit down, unlike the CRC-32 code. Both uses of reg are masked, so stray bits
// above 16 vanish with the first byte. From register 0, byte 1 gives 0x1021.
std::uint32_t crc16Update(std::uint32_t reg, const unsigned char* p, std::size_t n) {
  while (n--) {
    const std::uint32_t index = ((reg >> 8) & 0xFFu) ^ *p++;
    reg = kCrc16[index] ^ ((reg & 0xFFu) << 8);
  }
  return reg;
}

// Closes the descriptor on every path out of CalculateFile.
struct FileHandle {
  int fd = -1;
  ~FileHandle() {
    if (fd >= 0) ::close(fd);
  }
};

// The cases have no break, which relies on vb::raise not returning.
[[noreturn]] void raiseForErrno(int error, const QString& path) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      vb::raise(vb::ErrFileNotFound, QString(), path);
    case EACCES:
    case EPERM:
      vb::raise(vb::ErrPermissionDenied, QString(), path);
    case ENOMEM:
      vb::raise(vb::ErrOutOfMemory, QString(), path);
    default:
      vb::raise(vb::ErrPathFileAccess, QString(), path);
  }
}

}  // namespace

clsCRC::clsCRC() { Algorithm(1); }

qint32 clsCRC::AddBytes(const QByteArray& bytes) { return AddBytes(bytes.constData(), std::size_t(bytes.size())); }

// Null data or length 0 changes nothing and returns the current value.
qint32 clsCRC::AddBytes(const char* data, std::size_t length) {
  if (data && length > 0) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    if (crc32Selected_) crc32Register_ = crc32_kernels::best(crc32Register_, p, length);
    else crc16Register_ = crc16Update(crc16Register_, p, length);
  }
  return Value();
}

// The sum covers the UTF-8 bytes of the text, not its UTF-16 units.
qint32 clsCRC::AddString(const QString& text) { return AddBytes(text.toUtf8()); }

// Any nonzero value selects CRC-32, 0 the 16-bit sum. Setting it discards a running sum, even when
// the algorithm stays the same.
void clsCRC::Algorithm(int value) {
  crc32Selected_ = value != 0;
  Clear();
}

// Answers -1, not the 1 the constructor passes, so compare with 0. Passing -1 back selects CRC-32
// again.
int clsCRC::Algorithm() const { return crc32Selected_ ? -1 : 0; }

qint32 clsCRC::CalculateBytes(const QByteArray& bytes) {
  Clear();
  return AddBytes(bytes);
}

qint32 clsCRC::CalculateString(const QString& text) {
  Clear();
  return AddString(text);
}

// No value means an empty file; other failures are raised as errors.
std::optional<qint32> clsCRC::CalculateFile(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  if (name.isEmpty()) vb::raise(vb::ErrFileNotFound, QString(), path);
  struct stat info {};
  if (::stat(name.constData(), &info) != 0) raiseForErrno(errno, path);
  // Tested before the size, so a folder that reports size 0 is not taken for an empty file.
  if (S_ISDIR(info.st_mode)) vb::raise(vb::ErrPathFileAccess, QString(), path);
  if (info.st_size == 0) return std::nullopt;

  FileHandle file;
  file.fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (file.fd < 0) raiseForErrno(errno, path);
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif

  // The sum is taken into locals first, so a read failure leaves the object as it was.
  std::vector<char> buffer(kFileBlock);
  // The same starting values as in Clear, to be kept in step with it.
  std::uint32_t reg32 = 0xFFFFFFFFu;
  std::uint32_t reg16 = 0;
  std::size_t total = 0;
  for (;;) {
    const ssize_t got = ::read(file.fd, buffer.data(), buffer.size());
    if (got < 0) {
      // A read interrupted by a signal has delivered nothing, so it is simply repeated.
      if (errno == EINTR) continue;
      raiseForErrno(errno, path);
    }
    if (got == 0) break;
    const auto* p = reinterpret_cast<const unsigned char*>(buffer.data());
    if (crc32Selected_) reg32 = crc32_kernels::best(reg32, p, std::size_t(got));
    else reg16 = crc16Update(reg16, p, std::size_t(got));
    total += std::size_t(got);
  }
  // Emptied between the size check and the read: still a file with no content.
  if (total == 0) return std::nullopt;
  // Both are stored, so the object ends as if cleared and then fed the whole file, and AddBytes
  // can continue from there.
  crc32Register_ = reg32;
  crc16Register_ = reg16;
  return Value();
}

// Leaves the register alone, so it can be read in mid-sum. CRC-32 values with the top bit set come
// out negative: 0xCBF43926 reads as -873187034.
qint32 clsCRC::Value() const {
  if (crc32Selected_) return static_cast<qint32>(~crc32Register_);
  return static_cast<qint32>(crc16Register_ & 0xFFFFu);
}

void clsCRC::Value(qint32 value) {
  if (crc32Selected_) crc32Register_ = static_cast<std::uint32_t>(value);
  else crc16Register_ = static_cast<std::uint32_t>(value);
}

void clsCRC::Clear() {
  crc16Register_ = 0;
  crc32Register_ = 0xFFFFFFFFu;
}

namespace modCRC {

// Returns an empty text for a file that is not found or has no content, while errors raised by
// CalculateFile pass through. The sum follows the algorithm selected in SharedCRC and replaces its
// registers.
QString fileCRCText(const QString& file) {
  if (!modFileFunctions::FileExists(file)) return {};
  const std::optional<qint32> sum = SharedCRC.CalculateFile(file);
  if (!sum) return {};
  // The unsigned cast keeps a minus sign out of the text. Leading zeros are not written:
  // 0x0000ABCD gives "ABCD".
  return QString::number(static_cast<quint32>(*sum), 16).toUpper();
}

}  // namespace modCRC
