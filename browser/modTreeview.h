#pragma once
// The category tree of the main window: its fixed branches, the values filled in from the
// library on demand, and the node keys that name every view.
//
// A key is a list of segments joined by "\": the first names the branch, the last the value
// ("Artist\A\Abba", "Year\80's\1984", "PlayHistory\2026-12-14").
//
// The Artist, Track and Album branches hold one node per letter A to Z and, after Z, a node
// "#": a name stands under the letter of its first character without case and accents
// ("Édith" under E), and under "#" when it starts with anything else ("50 Cent", "日本"), so
// every track can be reached from each of the three branches. The Year branch holds the
// decades from the fifties to the decade of today. A value that itself holds
// a "\" goes into its key segment with that character replaced (keySegment), so the key
// keeps its number of segments; the node's text keeps the value as it is.

#include "core/modGeneral.h"  // modTreeview::Get_VersionString lives there

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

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

// The letter nodes' texts in tree order: "A" to "Z", then "#".
QStringList indexLetters();
// True for a letter node's segment ("A" to "Z" or "#").
bool isLetterSegment(const QString& segment);
// The SQL condition that selects the rows whose field stands under a letter node.
QString letterCondition(const QString& field, const QString& letter);

// The first years of the decades of the Year branch: 1950 up to the decade of today.
QVector<int> decades(const QDate& today);
// A decade's node text: "50's", "00's", "10's".
QString decadeText(int firstYear);
// The first year of the decade a node text names ("80's" 1980, "10's" 2010; the apostrophe
// may come doubled); 0 for any other text. Two digits from 50 on are the 1900s, below 50 the
// 2000s, as the tree runs from the fifties.
int decadeStart(const QString& text);

// The SQL of a category view where the library's category search would show another one:
// a letter node (secondLevel: the key has two segments; "Artist\E" selects the names under
// E, "Artist\#" those under "#"), a decade node ("Year\10's"), and a value holding "\"
// (a prefix search for the whole value, where the category search would take the text
// before the "\" for a letter). segment is the key's last segment as the node carries it.
// Empty when the category search gives the view.
QString categoryViewSql(const QString& category, const QString& segment, bool secondLevel);
// Shows that view, or the category search's (the list filled either way).
void Show_CategoryView(const QString& category, const QString& segment, bool secondLevel);

// A value as one key segment: every "\" replaced by U+29F5 (REVERSE SOLIDUS OPERATOR).
QString keySegment(const QString& value);
// The value a key segment stands for (the reverse of keySegment).
QString segmentValue(const QString& segment);
// A file-name-like name for a key: every "\" and "/" replaced by "_"; when the result holds a
// "|", the text after the first one. For the main window's Get_SelectedNodeName.
QString nodeFileName(const QString& key);

}  // namespace modTreeview
