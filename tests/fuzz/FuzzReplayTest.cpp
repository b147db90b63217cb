// Replays a fuzz target's seed corpus, deterministic mutations of it, the reproducers of its
// findings (files kept in its folder under tests/fuzz/reproducers) and the shared samples. Built
// once per target; VEXO_FUZZ_SUITE names the suite and VEXO_FUZZ_REPRODUCERS the folder.

#include "TagFixtures.h"
#include "tests/support/TempRoot.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <cstdio>
#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
#ifdef VEXO_FUZZ_TITLE_LENGTHS
// The writer target's title-only save with a title of that many characters.
void saveTitleOfLength(const QByteArray& input, int length);
#endif

namespace {

void feed(const QByteArray& bytes) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

#define VEXO_JOIN2(a, b) a##b
#define VEXO_JOIN(a, b) VEXO_JOIN2(a, b)
#define VEXO_SEED_SUITE VEXO_JOIN(VEXO_FUZZ_SUITE, Seed)

// Each seed with its cuts and mutations is a test of its own: run side by side they end sooner,
// and a busy machine stretches no one of them past its time.
class VEXO_SEED_SUITE : public ::testing::TestWithParam<int> {};

TEST_P(VEXO_SEED_SUITE, AndItsMutations) {
  const QByteArray seed = fx::seedFiles().at(GetParam());
  QRandomGenerator random(20240611 + GetParam());
  feed(seed);
  for (const QByteArray& damaged : fx::damagedSizes(seed)) feed(damaged);
  for (int cut = 0; cut <= 40; ++cut) feed(seed.left(seed.size() * cut / 40));
  for (int round = 0; round < 300; ++round) {
    QByteArray mutated = seed;
    const int flips = 1 + int(random.bounded(8));
    for (int i = 0; i < flips && !mutated.isEmpty(); ++i)
      mutated[int(random.bounded(mutated.size()))] = char(random.bounded(256));
    feed(mutated);
  }
}

INSTANTIATE_TEST_SUITE_P(Each, VEXO_SEED_SUITE, ::testing::Range(0, int(fx::seedFiles().size())));

TEST(VEXO_FUZZ_SUITE, NoBytesAndOneByte) {
  feed(QByteArray());
  feed(QByteArray(1, '\xFF'));
}

TEST(VEXO_FUZZ_SUITE, Reproducers) {
  QDirIterator it(QStringLiteral(VEXO_FUZZ_REPRODUCERS), QDir::Files);
  while (it.hasNext()) {
    QFile file(it.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    // A target that breaks a promise aborts: the name before it says which input did it.
    std::fprintf(stderr, "replaying %s\n", qPrintable(file.fileName()));
    feed(file.readAll());
  }
}

#ifdef VEXO_FUZZ_TITLE_LENGTHS
// A save may hold for one title and break for a longer one (a frame of another size moves what a
// walk by other sizes lands on): each reproducer is saved with every title length from 1 to 120.
// The reproducers are dealt out to several tests, each a share of them in the order of their
// names, so ctest runs them side by side and none grows near its time limit as reproducers are
// added.
constexpr int kTitleLengthShares = 24;

#define VEXO_LENGTHS_SUITE VEXO_JOIN(VEXO_FUZZ_SUITE, TitleLengths)
class VEXO_LENGTHS_SUITE : public ::testing::TestWithParam<int> {};

TEST_P(VEXO_LENGTHS_SUITE, ReproducersOfShareAtEveryTitleLength) {
  QStringList names;
  QDirIterator it(QStringLiteral(VEXO_FUZZ_REPRODUCERS), QDir::Files);
  while (it.hasNext()) names << it.next();
  names.sort();
  ASSERT_FALSE(names.isEmpty());
  for (qsizetype i = GetParam(); i < names.size(); i += kTitleLengthShares) {
    QFile file(names[i]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray input = file.readAll();
    std::fprintf(stderr, "replaying %s at every title length\n", qPrintable(file.fileName()));
    for (int length = 1; length <= 120; ++length) saveTitleOfLength(input, length);
  }
}

INSTANTIATE_TEST_SUITE_P(Share, VEXO_LENGTHS_SUITE, ::testing::Range(0, kTitleLengthShares));
#endif

TEST(VEXO_FUZZ_SUITE, SharedSamples) {
  const QString folder = testing_support::testDataFolder("mp3");
  if (folder.isEmpty()) GTEST_SKIP() << "shared samples not present";
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  int count = 0;
  while (it.hasNext()) {
    QFile file(it.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    feed(file.readAll());
    ++count;
  }
  EXPECT_GT(count, 0);
}

}  // namespace
