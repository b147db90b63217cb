// Time per file reading tags and audio properties: clsID3 against TagLib's FileRef, on the same
// 10,000 generated files with a warm cache. The files are built at start-up in a temporary folder:
// two short clips are encoded once with lame (constant and variable bit rate), then copies get
// ID3v2.3 or 2.4 tags in Latin-1, UTF-16 or UTF-8, some an ID3v1 tag, written byte by byte.
// The two readers take turns, several rounds each, so a change in the machine's load touches
// both alike; the goal compares their medians and is the program's last line.

#include "bench/common/BriefRun.h"
#include "TagFixtures.h"
#include "bench/common/EncodedClips.h"
#include "tags/clsID3.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kFiles = bench_common::sized(10000, 500);
const int kRounds = bench_common::sized(7, 1);
constexpr double kGoal = 4.0;

QTemporaryDir* folder = nullptr;
QStringList files;
// Seconds per file, one value a round: the last call of each round's benchmark (the library
// calls it again with more iterations until it runs long enough).
std::vector<double> vexoPerFile(kRounds), taglibPerFile(kRounds);

QByteArray textBody(int major, int encoding, const QString& text) {
  switch (encoding) {
    case 1: return fx::utf16Body(text);
    case 2: return major == 4 ? fx::utf8Body(text) : fx::utf16Body(text);
    default: return fx::latin1Body(text);
  }
}

QByteArray tagFor(int i) {
  const int major = i % 2 ? 4 : 3;
  const int encoding = (i / 2) % 3;  // Latin-1, UTF-16, UTF-8 (2.4) / UTF-16 (2.3)
  const QString title = encoding == 0 ? QString("Title %1").arg(i) : QString::fromUtf8("T\xC3\xADtulo \xE2\x99\xAB %1").arg(i);
  const QString artist = QString("Artist %1").arg(i % 97);
  const auto frame = [major](const char* id, const QByteArray& body) {
    return major == 4 ? fx::frame24(id, body) : fx::frame23(id, body);
  };
  QByteArray frames = frame("TIT2", textBody(major, encoding, title)) + frame("TPE1", textBody(major, encoding, artist)) +
                      frame("TALB", textBody(major, encoding, QString("Album %1").arg(i % 13))) +
                      frame(major == 4 ? "TDRC" : "TYER", fx::latin1Body(QString::number(1970 + i % 50))) +
                      frame("TRCK", fx::latin1Body(QString("%1/20").arg(1 + i % 20))) +
                      frame("TCON", fx::latin1Body(QString("(%1)").arg(i % 148))) +
                      frame("COMM", fx::commentBody("", "generated"));
  return fx::tag(major, frames, 0, 512 + (i % 4) * 256);
}

void makeFiles() {
  folder = new QTemporaryDir();
  const QString wav = folder->filePath("tone.wav");
  QFile w(wav);
  w.open(QIODevice::WriteOnly);
  w.write(bench::toneWav(2));
  w.close();
  const QByteArray cbr = bench::encodeWithLame(wav, {"-b", "128"}, folder->filePath("cbr.mp3"));
  const QByteArray vbr = bench::encodeWithLame(wav, {"-V", "4"}, folder->filePath("vbr.mp3"));
  if (cbr.isEmpty() || vbr.isEmpty()) std::exit(1);
  for (int i = 0; i < kFiles; ++i) {
    QByteArray bytes = tagFor(i) + (i % 3 == 0 ? vbr : cbr);
    if (i % 4 == 0) bytes += fx::id3v1("Title", "Artist", "Album", "2001", "", 1 + i % 20, i % 148);
    const QString path = folder->filePath(QString("f%1.mp3").arg(i, 4, 10, QLatin1Char('0')));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    files << path;
  }
}

template <typename ReadOne>
void readAll(benchmark::State& state, double& perFile, ReadOne readOne) {
  for (const QString& path : files) readOne(path);  // warm the cache
  const auto start = std::chrono::steady_clock::now();
  qint64 read = 0;
  for (auto _ : state) {
    for (const QString& path : files) readOne(path);
    read += files.size();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["files/s"] = benchmark::Counter(double(read), benchmark::Counter::kIsRate);
  if (read > 0) perFile = seconds / double(read);
}

void BM_clsID3(benchmark::State& state, int round) {
  clsID3 tag;
  readAll(state, vexoPerFile[round], [&tag](const QString& path) {
    tag.FileName(path);
    benchmark::DoNotOptimize(tag.Title().size() + tag.Artist().size() + tag.Album().size() + tag.Year().size() +
                             tag.TrackNumber().size() + tag.GenreID() + tag.length() + tag.BitRate());
  });
}

void BM_TagLibFileRef(benchmark::State& state, int round) {
  readAll(state, taglibPerFile[round], [](const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    TagLib::FileRef ref(name.constData(), true, TagLib::AudioProperties::Average);
    benchmark::DoNotOptimize(ref.tag()->title().size() + ref.tag()->artist().size() + ref.tag()->album().size() +
                             ref.tag()->year() + ref.tag()->track() + ref.tag()->genre().size() +
                             ref.audioProperties()->length() + ref.audioProperties()->bitrate());
  });
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  makeFiles();
  benchmark::Initialize(&argc, argv);
  for (int round = 0; round < kRounds; ++round) {
    const std::string suffix = "/round:" + std::to_string(round + 1);
    benchmark::RegisterBenchmark(("BM_clsID3" + suffix).c_str(), BM_clsID3, round)->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark(("BM_TagLibFileRef" + suffix).c_str(), BM_TagLibFileRef, round)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete folder;
  // Rounds a filter left out have no measure.
  std::erase(vexoPerFile, 0.0);
  std::erase(taglibPerFile, 0.0);
  if (vexoPerFile.empty() || taglibPerFile.empty()) {
    std::printf("GOAL tag read per file vs TagLib: no measure (goal >= %.0fx) missed\n", kGoal);
    return 0;
  }
  const double vexo = median(vexoPerFile), taglib = median(taglibPerFile);
  const double ratio = taglib / vexo;
  std::printf("\n%d files, median of %zu rounds: clsID3 %.2f us/file, TagLib FileRef %.2f us/file\n", kFiles,
              vexoPerFile.size(), vexo * 1e6, taglib * 1e6);
  std::printf("GOAL tag read per file vs TagLib: %.2fx (goal >= %.0fx) %s\n", ratio, kGoal,
              ratio >= kGoal ? "met" : "missed");
  return 0;
}
