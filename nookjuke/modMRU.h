#pragma once
// nookjuke's two recent lists, newest first, eight entries each, shared by every user of the
// program folder: the favourite tracks played ("MRU Files") and the playlists played ("MRU
// Files2") of "nookjuke.ini", keys "FileMRU1" to "FileMRU8". Lists and menus are the main
// window's.

#include <QString>

namespace nookjuke {
class frmMain;
}

namespace nookjuke::modMRU {

constexpr int MaxEntries = 8;

// The window whose lists and menus these routines fill.
void setWindow(frmMain* window);

// Reloads both lists from the file (entries longer than 2 characters that pass the existence
// test) and shows each that has an entry; a list left empty leaves its menu as it was.
void GetFileMRU();
void Show_FileMRU();
void Show_FileMRU2();
// Makes file the newest entry (an entry equal to it, ignoring case, moves up; the ninth goes),
// rewrites the list's eight keys at once and reloads both lists.
void Add_FileMRU(const QString& file);
void Add_FileMRU2(const QString& file);

}  // namespace nookjuke::modMRU
