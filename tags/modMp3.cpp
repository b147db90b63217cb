/*
 * Changes one tag field of a file on disk, or puts placeholder texts into SharedTag in memory
 * only. A field change is a full cycle: read the file, set the property, write all properties
 * back.
 */
#include "tags/modMp3.h"

#include "core/modGeneral.h"
#include "platform/base/VbConv.h"
#include "tags/clsID3.h"
#include "tags/modGeneralTags.h"
#include "tags/modID3v2Tags.h"

namespace modMp3 {

void Set_UnknownId3Fields() {
  clsID3& tag = SharedTag();
  const QString unknown = QStringLiteral("Unknown");
  tag.Album(unknown);
  tag.Artist(unknown);
  tag.Comments(unknown);
  tag.Title(unknown);
  tag.Genre(QStringLiteral("0"));
}

namespace {

// A genre number of the table gives its number and name; any other text is a free genre.
void setGenre(clsID3& tag, const QString& value) {
  const std::optional<double> n = vb::parseNumber(value);
  // The range is tested before the int cast, so a huge number is never cast. "17" stores ID 17 and
  // its table name, while "-1" is kept as free text.
  if (n && *n >= 0 && *n < genres::GenreCount && *n == int(*n)) {
    tag.GenreID(int(*n));
    tag.Genre(clsID3::GenreName(int(*n)));
  } else {
    tag.Genre(value);
    tag.GenreID(clsID3::ToGenreID(value));
  }
}

}  // namespace

bool Set_Id3Field(int kind, const QString& file, const QString& value) {
  try {
    // The write below takes all properties from SharedTag, so without this read the previous
    // file's values would end up in this one.
    if (!modID3v2Tags::Read_ID3TagInfo(file)) modGeneral::Parse_FileNameToTag(file);
    clsID3& tag = SharedTag();
    switch (kind) {
      case FieldArtist: tag.Artist(value); break;
      case FieldAlbum: tag.Album(value); break;
      case FieldYear: tag.Year(value); break;
      case FieldGenre: setGenre(tag, value); break;
      default: break;
    }
    tag.UpdateID3Tags();
    return true;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Set_Id3Field"), QStringLiteral("modMp3"));
    return false;
  }
}

}  // namespace modMp3
