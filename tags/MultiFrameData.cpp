/*
 * Keeps an ordered list addressed from 1 over a vector indexed from 0. Add refuses duplicates by
 * comparing keys, while the other methods go through check before touching an entry.
 */
#include "tags/MultiFrameData.h"

#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"

void MultiFrameData::check(int index) const {
  if (index < 1 || index > Count()) vb::raise(vb::ErrIllegalCall);
}

QString MultiFrameData::Item(int index) const {
  check(index);
  return items_[index - 1].value;
}

void MultiFrameData::Item(int index, const QString& value) {
  check(index);
  // With its key empty, this entry no longer blocks a later Add of the same value.
  items_[index - 1] = Entry{QString(), value};
}

void MultiFrameData::Add(const QString& item, std::optional<int> before, std::optional<int> after, bool byteItem) {
  QString value = item;
  if (!byteItem) {
    const qsizetype nul = value.indexOf(QChar(0));
    if (nul >= 0) value.truncate(nul);
    value = vb::Trim(value);
  }
  Entry entry{QStringLiteral("I_") + value, value};
  for (const Entry& e : items_)
    if (e.key == entry.key) return;

  const int count = Count();
  qsizetype at = count;  // 0-based insert position; default append
  if (count == 0) {
    at = 0;
  } else if (before) {
    // before wins if both are given. Before 3 inserts at index 2, after 3 at index 3.
    at = *before < 1 ? 0 : (*before <= count ? *before - 1 : count);
  } else if (after) {
    at = *after < 1 ? 1 : (*after <= count ? *after : count);
  }
  items_.insert(at, entry);
}

void MultiFrameData::Remove(int index) {
  check(index);
  items_.removeAt(index - 1);
}
