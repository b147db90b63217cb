#pragma once
// The parts of modGeneral that touch the library: renaming a track's file together with its row,
// and the CRC text of a file. (The rest of modGeneral is in core/modGeneral.h and
// tags/modGeneralTags.h.)

#include <QString>

namespace modGeneral {

// Renames the file within its folder to the new name (".mp3" added when it has none) and stores
// the new path in the row with that id. A name that is taken gives "File Name Already Exists."
// and no change; an existing file is never replaced, even when another program takes the name at
// the same moment. A new name with "/" or NUL, or "." or "..", is refused (a reported failure,
// result false). A missing or empty file, or one behind a folder that cannot be read, is not
// renamed: a box says why and the result is false.
bool Rename_Mp3File(const QString& file, const QString& newName, int id);

// Why a file the program expected is not usable, for a message: "cannot be reached (...)"
// when a folder on its path cannot be read (it may still be there), else "is missing or empty".
QString Missing_FileReason(const QString& file);

// The file's CRC-32 as the library keeps it: upper-case hexadecimal without leading zeros; the
// empty text for a missing or empty file, or after a reported failure.
QString Get_FileCRC(const QString& file);

}  // namespace modGeneral
