// Saves that must not lose what other tags and other readers hold: the Lyrics3 copy of a field
// whose ID3v2 frame cannot be decoded, and bytes kept after the frames that other readers use.

#include "SecondReader.h"
#include "WriterChecks.h"
#include "WriterFixtures.h"

#include "tags/TagFields.h"

using namespace writer_fixtures;

namespace {

// Both tests record the field values of a file, save it, and check that fields outside the save
// still read the same. Files, earlier values and the edits to apply sit in parallel lists under
// one index, so an entry must be added to all of them together. After clsID3 has compared its own
// readings, mutagen reads the files as a second opinion; without it, a test ends as skipped once
// the first half has run.
const QByteArray kAudio = mpegAudio(4);

// Every text value of a tag object that has read the file.
std::array<QString, size_t(TagField::Count)> valuesOf(const QString& path) {
  clsID3 tag;
  tag.FileName(path);
  return tag.Values().text;
}

// The set must name exactly what applySave sets for the row. A field missing from it would be
// compared with its old value and fail; one too many would go unchecked.
struct Save {
  const char* name;
  bool allFields;
  QSet<TagField> fields;  // the fields the save sets
};

const Save kSaves[] = {
  {"title only", false, {TagField::Title}},
  {"all fields", true,
   {TagField::Title, TagField::Artist, TagField::Album, TagField::Comments, TagField::Year, TagField::TrackNumber}},
};

void applySave(clsID3& t, const Save& s) {
  t.Title("Saved title");
  if (!s.allFields) return;
  t.Artist("Saved artist");
  t.Album("Saved album");
  t.Comments("Saved comment");
  t.Year("2001");
  t.TrackNumber("3");
}

// The ID3v2 frame IDs (as stored) that carry the fields a save sets, in either version.
const QSet<QString> kSavedIds = {"TIT2", "TPE1", "TALB", "COMM", "TYER", "TDRC", "TRCK"};

TEST(KeptValues, LyricsThreeFieldsStayBesideAnUndecodableFrameOfTheirField) {
  struct Row {
    int major;
    bool encrypted;  // else compressed data that does not inflate
    QByteArray id;
  };
  QVector<Row> rows;
  // Two versions, two ways to be unreadable and three IDs give 12 rows, and two kinds of save make
  // 24 files. The IDs match LYR, AUT and EAL in the Lyrics3 block.
  for (int major : {3, 4})
    for (bool encrypted : {true, false})
      for (const char* id : {"USLT", "TEXT", "TALB"}) rows.push_back({major, encrypted, id});

  // At 43 characters the name exceeds the 30 bytes of an ID3v1 field, so the full value cannot
  // have come from there.
  const QByteArray longAlbum = "An album name longer than thirty characters";
  const QByteArray block = fx::lyrics3v2({{"IND", "10"}, {"LYR", "Line one[CR][LF]line two"},
                                          {"AUT", "The Lyricist"}, {"EAL", longAlbum}});
  const QByteArray v1 = fx::id3v1("V1 title", "V1 artist", "V1 album", "1980", "V1 note", 4, 255);

  Folder dir;
  QStringList paths;
  QVector<std::array<QString, size_t(TagField::Count)>> before;
  QVector<const Save*> saves;
  for (const Row& r : rows) {
    const QByteArray hidden = fx::undecodableFrame(r.major, r.id.constData(), r.encrypted);
    const QByteArray frames = text(r.major, "TIT2", "Old title") + text(r.major, "TPE1", "Old artist") + hidden;
    for (const Save& s : kSaves) {
      const QString name = QStringLiteral("%1-%2-%3-%4.mp3")
                             .arg(r.major)
                             .arg(r.encrypted ? "sealed" : "deflated", QString::fromLatin1(r.id))
                             .arg(s.allFields ? "all" : "title");
      const QString path = dir.write(name, tag(r.major, frames, 20) + kAudio + block + v1);
      paths << path;
      before << valuesOf(path);
      // The loop variable is a reference into kSaves, so the pointer stays valid after the loop.
      saves << &s;
    }
  }
  const bool mutagen = !second_reader::python().isEmpty();
  // This has to run before the loop below overwrites the files, as no untouched copies are kept.
  const auto theirsBefore = mutagen ? second_reader::frames(paths) : QMap<QString, QMap<QString, QString>>();

  for (qsizetype i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i].toStdString());
    save(paths[i], [&](clsID3& t) { applySave(t, *saves[i]); });
    const auto after = valuesOf(paths[i]);
    EXPECT_EQ(after[size_t(TagField::Title)], "Saved title");
    for (int f = 0; f < int(TagField::Count); ++f)
      if (!saves[i]->fields.contains(TagField(f))) {
        EXPECT_EQ(after[f], before[i][f]) << "field " << f;
      }
  }
  // The lyrics and the lyricist came from the Lyrics3 block in every file.
  EXPECT_EQ(before[0][size_t(TagField::Lyrics)], "Line one\r\nline two");
  // Without known values here, fields that were empty both before and after would pass the
  // comparison as well.
  EXPECT_EQ(before[0][size_t(TagField::Lyricist)], "The Lyricist");

  if (!mutagen) GTEST_SKIP() << "python3-mutagen is not installed: the second reader is not checked";
  const auto theirsAfter = second_reader::frames(paths);
  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    const QMap<QString, QString> was = theirsBefore.value(path), now = theirsAfter.value(path);
    EXPECT_EQ(now.value("TIT2"), "Saved title");
    for (auto it = was.begin(); it != was.end(); ++it)
      if (!kSavedIds.contains(it.key())) {
        EXPECT_EQ(now.value(it.key()), it.value()) << it.key().toStdString();
      }
  }
}

