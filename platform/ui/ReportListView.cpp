/*
 * Shows a flat list of rows and columns on a tree view, whose rows may leave their texts in a
 * source until they are drawn or read. Added items wait in a pending list and enter the model
 * together, at the next turn of the event loop or when a method that needs the rows flushes them.
 * Items and columns are numbered from 1 for callers and from 0 in the model, except the sort key,
 * which is 0-based throughout. Sorting moves the rows themselves, so an item's number holds only
 * until the next sort, insertion or removal.
 */
#include "platform/ui/ReportListView.h"

#include "platform/ui/ImageList.h"
#include "platform/ui/PlainToolTip.h"
#include "platform/base/VbError.h"
#include "platform/ui/Twips.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace browser {

// Holds the shown rows, the pending ones and the keys in use. A row whose sourceRow is 0 or more
// is only a number into the view's source, with its icon and check mark beside it; making the row
// copies its key and texts and sets sourceRow to -1, after which the source is no longer asked for
// it.
class ListItemsModel : public QAbstractTableModel {
public:
  explicit ListItemsModel(ReportListView* view) : QAbstractTableModel(view), view_(view) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(headers.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rows.size()) return QVariant();
    // Whatever the role, asking makes the row, so drawing any cell copies the whole row out of the
    // source.
    const ListItem& it = made(index.row());
    const int c = index.column();
    switch (role) {
      case Qt::DisplayRole:
        // Model column 0 is cell column 1, the item's own text; model column 1 is cell column 2,
        // its first sub-item.
        return cell(it, c + 1);
      case Qt::ToolTipRole:
        return ui::plainToolTip(cell(it, c + 1));
      case Qt::DecorationRole:
        if (c == 0 && view_->images_ && it.smallIcon > 0) return view_->images_->icon(it.smallIcon);
        return QVariant();
      case Qt::CheckStateRole:
        if (c == 0 && view_->checkboxes_) return it.checked ? Qt::Checked : Qt::Unchecked;
        return QVariant();
      default:
        return QVariant();
    }
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0) return false;
    // A click on a check box arrives here through the delegate, while setChecked writes the row
    // directly; both announce the change.
    rows[index.row()].checked = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QAbstractTableModel::flags(index) | Qt::ItemNeverHasChildren;
    if (index.column() == 0 && view_->checkboxes_) f |= Qt::ItemIsUserCheckable;
    return f;
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers.size())
      return headers[section];
    return QVariant();
  }

  static QString cell(const ListItem& it, int column) {
    if (column == 1) return it.text;
    // Column 2 is sub-item 0. A row with fewer sub-items than the list has columns gives empty
    // text for the rest.
    const int s = column - 2;
    return (s >= 0 && s < it.subItems.size()) ? it.subItems[s] : QString();
  }

  // The text of a column of row r, from the source without making the item when it is not made.
  QString cellOf(int r, int column) const {
    const ListItem& it = rows[r];
    if (it.sourceRow < 0 || !view_->source_) return cell(it, column);
    // A source with 3 sub-items has texts in columns 1 to 4.
    if (column < 1 || column > view_->source_->subItemCount() + 1) return QString();
    return view_->source_->text(it.sourceRow, column);
  }

  // Row r with its key and texts made (kept from then on: a row once drawn or read stays made).
  const ListItem& made(int r) const {
    // Views ask through const calls, so the row is filled in place behind the const. What it shows
    // stays the same, so no change is announced.
    ListItem& it = const_cast<ListItem&>(rows[r]);
    if (it.sourceRow >= 0 && view_->source_) makeFromSource(*view_->source_, it);
    return it;
  }

  static void makeFromSource(const ItemSource& source, ListItem& it) {
    const int row = it.sourceRow;
    it.key = source.key(row);
    it.text = source.text(row, 1);
    const int subs = source.subItemCount();
    it.subItems.clear();
    it.subItems.reserve(subs);
    for (int c = 2; c <= subs + 1; ++c) it.subItems.append(source.text(row, c));
    // From here on the row stands on its own and its place in the source is forgotten.
    it.sourceRow = -1;
  }

  // Makes the rows that still lean on the source, pending ones included, before another source
  // takes its place; a sourceRow left over would be looked up in the wrong source.
  void makeAll(const ItemSource& source) {
    for (ListItem& it : rows)
      if (it.sourceRow >= 0) makeFromSource(source, it);
    for (ListItem& it : pending)
      if (it.sourceRow >= 0) makeFromSource(source, it);
  }

  void appendRows(QVector<ListItem>& more) {
    if (more.isEmpty()) return;
    const int first = static_cast<int>(rows.size());
    // The last row is inclusive: 3 rows added to 10 are announced as 10 to 12.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(more.size()) - 1);
    rows.append(std::move(more));
    // A moved-from vector has no promised content; clearing it leaves the caller's pending list
    // empty for the next items.
    more.clear();
    endInsertRows();
  }

  // Puts the rows in the order of the column's text, without regard to case; equal texts keep
  // their order. Selection and current item follow their rows.
  void sortRows(int column, Qt::SortOrder order) {
    const int n = static_cast<int>(rows.size());
    if (n < 2) return;
    QVector<int> perm(n);
    std::iota(perm.begin(), perm.end(), 0);
    QVector<QString> texts(n);
    // The texts are fetched once, not at each comparison, and through cellOf, so that sorting a
    // long list makes none of its rows.
    for (int i = 0; i < n; ++i) texts[i] = cellOf(i, column + 1);
    if (order == Qt::AscendingOrder)
      std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
        return QString::compare(texts[a], texts[b], Qt::CaseInsensitive) < 0;
      });
    else
      std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
        // The operands are swapped instead of the result being reversed, which would turn equal
        // texts round.
        return QString::compare(texts[b], texts[a], Qt::CaseInsensitive) < 0;
      });
    // Must come before the rows move: the selection and the view note their places at this signal
    // and find them again at layoutChanged.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QVector<ListItem> sortedRows;
    sortedRows.reserve(n);
    QVector<int> newRowOf(n);
    for (int i = 0; i < n; ++i) {
      // perm gives the old row for each new place, newRowOf the reverse. Rows "b", "c", "a" sort
      // with perm 2, 0, 1 and newRowOf 1, 2, 0, so an index on "b" moves from row 0 to row 1.
      newRowOf[perm[i]] = i;
      sortedRows.append(std::move(rows[perm[i]]));
    }
    rows = std::move(sortedRows);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& idx : before) after.append(index(newRowOf[idx.row()], idx.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  }

  void addHeaders(const QStringList& texts) {
    if (texts.isEmpty()) return;
    const int c = static_cast<int>(headers.size());
    beginInsertColumns(QModelIndex(), c, c + static_cast<int>(texts.size()) - 1);
    headers.append(texts);
    endInsertColumns();
  }

  void removeHeaders() {
    const int c = static_cast<int>(headers.size());
    if (c == 0) return;
    beginRemoveColumns(QModelIndex(), 0, c - 1);
    headers.clear();
    endRemoveColumns();
  }

  void changedRows(int first, int last, const QList<int>& roles) {
    // An empty list arrives as 0 to -1 and sends nothing. Only column 0 is announced, since that
    // is where the check boxes are.
    if (first <= last) Q_EMIT dataChanged(index(first, 0), index(last, 0), roles);
  }

  void removeRowAt(int r) {
    beginRemoveRows(QModelIndex(), r, r);
    rows.removeAt(r);
    endRemoveRows();
  }

  // Clears the shown rows only; clearItems empties the pending items and the keys itself.
  void resetAll() {
    beginResetModel();
    rows.clear();
    endResetModel();
  }

  QVector<ListItem> rows;
  // Unknown to the view until appendRows moves them into rows, as rowCount leaves them out.
  QVector<ListItem> pending;
  QVector<QString> pendingSelected;  // keys of pending items to select when shown
  // Keys of shown and pending items alike, so that addItem can refuse a duplicate before it is
  // shown. Adding rows from a source does not fill it until keepSourceKeys has run.
  QSet<QString> keys;
  QStringList headers;

private:
  ReportListView* view_;
};

