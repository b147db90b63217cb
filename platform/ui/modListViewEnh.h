#pragma once
// Column sizing and column sorting for a report list. Works on the list it is given and on
// nothing else, so every program of the suite can use it on its own lists.

namespace browser {
class ReportListView;
}

namespace modListViewEnh {

// Widens each column to 80 twips per character of its longest text (the item text for the
// first column, the sub-item texts for the others); never narrows a column. True on success,
// also for a list without items; false after an error, shown in a box only when showErrors.
bool EnhListView_ResizeColumns(browser::ReportListView& list, bool showErrors);

// Sorts the list by the clicked column (its 1-based index) and flips the list's one sort
// direction, so the first click sorts descending, the next ascending, whatever the column.
// The list sorts by text. True on success, also for a list without items.
bool EnhListView_SortColumns(browser::ReportListView& list, int column, bool showErrors);

}  // namespace modListViewEnh