// The ID3v2 title alone, as the reader takes it.
QString id3v2Title(const QString& path) {
  // Reading the ID3v2 tag by itself keeps an ID3v1 title from hiding a lost frame. A file that
  // does not open gives a null string, which matches none of the titles, as they have at least one
  // character.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  MemorySource source(file.readAll());
  TagValues values;
  values.newLists();
  id3v2::applyTag(id3v2::readTag(source), values);
  return values[TagField::Title];
}

TEST(KeptValues, TitleOnlySavesOfDamagedTagsKeepWhatEachReaderShowed) {
  struct Fixture {
    const char* name;
    QByteArray tag;
  };
  // Stored as a plain number, a frame size of 300 is 01 2C; taken with 7 bits to a byte, as 2.4
  // has it, that reads 1 * 128 + 44 = 172. Readers that choose differently part ways after such a
  // frame, and a save has to suit both.
  const Fixture fixtures[] = {
    {"lyrics and a picture", fx::plainSized24(fx::frame23("TIT2", fx::latin1Body("Old title")) +
                                        fx::frame23("TPE1", fx::latin1Body("Old artist")) + fx::lyrics300() + fx::picture1885())},
    {"year, track and comment", fx::plainSized24(fx::frame23("TIT2", fx::latin1Body("Old title")) + fx::private300() +
                                           fx::frame23("TDRC", fx::latin1Body("1999")) +
                                           fx::frame23("TRCK", fx::latin1Body("7")) +
                                           fx::frame23("COMM", fx::commentBody("", "a note")))},
    {"an older title", fx::plainSized24(fx::frame23("TPE1", fx::latin1Body("Old artist")) + fx::private300() +
                                  fx::frame23("TIT2", fx::latin1Body("Older title")))},
    {"chapters", fx::chapterTableBesideAnOddFrame()},
  };
  Folder dir;
  QStringList originals, paths;
  QVector<std::array<QString, size_t(TagField::Count)>> before;
  QVector<QString> titles;
  for (const Fixture& fixture : fixtures) {
    originals << dir.write(QStringLiteral("%1.mp3").arg(fixture.name), fixture.tag + kAudio);
    const auto values = valuesOf(originals.last());
    // Lengths 1 to 120 vary the size of the title frame byte by byte, from shorter than the old
    // title to far longer. The 4 fixtures give 480 files.
    for (int length = 1; length <= 120; ++length) {
      const QString title = QString(length, QLatin1Char('A' + length % 26));
      paths << dir.write(QStringLiteral("%1-%2.mp3").arg(fixture.name).arg(length), fixture.tag + kAudio);
      before << values;
      titles << title;
    }
  }
  for (qsizetype i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i].toStdString());
    const QByteArray saved = save(paths[i], [&](clsID3& t) { t.Title(titles[i]); });
    EXPECT_EQ(writer_checks::audioOf(saved), kAudio);
    EXPECT_EQ(id3v2Title(paths[i]), titles[i]);
    const auto after = valuesOf(paths[i]);
    for (int f = 0; f < int(TagField::Count); ++f)
      if (TagField(f) != TagField::Title) {
        EXPECT_EQ(after[f], before[i][f]) << "field " << f;
      }
  }

  if (second_reader::python().isEmpty()) GTEST_SKIP() << "python3-mutagen is not installed: the second reader is not checked";
  // The originals were not saved to, so one run of the reader gives both states.
  const auto theirs = second_reader::frames(originals + paths);
  for (qsizetype i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i].toStdString());
    // The 120 is the number of titles for a fixture and must change with the loop above: path 125
    // belongs to original 125 / 120 = 1.
    const QMap<QString, QString> was = theirs.value(originals[i / 120]), now = theirs.value(paths[i]);
    EXPECT_EQ(now.value("TIT2"), titles[i]);
    for (auto it = was.begin(); it != was.end(); ++it)
      if (it.key() != "TIT2") {
        EXPECT_EQ(now.value(it.key()), it.value()) << it.key().toStdString();
      }
  }
  // What mutagen showed before: the frames behind the damage.
  const QMap<QString, QString> lyricsAndPicture = theirs.value(originals[0]);
  // The loop above passes when the reader showed nothing before, so known frames are checked here.
  EXPECT_EQ(lyricsAndPicture.value("APIC"), "1885 bytes");
  EXPECT_EQ(lyricsAndPicture.value("USLT"), QString(295, QLatin1Char('l')));
  EXPECT_EQ(theirs.value(originals[1]).value("TRCK"), "7");
}

}  // namespace
