/*
 * Keeps the two installed callbacks and runs the one asked for anew on each request, so no result
 * is cached here.
 */
#include "exports/ListRows.h"

namespace exports {

namespace {
ListSource& source() {
  // Built on first use, so static start-up order does not matter.
  static ListSource s;
  return s;
}
}  // namespace

void setListSource(ListSource s) { source() = std::move(s); }

QVector<ListRow> listRows() { return source() ? source()() : QVector<ListRow>(); }

}  // namespace exports

namespace exports {

namespace {
SelectionSource& selection() {
  static SelectionSource s;
  return s;
}
}  // namespace

void setSelectionSource(SelectionSource s) { selection() = std::move(s); }

QStringList selectedFiles() { return selection() ? selection()() : QStringList(); }

}  // namespace exports
