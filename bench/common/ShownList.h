#pragma once
// The result list as the main window shows it, for the benchmarks that fill it: a shown
// 900x600 list with its image list, and a status bar whose panels take the fill's texts.

#include "browser/modListview.h"
#include "core/UiHooks.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ReportListView.h"
#include "platform/ui/StatusPanels.h"

namespace bench {

struct StatusBarHooks : app::MainWindowHooks {
  ui::StatusPanels bar{5};
  void setStatusText(int panel, const QString& text) override { bar.setPanelText(panel, text); }
  void setSplashStatus(const QString&) override {}
  void showPercent(const QString&) override {}
  void unloadAndEnd() override {}
};

// Installs the status bar hooks and shows the list the fills write into; both live until the
// program ends.
inline browser::ReportListView* showResultList() {
  app::setHooks(new StatusBarHooks);
  auto* list = new browser::ReportListView;
  list->setImageList(new browser::ImageList);
  list->resize(900, 600);
  list->show();
  modListview::setListView(list);
  return list;
}

}  // namespace bench
