#include "browser/Shuffle.h"

#include "browser/modListview.h"
#include "core/RandomPicks.h"
#include "core/modGeneral.h"
#include "library/modDB.h"
#include "platform/base/VbError.h"

#include <cstring>

namespace modGeneral {

void Shuffle_Results(QVector<RecordInfo>& records) {
  try {
    const int n = static_cast<int>(records.size()) - 1;
    if (n < 1) vb::raise(vb::ErrSubscript);
    auto picks = Get_RandomPicks(n, 1, n, true);
    if (!picks) vb::raise(vb::ErrSubscript);
    const bool withFiles = &records == &modDB::ResultRecords && modDB::ResultFiles.size() == records.size();
    RecordInfo* rows = records.data();
    QString* files = withFiles ? modDB::ResultFiles.data() : nullptr;
    // Row k + 1 takes the row at picks[k]. The rows move along the permutation's cycles, so no
    // second array of the whole result is made; a pick followed is set to 0. Records and paths
    // are relocatable, so each is moved as its bytes, and the rows a few steps ahead on the
    // cycle are fetched while the current one moves.
    int* next = picks->data();
    const auto relocate = [](void* to, const void* from, size_t size) { std::memcpy(to, from, size); };
    const auto fetch = [](const void* at, size_t size) {
      for (size_t b = 0; b < size; b += 64) __builtin_prefetch(static_cast<const char*>(at) + b);
    };
    alignas(RecordInfo) unsigned char heldRow[sizeof(RecordInfo)];
    alignas(QString) unsigned char heldFile[sizeof(QString)];
    constexpr int kAhead = 8;
    for (int start = 1; start <= n; ++start) {
      if (next[start - 1] == 0) continue;
      relocate(heldRow, rows + start, sizeof(RecordInfo));
      if (files) relocate(heldFile, files + start, sizeof(QString));
      int ahead = start;
      for (int k = 0; k < kAhead && ahead != 0; ++k) ahead = next[ahead - 1] == start ? 0 : next[ahead - 1];
      int at = start;
      for (;;) {
        const int from = next[at - 1];
        next[at - 1] = 0;
        if (ahead != 0) {
          fetch(rows + ahead, sizeof(RecordInfo));
          if (files) fetch(files + ahead, sizeof(QString));
          ahead = next[ahead - 1] == start ? 0 : next[ahead - 1];
        }
        if (from == start) {
          relocate(rows + at, heldRow, sizeof(RecordInfo));
          if (files) relocate(files + at, heldFile, sizeof(QString));
          break;
        }
        relocate(rows + at, rows + from, sizeof(RecordInfo));
        if (files) relocate(files + at, files + from, sizeof(QString));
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
