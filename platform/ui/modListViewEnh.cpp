#include "platform/ui/modListViewEnh.h"

#include "platform/ui/ReportListView.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbError.h"

#include <QVector>
#include <algorithm>

namespace modListViewEnh {

namespace {

// Twips per character, set on first use and kept for the life of the program.
double twipsPerChar = 0;

void showError(const QString& function) {
  const vb::ErrObject& e = vb::Err();
  ui::msgBox(QStringLiteral("Error") + QString::number(e.Number) + QLatin1Char('\t') + e.Description,
             QStringLiteral("Error in Function : ") + function, ui::Icon::Information);
}

}  // namespace

bool EnhListView_ResizeColumns(browser::ReportListView& list, bool showErrors) {
  try {
    if (twipsPerChar == 0) twipsPerChar = 80;
    const int items = list.itemCount();
    if (items == 0) return true;
    const int columns = list.columnCount();
    // The widest text of each column decides; widening cell by cell comes to the same. The
    // lengths are read without making the items a long list makes only when they are shown.
    const QVector<int> longest = list.longestTextLengths();
    for (int c = 1; c <= columns; ++c) {
      const double wanted = longest[c] * twipsPerChar;
      // The list caps the width at half its own, so one long text never pushes the others out.
      if (list.columnWidthTwips(c) < wanted) list.setAutoColumnWidthTwips(c, wanted);
    }
    return true;
  } catch (...) {
    vb::captureCurrentException();
    if (showErrors) showError(QStringLiteral("EnhListView_ResizeColumns"));
    vb::Err().Clear();
    return false;
  }
}

bool EnhListView_SortColumns(browser::ReportListView& list, int column, bool showErrors) {
  try {
    if (list.itemCount() == 0) return true;
    if (column < 1 || column > list.columnCount()) vb::raise(vb::ErrSubscript);
    list.setSorting(true, column - 1,
                    list.sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    return true;
  } catch (...) {
    vb::captureCurrentException();
    if (showErrors) showError(QStringLiteral("EnhListView_SortColumns"));
    vb::Err().Clear();
    return false;
  }
}

}  // namespace modListViewEnh
