/*
 * Routes the library store's calls to the browser's list and tree modules through one Hooks
 * object, which installLibraryHooks registers. Calls that act on the list itself first ask
 * modListview for it and do nothing while there is none.
 */
#include "browser/LibraryHooks.h"

#include "platform/ui/ReportListView.h"
#include "platform/ui/modListViewEnh.h"
#include "browser/modListview.h"
#include "browser/modTreeview.h"
#include "library/BrowserHooks.h"

#include <QApplication>
#include <QTimer>

namespace browser {

namespace {

class Hooks : public library::BrowserHooks {
public:
  void displaySQLResults() override { modListview::Display_SQLResults(); }
  void addListViewItem(const RecordInfo& record, bool withFolder) override {
    modListview::Add_ListViewItem(record, 59, true, true, withFolder);
    countWhenIdle();
  }
  void clearListItems() override {
    if (ReportListView* list = modListview::listView()) modListview::Clear_Listview(*list);
  }
  void setListSorted(bool on) override {
    if (ReportListView* list = modListview::listView()) list->setSorted(on);
  }
  void resizeListColumns() override {
    if (ReportListView* list = modListview::listView()) modListViewEnh::EnhListView_ResizeColumns(*list, false);
  }
  void addTreeValue(const QString& parentKey, const QString& value, const QString& text, int image) override {
    // Only the value goes through keySegment: parentKey is already a complete key, so its own
    // separators must stay as they are.
    modTreeview::Add_Child(parentKey, parentKey + QLatin1Char('\\') + modTreeview::keySegment(value), text, image);
  }
  void beep() override { QApplication::beep(); }

private:
  // The library's own fills add their rows one by one: the file count follows the list once
  // the fill is over, not at every row.
  void countWhenIdle() {
    // A thousand rows added in one go start one timer, and so cause one count.
    if (countPending_) return;
    countPending_ = true;
    QTimer::singleShot(0, qApp, [this] {
      // Reset before the count is shown, so a row added from then on can schedule the next one.
      countPending_ = false;
      if (ReportListView* list = modListview::listView()) modListview::Show_FileCount(list->itemCount());
    });
  }
  bool countPending_ = false;
};

}  // namespace

void installLibraryHooks() {
  // Static, because the library keeps the pointer and the timer captures this; both need the
  // object to outlive this call.
  static Hooks hooks;
  library::setBrowserHooks(&hooks);
}

}  // namespace browser