namespace {

// The style draws a row's check box on the base colour of the list's palette. A skin lays a
// picture there instead, which has no colour of its own: the box came out as a black square.
// Boxes are drawn on the base colour every list of the program has.
class RowDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if ((option->features & QStyleOptionViewItem::HasCheckIndicator) &&
        option->palette.base().style() != Qt::SolidPattern)
      option->palette.setBrush(QPalette::Base, QApplication::palette(option->widget).base());
  }
};

}  // namespace

// Makes a flat list of the tree: no branches, whole rows selected. Qt's own sorting stays off; a
// click on a header is only reported, and the order changes through the sort setters.
ReportListView::ReportListView(QWidget* parent) : QTreeView(parent), model_(new ListItemsModel(this)) {
  setModel(model_);
  setItemDelegate(new RowDelegate(this));
  setRootIsDecorated(false);
  setItemsExpandable(false);
  // One row's height then serves for all. Measuring each row would go through data and make the
  // whole list from its source.
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSortingEnabled(false);
  header()->setStretchLastSection(false);
  header()->setSectionsClickable(true);
  header()->setSectionResizeMode(QHeaderView::Interactive);
  // A header added without a width gets the list control's default of 1440 twips.
  header()->setDefaultSectionSize(96);
  header()->setMinimumSectionSize(1);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int logical) { Q_EMIT columnClicked(logical + 1); });
  // A column the user drags keeps the width it was given.
  connect(header(), &QHeaderView::sectionResized, this, [this](int logical, int, int) {
    // sizingColumns_ tells the list's own resizing from other changes, and 0 means no automatic
    // width. The bound covers a signal that comes while addColumns has added the headers but not
    // yet their widths.
    if (!sizingColumns_ && logical < autoWidths_.size()) autoWidths_[logical] = 0;
  });
}

