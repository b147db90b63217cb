#pragma once
// Sorting the playlist and favourite-track lists for their menus.

#include <QStringList>

namespace nookjuke::modSort {

// Sorts entries 1 to the last (slot 0 stays) by the file name of the lower-cased entry, compared
// character code by character code; entries with equal names keep their order, and the entries
// themselves keep their case.
void Sort_ByFileName(QStringList& list);

}  // namespace nookjuke::modSort
