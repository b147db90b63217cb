// What reading and saving a tag costs, counted as the work done (frame headers the walks examine,
// tags the writer builds) rather than timed: a tag whose size bytes are damaged in every frame,
// or written as plain numbers, costs a small multiple of the same tag whole, at every length.

#include "TagFixtures.h"
#include "tags/SafeRewrite.h"

#include <gtest/gtest.h>

namespace {

struct Shape {
  const char* name;
  fx::SizeDamage damage;
  int bodyLength;
};

// Plain sizes need bodies of 128 bytes or more to differ from syncsafe ones.
const Shape kShapes[] = {
  {"whole", fx::SizeDamage::None, 19},
  {"top bit set on the first size byte", fx::SizeDamage::FirstTopBit, 19},
  {"top bit set on the last size byte", fx::SizeDamage::LastTopBit, 19},
  {"plain sizes", fx::SizeDamage::Plain, 211},
};

// Frame headers a read may examine per frame of the tag, a save per frame and build, and the
// builds a save may make (the writer's promise counts them). A damaged size weighed by walking the
// rest of the tag again costs as many headers per frame as the tag has frames.
constexpr qint64 kHeadersPerFrame = 12;
constexpr qint64 kHeadersPerFrameAndBuild = 40;
constexpr qint64 kBuildsPerSave = 60;

// Each shape at each length is a test of its own, so they run side by side.
class WorkBound : public ::testing::TestWithParam<std::tuple<Shape, int>> {};

TEST_P(WorkBound, ReadsAndSavesExamineEachFrameABoundedNumberOfTimes) {
  const auto& [shape, frames] = GetParam();
  SCOPED_TRACE(testing::Message() << shape.name << ", " << frames << " frames");
  const QByteArray file = fx::manyFrames24(frames, shape.damage, shape.bodyLength);

  id3v2::workCounts() = {};
  MemorySource source(file);
  ASSERT_EQ(id3v2::readTag(source).frames.size(), frames);
  ASSERT_LE(id3v2::workCounts().framesExamined, kHeadersPerFrame * frames);

  clsID3 object;
  object.readFrom(source);
  EXPECT_EQ(object.Title(), "A title");
  object.Title("A saved title");
  id3v2::workCounts() = {};
  const QByteArray saved = tagfile::assemble(source, object.UpdateLayout(source));
  const id3v2::WorkCounts save = id3v2::workCounts();
  EXPECT_GE(save.builds, 1);
  EXPECT_LE(save.builds, kBuildsPerSave);
  EXPECT_LE(save.framesExamined, kHeadersPerFrameAndBuild * save.builds * frames);
  EXPECT_EQ(fx::readBytes(saved).Title(), "A saved title");
}

INSTANTIATE_TEST_SUITE_P(Shapes, WorkBound, ::testing::Combine(::testing::ValuesIn(kShapes), ::testing::Values(1000, 4000, 16000)));

}  // namespace