ReportListView::~ReportListView() = default;

void ReportListView::setImageList(const ImageList* images) {
  images_ = images;
  viewport()->update();
}

int ReportListView::columnCount() const { return static_cast<int>(model_->headers.size()); }

void ReportListView::addColumn(const QString& text) { addColumns({text}); }

void ReportListView::addColumns(const QStringList& texts) {
  const int first = columnCount();
  model_->addHeaders(texts);
  // Grown before the sections are sized, so that each column has its entry; a new entry is 0, no
  // automatic width.
  autoWidths_.resize(columnCount());
  for (int c = first; c < columnCount(); ++c) resizeSectionQuietly(c, header()->defaultSectionSize());
}

// Other titles replace the columns. The same titles keep them, and only the order, visibility and
// widths go back to their first state.
void ReportListView::setColumns(const QStringList& texts) {
  if (texts != model_->headers) {
    clearColumns();
    addColumns(texts);
    return;
  }
  QHeaderView* h = header();
  for (int c = 0; c < columnCount(); ++c) {
    // Goes from left to right: moving a section to place c shifts only those from c on, so the
    // places already settled stay. With C, A, B shown, A moves to 0, then B to 1, and C is left at
    // 2.
    if (h->visualIndex(c) != c) h->moveSection(h->visualIndex(c), c);
    h->setSectionHidden(c, false);
    resizeSectionQuietly(c, h->defaultSectionSize());
  }
  autoWidths_.fill(0);
}

void ReportListView::clearColumns() {
  model_->removeHeaders();
  autoWidths_.clear();
}

QString ReportListView::columnText(int column) const {
  // raise must not return, as the index is used unchecked right after it; the item methods below
  // rely on the same.
  if (column < 1 || column > columnCount()) vb::raise(vb::ErrSubscript);
  return model_->headers[column - 1];
}

double ReportListView::columnWidthTwips(int column) const {
  if (column < 1 || column > columnCount()) vb::raise(vb::ErrSubscript);
  return ui::pixelsToTwips(header()->sectionSize(column - 1));
}

// Resizes without sizingColumns_, so a change of width here also ends the column's automatic
// width, just as a drag by the user does.
void ReportListView::setColumnWidthTwips(int column, double twips) {
  if (column < 1 || column > columnCount()) vb::raise(vb::ErrSubscript);
  // Rounded up, so that a width set from a text length is never below it.
  header()->resizeSection(column - 1, static_cast<int>(std::ceil(ui::twipsToPixels(twips) - 1e-9)));
}

