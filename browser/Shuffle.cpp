#include "browser/Shuffle.h"

#include "browser/modListview.h"
#include "core/RandomPicks.h"
#include "core/modGeneral.h"
#include "library/modDB.h"
#include "platform/base/VbError.h"

#include <vector>

namespace modGeneral {

void Shuffle_Results(QVector<RecordInfo>& records) {
  try {
    const int n = static_cast<int>(records.size()) - 1;
    if (n < 1) vb::raise(vb::ErrSubscript);
    const auto picks = Get_RandomPicks(n, 1, n, true);
    if (!picks) vb::raise(vb::ErrSubscript);
    const bool withFiles = &records == &modDB::ResultRecords && modDB::ResultFiles.size() == records.size();
    // Row k + 1 takes the row at picks[k]. The rows move along the permutation's cycles, so no
    // second array of the whole result is made.
    std::vector<bool> placed(n + 1, false);
    for (int start = 1; start <= n; ++start) {
      if (placed[start]) continue;
      RecordInfo held = std::move(records[start]);
      QString heldFile = withFiles ? std::move(modDB::ResultFiles[start]) : QString();
      int at = start;
      for (;;) {
        placed[at] = true;
        const int from = (*picks)[at - 1];
        if (from == start) {
          records[at] = std::move(held);
          if (withFiles) modDB::ResultFiles[at] = std::move(heldFile);
          break;
        }
        records[at] = std::move(records[from]);
        if (withFiles) modDB::ResultFiles[at] = std::move(modDB::ResultFiles[from]);
        at = from;
      }
    }
    modListview::Display_SQLResults();
  } catch (...) {
    vb::captureCurrentException();
    Report_Error(vb::Err().Description);
    vb::Err().Clear();
  }
}

}  // namespace modGeneral
