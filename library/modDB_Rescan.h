#pragma once
// Reading the tags of every library file again to bring one field of the library up to date,
// and recording each track's timed-lyrics file.

namespace modDB {

// The rescan modes of set_FileTrackNumbers.
enum RescanMode : int { RescanTrackNumbers = 1, RescanGenres = 2, RescanYears = 3 };

// Reads every file's tag and stores, by mode: its track number (or the number in its path),
// a bare genre number as the genre's name, or a 4-character year. The files are never written.
// A failure ends the rescan (rows changed so far stay).
void set_FileTrackNumbers(int mode);

// Stores the timed-lyrics file of every track whose stored one does not exist, then shows every
// track with a lyrics file in the result list. Answers the number newly found.
int Set_lyricFile();

}  // namespace modDB