// The wanted width is kept whole and only the shown one is limited to half the list. In a list 400
// pixels wide a wanted 300 shows as 200; once the list is 700 wide, resizeEvent gives the column
// its 300.
void ReportListView::setAutoColumnWidthTwips(int column, double twips) {
  if (column < 1 || column > columnCount()) vb::raise(vb::ErrSubscript);
  // At 15 twips a pixel, 1441 twips are 96.07 pixels and become 97; the tiny amount taken off
  // keeps an exact 1440 at 96 when the division comes out a hair too high.
  const int wanted = static_cast<int>(std::ceil(ui::twipsToPixels(twips) - 1e-9));
  autoWidths_[column - 1] = wanted;
  const int width = std::min(wanted, autoWidthLimit());
  // Only widens: a column already this wide or wider stays, while resizeEvent may also narrow it.
  if (header()->sectionSize(column - 1) < width) resizeSectionQuietly(column - 1, width);
}

int ReportListView::autoWidthLimit() const { return std::max(1, width() / 2); }

void ReportListView::resizeSectionQuietly(int logical, int pixels) {
  // The header sends sectionResized before resizeSection returns, so the flag needs to be up for
  // this one call only.
  sizingColumns_ = true;
  header()->resizeSection(logical, pixels);
  sizingColumns_ = false;
}

void ReportListView::resizeEvent(QResizeEvent* event) {
  QTreeView::resizeEvent(event);
  const int limit = autoWidthLimit();
  for (int c = 0; c < autoWidths_.size(); ++c)
    if (autoWidths_[c] > 0) resizeSectionQuietly(c, std::min(autoWidths_[c], limit));
}

int ReportListView::itemCount() const {
  flush();
  return static_cast<int>(model_->rows.size());
}

// Returns false and adds nothing when the key set already holds the key. An item with an empty key
// is always added, but select then has no effect, since the selection to come is remembered by
// key.
bool ReportListView::addItem(ListItem item, bool select) {
  if (!item.key.isEmpty()) {
    // An item added beside the items of a source is checked against their keys too; they are
    // gathered once, at the first such item.
    keepSourceKeys();
    if (model_->keys.contains(item.key)) return false;
    model_->keys.insert(item.key);
    if (select) model_->pendingSelected.append(item.key);
  }
  model_->pending.append(std::move(item));
  scheduleFlush();
  return true;
}

// The row keeps its place, even in a sorted list, and its check mark. Returns false for a number
// out of range or a new key that is already held; keeping the old key is allowed.
bool ReportListView::replaceItem(int index, ListItem item) {
  flush();
  if (index < 1 || index > model_->rows.size()) return false;
  // Before the row is made below, because keys are gathered only from rows that still have their
  // sourceRow.
  keepSourceKeys();
  const int r = index - 1;
  const QString oldKey = model_->made(r).key;
  if (item.key != oldKey) {
    if (!item.key.isEmpty() && model_->keys.contains(item.key)) return false;
    model_->keys.remove(oldKey);
    if (!item.key.isEmpty()) model_->keys.insert(item.key);
  }
  item.checked = model_->rows[r].checked;
  // Whatever number the caller's item carries, this row is no longer read from the source.
  item.sourceRow = -1;
  model_->rows[r] = std::move(item);
  Q_EMIT model_->dataChanged(model_->index(r, 0), model_->index(r, std::max(0, model_->columnCount() - 1)));
  return true;
}

bool ReportListView::removeItem(int index) {
  flush();
  if (index < 1 || index > model_->rows.size()) return false;
  keepSourceKeys();
  // Before the row goes, as the key is looked up by the row's number.
  model_->keys.remove(itemKey(index));
  model_->removeRowAt(index - 1);
  return true;
}

// Leaves the columns and the sort settings as they are. The rows go before the source they read
// from, and a flush still scheduled finds nothing pending and ends.
void ReportListView::clearItems() {
  model_->pending.clear();
  model_->pendingSelected.clear();
  model_->keys.clear();
  model_->resetAll();
  source_.reset();
  sourceKeysKept_ = false;
}

void ReportListView::reserve(int items) {
  model_->keys.reserve(items);
  model_->pending.reserve(items);
}

// Asking a source for a key per row is put off until an item with a key is added, or one is
// replaced or removed. Once it has run, addSourceItems enters the keys of further rows as they
// come.
void ReportListView::keepSourceKeys() {
  if (!source_ || sourceKeysKept_) return;
  for (const QVector<ListItem>* items : {&model_->rows, &model_->pending})
    for (const ListItem& it : *items)
      if (it.sourceRow >= 0) model_->keys.insert(source_->key(it.sourceRow));
  sourceKeysKept_ = true;
}

