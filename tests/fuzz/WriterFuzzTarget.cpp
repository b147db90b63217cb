// The tag writer on arbitrary files: each input is saved twice the way the tag panel saves (the
// tag object's own road, in memory), once with new values for the common fields and once with a
// new title only, and each result must hold them: the new values read back, every other value
// reads as before, the audio bytes are unchanged, the frames the writer does not manage, the
// frames the reader cannot decode of the fields not saved and the bytes it could not parse are
// byte for byte the same, a walk of the saved frames apart from the reader's (the standard's
// sizes, as other readers walk them) meets the frames the reader meets and no other frame of a
// field, and a second save of the same values gives the same file. A broken promise aborts with
// its name.

#include "SizeWalks.h"
#include "WriterChecks.h"
#include "platform/base/VbError.h"
#include "tags/ByteSource.h"
#include "tags/SafeRewrite.h"
#include "tags/clsID3.h"

#ifdef VEXO_FUZZ_DEFAULTS
#include "FuzzDefaults.h"
#endif

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QMap>
#include <QSet>

namespace {

[[noreturn]] void broken(const char* promise) {
  std::fprintf(stderr, "writer round trip: %s\n", promise);
  std::abort();
}

void expect(bool kept, const char* promise) {
  if (!kept) broken(promise);
}

// The fields a save sets. A long title (for odd-sized inputs) takes the Lyrics3 road as well.
struct NewValues {
  bool onlyTitle = false;
  QString title, artist, album, comments, year, track, url;
  QSet<QByteArray> ids;  // the frames (2.3/2.4 IDs) these values may change
};

QString titleFor(size_t size) {
  return size % 2 ? QStringLiteral("A title longer than the thirty of ID3v1") : QStringLiteral("Fuzzed title");
}

NewValues commonValues(size_t size) {
  NewValues v;
  v.title = titleFor(size);
  v.artist = QString::fromUtf8("\xC3\x84rtist \xEF\xBC\xB6\xEF\xBC\xB3\xE5\xAF\xBE\xE6\xB1\xBA");  // "Ärtist ＶＳ対決"
  v.album = QStringLiteral("Album");
  v.comments = QStringLiteral("comment");
  v.year = QStringLiteral("1999");
  v.track = QStringLiteral("5");
  v.url = QStringLiteral("http://example.org/fuzz");
  v.ids = {"TIT2", "TPE1", "TALB", "COMM", "TYER", "TDRC", "TRCK", "WOAR"};
  return v;
}

NewValues titleOnly(size_t size) {
  NewValues v;
  v.onlyTitle = true;
  v.title = titleFor(size);
  v.ids = {"TIT2"};
  return v;
}

// The values the save changes (of changed, as changedFields names them), as every walk of the saved
// tag must read them.
QVector<size_walks::SavedValue> savedValues(const NewValues& v, const QSet<QByteArray>& changed) {
  const QVector<size_walks::SavedValue> all{{"TIT2", TagField::Title, v.title},   {"TPE1", TagField::Artist, v.artist},
                                            {"TALB", TagField::Album, v.album},   {"COMM", TagField::Comments, v.comments},
                                            {"TYER", TagField::Year, v.year},     {"TRCK", TagField::TrackNumber, v.track}};
  QVector<size_walks::SavedValue> out;
  for (const size_walks::SavedValue& s : all)
    if (changed.contains(s.key)) out << s;
  return out;
}

// Aborts with the promise's name and what broke it.
void expectNone(const QStringList& faults, const char* promise) {
  if (faults.isEmpty()) return;
  std::fprintf(stderr, "%s\n", qPrintable(faults.join(QLatin1String("; "))));
  broken(promise);
}

void apply(clsID3& tag, const NewValues& v) {
  tag.Title(v.title);
  if (v.onlyTitle) return;
  tag.Artist(v.artist);
  tag.Album(v.album);
  tag.Comments(v.comments);
  tag.Year(v.year);
  tag.TrackNumber(v.track);
  tag.ArtistURL()->Add(v.url);
}

QStringList items(const MultiFrameData& list) {
  QStringList out;
  for (int i = 1; i <= list.Count(); ++i) out << list.Item(i);
  return out;
}

// The fields a save does not set and that every version can hold; after a title-only save,
// every field but the title.
bool sameOtherValues(const clsID3& before, const clsID3& after, const NewValues& values) {
  static const TagField untouched[] = {
    TagField::BeatsPerMinute, TagField::Composer, TagField::Copyright, TagField::EncodedBy, TagField::Lyricist,
    TagField::InitialKey, TagField::Languages, TagField::OriginalAlbum, TagField::OriginalFileName,
    TagField::OriginalLyricist, TagField::OriginalArtist, TagField::OriginalReleaseYear, TagField::Band,
    TagField::Conductor, TagField::InterpretedBy, TagField::DiscNumber, TagField::DiscsTotal, TagField::Publisher,
    TagField::TracksTotal, TagField::ISRC, TagField::Lyrics, TagField::CopyrightInfo, TagField::AudioURL,
    TagField::AudioSourceURL, TagField::PublisherURL};
  for (TagField f : untouched)
    if (before.Values()[f] != after.Values()[f]) return false;
  if (values.onlyTitle) {
    for (TagField f : {TagField::Artist, TagField::Album, TagField::Comments, TagField::Year, TagField::TrackNumber})
      if (before.Values()[f] != after.Values()[f]) return false;
    if (items(*before.ArtistURL()) != items(*after.ArtistURL())) return false;
  }
  return items(*before.CommercialInfo()) == items(*after.CommercialInfo()) &&
         items(*before.AttachedPictures()) == items(*after.AttachedPictures());
}

// The field a managed frame feeds, by its 2.3/2.4 ID; a date in either spelling is one field.
QByteArray fieldOf(const id3v2::Tag& tag, const id3v2::Frame& f) {
  const QByteArray id = tag.majorVersion < 3 ? id3v2::longId(f.id) : f.id;
  return id == "TDRC" ? QByteArray("TYER") : id == "TDOR" ? QByteArray("TORY") : id;
}

// The fields (by 2.3/2.4 ID, the date as "TYER") whose values the save changes from those the
// file gave.
QSet<QByteArray> changedFields(const clsID3& read, const NewValues& v) {
  QSet<QByteArray> changed;
  if (read.Title() != v.title) changed << "TIT2";
  if (v.onlyTitle) return changed;
  changed << "WOAR";  // the save adds a URL
  if (read.Artist() != v.artist) changed << "TPE1";
  if (read.Album() != v.album) changed << "TALB";
  if (read.Comments() != v.comments) changed << "COMM";
  if (read.Year() != v.year) changed << "TYER";
  if (read.TrackNumber() != v.track) changed << "TRCK";
  return changed;
}

// A frame the reader cannot decode stands for its field: a field the save does not set gets no
// frame beside it (its value may come from an ID3v1 tag), and one whose value it changes keeps
// none of them.
bool undecodableStandForTheirFields(const id3v2::Tag& oldTag, const id3v2::Tag& newTag, const NewValues& values,
                                    const QSet<QByteArray>& changed) {
  QMap<QByteArray, int> before, after;
  QSet<QByteArray> hidden;
  for (const id3v2::Frame& f : oldTag.frames) {
    if (!writer_checks::managedIds(oldTag.majorVersion).contains(f.id)) continue;
    ++before[fieldOf(oldTag, f)];
    if (!id3v2::framePayload(oldTag, f)) hidden << fieldOf(oldTag, f);
  }
  for (const id3v2::Frame& f : newTag.frames) {
    if (!writer_checks::managedIds(newTag.majorVersion).contains(f.id)) continue;
    ++after[fieldOf(newTag, f)];
    if (!id3v2::framePayload(newTag, f) && changed.contains(fieldOf(newTag, f))) return false;
  }
  for (const QByteArray& field : hidden)
    if (!values.ids.contains(field) && after.value(field) > before.value(field)) return false;
  return true;
}

// Reads the bytes, sets the values and saves; the new file.
QByteArray save(const QByteArray& file, const NewValues& values, clsID3& tag) {
  MemorySource source(file);
  tag.readFrom(source);
  apply(tag, values);
  return tagfile::assemble(source, tag.UpdateLayout(source));
}

// What the checks take from the input itself: the tag as read and the audio bytes. The same for
// every save of one input (two for each fuzzed input, one for each title length of a reproducer),
// so worked out once for it.
struct InputFacts {
  QByteArray input;
  clsID3 read;
  QByteArray audio;
};

const InputFacts& factsOf(const QByteArray& input) {
  static InputFacts facts;
  static bool known = false;
  if (!known || facts.input != input) {
    facts.input = input;
    MemorySource source(input);
    facts.read.readFrom(source);
    facts.audio = writer_checks::audioOf(input);
    known = true;
  }
  return facts;
}

// One save of the input with these values and the promises it keeps.
void saveAndCheck(const QByteArray& input, const NewValues& values) {
  clsID3 before;
  QByteArray saved;
  try {
    saved = save(input, values, before);
  } catch (const vb::VbError&) {
    return;  // tags too large for their format: the save refuses, nothing is written
  }

  clsID3 after;
  const QByteArray again = save(saved, values, after);  // also reads the saved file back
  {
    MemorySource source(saved);
    after.readFrom(source);
  }
  expect(after.Title() == values.title, "the title reads back");
  if (!values.onlyTitle) {
    expect(after.Artist() == values.artist, "the artist reads back");
    expect(after.Album() == values.album, "the album reads back");
    expect(after.Comments() == values.comments, "the comment reads back");
    expect(after.Year() == values.year, "the year reads back");
    expect(after.TrackNumber() == values.track, "the track reads back");
    expect(items(*after.ArtistURL()) == items(*before.ArtistURL()), "the artist URLs read back");
  }
  expect(sameOtherValues(before, after, values), "the values not set read as before");

  const id3v2::Tag oldTag = before.ID3v2Tag();
  const id3v2::Tag newTag = after.ID3v2Tag();
  const InputFacts& facts = factsOf(input);
  const QSet<QByteArray> changed = changedFields(facts.read, values);
  expect(!newTag.plainSizes, "the saved tag reads with the syncsafe sizes it was written with");
  expect(writer_checks::audioOf(saved) == facts.audio, "the audio bytes are unchanged");
  const QByteArray unparsed = writer_checks::keptUnparsed(oldTag, values.ids);
  const bool leftOut = !unparsed.isEmpty() && newTag.unparsed.isEmpty() &&
                       writer_checks::unparsedWouldBeRead(saved, newTag, unparsed, changed);
  // A frame of a field saved that a walk by other sizes meets among them may carry the value saved.
  const bool keptBeside = !unparsed.isEmpty() && unparsed == id3v2::unparsedToWrite(oldTag) &&
                          size_walks::keptBesideSaved(input, unparsed.size(), saved, newTag.unparsed.size(), values.ids);
  expect(unparsed.isEmpty() || newTag.unparsed == unparsed || leftOut || keptBeside,
         "the bytes the walk could not parse are kept");
  QVector<QByteArray> kept = writer_checks::keptFrames(oldTag, values.ids);
  // The frame cut short began those bytes.
  if (leftOut && !oldTag.frames.isEmpty() && oldTag.frames.last().truncated && !kept.isEmpty() &&
      kept.last() == writer_checks::keptForm(oldTag, oldTag.frames.last()))
    kept.removeLast();
  // A frame cut short that begins bytes given a saved value is judged with them.
  QVector<QByteArray> keptNow = writer_checks::keptFrames(newTag, values.ids);
  if (keptBeside && newTag.unparsed != unparsed && !oldTag.frames.isEmpty() && oldTag.frames.last().truncated &&
      !newTag.frames.isEmpty() && newTag.frames.last().truncated && !kept.isEmpty() && !keptNow.isEmpty() &&
      kept.last() == writer_checks::keptForm(oldTag, oldTag.frames.last()) &&
      keptNow.last() == writer_checks::keptForm(newTag, newTag.frames.last())) {
    kept.removeLast();
    keptNow.removeLast();
  }
  expect(keptNow == kept,
         "the frames the writer does not manage, and the undecodable ones of fields not saved, are unchanged");
  expect(undecodableStandForTheirFields(oldTag, newTag, values, changed),
         "an undecodable frame is the one frame of a field not saved, and is replaced in a field saved");
  expect(again == saved, "a second save gives the same file");

  // By walks that share none of our reader's choices.
  // Bytes that begin with a frame cut short that the save replaces (a field saved, an item of a
  // list) are that frame's: they go with it, and so do frames other walks meet among them.
  const bool replaced = unparsed.isEmpty() && !oldTag.unparsed.isEmpty() && newTag.unparsed.isEmpty();
  const qint64 leftOutFrom = leftOut || replaced ? size_walks::tagBytes(input).body.size() - oldTag.unparsed.size() : -1;
  expectNone(size_walks::lostButForValuesSaved(input, saved, values.ids, leftOutFrom, savedValues(values, changed)),
             "every frame a walk by any sizes found well-formed before the save is there after it");
  expectNone(size_walks::misreadFields(input, saved, savedValues(values, changed)),
             "every walk that meets a saved field, met it before, or is mutagen's reads it as saved");
}

}  // namespace

// A title-only save of the input with a title of this many characters.
void saveTitleOfLength(const QByteArray& input, int length) {
  NewValues v = titleOnly(0);
  static const QString pattern = QStringLiteral("Saved title ");
  v.title.clear();
  for (int i = 0; i < length; ++i) v.title += pattern[i % pattern.size()];
  saveAndCheck(input, v);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  saveAndCheck(input, commonValues(size));
  saveAndCheck(input, titleOnly(size));
  return 0;
}
