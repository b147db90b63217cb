// What reading and saving a tag costs, counted as the work done (frame headers the walks examine,
// tags the writer builds, allocations made and bytes allocated) rather than timed: a tag whose
// size bytes are damaged in every frame, or written as plain numbers, costs a small multiple of
// the same tag whole, at every length.

#include "TagFixtures.h"
#include "platform/base/VbError.h"
#include "tags/SafeRewrite.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>

namespace {

// The allocations this thread makes while counting, and their bytes, as the C heap sees them
// (Qt's byte arrays and lists allocate there, as operator new does).
struct HeapUse {
  qint64 allocations = 0;
  qint64 bytes = 0;
};
thread_local bool counting = false;
thread_local HeapUse heapUse;

void noteAllocation(const volatile void* p, size_t size) {
  if (!counting || !p) return;
  ++heapUse.allocations;
  heapUse.bytes += qint64(size);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer the heap is its own, and it tells of every allocation.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
static const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(noteAllocation, nullptr);
#else
// Else the C library's allocator, reached through these (frees go to it directly).
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t size) {
  void* p = __libc_malloc(size);
  noteAllocation(p, size);
  return p;
}
void* calloc(size_t count, size_t size) {
  void* p = __libc_calloc(count, size);
  noteAllocation(p, count * size);
  return p;
}
void* realloc(void* old, size_t size) {
  void* p = __libc_realloc(old, size);
  noteAllocation(p, size);
  return p;
}
}
#endif

