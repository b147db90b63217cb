/*
 * Shows a portable player's folders in the category tree and the files below a chosen folder in
 * the result list. Load_DeviceTree collects the folders in DeviceFolders and gives each a node
 * whose key spells out its path, one encoded segment per folder. List_DeviceFiles goes the other
 * way: it decodes such a key into a path and reads the disk afresh, without using DeviceFolders.
 * Folder paths carry a final slash throughout, because names are simply appended to them.
 */
#include "browser/modDisplayFiles.h"

#include "platform/ui/ReportListView.h"
#include "platform/ui/modListViewEnh.h"
#include "browser/modListview.h"
#include "browser/modTreeview.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "platform/base/VbError.h"

#include <QDir>
#include <QFileInfo>

namespace modDisplayFiles {

// Filled by Load_DeviceTree: entry 0 is an empty placeholder and the folders follow from 1, each
// after the folder that holds it.
QStringList DeviceFolders;

namespace {

const QString RootKey = QStringLiteral("MyMp3Player");
const QChar KeySeparator = u'\\';

QString withSlash(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }

// The sub-folders of a folder worth showing, in name order. Folder links are left out: a
// link back up the tree would make the walk endless.
QFileInfoList subFolders(const QString& folder, QDir::Filters extra) {
  QFileInfoList out;
  for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | extra,
                                                          QDir::Name | QDir::IgnoreCase))
    if (!info.isSymLink() && !info.fileName().startsWith(u'.')) out.append(info);
  return out;
}

}  // namespace

QString deviceNodeKey(const QString& root) {
  // "/media/player/" and "/media/player" must give the same key, so the final slash goes; the size
  // check keeps a root of "/" from becoming empty.
  const QString mountPoint = root.size() > 1 && root.endsWith(u'/') ? root.chopped(1) : root;
  return RootKey + KeySeparator + modTreeview::keySegment(mountPoint) + KeySeparator;
}

// Expects the key without its leading RootKey segment: the first segment has to decode to the
// absolute mount point, and anything not starting with "/" gives an empty path. Segments are
// decoded only after the split, one by one, so a decoded name cannot be mistaken for a separator.
QString devicePathOfKey(const QString& key) {
  QStringList segments = key.split(KeySeparator);
  if (!segments.isEmpty() && segments.last().isEmpty()) segments.removeLast();
  if (segments.isEmpty()) return {};
  QString path = withSlash(modTreeview::segmentValue(segments.takeFirst()));
  if (!path.startsWith(u'/')) return {};
  for (const QString& s : segments) path += modTreeview::segmentValue(s) + u'/';
  return path;
}

// Appends to DeviceFolders without clearing it, so the caller resets the list first. A folder is
// added before the walk descends into it, which is the order Load_DeviceTree depends on.
void Scan_DeviceFolders(const QString& folder) {
  for (const QFileInfo& info : subFolders(folder, QDir::Hidden)) {
    const QString path = folder + info.fileName() + u'/';
    DeviceFolders.append(path);
    Scan_DeviceFolders(path);
  }
}

void Load_DeviceTree(const QString& drive) {
  try {
    // Reset before the check, so a player that is no longer there leaves no folders of an earlier
    // scan behind.
    DeviceFolders = QStringList{QString()};
    if (!modFileFunctions::FolderExists(drive)) return;
    const QString folder = withSlash(drive);
    Scan_DeviceFolders(folder);
    const QString playerKey = deviceNodeKey(folder);
    modTreeview::Add_Child(RootKey, playerKey, folder, 1);
    // Every folder gets its node under the node of the folder that holds it, which the walk
    // order has already added.
    for (qsizetype i = 1; i < DeviceFolders.size(); ++i) {
      QString prefix = playerKey;
      for (const QString& name : DeviceFolders[i].mid(folder.size()).split(u'/', Qt::SkipEmptyParts)) {
        const QString key = prefix + modTreeview::keySegment(name) + KeySeparator;
        modTreeview::Add_Child(prefix, key, name, 1);
        prefix = key;
      }
    }
  } catch (...) {
    vb::Err().Clear();  // the player's nodes are a convenience: what was added stays
  }
}

void Create_ListViewColumns() {
  try {
    browser::ReportListView* list = modListview::listView();
    if (!list) vb::raise(vb::ErrObjectNotSet);
    // Add_DeviceListItem fills these by position: File is the item's text, Size and Type are its
    // sub-items, so a change of order has to be made in both.
    for (const char* header : {"File", "Size", "Type"}) list->addColumn(QString::fromLatin1(header));
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Create_ListViewColumns"), QStringLiteral("modDisplayFiles"));
  }
}

void Add_DeviceListItem(const QString& file, const QString& sizeText, const QString& type) {
  browser::ReportListView* list = modListview::listView();
  // Raised to the caller; List_DeviceFiles catches it and ends the listing there.
  if (!list) vb::raise(vb::ErrObjectNotSet);
  browser::ListItem item;
  item.key = RootKey + u'|' + file;
  item.text = modFileFunctions::Get_FileName(file);
  item.smallIcon = 3;
  item.subItems = {sizeText, type};
  list->addItem(std::move(item));
}

// Takes a tree key, despite the parameter's name, and lists the files of that folder and of all
// those found below it.
void List_DeviceFiles(const QString& folder) {
  try {
    browser::ReportListView* list = modListview::listView();
    if (!list) vb::raise(vb::ErrObjectNotSet);
    modListview::Clear_Listview(*list);
    modListview::Clear_ListViewColumns();
    Create_ListViewColumns();
    const QString start = devicePathOfKey(folder);
    // By now the list is empty and has the device columns, so a key without a usable path shows an
    // empty list, not the previous result.
    if (start.isEmpty()) return;
    {
      // The inner block ends the batch before the columns are sized to the finished rows.
      browser::ReportListView::Batch batch(*list);
      // Level by level: a folder's own files, then those of its sub-folders.
      QStringList queue{start};
      // Runs by index because the queue grows during the loop; it ends once no folder has added
      // further ones. Links are not followed, so it cannot go round in circles.
      for (qsizetype next = 0; next < queue.size(); ++next) {
        const QString dir = queue[next];  // a copy: the queue grows below
        for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
          Add_DeviceListItem(dir + info.fileName(), modFileFunctions::Get_FileSize2(static_cast<double>(info.size())),
                             modFileFunctions::Get_FileExt(info.fileName()));
        for (const QFileInfo& info : subFolders(dir, {})) queue.append(dir + info.fileName() + u'/');
      }
    }
    modListViewEnh::EnhListView_ResizeColumns(*list, false);
  } catch (...) {
    vb::Err().Clear();  // the listing ends where it failed, without a message
  }
}

}  // namespace modDisplayFiles
