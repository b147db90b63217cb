#pragma once
// The result list of the main window: filling it from the result of the view on display,
// its two column layouts, and the arrays through which the rest of the program learns which
// tracks are listed and selected. An item's key is the library id, "|" and the full path;
// the list keeps id and path nowhere else.

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

struct RecordInfo;

namespace browser {
class ReportListView;
}

namespace modListview {

// Paths and ids of the chosen items (the checked ones when the list shows check boxes),
// entries 1 to n; slot 0 stays empty. Only slot 0 when nothing is chosen.
extern QStringList SelectedFiles;
extern QVector<int> SelectedIDs;
// Paths of the listed tracks, entries 1 to n (slot 0 empty).
extern QStringList DisplayedFiles;
// Ids of all items in list order, entries 1 to n (slot 0 empty).
extern QVector<int> ListedIDs;

// The list the module works on (the main window's ListView1).
void setListView(browser::ReportListView* list);
browser::ReportListView* listView();

// Rebuilds columns and items from the result of the view on display. The first two flags are
// read by nothing: the folder column follows the "showfolders" option and the size total is
// always shown. autoPlaylist asks for the listed files to be saved as an automatic playlist;
// maxRows limits the rows shown. Above 1000 rows the Esc key stops the fill.
void Display_SQLResults(bool withFolders = false, bool showSize = false, bool autoPlaylist = false,
                        std::optional<int> maxRows = std::nullopt);
// Whether a fill of the list is running. A long fill lets window events run, so a command
// that would replace the view must not start meanwhile.
bool fillRunning();
// Called as every fill starts, whichever command started it: a view still waiting for its turn
// (the tree's arrow keys) gives way to the fill.
void setFillStartHook(std::function<void()> hook);

// Adds one item; any failure (a key already in the list) is swallowed.
void Add_ListViewItem(const RecordInfo& record, int icon = 59, bool blankZeroPlaycount = true,
                      bool blankZeroRating = true, bool withFolder = true, bool selected = false);
// Panel 4 := count & " Files."
void Show_FileCount(int count);
int Get_SelectedID();
QString Get_SelectedFile();
// The same, for a selection Get_SelectedFiles has just counted (count) and that has not changed
// since: the selection is not gathered a second time.
QString Get_SelectedFile(int count);
int Get_SelectedFiles();
// The file of the item holding the selection (Get_SelectedID's item: the current item when it is
// selected, else the first selected one), however many are selected; empty when none is.
QString selectionHolderFile();
QString Get_ListViewFile(int index);
void Deselect_ListviewItems();
int Get_DisplayedFiles();
int Get_ListedIDs();
QString Get_ListviewSelectedFilesList();
void Clear_Listview(browser::ReportListView& list);
void Create_ListViewColumns(bool withFolder = false);
void Clear_ListViewColumns();

// The item of track id at from, after its file went to to: its key, name and folder follow, so
// every command on the row acts on the file where it is now. False when the list has no such
// item.
bool Follow_MovedFile(int id, const QString& from, const QString& to);

// The item of track id at file shows the tag fields of fields (artist, title, track number,
// album, year, genre), and so does its row in modDB::ResultRecords; the rest of the item stays.
// False when the list has no such item.
bool Show_TagFields(int id, const QString& file, const RecordInfo& fields);

// The items of the tracks (by library id) leave the list, and their rows the result of the view
// on display: the list shows what the library holds once another program removed them. The
// file count and the arrays of listed files and ids follow. Answers the number of items taken out.
int Drop_Tracks(const QVector<int>& ids);

// Get_SelectedFiles for the commands that act on the selection: with nothing chosen it says
// "No Files Selected." in the status bar (the command then asks and changes nothing) and
// answers 0.
int selectedFilesOrSayNone();

}  // namespace modListview
