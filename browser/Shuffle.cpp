#include "browser/Shuffle.h"

#include "browser/modListview.h"
#include "core/RandomPicks.h"
#include "core/modGeneral.h"
#include "library/modDB.h"
#include "platform/base/VbError.h"

namespace modGeneral {

void Shuffle_Results(QVector<RecordInfo>& records) {
  try {
    const int n = static_cast<int>(records.size()) - 1;
    if (n < 1) vb::raise(vb::ErrSubscript);
    const auto picks = Get_RandomPicks(n, 1, n, true);
    if (!picks) vb::raise(vb::ErrSubscript);
    QVector<RecordInfo> shuffled(n + 1);
    const bool withFiles = &records == &modDB::ResultRecords && modDB::ResultFiles.size() == records.size();
    QVector<QString> files(withFiles ? n + 1 : 0);
    for (int k = 0; k < n; ++k) {
      const int from = (*picks)[k];
      shuffled[k + 1] = std::move(records[from]);
      if (withFiles) files[k + 1] = std::move(modDB::ResultFiles[from]);
    }
    records = std::move(shuffled);
    if (withFiles) modDB::ResultFiles = std::move(files);
    modListview::Display_SQLResults();
  } catch (...) {
    vb::captureCurrentException();
    Report_Error(vb::Err().Description);
    vb::Err().Clear();
  }
}

}  // namespace modGeneral
