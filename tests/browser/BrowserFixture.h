/*
 * Gives browser tests a real list and tree wired into the program's global modules, with hooks
 * that record status text instead of driving a main window. SetUp attaches the widgets and empties
 * the shared result and selection lists; TearDown detaches them and closes the library. Tests then
 * fill the result list by hand or open a copy of the template library. A derived fixture must call
 * the base SetUp before it uses the tree.
 */
#pragma once
// The result list and the category tree as the main window has them, with a status bar the
// tests can read, in a fresh program folder.

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ReportListView.h"
#include "browser/modListview.h"
#include "browser/modTreeview.h"
#include "core/AppGlobals.h"
#include "core/UiHooks.h"
#include "library/BrowserHooks.h"
#include "library/modDB.h"
#include "platform/ui/StatusPanels.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace testing_support {

// Percent and quit requests do nothing, so tested code that asks the program to end does not stop
// the test run.
class StatusBarHooks : public app::MainWindowHooks {
public:
  ui::StatusPanels bar{5};
  QString splash;
  void setStatusText(int panel, const QString& text) override { bar.setPanelText(panel, text); }
  void setSplashStatus(const QString& text) override { splash = text; }
  void showPercent(const QString&) override {}
  void unloadAndEnd() override {}
};

class BrowserTest : public RootTest {
protected:
  void SetUp() override {
    savedLoaded_ = app::MainWindowLoaded;
    app::MainWindowLoaded = true;
    app::setHooks(&hooks);
    list.setImageList(&images);
    tree.setImageList(&images);
    modListview::setListView(&list);
    modTreeview::setTreeView(&tree);
    modTreeview::Setup_TreeCategories();
    // These lists are global and outlive a test, so leftovers would otherwise leak into the next
    // one.
    modDB::ResultRecords.clear();
    modListview::SelectedFiles.clear();
    modListview::SelectedIDs.clear();
    modListview::DisplayedFiles.clear();
    modListview::ListedIDs.clear();
  }
  void TearDown() override {
    // The modules were handed pointers to members of this fixture, so they are detached before
    // those members are destroyed.
    library::setBrowserHooks(nullptr);
    modListview::setListView(nullptr);
    modTreeview::setTreeView(nullptr);
    app::setHooks(nullptr);
    app::MainWindowLoaded = savedLoaded_;
    modDB::ResultRecords.clear();
    modDB::Close_Database();
  }

  QString panel(int n) const { return hooks.bar.panelText(n); }

  // A music file of `bytes` bytes under the program folder.
  QString musicFile(const QString& name, int bytes = 100) {
    // The content is only filler: the size is real, but there are no tags or audio to read.
    return root.write(QStringLiteral("music/") + name, QByteArray(bytes, 'x'));
  }

  static RecordInfo record(int id, const QString& file, const QString& artist = QString(), int playcount = 0,
                           int rating = 0) {
    RecordInfo r;
    r.id = id;
    r.file = file;
    r.artist = artist;
    r.track = QStringLiteral("Title %1").arg(id);
    r.album = QStringLiteral("Album");
    r.year = 1984;
    r.genre = QStringLiteral("Pop");
    r.TrackNumber = id;
    r.playcount = playcount;
    r.rating = rating;
    return r;
  }

  // ResultRecords with the records in slots 1..n.
  static void setResult(const QVector<RecordInfo>& rows) {
    // Slot 0 holds a default record because results count from 1: two rows give a size of 3, with
    // the records at 1 and 2.
    modDB::ResultRecords = QVector<RecordInfo>(1);
    modDB::ResultRecords += rows;
  }

  // A library from the template, opened as the program opens it.
  void openLibrary() {
    const QString path = root.file(QStringLiteral("db/vexodb.mdb"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), path));
    // QFile::copy carries the template's permissions over, so a read-only template would give a
    // library that can't be written.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(modDB::Open_Database(path));
  }

  // Members are destroyed in reverse order, so the list and tree go before the images and hooks
  // they were set up with.
  StatusBarHooks hooks;
  browser::ImageList images;
  browser::ReportListView list;
  browser::CategoryTree tree;

private:
  bool savedLoaded_ = false;
};

}  // namespace testing_support
