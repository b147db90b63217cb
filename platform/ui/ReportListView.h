#pragma once
// A report-style list control for lists that can hold a whole library: items with a unique
// key, a text, sub-items, a small icon and a checked state, numbered from 1 in list order,
// shown through a model of our own (no widget per row). Sorting follows the control's own
// switch, sort column and direction, as a list control that keeps its items sorted while
// they are added.

#include <QPixmap>
#include <QStringList>
#include <QTreeView>
#include <QVector>

#include <memory>

namespace browser {

class ImageList;
class ListItemsModel;

struct ListItem {
  QString key;
  QString text;
  QStringList subItems;  // sub-item 1 is subItems[0]
  int smallIcon = 0;     // number in the image list; 0 for none
  bool checked = false;
  int sourceRow = -1;    // the row of the list's item source while key and texts are not made
};
}  // namespace browser
// Texts and numbers only: a long list grows and is sorted by moving items as their bytes.
Q_DECLARE_TYPEINFO(browser::ListItem, Q_RELOCATABLE_TYPE);
namespace browser {

// Where the items of a long list come from when they are not made one by one: the list keeps
// each item's row of the source (and its icon and checked state) and asks the source for the
// texts when they are drawn or read, so rows nobody looks at are never made.
class ItemSource {
public:
  virtual ~ItemSource() = default;
  // The key of the row's item.
  virtual QString key(int row) const = 0;
  // The text of column c of the row's item: the item's text for column 1, sub-item c - 1 after.
  virtual QString text(int row, int column) const = 0;
  // The length of that text, without making it where the source can tell.
  virtual int textLength(int row, int column) const { return int(text(row, column).size()); }
  // The lengths of all the row's texts at once: lengths[c - 1] for column c, 1 to
  // subItemCount() + 1.
  virtual void textLengths(int row, int* lengths) const {
    for (int c = 1; c <= subItemCount() + 1; ++c) lengths[c - 1] = textLength(row, c);
  }
  // The number of sub-items of every item.
  virtual int subItemCount() const = 0;
};

class ReportListView : public QTreeView {
  Q_OBJECT
public:
  explicit ReportListView(QWidget* parent = nullptr);
  ~ReportListView() override;

  void setImageList(const ImageList* images);

  // Column headers (1-based); a header's key is its text. Widths are in twips (15 a pixel).
  int columnCount() const;
  void addColumn(const QString& text);
  // Several headers at once, with one update of the header's layout.
  void addColumns(const QStringList& texts);
  // The headers become these, each at the default width, in its own place and without an
  // automatic width, as when all are removed and added again; when they are these already,
  // their sections are kept and only set back, so the header is not laid out again.
  void setColumns(const QStringList& texts);
  void clearColumns();
  QString columnText(int column) const;
  double columnWidthTwips(int column) const;
  void setColumnWidthTwips(int column, double twips);
  // A width sized to the column's contents: it never exceeds half the list's width and
  // never narrows the column. The column keeps following the list's width (up to the width
  // asked for) until the user drags it.
  void setAutoColumnWidthTwips(int column, double twips);

  // Items, 1-based in list order (the sorted order while sorting is on).
  int itemCount() const;
  // False, and nothing added, when the key is already in the list (an empty key is no key).
  bool addItem(ListItem item, bool select = false);
  void clearItems();
  // Room for that many items without growing, before a long fill.
  void reserve(int items);
  // Adds the items of rows of source, in this order, each with that icon; the list keeps the
  // source while it lists them. Their keys are not checked against the list's (the caller
  // passes distinct rows); an item added later is checked against them. A list shows items of
  // one source at a time: the items of an earlier source are made in full first.
  void addSourceItems(const std::shared_ptr<const ItemSource>& source, const QVector<int>& rows, int smallIcon);
  // The item, made in full (an item of the source is made when first asked for).
  const ListItem& item(int index) const;
  // Puts item in the place of item index (its position, selection and checked state stay);
  // false, and nothing changed, when another item already has the new key.
  bool replaceItem(int index, ListItem item);
  // Takes item index out of the list (the items after it move up one); false when there is none.
  bool removeItem(int index);
  // The text of column c of item index: the item's text for column 1, sub-item c - 1 after.
  QString cellText(int index, int column) const;
  // The item's key and the length of one of its texts, without making an item of the source.
  QString itemKey(int index) const;
  int textLength(int index, int column) const;
  // The length of the longest text of each column over all items: entry c for column c
  // (entry 0 unused), in one pass that makes no item of the source.
  QVector<int> longestTextLengths() const;

