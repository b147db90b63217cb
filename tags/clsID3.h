#pragma once
// The tag object: everything the system knows about the tags of one MP3 file - the ID3v2 tag
// (2.2, 2.3, 2.4), the ID3v1/ID3v1.1 tag and a Lyrics3 block (version 1 or 2) merged into one set
// of properties (ID3v2 first, then Lyrics3, then ID3v1, each filling only what is still empty),
// plus the audio properties of the first MPEG frame and of its Xing/Info or VBRI header.
//
// Setting FileName reads the file at once: a reset, then the ID3v2 codec (header and tag in one
// read), the trailing codec (one read of the file's tail), and the MPEG codec (a few reads from
// the end of the ID3v2 tag). Reading never fails: what cannot be read stays empty.
//
// Properties are pairs of overloads: Title() reads, Title(value) stores a value for the writer.
//
// For the writer: ID3v2Tag() gives the frame model of the last read (see Id3v2Reader.h: every
// frame's ID, flags and raw bytes, the padding size, where the audio starts), TrailingBlocks()
// where the audio ends, and Audio() the accepted frame header and the audio range.

#include "tags/GenreTable.h"
#include "tags/Id3v2Reader.h"
#include "tags/MpegAudio.h"
#include "tags/MultiFrameData.h"
#include "tags/SafeRewrite.h"
#include "tags/TagFields.h"
#include "tags/TrailingTags.h"

#include <QString>
#include <QStringList>
#include <memory>

class ByteSource;
class FileSource;

#define VEXO_TAG_TEXT(Name)                                                  \
  QString Name() const { return values_[TagField::Name]; }                   \
  void Name(const QString& value) { values_[TagField::Name] = value; }

#define VEXO_TAG_LIST(Name)                                                  \
  std::shared_ptr<MultiFrameData> Name() const { return values_.Name; }      \
  void Name(std::shared_ptr<MultiFrameData> list) { values_.Name = std::move(list); }

class clsID3 {
public:
  clsID3();

  // Genre table.
  static QString GenreName(int id) { return genres::GenreName(id); }
  static int ToGenreID(const QString& name) { return genres::ToGenreID(name); }

  // Audio properties of the last read (all 0 when no frame header was accepted).
  int Layer() const { return audio_.Layer(); }
  int Padding() const { return audio_.Padding(); }
  int MPEGVersion() const { return audio_.MPEGVersion(); }
  int ChannelMode() const { return audio_.ChannelMode(); }
  int Encoding() const { return audio_.Encoding(); }
  int SamplingRateFrequency() const { return audio_.SamplingRateFrequency(); }
  double BitRate() const { return audio_.BitRate(); }
  double FrameSize() const { return audio_.FrameSize(); }
  int FrameSamples() const { return audio_.FrameSamples(); }
  double length() const { return audio_.length(); }

  // Tag fields.
  VEXO_TAG_TEXT(Comments)
  VEXO_TAG_TEXT(Album)
  VEXO_TAG_TEXT(BeatsPerMinute)
  VEXO_TAG_TEXT(Composer)
  int GenreID() const { return values_.GenreID; }
  void GenreID(int value) { values_.GenreID = value; }
  VEXO_TAG_TEXT(Genre)
  VEXO_TAG_TEXT(Copyright)
  VEXO_TAG_TEXT(EncodedBy)
  VEXO_TAG_TEXT(Lyricist)
  VEXO_TAG_TEXT(Title)
  VEXO_TAG_TEXT(InitialKey)
  VEXO_TAG_TEXT(Languages)
  VEXO_TAG_TEXT(OriginalAlbum)
  VEXO_TAG_TEXT(OriginalFileName)
  VEXO_TAG_TEXT(OriginalLyricist)
  VEXO_TAG_TEXT(OriginalArtist)
  VEXO_TAG_TEXT(OriginalReleaseYear)
  VEXO_TAG_TEXT(FileOwner)
  VEXO_TAG_TEXT(Artist)
  VEXO_TAG_TEXT(Band)
  VEXO_TAG_TEXT(Conductor)
  VEXO_TAG_TEXT(InterpretedBy)
  VEXO_TAG_TEXT(DiscNumber)
  VEXO_TAG_TEXT(DiscsTotal)
  VEXO_TAG_TEXT(Publisher)
  VEXO_TAG_TEXT(TrackNumber)
  VEXO_TAG_TEXT(TracksTotal)
  VEXO_TAG_TEXT(InternetRadioStationName)
  VEXO_TAG_TEXT(InternetRadioStationOwner)
  VEXO_TAG_TEXT(ISRC)
  VEXO_TAG_TEXT(Year)
  VEXO_TAG_TEXT(Lyrics)
  VEXO_TAG_LIST(CommercialInfo)
  VEXO_TAG_TEXT(CopyrightInfo)
  VEXO_TAG_TEXT(AudioURL)
  VEXO_TAG_LIST(ArtistURL)
  VEXO_TAG_TEXT(AudioSourceURL)
  VEXO_TAG_TEXT(InternetRadioURL)
  VEXO_TAG_TEXT(PaymentURL)
  VEXO_TAG_TEXT(PublisherURL)
  VEXO_TAG_LIST(AttachedPictures)