// Rows carry only a number, so the list can read from one source at a time. A change of source
// first makes the rows of the old one. Unlike addItem, this refuses no row for its key.
void ReportListView::addSourceItems(const std::shared_ptr<const ItemSource>& source, const QVector<int>& rows,
                                    int smallIcon) {
  if (!source || rows.isEmpty()) return;
  if (source_ != source) {
    if (source_) {
      // Keys first: makeAll clears the sourceRow by which the rows are found here.
      keepSourceKeys();
      model_->makeAll(*source_);
    }
    source_ = source;
    sourceKeysKept_ = false;
  }
  for (int row : rows) {
    ListItem& it = model_->pending.emplace_back();
    it.sourceRow = row;
    it.smallIcon = smallIcon;
    if (sourceKeysKept_) model_->keys.insert(source->key(row));
  }
  scheduleFlush();
}

// Makes the row. The reference points into the model's rows and holds only until they are next
// added to, removed, sorted or cleared; cellText, itemKey and textLength read a row without making
// it.
const ListItem& ReportListView::item(int index) const {
  flush();
  if (index < 1 || index > model_->rows.size()) vb::raise(vb::ErrSubscript);
  return model_->made(index - 1);
}

QString ReportListView::cellText(int index, int column) const {
  flush();
  if (index < 1 || index > model_->rows.size()) vb::raise(vb::ErrSubscript);
  return model_->cellOf(index - 1, column);
}

QString ReportListView::itemKey(int index) const {
  flush();
  if (index < 1 || index > model_->rows.size()) vb::raise(vb::ErrSubscript);
  const ListItem& it = model_->rows[index - 1];
  return it.sourceRow >= 0 && source_ ? source_->key(it.sourceRow) : it.key;
}

int ReportListView::textLength(int index, int column) const {
  flush();
  if (index < 1 || index > model_->rows.size()) vb::raise(vb::ErrSubscript);
  const ListItem& it = model_->rows[index - 1];
  if (it.sourceRow >= 0 && source_)
    return column >= 1 && column <= source_->subItemCount() + 1 ? source_->textLength(it.sourceRow, column) : 0;
  return int(ListItemsModel::cell(it, column).size());
}

// Entry 0 of the result is unused, so that entry c belongs to column c. The source fills its
// lengths from 0, column 1 first, and the buffer has room for its sub-items and the text. With 2
// sub-items in a list of 5 columns, source rows count towards columns 1 to 3 only.
QVector<int> ReportListView::longestTextLengths() const {
  flush();
  const int columns = columnCount();
  std::vector<int> longest(columns + 1, 0);
  const ItemSource* source = source_.get();
  const int sourceColumns = source ? std::min(columns, source->subItemCount() + 1) : 0;
  std::vector<int> lengths(source ? source->subItemCount() + 1 : 0);
  const QVector<ListItem>& rows = model_->rows;
  for (const ListItem& it : rows) {
    if (it.sourceRow >= 0 && source) {
      source->textLengths(it.sourceRow, lengths.data());
      for (int c = 1; c <= sourceColumns; ++c) longest[c] = std::max(longest[c], lengths[c - 1]);
    } else {
      for (int c = 1; c <= columns; ++c) longest[c] = std::max(longest[c], int(ListItemsModel::cell(it, c).size()));
    }
  }
  return QVector<int>(longest.begin(), longest.end());
}

bool ReportListView::isSelected(int index) const {
  flush();
  if (index < 1 || index > model_->rows.size()) vb::raise(vb::ErrSubscript);
  return selectionModel()->isSelected(model_->index(index - 1, 0));
}

void ReportListView::setSelected(int index, bool selected) {
  flush();
  if (index < 1 || index > model_->rows.size()) vb::raise(vb::ErrSubscript);
  selectionModel()->select(model_->index(index - 1, 0), (selected ? QItemSelectionModel::Select
                                                                   : QItemSelectionModel::Deselect) |
                                                          QItemSelectionModel::Rows);
}

