/*
 * Runs the real main window over a temporary copy of a template database, so that tests can call
 * its handlers and read back what the user would see. SetUp opens the library and builds the tree;
 * a test then adds tracks, selects nodes or rows, and reads the list and the status bar. The view
 * history, the current SQL and the hooks are globals, so they are set up before each test and
 * cleared after it, or one test's views would reach the next.
 */
#pragma once
// The main window over a small library of real files, for the browsing and playlist commands.

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "browser/modListview.h"
#include "browser/modTreeview.h"
#include "core/AppGlobals.h"
#include "core/UiHooks.h"
#include "core/modIni.h"
#include "library/modDB.h"
#include "library/modDB_Categories.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "platform/db/SqlQuote.h"
#include "platform/ui/StatusPanels.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace testing_support {

class BrowsingTest : public RootTest {
protected:
  void SetUp() override {
    shell = std::make_unique<MainWindowShell>(&window);
    app::setHooks(shell.get());
    savedLoaded = app::MainWindowLoaded;
    app::MainWindowLoaded = true;
    app::RatingNames = modDB::StandardRatingNames();
    app::UserPlaylistFolder = root.file("playlists/tester/");
    QDir().mkpath(app::UserPlaylistFolder + "myplaylist");
    QDir().mkpath(app::UserPlaylistFolder + "auto");
    const QString library = root.file("db/vexodb.mdb");
    QDir().mkpath(root.file("db"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), library));
    // A copy takes over the template's permissions; a read-only template would otherwise leave a
    // database that can't take the inserts.
    QFile(library).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(modDB::Open_Database(library));
    // addTrack writes to tester_statstable by its literal name, so it relies on the user name
    // being "tester" here.
    ASSERT_TRUE(modDB::Create_UserTable(app::UserName));
    QDir().mkpath(root.file("dat"));
    modTreeview::Setup_TreeCategories();
    modTreeview::Setup_Treeview();
    modDB::ViewHistory.clear();
    modDB::ViewHistoryIndex = 0;
    modDB::CurrentViewSQL.clear();
  }
  void TearDown() override {
    // The hooks point at the shell without owning it, so they are taken back while it still
    // exists.
    app::setHooks(nullptr);
    app::MainWindowLoaded = savedLoaded;
    modDB::ResultRecords.clear();
    modDB::ViewHistory.clear();
    modDB::ViewHistoryIndex = 0;
    modDB::CurrentViewSQL.clear();
    modDB::Close_Database();
  }

  // Adds the track as the next id with a real file; answers the id.
  int addTrack(const QString& artist, const QString& album, const QString& genre, int year, int rating = 0,
               int playcount = 0, const QString& crc = QString()) {
    // Ids run from 1 without gaps, which is what lets fileOf find a path at id - 1.
    const int id = ++lastId;
    // The size grows with the id, 101 bytes for track 1 and 102 for track 2, so no two files are
    // alike.
    const QString file = root.write(QStringLiteral("music/%1.mp3").arg(id), QByteArray(100 + id, 'x'));
    modDB::MusicDB.execute(
        QStringLiteral("insert into mytable (ID, File, Artist, Track, Album, Genre, Year, crc) values (%1, %2, %3, %4, "
                       "%5, %6, %7, %8)")
            .arg(id)
            .arg(db::sqlQuote(file), db::sqlQuote(artist), db::sqlQuote(QStringLiteral("Song %1").arg(id)),
                 db::sqlQuote(album), db::sqlQuote(genre))
            .arg(year)
            .arg(crc.isEmpty() ? QStringLiteral("Null") : db::sqlQuote(crc)));
    // The table takes the play count before the rating, the reverse of this method's parameters.
    modDB::MusicDB.execute(QStringLiteral("insert into tester_statstable values(%1, %2, %3, 0)")
                               .arg(id)
                               .arg(playcount)
                               .arg(rating));
    files << file;
    return id;
  }
  QString fileOf(int id) const { return files.at(id - 1); }

  QVector<int> listedIds() {
    // Returns early so that ids collected for an earlier view are not taken for this one.
    // Otherwise entry 0 of ListedIDs is skipped, as the ids start at 1.
    if (window.ListView1->itemCount() == 0) return {};
    modListview::Get_ListedIDs();
    return modListview::ListedIDs.mid(1);
  }
  // For checks where the order of the rows doesn't matter; a doubled id would go unnoticed here.
  QSet<int> listedSet() {
    const QVector<int> ids = listedIds();
    return QSet<int>(ids.begin(), ids.end());
  }
  QString status(int panel = 1) {
    // The shell may still hold back texts, so they are flushed before the panel is read.
    shell->flushStatusTexts();
    return window.StatusBar1->panelText(panel);
  }
  void selectNode(const QString& key) {
    QTreeWidgetItem* node = window.TreeView1->node(key);
    // A failed assertion leaves only this helper; the calling test runs on.
    ASSERT_NE(node, nullptr) << key.toStdString();
    window.TreeView1->setCurrentItem(node);
  }
  void selectRows(const QVector<int>& positions) {
    // Adds to the selection and clears nothing selected before.
    for (int p : positions) window.ListView1->setSelected(p, true);
  }

  frmMain window;
  // Declared after the window it points to, so it is destroyed first.
  std::unique_ptr<MainWindowShell> shell;
  bool savedLoaded = false;
  int lastId = 0;
  QStringList files;
};

}  // namespace testing_support
