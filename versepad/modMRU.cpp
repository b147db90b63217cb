/*
 * Keeps the recent lists in numbered INI keys, one section for each list. Add writes the whole
 * list and returns it through Load, which filters with EntryFound.
 */
#include "versepad/modMRU.h"

#include "core/modIni.h"
#include "core/modMRU.h"

#include <QDir>
#include <QFileInfo>

namespace versepad::modMRU {

namespace {
QString key(int i) { return QStringLiteral("FileMRU") + QString::number(i); }
}  // namespace

QString FilesSection() { return QStringLiteral("MRU Files"); }
QString FoldersSection() { return QStringLiteral("MRU Files2"); }

bool EntryFound(const QString& entry) {
  if (entry.endsWith(u'/')) {
    // Hidden files and subfolders do not count, so a folder holding only those is dropped.
    return !QDir(entry).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty();
  }
  return QFileInfo(entry).isFile();
}

QStringList Load(const QString& section) {
  QStringList list;
  try {
    for (int i = 1; i <= MaxEntries; ++i) {
      // A vanished entry leaves no gap: the later ones move up in the returned list.
      const QString entry = ::modIni::GetINI(section, key(i));
      if (!entry.isEmpty() && EntryFound(entry)) list.append(entry);
    }
  } catch (...) {
    // A failure ends the reading quietly; what was read stays.
  }
  return list;
}

QStringList Add(const QString& section, const QStringList& list, const QString& entry) {
  const QStringList added = ::modMRU::Added(list, entry, MaxEntries, Qt::CaseSensitive);
  QVector<::modIni::IniKeyValue> values;
  // Every key is written: with three entries, keys 4 to 8 become empty and no old entry survives
  // there.
  for (int i = 1; i <= MaxEntries; ++i) values.append({key(i), i <= added.size() ? added.at(i - 1) : QString()});
  try {
    ::modIni::WriteINIKeys(section, values);
  } catch (...) {
    // The new entry still shows for now, though unsaved and unchecked.
    return added;
  }
  return Load(section);
}

}  // namespace versepad::modMRU