QVector<int> ReportListView::selectedItemIndexes() const {
  flush();
  // From the selection's ranges, not from every row: a click on one row of a long list reads
  // that one row.
  const int n = static_cast<int>(model_->rows.size());
  QVector<int> out;
  for (const QItemSelectionRange& r : selectionModel()->selection())
    for (int row = std::max(r.top(), 0); row <= r.bottom() && row < n; ++row) out.append(row + 1);
  std::sort(out.begin(), out.end());
  // A row found in two ranges counts once: 0-based ranges 4 to 5 and 1 to 4 give 5, 6, 2, 3, 4, 5,
  // which end as 2 to 6.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The current row may be unselected, as after a Ctrl+click that takes it out of the selection;
// then the topmost selected row is given, or 0 when there is none.
int ReportListView::selectedItem() const {
  flush();
  const QModelIndex cur = currentIndex();
  if (cur.isValid() && selectionModel()->isSelected(model_->index(cur.row(), 0))) return cur.row() + 1;
  const QVector<int> sel = selectedItemIndexes();
  return sel.isEmpty() ? 0 : sel.first();
}

void ReportListView::setCheckboxes(bool on) {
  if (on == checkboxes_) return;
  // Set before the change is announced, as data and flags read it when the view asks again.
  checkboxes_ = on;
  flush();
  model_->changedRows(0, static_cast<int>(model_->rows.size()) - 1, {Qt::CheckStateRole});
  viewport()->update();
}

bool ReportListView::isChecked(int index) const {
  flush();
  if (index < 1 || index > model_->rows.size()) vb::raise(vb::ErrSubscript);
  return model_->rows[index - 1].checked;
}

void ReportListView::setChecked(int index, bool checked) {
  flush();
  if (index < 1 || index > model_->rows.size()) vb::raise(vb::ErrSubscript);
  model_->rows[index - 1].checked = checked;
  model_->changedRows(index - 1, index - 1, {Qt::CheckStateRole});
}

void ReportListView::setAllChecked(bool checked) {
  flush();
  if (model_->rows.isEmpty()) return;
  for (ListItem& row : model_->rows) row.checked = checked;
  // One signal for the whole range instead of one for each row.
  model_->changedRows(0, static_cast<int>(model_->rows.size()) - 1, {Qt::CheckStateRole});
}

void ReportListView::setGridLines(bool on) {
  setStyleSheet(on ? QStringLiteral("QTreeView::item { border-right: 1px solid #d8d8d8; border-bottom: 1px solid #d8d8d8; }")
                   : QString());
  // A style sheet fixes the palettes it finds and puts them back when it goes: the picture
  // set since is set again.
  applyBackgroundPicture();
}

void ReportListView::setBackgroundPicture(const QPixmap& picture) {
  background_ = picture;
  applyBackgroundPicture();
}

void ReportListView::applyBackgroundPicture() {
  if (background_.isNull()) return;
  // The rows are drawn over the viewport, which fills itself from its own palette; a palette the
  // list hands down does not reach it once the viewport has one of its own (a style sheet gives
  // it one), so both are set.
  for (QWidget* w : {static_cast<QWidget*>(this), viewport()}) {
    QPalette p = w->palette();
    p.setBrush(QPalette::Base, QBrush(background_));
    w->setPalette(p);
  }
  viewport()->setAutoFillBackground(true);
  viewport()->update();
}

// Turning sorting off leaves the rows as they stand; the order they were added in is not kept.
void ReportListView::setSorted(bool on) {
  if (on == sorted_) return;
  sorted_ = on;
  header()->setSortIndicatorShown(on);
  resort();
}

// Counts from 0, unlike the number columnClicked reports: a click on the first header gives 1 and
// sorts with key 0.
void ReportListView::setSortKey(int column) {
  if (column == sortKey_) return;
  sortKey_ = column;
  resort();
}

void ReportListView::setSortOrder(Qt::SortOrder order) {
  if (order == sortOrder_) return;
  sortOrder_ = order;
  resort();
}

// Changes all three settings with one sort, where the separate setters could sort a long list
// three times.
void ReportListView::setSorting(bool on, int column, Qt::SortOrder order) {
  if (on == sorted_ && column == sortKey_ && order == sortOrder_) return;
  sorted_ = on;
  sortKey_ = column;
  sortOrder_ = order;
  header()->setSortIndicatorShown(on);
  resort();
}

void ReportListView::resort() {
  // Takes the pending rows in first, so that they are sorted with the rest; the callers have
  // already stored the new settings.
  flush();
  if (!sorted_) return;
  header()->setSortIndicator(sortKey_, sortOrder_);
  model_->sortRows(sortKey_, sortOrder_);
}

// Holds back the timed flush while it lives. Batches may nest, as holds_ counts them, and the last
// one to end flushes at once. A method that reads rows still flushes within a batch.
ReportListView::Batch::Batch(ReportListView& list) : list_(list) { ++list_.holds_; }

ReportListView::Batch::~Batch() {
  if (--list_.holds_ == 0) list_.doFlush();
}

// Const so that getters can call it: the pending items already belong to the list, only the view
// has not seen them.
void ReportListView::flush() const { const_cast<ReportListView*>(this)->doFlush(); }

void ReportListView::scheduleFlush() {
  if (flushScheduled_) return;
  flushScheduled_ = true;
  // Runs when control is back in the event loop, so a loop that adds a thousand items costs one
  // insertion and one sort. The flag drops first, so that items added during the flush can
  // schedule another. With a batch open nothing happens here, and the batch's end flushes.
  QTimer::singleShot(0, this, [this] {
    flushScheduled_ = false;
    if (holds_ == 0) doFlush();
  });
}

void ReportListView::doFlush() {
  if (model_->pending.isEmpty()) return;
  const int first = static_cast<int>(model_->rows.size());
  model_->appendRows(model_->pending);
  if (!model_->pendingSelected.isEmpty()) {
    // Only keys that are not empty get here, so a source row not yet made, whose key is empty, is
    // never matched.
    QSet<QString> wanted(model_->pendingSelected.begin(), model_->pendingSelected.end());
    model_->pendingSelected.clear();
    QItemSelection sel;
    for (int r = first; r < model_->rows.size(); ++r)
      if (wanted.contains(model_->rows[r].key)) sel.select(model_->index(r, 0), model_->index(r, 0));
    // Selected before the sort, while the new rows are still those from first on; sortRows then
    // carries the selection along. Rows selected earlier stay selected.
    selectionModel()->select(sel, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  if (sorted_) model_->sortRows(sortKey_, sortOrder_);
}

void ReportListView::keyPressEvent(QKeyEvent* event) {
  // Sent before the tree acts on the key, so a handler still sees the selection and current row
  // from before it.
  Q_EMIT keyDown(virtualKeyCode(event), shiftState(event->modifiers()));
  QTreeView::keyPressEvent(event);
}

void ReportListView::mousePressEvent(QMouseEvent* event) {
  QTreeView::mousePressEvent(event);
  // Sent after the tree has handled the press, so a handler, such as one that opens a menu, finds
  // the clicked row already selected.
  Q_EMIT mouseDown(mouseButtonCode(event->button()), shiftState(event->modifiers()), event->globalPosition().toPoint());
}

// Turns a Qt key into the Windows virtual key number. A key not named here gives 0 when it is a
// character below 0x100 and otherwise keeps Qt's number.
int virtualKeyCode(const QKeyEvent* event) {
  const int k = event->key();
  const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;  // 65..90, as the virtual keys
  // Qt gives both rows of digits the same key and only the modifier tells them apart: 5 is 53 on
  // the main keys and 96 + 5 = 101 on the keypad.
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return keypad ? 96 + (k - Qt::Key_0) : k;
  switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Asterisk: return keypad ? 106 : k;
    // Away from the keypad "+" and "=" both give 187, as they share one key on a US keyboard.
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_QuoteLeft: return 192;
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_Backslash: return 220;
    case Qt::Key_BracketRight: return 221;
    case Qt::Key_Apostrophe: return 222;
    default: break;
  }
  // F1 is 112, so F5 is 116 and F24 is 135.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
  // Any other character would read as a virtual key it is not ("." as Delete, "'" as Right).
  return k < 0x100 ? 0 : k;
}

int mouseButtonCode(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    // Further buttons, such as back and forward, have no code.
    default: return 0;
  }
}

// The values are bits that add up: Shift with Alt gives 5, all three 7.
int shiftState(Qt::KeyboardModifiers modifiers) {
  int s = 0;
  if (modifiers.testFlag(Qt::ShiftModifier)) s |= 1;
  if (modifiers.testFlag(Qt::ControlModifier)) s |= 2;
  if (modifiers.testFlag(Qt::AltModifier)) s |= 4;
  return s;
}

}  // namespace browser
