#pragma once
// Replacing the item at a position of a list (positions from 1), keeping the others in order.

#include "platform/base/VbError.h"

namespace modCollection {

// Works on any list with size(), removeAt(), insert() and append() (QStringList, QList...). A
// position outside 1..size raises error 5, the list's own invalid-argument error.
template <class List, class Item>
void Replace_CollectionItem(List& list, int index, const Item& item) {
  const int n = int(list.size());
  if (index < 1 || index > n) vb::raise(vb::ErrIllegalCall);
  list.removeAt(index - 1);
  if (index < n && n > 1) {
    list.insert(index - 1, item);
  } else {
    list.append(item);
  }
}

}  // namespace modCollection
