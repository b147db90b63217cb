#pragma once
// versepad's two recent lists: MP3 files ("MRU Files") and their folders ("MRU Files2"), newest
// first, eight entries each under FileMRU1 to FileMRU8. The window shows the first seven.

#include <QString>
#include <QStringList>

namespace versepad::modMRU {

constexpr int MaxEntries = 8;
constexpr int MenuItems = 7;

QString FilesSection();    // "MRU Files"
QString FoldersSection();  // "MRU Files2"

// True when the entry is still there: a file (an empty one counts), or a folder (ending in
// "/") that holds at least one visible file.
bool EntryFound(const QString& entry);
// The section's entries that are still there, in order.
QStringList Load(const QString& section);
// The list with entry made the newest (an equal entry, same case, moves up), written to the
// section (empty keys for free positions) and read back, so vanished entries drop out.
QStringList Add(const QString& section, const QStringList& list, const QString& entry);

}  // namespace versepad::modMRU
