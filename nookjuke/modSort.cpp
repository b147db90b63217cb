/*
 * Sorts by lower-cased file names worked out once per entry, then writes the entries back behind
 * slot 0.
 */
#include "nookjuke/modSort.h"

#include "core/modFileFunctions.h"

#include <algorithm>
#include <vector>

namespace nookjuke::modSort {

void Sort_ByFileName(QStringList& list) {
  // Below three there is slot 0 and at most one entry, so nothing can be out of order.
  if (list.size() < 3) return;
  struct Keyed {
    QString key;
    QString entry;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(static_cast<size_t>(list.size() - 1));
  for (qsizetype i = 1; i < list.size(); ++i)
    keyed.push_back({modFileFunctions::Get_FileName(list.at(i).toLower()), list.at(i)});
  // QString's operator< compares UTF-16 code units: the character codes, no language rules.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  for (size_t i = 0; i < keyed.size(); ++i) list[static_cast<qsizetype>(i) + 1] = keyed[i].entry;
}

}  // namespace nookjuke::modSort
