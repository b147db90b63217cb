#pragma once
// Tag defaults for new files and single tag fields set by the batch commands, on SharedTag.

#include <QString>

namespace modMp3 {

// The field kinds of Set_Id3Field.
enum Id3FieldKind : int { FieldArtist = 1, FieldAlbum = 2, FieldYear = 3, FieldGenre = 4 };

// Album, artist, comments and title "Unknown", genre text "0"; the other fields stay.
void Set_UnknownId3Fields();

// Reads the file (or, when that fails, takes artist, title and album from its name), sets one
// field and writes the tags back, so the file keeps its other fields. For the genre the value is
// a genre number of the table (its name and number are written) or a free genre text. False
// after a reported failure (the file is then unchanged).
bool Set_Id3Field(int kind, const QString& file, const QString& value);

}  // namespace modMp3
