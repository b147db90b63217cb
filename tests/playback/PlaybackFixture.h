#pragma once
// The small library of the library tests with a real result list, for the playlist and play
// commands: the status bar, the recent lists and the dialogs are recorders.

#include "platform/ui/ImageList.h"
#include "platform/ui/ReportListView.h"
#include "browser/modListview.h"
#include "core/modMRU.h"
#include "tests/library/QueryFixture.h"

#include <QFile>

namespace testing_support {

// The recent lists as the main window keeps them, without menus.
struct RecordingRecentLists : modMRU::Host {
  QStringList files, playlists, views;  // newest first
  QStringList* recentList(modMRU::RecentList which) override {
    switch (which) {
      case modMRU::RecentList::Files: return &files;
      case modMRU::RecentList::Playlists: return &playlists;
      case modMRU::RecentList::Views: return &views;
    }
    return nullptr;
  }
  void showMenuItem(modMRU::RecentList, int, const QString&, const QString&) override {}
  void hideMenuItem(modMRU::RecentList, int) override {}
};

class PlaybackTest : public QueryTest {
protected:
  browser::ImageList images;
  browser::ReportListView list;
  RecordingRecentLists recent;
  ScriptedDialogs dialogs;

  void SetUp() override {
    QueryTest::SetUp();
    list.setImageList(&images);
    modListview::setListView(&list);
    modListview::Create_ListViewColumns();
    modMRU::setHost(&recent);
    modListview::SelectedFiles = {QString()};
    modListview::SelectedIDs = {0};
    modListview::DisplayedFiles = {QString()};
    modListview::ListedIDs = {0};
  }
  void TearDown() override {
    modMRU::setHost(nullptr);
    modListview::setListView(nullptr);
    QueryTest::TearDown();
  }

  // Lists the fixture tracks of the ids, in that order.
  void listTracks(const QVector<int>& ids) {
    for (int id : ids)
      for (const Track& t : fixtureTracks())
        if (t.id == id) {
          RecordInfo r;
          r.id = t.id;
          r.file = t.file;
          r.track = t.title;
          modListview::Add_ListViewItem(r);
        }
    list.flush();
  }
  QString status() const { return window.panels.value(1); }
  QByteArray bytes(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

}  // namespace testing_support