  bool isSelected(int index) const;
  void setSelected(int index, bool selected);
  // The selected items in list order.
  QVector<int> selectedItemIndexes() const;
  // The item holding the selection (the current item when it is selected, else the first
  // selected one); 0 when none is selected.
  int selectedItem() const;

  bool checkboxes() const { return checkboxes_; }
  void setCheckboxes(bool on);
  bool isChecked(int index) const;
  void setChecked(int index, bool checked);
  // Every item at once, with one update of the view.
  void setAllChecked(bool checked);
  void setGridLines(bool on);
  // A picture behind the rows (a skin's), tiled; kept through later changes of the grid lines.
  void setBackgroundPicture(const QPixmap& picture);

  bool sorted() const { return sorted_; }
  void setSorted(bool on);
  int sortKey() const { return sortKey_; }  // 0 = the first column
  void setSortKey(int column);
  Qt::SortOrder sortOrder() const { return sortOrder_; }
  void setSortOrder(Qt::SortOrder order);
  // All three at once, with one re-sort.
  void setSorting(bool on, int column, Qt::SortOrder order);

  // While a Batch lives, added items are kept back from the view and shown together when it
  // ends (one update instead of one per item).
  class Batch {
  public:
    explicit Batch(ReportListView& list);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

  private:
    ReportListView& list_;
  };

  // Shows the items added since the last update; every reading call does this first.
  void flush() const;

Q_SIGNALS:
  // The clicked header's 1-based index.
  void columnClicked(int column);
  // Key codes as the Windows virtual keys (46 Delete, 107 keypad plus, 109 keypad minus,
  // 27 Esc, letters and digits their character codes); shift holds 1 Shift, 2 Ctrl, 4 Alt.
  void keyDown(int keyCode, int shift);
  // Button 1 left, 2 right, 4 middle; emitted after the press has changed the selection.
  void mouseDown(int button, int shift, const QPoint& globalPos);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  friend class ListItemsModel;
  void doFlush();
  void scheduleFlush();
  // Puts the keys of the source's items into the list's key set (once).
  void keepSourceKeys();
  void resort();
  // Sets a section's width without counting as the user's drag.
  void resizeSectionQuietly(int logical, int pixels);
  int autoWidthLimit() const;
  void applyBackgroundPicture();

  ListItemsModel* model_;
  std::shared_ptr<const ItemSource> source_;
  bool sourceKeysKept_ = false;  // the keys of the source's items are in the list's key set
  const ImageList* images_ = nullptr;
  bool checkboxes_ = false;
  bool sorted_ = false;
  int sortKey_ = 0;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  int holds_ = 0;
  bool flushScheduled_ = false;
  // The automatic width asked for each column, in pixels; 0 for a column without one.
  QVector<int> autoWidths_;
  bool sizingColumns_ = false;
  QPixmap background_;
};

// The Windows virtual key code of a key event, as the list's and other key handlers test it.
int virtualKeyCode(const QKeyEvent* event);
// 1 Shift, 2 Ctrl, 4 Alt, added up.
int shiftState(Qt::KeyboardModifiers modifiers);
// 1 left, 2 right, 4 middle; 0 for any other button.
int mouseButtonCode(Qt::MouseButton button);

}  // namespace browser