  // The file: setting it reads the file at once.
  const QString& FileName() const { return fileName_; }
  void FileName(const QString& path);
  // The same read from the file already opened (or not opened) from path, so a caller that also
  // wants the file's audio details opens and reads its head once.
  void FileName(const QString& path, FileSource& opened);

  bool ID3v1Exists() const { return trailing_.id3v1; }
  bool ID3v2Exists() const { return id3v2_.present; }
  bool Lyrics3v1Exists() const { return trailing_.lyrics3v1; }
  bool Lyrics3v2Exists() const { return trailing_.lyrics3v2; }
  quint8 ID3RevisionV2() const { return revision_; }
  // The Lyrics3 v2 indications said the lyrics carry time stamps.
  bool Lyrics3TimeStamps() const { return trailing_.timeStamps; }
  // The ID3v2 tag read was unsynchronised as a whole.
  bool Unsynchronised() const { return id3v2_.unsynchronised; }

  // Reads FileName again.
  void RefreshID3Tags();

  // Writes the properties into the file: a new ID3v2 tag, the audio unchanged, a Lyrics3 block
  // when a title, artist or album is too long for ID3v1, and the ID3v1 tag. Raises vb::VbError
  // when the file cannot be rewritten; the file is then unchanged.
  void UpdateID3Tags();
  // The new file UpdateID3Tags makes of the old one in source (tagfile::assemble builds its bytes;
  // tests and the fuzz target use it in memory); version (when given) gets the ID3v2 version
  // written. Raises vb::VbError 5 when the tags do not fit their formats.
  tagfile::Layout UpdateLayout(ByteSource& source, int* version = nullptr) const;
  // Strips every tag from the file, leaving the audio alone, and empties the tag properties (the
  // audio properties stay). Raises vb::VbError like UpdateID3Tags.
  void DeleteID3Tags();

  // The managed IDs: [0] the 2.3/2.4 list (38), [1] the 2.2 list (33).
  const QStringList& ID3v2FrameIDs(int list) const { return list == 0 ? id3v2::FrameIDs23() : id3v2::FrameIDs22(); }
  static const QStringList& Lyrics3v2FieldIDs();

  // What the writer needs from the last read.
  const id3v2::Tag& ID3v2Tag() const { return id3v2_; }
  const trailing::Blocks& TrailingBlocks() const { return trailing_; }
  const mpeg::AudioInfo& Audio() const { return audio_; }
  const TagValues& Values() const { return values_; }

  // Reads from any byte source (tests, the fuzz target); FileName is left as it is.
  void readFrom(ByteSource& source);

private:
  void reset();
  void readOpened(FileSource& source);

  QString fileName_;
  TagValues values_;
  quint8 revision_ = 3;
  id3v2::Tag id3v2_;
  trailing::Blocks trailing_;
  mpeg::AudioInfo audio_;
};

#undef VEXO_TAG_TEXT
#undef VEXO_TAG_LIST

// vexo2's one tag object, created on first use.
clsID3& SharedTag();