namespace {

// What one read or one save cost.
struct Cost {
  id3v2::WorkCounts work;
  HeapUse heap;
};

template <typename Job>
Cost costOf(Job&& job) {
  id3v2::workCounts() = {};
  heapUse = {};
  counting = true;
  job();
  counting = false;
  return {id3v2::workCounts(), heapUse};
}

struct Shape {
  const char* name;
  fx::ManyFrames tag;
};

// Every size byte with its top bit set, in 2.4 and 2.3, plain, unsynchronised and behind an
// extended header, and 2.4 sizes written as plain numbers (which need bodies of 128 bytes or more
// to differ from syncsafe ones). And a long run of digits or of closing brackets (what padding
// junk is made of) behind the frames, where sizes read the other ways land.
const Shape kShapes[] = {
  {"2.4, top bit on size byte 1", {4, fx::SizeDamage::TopBit, 0}},
  {"2.4, top bit on size byte 2", {4, fx::SizeDamage::TopBit, 1}},
  {"2.4, top bit on size byte 3", {4, fx::SizeDamage::TopBit, 2}},
  {"2.4, top bit on size byte 4", {4, fx::SizeDamage::TopBit, 3}},
  {"2.4 unsynchronised, top bit on size byte 4", {4, fx::SizeDamage::TopBit, 3, true}},
  {"2.4 with an extended header, top bit on size byte 4", {4, fx::SizeDamage::TopBit, 3, false, true}},
  {"2.4 with plain sizes", {4, fx::SizeDamage::Plain, 0, false, false, 211}},
  {"2.3, top bit on size byte 4", {3, fx::SizeDamage::TopBit, 3}},
  {"2.3 unsynchronised, with an extended header, top bit on size byte 1", {3, fx::SizeDamage::TopBit, 0, true, true}},
  {"2.4, top bit on size byte 3, digits behind", {4, fx::SizeDamage::TopBit, 2, false, false, 19, 65536, '1'}},
  {"2.4, top bit on size byte 3, brackets behind", {4, fx::SizeDamage::TopBit, 2, false, false, 19, 65536, ')'}},
};

// Frame headers a read may examine per frame of the tag, a save per frame and build, and the
// builds a save may make (the writer's promise counts them). A damaged size weighed by walking the
// rest of the tag again costs as many headers per frame as the tag has frames.
constexpr qint64 kHeadersPerFrame = 12;
constexpr qint64 kHeadersPerFrameAndBuild = 40;
constexpr qint64 kBuildsPerSave = 60;
// A damaged read may allocate this many times what the same tag whole does, in allocations and in
// bytes: the frames it reads are the same, and what weighing the sizes learns is kept by place
// passed. A check that copied bytes at each place a walk lands on (the junk check did, a dozen
// times a place) allocates several times over.
constexpr qint64 kHeapRatio = 3;
// Bytes of long runs the junk check may read, per byte of the tag: once for a read (a run is read
// once, wherever walks land in it, and the padding is found once), and once per walk for a save.
// Read on from every place a walk lands on, a run is read as many times as walks land in it.
constexpr qint64 kRunReadsPerRead = 2;
constexpr qint64 kRunReadsPerBuild = 16;

// Each shape at each length is a test of its own, so they run side by side.
class WorkBound : public ::testing::TestWithParam<std::tuple<Shape, int>> {};

TEST_P(WorkBound, ReadsAndSavesCostASmallMultipleOfTheTagWhole) {
  const auto& [shape, frames] = GetParam();
  SCOPED_TRACE(testing::Message() << shape.name << ", " << frames << " frames");
  fx::ManyFrames wholeShape = shape.tag;
  wholeShape.damage = fx::SizeDamage::None;
  const QByteArray whole = fx::manyFrames(frames, wholeShape);
  const QByteArray damaged = fx::manyFrames(frames, shape.tag);
  ASSERT_NE(whole, damaged);

  const auto readCost = [&](const QByteArray& file) {
    MemorySource source(file);
    return costOf([&] {
      clsID3 object;
      object.readFrom(source);
      // A 2.3 size is a plain number: damaged, it swallows what follows, as other readers read it.
      if (shape.tag.major > 3) EXPECT_EQ(object.Title(), "A title");
    });
  };
  const Cost wholeRead = readCost(whole), read = readCost(damaged);
  EXPECT_LE(read.work.framesExamined, kHeadersPerFrame * frames);
  EXPECT_LE(read.heap.allocations, kHeapRatio * wholeRead.heap.allocations);
  EXPECT_LE(read.heap.bytes, kHeapRatio * wholeRead.heap.bytes);
  EXPECT_LE(read.work.runBytesRead, kRunReadsPerRead * damaged.size());

  const auto saveCost = [&](const QByteArray& file) {
    MemorySource source(file);
    clsID3 object;
    object.readFrom(source);
    object.Title("A saved title");
    QByteArray saved;
    const Cost cost = costOf([&] { saved = tagfile::assemble(source, object.UpdateLayout(source)); });
    EXPECT_EQ(fx::readBytes(saved).Title(), "A saved title");
    return cost;
  };
  const Cost wholeSave = saveCost(whole), save = saveCost(damaged);
  EXPECT_GE(save.work.builds, 1);
  EXPECT_LE(save.work.builds, kBuildsPerSave);
  EXPECT_LE(save.work.framesExamined, kHeadersPerFrameAndBuild * save.work.builds * frames);
  EXPECT_LE(save.work.runBytesRead, kRunReadsPerBuild * save.work.builds * damaged.size());
  // Each build allocates what a build of the tag whole does, within the same ratio.
  EXPECT_LE(save.heap.allocations * wholeSave.work.builds, kHeapRatio * save.work.builds * wholeSave.heap.allocations);
  EXPECT_LE(save.heap.bytes * wholeSave.work.builds, kHeapRatio * save.work.builds * wholeSave.heap.bytes);
}

INSTANTIATE_TEST_SUITE_P(Shapes, WorkBound, ::testing::Combine(::testing::ValuesIn(kShapes), ::testing::Values(1000, 4000, 16000)),
                         [](const ::testing::TestParamInfo<std::tuple<Shape, int>>& info) {
                           std::string name;
                           for (const char c : std::string(std::get<0>(info.param).name))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             else if (!name.empty() && name.back() != '_') name += '_';
                           return name + "_" + std::to_string(std::get<1>(info.param)) + "_frames";
                         });

// The file with count frames of its own (user texts, whole and the same by every reading of their
// sizes) ahead of its tag's frames; empty for a file without a 2.3 or 2.4 tag whose frames begin
// right after the header.
QByteArray withFramesAhead(const QByteArray& file, int count) {
  if (file.size() < 10 || !file.startsWith("ID3") || (file[3] != 3 && file[3] != 4) || (file[5] & 0x40)) return {};
  QByteArray ahead;
  for (int i = 0; i < count; ++i) {
    const QByteArray body = fx::latin1Body(QString("d%1").arg(i)) + '\0' + "v";
    ahead += file[3] == 4 ? fx::frame24("TXXX", body) : fx::frame23("TXXX", body);
  }
  qint64 size = 0;
  for (int i = 6; i < 10; ++i) size = size * 128 + (quint8(file[i]) & 0x7F);
  return file.left(6) + fx::syncsafe(quint32(size + ahead.size())) + ahead + file.mid(10);
}

// The saves the writer's reproducers ask for, each tag grown by frames ahead of its own: where no
// plain order of the frames keeps every walk, the writer tries the new frames between old ones.
// Tried at every place between two old frames, each place judged by walks of the whole tag, a save
// would examine as many headers per frame as the tag has frames. A build that tries every order the
// writer's promise names judges some fifteen layouts, each by a fixed number of walks.
constexpr qint64 kHeadersPerFrameAndSearchingBuild = 200;
TEST(WorkBoundOfReproducers, SavesExamineEachFrameABoundedNumberOfTimesWhereverNewFramesGo) {
  constexpr int kAhead = 200;
  QDirIterator it(QStringLiteral(VEXO_WRITER_REPRODUCERS), QDir::Files);
  int grown = 0;
  while (it.hasNext()) {
    QFile input(it.next());
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    const QByteArray file = withFramesAhead(input.readAll(), kAhead);
    if (file.isEmpty()) continue;
    ++grown;
    SCOPED_TRACE(input.fileName().toStdString());
    MemorySource source(file);
    clsID3 object;
    try {
      object.readFrom(source);
      object.Title("A saved title");
      id3v2::workCounts() = {};
      tagfile::assemble(source, object.UpdateLayout(source));
    } catch (const vb::VbError&) {
      // a save refused costs no more than one made
    }
    const id3v2::WorkCounts save = id3v2::workCounts();
    const qint64 frames = id3v2::readTag(source).frames.size();
    EXPECT_LE(save.builds, kBuildsPerSave);
    EXPECT_LE(save.framesExamined, kHeadersPerFrameAndSearchingBuild * std::max<qint64>(save.builds, 1) * frames);
  }
  EXPECT_GT(grown, 100);
}

}  // namespace
