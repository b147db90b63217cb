#include "browser/LibraryHooks.h"

#include "browser/ReportListView.h"
#include "browser/modListViewEnh.h"
#include "browser/modListview.h"
#include "browser/modTreeview.h"
#include "library/BrowserHooks.h"

#include <QApplication>

namespace browser {

namespace {

class Hooks : public library::BrowserHooks {
public:
  void displaySQLResults() override { modListview::Display_SQLResults(); }
  void addListViewItem(const RecordInfo& record, bool withFolder) override {
    modListview::Add_ListViewItem(record, 59, true, true, withFolder);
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
    modTreeview::Add_Child(parentKey, parentKey + QLatin1Char('\\') + modTreeview::keySegment(value), text, image);
  }
  void beep() override { QApplication::beep(); }
};

}  // namespace

void installLibraryHooks() {
  static Hooks hooks;
  library::setBrowserHooks(&hooks);
}

}  // namespace browser
