#pragma once
// The category tree of the main window: its fixed branches, the values filled in from the
// library on demand, and the node keys that name every view.
//
// A key is a list of segments joined by "\": the first names the branch, the last the value
// ("Artist\A\Abba", "Year\80's\1984", "PlayHistory\2026-12-14"). A value that itself holds
// a "\" goes into its key segment with that character replaced (keySegment), so the key
// keeps its number of segments; the node's text keeps the value as it is.

#include "core/modGeneral.h"  // modTreeview::Get_VersionString lives there

#include <QString>
#include <QStringList>

namespace browser {
class CategoryTree;
}

namespace modTreeview {

// The category names 0 to 12: All, Artist, Track, Album, Year, Genre, SearchHistory,
// Playcount, Ratings, MyPlaylist, Favorites, Modified, PlayHistory.
extern QStringList TreeCategories;

// The tree the module works on (the main window's TreeView1).
void setTreeView(browser::CategoryTree* tree);
browser::CategoryTree* treeView();

void Setup_TreeCategories();
// Builds the fixed branches; every add that fails is skipped and the build goes on.
void Setup_Treeview();
// Adds a node as the last child of parentKey; does nothing, silently, when the parent is
// missing or the key is in use.
void Add_Child(const QString& parentKey, const QString& key, const QString& text, int image);
// The picture of a letter node: the character code minus 39 (A = 26 ... Z = 51).
int Get_LetterImage(int code);
// Fills the children of a letter node (Artist\A, Track\B, Album\C) or of the Genre branch
// from the library, and appends each value to the field's value-list cache. Silent on error.
void Populate_Node(const QString& key);
// The number of children of the node with the key; 0 when there is no such node.
int Get_ChildCount(const QString& key);
// Removes the selected node with all its children.
void Remove_Node();
// The texts of the selected node and its ancestors joined by "\"; empty when none is selected.
QString Get_SelectedNodePath();

// A value as one key segment: every "\" replaced by U+29F5 (REVERSE SOLIDUS OPERATOR).
QString keySegment(const QString& value);
// The value a key segment stands for (the reverse of keySegment).
QString segmentValue(const QString& segment);
// A file-name-like name for a key: every "\" and "/" replaced by "_"; when the result holds a
// "|", the text after the first one. For the main window's Get_SelectedNodeName.
QString nodeFileName(const QString& key);

}  // namespace modTreeview
