#pragma once
// Puts the result of the view on display into a random order and shows it again.

#include <QVector>

struct RecordInfo;

namespace modGeneral {

// Reorders the rows 1..n of records (always modDB::ResultRecords, with modDB::ResultFiles kept
// in step) into a uniformly random order and shows them all. A result without rows is reported
// with the bare error description and left as it was, with the list.
void Shuffle_Results(QVector<RecordInfo>& records);

}  // namespace modGeneral
