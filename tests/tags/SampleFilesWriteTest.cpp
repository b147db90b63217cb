// Saving tags into copies of the shared real-world samples: the audio and every frame the writer
// does not manage survive, the new values read back through our reader and through mutagen.

#include "WriterChecks.h"
#include "WriterFixtures.h"

#include "tags/ByteSource.h"
#include "tests/support/TempRoot.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace writer_fixtures;

namespace {

const QString kTitle = QStringLiteral("Written Title");
const QString kArtist = QStringLiteral("Written Artist");
const QString kComment = QStringLiteral("Ünïcødé коммент 日本");

struct Sample {
  QString name;
  QString path;  // the copy
};

// Copies of the samples that read as MP3 (a frame header was accepted), in a temporary folder.
QVector<Sample> copySamples(const Folder& dir) {
  QVector<Sample> samples;
  const QString base = testing_support::testDataFolder("mp3");
  if (base.isEmpty()) return samples;
  QDirIterator it(base, {"*.mp3"}, QDir::Files, QDirIterator::Subdirectories);
  QStringList sources;
  while (it.hasNext()) sources << it.next();
  sources.sort();
  for (const QString& source : sources) {
    clsID3 probe;
    probe.FileName(source);
    if (!probe.Audio().found) continue;
    const QString name = QFileInfo(source).dir().dirName() + "_" + QFileInfo(source).fileName();
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) continue;
    samples.append({name, dir.write(name, in.readAll())});
  }
  return samples;
}

id3v2::Tag parsedTag(const QString& path) {
  FileSource source;
  return source.open(path) ? id3v2::readTag(source) : id3v2::Tag();
}

TEST(SampleFilesWrite, SavedTagsKeepAudioAndForeignFrames) {
  Folder dir;
  const QVector<Sample> samples = copySamples(dir);
  if (samples.isEmpty()) GTEST_SKIP() << "no shared MP3 samples";
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.name.toStdString());
    const QByteArray audio = writer_checks::audioOf(dir.read(s.path));
    const id3v2::Tag old = parsedTag(s.path);
    const QByteArray saved = save(s.path, [](clsID3& t) {
      t.Title(kTitle);
      t.Artist(kArtist);
      t.Comments(kComment);
    });
    EXPECT_EQ(writer_checks::audioOf(saved), audio);
    EXPECT_EQ(writer_checks::unmanagedFrames(parsedTag(s.path)), writer_checks::unmanagedFrames(old));
    EXPECT_EQ(parsedTag(s.path).unparsed, writer_checks::keptUnparsed(old, {"TIT2", "TPE1", "COMM"}));
    clsID3 check;
    check.FileName(s.path);
    EXPECT_EQ(check.Title(), kTitle);
    EXPECT_EQ(check.Artist(), kArtist);
    EXPECT_EQ(check.Comments(), kComment);

    // Saving what was read back changes no byte. (One save first: a genre text written without
    // its number comes back with the number the ID3v1 genre byte gives it.)
    save(s.path, [](clsID3&) {});
    const QByteArray settled = dir.read(s.path);
    save(s.path, [](clsID3&) {});
    EXPECT_EQ(dir.read(s.path), settled);
  }
  EXPECT_EQ(dir.entries().size(), samples.size());  // no file left behind
}

// mutagen's mid3v2 lists the frames of a file as "ID=value" lines (comments "COMM=desc=lang=text").
TEST(SampleFilesWrite, MutagenReadsTheWrittenTags) {
  const QString mid3v2 = QStandardPaths::findExecutable("mid3v2");
  if (mid3v2.isEmpty()) GTEST_SKIP() << "mid3v2 (python3-mutagen) is not installed";
  Folder dir;
  QVector<Sample> samples = copySamples(dir);
  // A file of each version written from scratch as well.
  for (int major : {2, 3, 4}) {
    const QString name = QStringLiteral("built-v2%1.mp3").arg(major);
    samples.append({name, dir.write(name, tag(major, text(major, major < 3 ? "TT2" : "TIT2", "x"), 64) + mpegAudio(4))});
  }
  QStringList paths;
  for (const Sample& s : samples) {
    save(s.path, [](clsID3& t) {
      t.Title(kTitle);
      t.Artist(kArtist);
      t.Comments(kComment);
    });
    paths << s.path;
  }
  // One run for all files: each file's lines follow a line "IDv2 tag info for <path>".
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PYTHONIOENCODING", "utf-8");
  p.setProcessEnvironment(env);
  p.start(mid3v2, QStringList{"--list"} + paths);
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  QHash<QString, QStringList> listed;
  QString current;
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    if (line.startsWith("IDv2 tag info for ")) {
      current = line.mid(18);
    } else {
      listed[current] << line;
    }
  }
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.name.toStdString());
    const QStringList& lines = listed[s.path];
    EXPECT_TRUE(lines.contains("TIT2=" + kTitle)) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("TPE1=" + kArtist));
    EXPECT_TRUE(lines.contains("COMM==eng=" + kComment));
  }
}

}  // namespace
