#pragma once
// The merged tag values the readers fill: one text per tag field, the genre number and the three
// lists of repeatable frames. clsID3 exposes them as its properties; the writer reads them back.

#include "tags/MultiFrameData.h"

#include <QString>
#include <array>
#include <memory>

// The text fields, in the order of the tag object's interface.
enum class TagField : int {
  Comments, Album, BeatsPerMinute, Composer, Genre, Copyright, EncodedBy, Lyricist, Title,
  InitialKey, Languages, OriginalAlbum, OriginalFileName, OriginalLyricist, OriginalArtist,
  OriginalReleaseYear, FileOwner, Artist, Band, Conductor, InterpretedBy, DiscNumber, DiscsTotal,
  Publisher, TrackNumber, TracksTotal, InternetRadioStationName, InternetRadioStationOwner, ISRC,
  Year, Lyrics, CopyrightInfo, AudioURL, AudioSourceURL, InternetRadioURL, PaymentURL,
  PublisherURL,
  Count
};

struct TagValues {
  std::array<QString, size_t(TagField::Count)> text;
  int GenreID = 0;
  std::shared_ptr<MultiFrameData> CommercialInfo;
  std::shared_ptr<MultiFrameData> ArtistURL;
  std::shared_ptr<MultiFrameData> AttachedPictures;

  QString& operator[](TagField f) { return text[size_t(f)]; }
  const QString& operator[](TagField f) const { return text[size_t(f)]; }
  // New, empty lists; lists handed out earlier stay with their holders, unchanged.
  void newLists() {
    CommercialInfo = std::make_shared<MultiFrameData>();
    ArtistURL = std::make_shared<MultiFrameData>();
    AttachedPictures = std::make_shared<MultiFrameData>();
  }
  // Sets the field only while it is still empty (how the trailing tags fill in).
  void fill(TagField f, const QString& value) {
    if (text[size_t(f)].isEmpty()) text[size_t(f)] = value;
  }
};
