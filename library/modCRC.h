#pragma once
// The CRCs the library keeps per track (text column crc: upper-case hexadecimal of the file's
// CRC-32, the empty text when the file was missing) and the search for identical files.

#include "core/clsCRC.h"  // modCRC::fileCRCText, which the companions share

#include <QString>

namespace modCRC {

// The stored crc of the row with that id (the id written as text); the empty text when there is
// not exactly one such row, its crc is Null, or anything fails.
QString Get_CRC(const QString& id);
// Stores the CRC of the file (the empty text when it is missing or empty) in the row.
// A failing update is reported; a file that cannot be read is reported naming it, stores nothing
// and answers false.
bool Update_FileCRC(int id, const QString& file);
// Fills in the CRC of every row that has none (Null or empty), of every row with all, with
// progress texts. Any other failure ends the pass silently. Answers the number of files that
// could not be read (each reported as Update_FileCRC reports it).
int Update_CRCs(bool all = false);

}  // namespace modCRC

namespace modDB {

// Lists every track whose file shares its CRC with another track, grouped by CRC, in the result
// list (cleared first). Rows without a CRC (Null or empty) are never listed. The view on
// display (result records, its SQL, the view history) stays as it was. Answers the number of
// rows listed; 0 when there are none (the list then stays as it was).
int Find_Duplicates();

}  // namespace modDB
