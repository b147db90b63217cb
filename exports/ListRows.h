#pragma once
// The rows of the result list as the list exports read them. The main window installs the
// source (it reads its list by the column headers, once per export); the writers need no
// widgets and tests hand in rows of their own.

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace exports {

struct ListRow {
  QString path;      // the full path, from the item's key
  QString fileName;  // the item's text
  QString artist, track, album, year, genre, playcount, rating;  // the cells as shown
};

using ListSource = std::function<QVector<ListRow>()>;
void setListSource(ListSource source);
// The rows of the list in list order; none when no source is installed.
QVector<ListRow> listRows();

}  // namespace exports

namespace exports {

// The paths of the chosen items (modListview::Get_SelectedFiles), for the VirtualDJ file.
using SelectionSource = std::function<QStringList()>;
void setSelectionSource(SelectionSource source);
QStringList selectedFiles();

}  // namespace exports
