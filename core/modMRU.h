#pragma once
// vexo2's three recent lists (files, playlists, views), newest first, at most 20 entries each,
// kept in "vexo.ini" under the keys "FileMRU1" to "FileMRU20" of their sections. The lists and
// their menus belong to the main window, which plugs in as the Host; the rules live here.

#include <QString>
#include <QStringList>

namespace modMRU {

constexpr int MaxEntries = 20;

enum class RecentList { Files = 1, Playlists = 2, Views = 3 };

// What the lists need of the main window.
class Host {
public:
  virtual ~Host() = default;
  // The window's list (FileMRU, FileMRU2, FileMRU3); nullptr while it does not exist.
  virtual QStringList* recentList(RecentList which) = 0;
  // Item index (1 to 20) of the list's menu: show it with this text and tag, or hide it.
  virtual void showMenuItem(RecentList which, int index, const QString& caption, const QString& tag) = 0;
  virtual void hideMenuItem(RecentList which, int index) = 0;
};

// The host in use; without one the operations do nothing.
Host* host();
void setHost(Host* h);

// "MRU Files", "MRU Files2", "MRU Files3".
QString Section(RecentList which);
// The menu text of item index for the entry: "&1.  name" for files, "1 name" for playlists,
// "1. entry" for views, where name is the entry's file name. An "&" of the name or entry is
// doubled so that the menu shows it as it is.
QString Caption(RecentList which, int index, const QString& entry);

// The list with entry made the newest: the first equal entry among the first maxEntries is
// removed, the entry put first, and the list cut to maxEntries. Shared with the companions'
// shorter lists, which compare without regard to case.
QStringList Added(QStringList list, const QString& entry, int maxEntries = MaxEntries,
                  Qt::CaseSensitivity cs = Qt::CaseSensitive);

// Load: refills the list from the settings (files and playlists only when the file is there;
// an empty file counts) and shows it. Show: puts the list into its menu. Add: makes the entry
// the newest (an equal entry moves up), writes all 20 keys and loads again. Failures of the
// files and playlists lists, and of loading the views, end the operation without a message.
void Load_FileMRU();
void Show_FileMRU();
void Add_FileMRU(const QString& file);
void Load_FileMRU2();
void Show_FileMRU2();
void Add_FileMRU2(const QString& playlist);
void Load_FileMRU3();
void Show_FileMRU3();
void Add_FileMRU3(const QString& viewKey);

}  // namespace modMRU
