#pragma once
// The file-name rules of the tag engine: artist, title and album from a name of the form
// "artist - title - album", and a track number from the digits of a file name. (The rest of
// modGeneral is in core/modGeneral.h.)

#include <QString>

namespace modGeneral {

// Sets Artist, Title and Album of SharedTag from the file name (".mp3" removed, split at every
// "-", parts trimmed; "Unknown Album" when there are two parts). A name without "-" sets nothing.
// False after a reported failure.
bool Parse_FileNameToTag(const QString& file);

// The largest n from 0 to 30 whose two-digit form ("07") occurs anywhere in the file name (the
// text after its last "/", the whole text when it has none); 0 when none. The folders of a path
// do not count.
int Parse_FilenameToTrackNumber(const QString& text);

}  // namespace modGeneral
