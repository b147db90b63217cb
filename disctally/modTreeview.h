#pragma once
// The tree of discs and folders and the file list of the main window. Node keys use "/":
// "key=1A2B3C4D" for a disc, "key=1A2B3C4D/Pics/Summer" for one of its folders.

#include <QString>
#include <QStringList>

namespace browser {
class CategoryTree;
class ReportListView;
}  // namespace browser

namespace disctally {
class frmMain;

namespace modTreeview {
// One root node per disc of CDList with its folders; the panel ends on the last disc read.
void Load_Treeview(frmMain& window);
// The folder nodes of one disc, every level of every folder.
void Load_FolderNodes(browser::CategoryTree& tree, const QString& cdid);
// Adds a folder node below parentKey; a key already there is left alone.
void Add_Node(browser::CategoryTree& tree, const QString& parentKey, const QString& key, const QString& text);
}  // namespace modTreeview

namespace modDB {
// parts first..last, each but part 0 preceded by "/": "/A/B" for the parts of "key=id/A/B"
// from 1.
QString Join_PathParts(const QStringList& parts, int last, int first);
}  // namespace modDB

namespace modListView {
// Shows CDFiles in the list: key "key=" + disc + "|" + path and name + "|" + id; the file name,
// its folder, size, disc label and disc id.
void Add_toListview(browser::ReportListView& list);
void Clear_Listview(browser::ReportListView& list);
// For each selected item "key=" + disc + "|" + path and name, at positions 1..n of
// SelectedKeys (position 0 unused); n.
extern QStringList SelectedKeys;
int Get_SelectedID(const browser::ReportListView& list);
}  // namespace modListView

}  // namespace disctally
