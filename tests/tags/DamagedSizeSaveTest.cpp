// Saving files whose ID3v2 tag has one damaged frame size (a top bit set, a byte changed), judged
// by walks of the tag that share none of our reader's choices (syncsafe sizes, sizes with the top
// bit cleared, plain sizes) and, where it is installed, by mutagen: no frame another walk read
// before the save is gone or hidden after it, the saved values read back, a second save changes
// nothing.

#include "SecondReader.h"
#include "SizeWalks.h"
#include "WriterFixtures.h"

#include <functional>

using namespace writer_fixtures;

namespace {

struct Save {
  const char* name;
  QSet<QByteArray> ids;  // the frames (2.3/2.4 IDs) the save sets
  std::function<void(clsID3&)> apply;
  QVector<size_walks::SavedValue> values;
};

const QString kTitle = QStringLiteral("A saved title");

const Save kSaves[] = {
  {"title only", {"TIT2"}, [](clsID3& t) { t.Title(kTitle); }, {{"TIT2", TagField::Title, kTitle}}},
  {"all fields",
   {"TIT2", "TPE1", "TALB", "TYER", "TRCK"},
   [](clsID3& t) {
     t.Title(kTitle);
     t.Artist("Saved artist");
     t.Album("Saved album");
     t.Year("1999");
     t.TrackNumber("5");
   },
   {{"TIT2", TagField::Title, kTitle},
    {"TPE1", TagField::Artist, "Saved artist"},
    {"TALB", TagField::Album, "Saved album"},
    {"TYER", TagField::Year, "1999"},
    {"TRCK", TagField::TrackNumber, "5"}}},
};

TEST(DamagedSizeSave, EveryWalkKeepsItsFramesAndReadsTheSavedValues) {
  // A title, an artist, an album, a picture of 2,000 bytes and a track, with one size byte of one
  // frame damaged at a time (and once whole).
  QVector<QByteArray> files{fx::fiveFrames24()};
  files += fx::damagedSizes(fx::fiveFrames24());
  Folder dir;
  QStringList befores, afters;
  QVector<const Save*> saveOf;
  for (qsizetype i = 0; i < files.size(); ++i) {
    for (const Save& s : kSaves) {
      SCOPED_TRACE(testing::Message() << "file " << i << ", " << s.name);
      const QString name = QStringLiteral("%1-%2").arg(i).arg(s.ids.size());
      befores << dir.write(name + "-before.mp3", files[i]);
      const QString path = dir.write(name + ".mp3", files[i]);
      const QByteArray saved = save(path, s.apply);
      afters << path;
      saveOf << &s;
      EXPECT_EQ(size_walks::lostFrames(files[i], saved, s.ids), QStringList());
      EXPECT_EQ(size_walks::misreadFields(files[i], saved, s.values), QStringList());
      clsID3 check;
      check.FileName(path);
      for (const size_walks::SavedValue& v : s.values) EXPECT_EQ(check.Values()[v.field], v.value) << v.key.constData();
      EXPECT_EQ(save(path, s.apply), saved) << "a second save";
    }
  }

  if (second_reader::python().isEmpty()) GTEST_SKIP() << "python3-mutagen is not installed: the second reader is not checked";
  const auto before = second_reader::frames(befores);
  const auto after = second_reader::frames(afters);
  for (qsizetype k = 0; k < afters.size(); ++k) {
    SCOPED_TRACE(afters[k].toStdString());
    const QMap<QString, QString> was = before.value(befores[k]), is = after.value(afters[k]);
    EXPECT_EQ(is.value("TIT2"), kTitle);
    // Every frame mutagen read before is there, as it was, unless the save set it.
    for (auto it = was.begin(); it != was.end(); ++it)
      if (!saveOf[k]->ids.contains(it.key().toLatin1()) && it.key() != "TDRC") EXPECT_EQ(is.value(it.key()), it.value()) << it.key().toStdString();
  }
}

}  // namespace
