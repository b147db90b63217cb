#pragma once
// How the exports see the main window's result list: its rows, with the columns found by
// their headers once per export (so the Folder column, shown or not, never shifts a value),
// and its chosen files.

#include "exports/ListRows.h"

namespace browser {
class ReportListView;
}

namespace exportcommands {

QVector<exports::ListRow> listRows(const browser::ReportListView& list);
// Installs the list's rows and chosen files as what the exports write.
void installListSources(browser::ReportListView* list);

// Save Listed's writers for "txt", "htm" (the list page of template "7" with its style sheet
// beside it), "xls" and "xml".
void registerListWriters();

}  // namespace exportcommands
