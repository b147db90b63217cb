/*
 * Stands in for the main window and the result list at once, and keeps what a job sends them in
 * order of arrival. Constructing it installs both hooks and destroying it clears them, so it has
 * to live as long as the job it watches.
 */
#pragma once
// Watches what the library's long jobs would show: splash lines, status texts, list items.

#include "core/UiHooks.h"
#include "library/BrowserHooks.h"
#include "library/modDB.h"

#include <QStringList>
#include <QVector>

namespace testing_support {

class ScanRecorder : public app::MainWindowHooks, public library::BrowserHooks {
public:
  ScanRecorder() {
    app::setHooks(this);
    library::setBrowserHooks(this);
  }
  ~ScanRecorder() override {
    // Null is set, not the hooks from before, so recorders must not be nested.
    app::setHooks(nullptr);
    library::setBrowserHooks(nullptr);
  }

  void setStatusText(int panel, const QString& text) override {
    // Texts for other panels are dropped.
    if (panel == 1) status << text;
  }
  void setSplashStatus(const QString& text) override { splash << text; }
  void showPercent(const QString&) override {}
  void unloadAndEnd() override {}

  void displaySQLResults() override { ++displays; }
  void addListViewItem(const RecordInfo& record, bool) override { listItems << record; }
  void clearListItems() override {
    listItems.clear();
    ++clears;
  }

  // The lines that begin with the prefix.
  QStringList splashStartingWith(const QString& prefix) const {
    QStringList lines;
    for (const QString& line : splash)
      if (line.startsWith(prefix)) lines << line;
    return lines;
  }

  QStringList splash;
  QStringList status;
  QVector<RecordInfo> listItems;
  int displays = 0;
  int clears = 0;
};

}  // namespace testing_support
