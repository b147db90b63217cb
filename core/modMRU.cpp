/*
 * Keeps each recent list in step in three places: the window's QStringList, the settings file and
 * the menu. An added entry takes the whole path: the list is reordered in memory, its keys are
 * written, and the list is then read back and shown. The list is reached through the host given to
 * setHost, and error 91 is raised when there is none; the wrappers at the end decide whether a
 * failure is dropped or passed on.
 */
#include "core/modMRU.h"

#include "core/modFileFunctions.h"
#include "core/modIni.h"
#include "platform/base/ShownText.h"
#include "platform/base/VbError.h"

#include <QFileInfo>

namespace modMRU {

namespace {

Host* currentHost = nullptr;

QString keyName(int i) { return QStringLiteral("FileMRU") + QString::number(i); }

QStringList& listOf(RecentList which) {
  QStringList* list = currentHost ? currentHost->recentList(which) : nullptr;
  if (!list) vb::raise(91);  // the window has not created the list
  return *list;
}

// A plain look-up for a normal file; unlike FileExists, an empty file counts as there.
bool isThere(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && !info.isHidden();
}

// Visits all 20 menu items, so those of a formerly longer list disappear: with 3 entries, items 1
// to 3 are shown and 4 to 20 hidden. Menu items count from 1, the list from 0.
void show(RecentList which) {
  QStringList& list = listOf(which);
  for (int i = 1; i <= MaxEntries; ++i) {
    if (i <= list.size()) {
      currentHost->showMenuItem(which, i, Caption(which, i, list[i - 1]), list[i - 1]);
    } else {
      currentHost->hideMenuItem(which, i);
    }
  }
}

void load(RecentList which) {
  QStringList& list = listOf(which);
  list.clear();
  const QString section = Section(which);
  for (int i = 1; i <= MaxEntries; ++i) {
    const QString entry = modIni::GetINI(section, keyName(i));
    // A blank key is a gap, not the end: with "FileMRU2" blank, the entry of "FileMRU3" becomes
    // the second in the list.
    if (entry.isEmpty()) continue;
    // Views are keys of the tree rather than paths, so no file is looked for.
    if (which == RecentList::Views || isThere(entry)) list.append(entry);
  }
  show(which);
}

void add(RecentList which, const QString& entry) {
  QStringList& list = listOf(which);
  list = Added(list, entry);
  // All twenty keys in one rewrite of the file: a view is added on every click in the tree.
  QVector<modIni::IniKeyValue> keys;
  // Keys past the end get empty text, which wipes older entries; load skips them.
  for (int i = 1; i <= MaxEntries; ++i) keys.append({keyName(i), i <= list.size() ? list[i - 1] : QString()});
  modIni::WriteINIKeys(Section(which), keys);
  load(which);
}

// The files and playlists lists keep their failures to themselves.
template <typename Step>
void quietly(Step step) {
  try {
    step();
  } catch (...) {
    vb::Err().Clear();
  }
}

}  // namespace

QStringList Added(QStringList list, const QString& entry, int maxEntries, Qt::CaseSensitivity cs) {
  for (int i = 0; i < list.size() && i < maxEntries; ++i) {
    // One match is enough to remove, as a list built here holds an entry once. Adding b to a, b, c
    // gives b, a, c; a new entry on a full list of 20 makes 21, and the last is dropped.
    if (list[i].compare(entry, cs) == 0) {
      list.removeAt(i);
      break;
    }
  }
  list.prepend(entry);
  while (list.size() > maxEntries) list.removeLast();
  return list;
}

Host* host() { return currentHost; }
// Only the pointer is kept: a host must be replaced, or set to nullptr, before it is destroyed.
void setHost(Host* h) { currentHost = h; }

QString Section(RecentList which) {
  switch (which) {
    case RecentList::Files: return QStringLiteral("MRU Files");
    case RecentList::Playlists: return QStringLiteral("MRU Files2");
    case RecentList::Views: break;
  }
  return QStringLiteral("MRU Files3");
}

// For a file "a&b.mp3" at index 2 the text is "&2.  a&&b.mp3": the first "&" marks the shortcut,
// the doubled one shows as a plain "&".
QString Caption(RecentList which, int index, const QString& entry) {
  const QString number = QString::number(index);
  switch (which) {
    case RecentList::Files:
      return u'&' + number + QStringLiteral(".  ") + ui::literalCaption(modFileFunctions::Get_FileName(entry));
    case RecentList::Playlists: return number + u' ' + ui::literalCaption(modFileFunctions::Get_FileName(entry));
    case RecentList::Views: break;
  }
  return number + QStringLiteral(". ") + ui::literalCaption(entry);
}

void Load_FileMRU() { quietly([] { load(RecentList::Files); }); }
void Show_FileMRU() { quietly([] { show(RecentList::Files); }); }
void Add_FileMRU(const QString& file) { quietly([&] { add(RecentList::Files, file); }); }
void Load_FileMRU2() { quietly([] { load(RecentList::Playlists); }); }
void Show_FileMRU2() { quietly([] { show(RecentList::Playlists); }); }
void Add_FileMRU2(const QString& playlist) { quietly([&] { add(RecentList::Playlists, playlist); }); }
void Load_FileMRU3() { quietly([] { load(RecentList::Views); }); }
// The views' show and add leave their failures to the caller (the tree's handler reports them).
void Show_FileMRU3() { show(RecentList::Views); }
void Add_FileMRU3(const QString& viewKey) { add(RecentList::Views, viewKey); }

}  // namespace modMRU
