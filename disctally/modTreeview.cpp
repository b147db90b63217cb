/*
 * Fills the main window's tree and file list from the lists modDB holds, and reads the list's
 * selection back as keys. Those keys carry the disc id and the path, so a node or row can be
 * traced to the catalogue by its key alone. CDList and CDFiles must be loaded before the fill
 * routines run, as these query only labels, disc details and folder paths themselves. Parents are
 * added before their children throughout.
 */
#include "disctally/modTreeview.h"

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "core/modGeneral.h"
#include "disctally/frmMain.h"
#include "disctally/modDB.h"
#include "disctally/modGeneral.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbError.h"

#include <QHash>

namespace disctally {

namespace {
constexpr int kDiscImage = 62;
constexpr int kFolderImage = 1;
}  // namespace

void modTreeview::Load_Treeview(frmMain& window) {
  // Declared outside the try so that the error report can name the disc being read.
  QString id;
  try {
    for (int i = 1; i < modDB::CDList.size(); ++i) {
      id = modDB::CDList[i];
      if (id.isEmpty()) {
        ui::msgBox(QStringLiteral("Error Reading CDID "), QStringLiteral("disctally"), ui::Icon::Warning);
        continue;
      }
      // CurrentCD is read right after this, so a disc that could not be fetched is skipped rather
      // than shown with the label of the one before.
      if (!window.Get_CDinfo(id)) continue;
      // A disc without a label shows its id, so it can still be browsed.
      const QString text = modDB::CurrentCD.label.isEmpty() ? id : modDB::CurrentCD.label;
      window.TreeView1->addNode(QString(), QStringLiteral("key=") + id, text, kDiscImage);
      Load_FolderNodes(*window.TreeView1, id);
    }
  } catch (...) {
    // Must come before the report: disctally's error box stays shut while no error number is set.
    // Clearing it afterwards keeps this failure from showing up in a later report.
    vb::captureCurrentException();
    ::modGeneral::Report_Error(vb::errorText(QStringLiteral("Load_Treeview"), QStringLiteral("modDB")) +
                               QStringLiteral("\r\n\r\nCD Label ") + modDB::CurrentCD.label + QStringLiteral("\r\n") + id);
    vb::Err().Clear();
  }
}

void modTreeview::Load_FolderNodes(browser::CategoryTree& tree, const QString& cdid) {
  const QString disc = QStringLiteral("key=") + cdid;
  for (const QString& path : modDB::Get_FolderPaths(cdid)) {
    // The root folder gets no node of its own, as the disc's node already stands at that level.
    if (path == QLatin1String("/") || !path.startsWith(u'/')) continue;
    // "/Pics/Summer/" loses its first slash and splits into "Pics", "Summer" and an empty part,
    // which the next line drops.
    QStringList names = path.mid(1).split(u'/');
    if (names.last().isEmpty()) names.removeLast();
    QString parent = disc;
    // Adds the levels from the top down, because a folder that holds only folders has no file rows
    // and so no path of its own. The example gives "key=1A2B3C4D/Pics" and then
    // "key=1A2B3C4D/Pics/Summer" below it. A second path under Pics asks for the first key again,
    // which adds nothing.
    for (int j = 0; j < names.size(); ++j) {
      const QString key = disc + u'/' + modDB::Join_PathParts(names, j, 0);
      Add_Node(tree, parent, key, names[j]);
      parent = key;
    }
  }
}

void modTreeview::Add_Node(browser::CategoryTree& tree, const QString& parentKey, const QString& key,
                           const QString& text) {
  tree.addNode(parentKey, key, text, kFolderImage);
}

QString modDB::Join_PathParts(const QStringList& parts, int last, int first) {
  QString joined;
  for (int i = first; i <= last && i < parts.size(); ++i) {
    // Tests for part 0, not for the first part taken: parts 0 to 1 of "Pics", "Summer" give
    // "Pics/Summer", while starting at 1 gives "/Summer".
    if (i != 0) joined += u'/';
    joined += parts[i];
  }
  return joined;
}

void modListView::Add_toListview(browser::ReportListView& list) {
  list.clearItems();
  const int n = static_cast<int>(modDB::CDFiles.size()) - 1;
  // Each disc's label is read once per fill.
  QHash<QString, QString> labels;
  {
    browser::ReportListView::Batch batch(list);
    list.reserve(n);
    for (int i = 1; i <= n; ++i) {
      const CDFileRecord& f = modDB::CDFiles[i];
      auto label = labels.constFind(f.cdid);
      if (label == labels.constEnd()) label = labels.insert(f.cdid, modDB::Get_CDLabel(f.cdid));
      browser::ListItem item;
      // The row id at the end keeps two rows with the same disc and path apart.
      item.key = QStringLiteral("key=") + f.cdid + u'|' + f.fullname + u'|' + QString::number(f.id);
      item.text = f.filename;
      item.subItems = {f.path, f.size, *label, f.cdid};
      list.addItem(std::move(item));
    }
  }
  // One argument fills both places, so 12 rows read "12 of 12".
  modGeneral::Set_StatusText(QStringLiteral("Displaying File(s): %1 of %1").arg(n));
}

void modListView::Clear_Listview(browser::ReportListView& list) { list.clearItems(); }

QStringList modListView::SelectedKeys;

int modListView::Get_SelectedID(const browser::ReportListView& list) {
  // Starts afresh at each call, so the keys of an earlier selection are gone; with nothing
  // selected only the blank slot 0 remains and 0 is answered.
  SelectedKeys = QStringList{QString()};
  for (const int index : list.selectedItemIndexes()) {
    const QStringList parts = list.item(index).key.split(u'|');
    // Leaves out the row id: "key=1A2B3C4D|/Pics/a.jpg|17" is kept as "key=1A2B3C4D|/Pics/a.jpg".
    SelectedKeys.append(parts.mid(0, 2).join(u'|'));
  }
  return static_cast<int>(SelectedKeys.size()) - 1;
}

}  // namespace disctally
