#pragma once
// Distinct or repeated random whole numbers from a range.

#include <QVector>
#include <optional>

namespace modGeneral {

// count whole numbers drawn uniformly from lo..hi (positions 0 to count - 1) with
// Get_RandomNumber; with distinct, a drawn number leaves the pool. Nothing when count is above
// hi - lo + 2, or when a draw finds the pool empty (distinct picks of one more than the range
// holds).
std::optional<QVector<int>> Get_RandomPicks(int hi, int lo, int count, bool distinct = true);

}  // namespace modGeneral
