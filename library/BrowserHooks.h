#pragma once
// What the library store needs of the browser's result list and category tree, behind a small
// interface so that the library links no widgets: the browser installs its implementation when
// the main window is built; without one every call does nothing.
//
// The calls stand for these routines of the browser:
//   displaySQLResults()            modListview::Display_SQLResults(), every argument left out
//   addListViewItem(r, withFolder) modListview::Add_ListViewItem(r) with its defaults and the
//                                  folder column as asked
//   clearListItems()               the result list's items removed (columns stay)
//   setListSorted(on)              the result list's automatic sorting switched on or off
//   resizeListColumns()            modListViewEnh::EnhListView_ResizeColumns(list, false)
//   addTreeValue(parent, v, t, i)  modTreeview::Add_Child(parent, parent & "\" & v, t, i), the
//                                  value v put into its key segment by the tree's own rule, so
//                                  a "\" inside a value does not add a segment
//   beep()                         the system beep

#include <QString>

struct RecordInfo;

namespace library {

class BrowserHooks {
public:
  virtual ~BrowserHooks() = default;
  virtual void displaySQLResults() {}
  virtual void addListViewItem(const RecordInfo& record, bool withFolder) {}
  virtual void clearListItems() {}
  virtual void setListSorted(bool on) {}
  virtual void resizeListColumns() {}
  virtual void addTreeValue(const QString& parentKey, const QString& value, const QString& text, int image) {}
  virtual void beep() {}
};

// The hooks in use; a do-nothing set until the browser installs its own.
BrowserHooks& browserHooks();
// Installs h (nullptr for none); the caller keeps ownership.
void setBrowserHooks(BrowserHooks* h);

}  // namespace library
