// The main window's quicker roads to a list of tracks: the filter bar, the quick search, the
// most-played lists, the find-by items, bookmarks, the view history, recent views and shuffle.

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "browser/Shuffle.h"
#include "browser/TrackPopupMenu.h"
#include "browser/ViewFilter.h"
#include "browser/modListview.h"
#include "browser/modTreeview.h"
#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "library/modDB.h"
#include "library/modDB_Categories.h"
#include "mainwindow/frmMain.h"
#include "platform/base/Dialogs.h"
#include "platform/base/ScopedFlag.h"
#include "platform/base/VbError.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString kForm = QStringLiteral("frmMain");

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QMenu* namedMenu(QMenuBar* bar, const QString& name) {
  for (QMenu* menu : bar->findChildren<QMenu*>(name, Qt::FindDirectChildrenOnly)) return menu;
  return nullptr;
}

}  // namespace

void frmMain::createBrowsingControls() {
  auto* filterRow = static_cast<QHBoxLayout*>(picFilter->layout());
  cboFilterVal = new QComboBox(picFilter);
  cboFilterVal->setObjectName(QStringLiteral("cboFilterVal"));
  cboFilterVal->setMinimumContentsLength(16);
  txtFilterVal = new QLineEdit(picFilter);
  txtFilterVal->setObjectName(QStringLiteral("txtFilterVal"));
  txtFilterVal->setVisible(false);
  cmdFilter = button(picFilter, "cmdFilter", QStringLiteral("Go"));
  const int at = filterRow->indexOf(cboFilterOp) + 1;
  filterRow->insertWidget(at, cboFilterVal);
  filterRow->insertWidget(at + 1, txtFilterVal);
  filterRow->insertWidget(at + 2, cmdFilter);

  QWidget* top = txtQuickSearch->parentWidget();
  auto* topRow = static_cast<QHBoxLayout*>(bodyLayout->itemAt(0)->layout());
  cmdQuickSearch = button(top, "cmdQuickSearch", QStringLiteral("Find"));
  cmdQuickSearch->setDefault(true);
  topRow->insertWidget(topRow->indexOf(txtQuickSearch) + 1, cmdQuickSearch);
  cmdShuffle = button(top, "cmdShuffle", QStringLiteral("Shuffle"));
  topRow->insertWidget(topRow->indexOf(cmdQuickSearch) + 1, cmdShuffle);
  cmdRemoveBookMark = button(top, "cmdRemoveBookMark", QStringLiteral("-"));
  cmdBack = button(top, "cmdBack", QStringLiteral("<<"));
  cmdForward = button(top, "cmdForward", QStringLiteral(">>"));
  topRow->addWidget(cmdRemoveBookMark);
  topRow->addWidget(cmdBack);
  topRow->addWidget(cmdForward);
  for (QPushButton* b : {cmdBookmark, cmdRemoveBookMark, cmdBack, cmdForward}) b->setMaximumWidth(32);

  connect(cbofilter, &QComboBox::currentIndexChanged, this, [this] { cbofilter_Click(); });

  // "Find" is the window's default button: Enter in the search box presses it.
  connect(txtQuickSearch, &QLineEdit::returnPressed, cmdQuickSearch, &QPushButton::click);

  connect(cboBookmark, &QComboBox::activated, this, [this] { cboBookmark_Click(); });

}

void frmMain::createBrowsingMenus() {
  QMenu* file = namedMenu(menuBar(), QStringLiteral("mnuFile"));
  mnuCreateNewPlaylist = new QAction(QStringLiteral("&New PlayList"), file);
  mnuCreateNewPlaylist->setObjectName(QStringLiteral("mnuCreateNewPlaylist"));
  mnuCreateNewPlaylist->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  file->insertAction(file->actions().isEmpty() ? nullptr : file->actions().first(), mnuCreateNewPlaylist);

  QMenu* tools = namedMenu(menuBar(), QStringLiteral("mnuTools"));
  QAction* before = mnuScreenshot;
  mnuTop40 = new QMenu(QStringLiteral("Top 40"), tools);
  mnuTop40->setObjectName(QStringLiteral("mnuTop40"));
  tools->insertMenu(before, mnuTop40);
  const auto item = [](QMenu* menu, QAction*& into, const char* name, const QString& caption) {
    into = menu->addAction(caption);
    into->setObjectName(QString::fromLatin1(name));
  };
  item(mnuTop40, mnuTop40thisweek, "mnuTop40thisweek", QStringLiteral("Top 40 this Week"));
  item(mnuTop40, mnuTop40ThisMonth, "mnuTop40ThisMonth", QStringLiteral("Top 40 this month"));
  item(mnuTop40, mnuGetTop20, "mnuGetTop20", QStringLiteral("Get My Top 40"));
  // The playback menus may have made Tools > "Playlists" already; its first item is this one.
  if (!mnuPlaylistsTools) {
    mnuPlaylistsTools = new QMenu(QStringLiteral("Playlists"), tools);
    mnuPlaylistsTools->setObjectName(QStringLiteral("mnuPlaylistsTools"));
    tools->insertMenu(before, mnuPlaylistsTools);
  }
  QAction* firstPlaylistItem = mnuPlaylistsTools->actions().value(0);
  item(mnuPlaylistsTools, mnuCreatePlayLists, "mnuCreatePlayLists", QStringLiteral("Create PlayLists"));
  if (firstPlaylistItem) {
    mnuPlaylistsTools->removeAction(mnuCreatePlayLists);
    mnuPlaylistsTools->insertAction(firstPlaylistItem, mnuCreatePlayLists);
  }
  mnuAddBookmark = new QAction(QStringLiteral("Add Bookmark"), tools);
  mnuAddBookmark->setObjectName(QStringLiteral("mnuAddBookmark"));
  mnuAddBookmark->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  tools->insertAction(before, mnuAddBookmark);
  tools->insertSeparator(before);
}

// --- the filter bar ------------------------------------------------------------------------

void frmMain::cbofilter_Click() {
  try {
    const int field = cbofilter->currentIndex();
    if (field == viewfilter::IsFavorite || field < 0) return;
    const bool typed = field == viewfilter::Playcount;
    txtFilterVal->setVisible(typed);
    cboFilterVal->setVisible(!typed);
    if (typed) return;
    QStringList values;
    if (field == viewfilter::Rating) {
      values = app::RatingNames.mid(1, 6);
    } else if (field == viewfilter::OrderBy) {
      values = {QStringLiteral("Artist"), QStringLiteral("Track"),     QStringLiteral("Album"), QStringLiteral("Genre"),
                QStringLiteral("Year"),   QStringLiteral("Playcount"), QStringLiteral("Rating")};
    } else {
      // A cache that cannot be read leaves the list as it was.
      const QString cache = viewfilter::fieldCacheFile(app::RootFolder, cbofilter->currentText());
      if (cache.isEmpty() || !modFileFunctions::Read_FileLines(cache)) return;
      values = modFileFunctions::FileLines;
    }
    const QSignalBlocker quiet(cboFilterVal);
    cboFilterVal->clear();
    cboFilterVal->addItems(values);
    cboFilterVal->setCurrentIndex(-1);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cbofilter_click"), kForm, true);
  }
}

void frmMain::cmdFilter_Click() {
  try {
    viewfilter::FilterChoice choice;
    choice.field = cbofilter->currentIndex();
    if (choice.field < 0) return;
    choice.op = cboFilterOp->currentText();
    choice.valuePosition = cboFilterVal->currentIndex();
    choice.value = choice.field == viewfilter::Playcount ? txtFilterVal->text()
                   : choice.valuePosition >= 0           ? cboFilterVal->currentText()
                                                         : QString();
    if (modDB::CurrentViewSQL.trimmed().isEmpty()) {
      ui::msgBox(QStringLiteral("There is no view on display to filter."), modGeneral::ProgramTitle(),
                 ui::Icon::Information);
      return;
    }
    const viewfilter::FilterResult result = viewfilter::filteredSql(modDB::CurrentViewSQL, choice, app::UserName);
    if (!result.error.isEmpty()) {
      ui::msgBox(result.error, modGeneral::ProgramTitle(), ui::Icon::Warning);
      return;
    }
    modDB::Get_SQLResults(result.sql);
    modListview::Display_SQLResults();
    modGeneral::Set_StatusText(QStringLiteral("Filtered Results"));
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdFilter_Click"), kForm, true);
  }
}

void frmMain::cmdQuickSearch_Click() {
  const QString text = txtQuickSearch->text();
  if (text.isEmpty()) return;
  modDB::Get_SQLResults(viewfilter::quickSearchSql(text, app::UserName));
  modListview::Display_SQLResults(false, false, true);
}

// --- the most-played lists -------------------------------------------------------------------

void frmMain::showTop40(int days) {
  if (modDB::Get_SQLResults(viewfilter::mostPlayedSql(app::UserName, app::today(), days)) != 0)
    modListview::Display_SQLResults(false, false, false, 40);
  else
    ui::msgBox(QStringLiteral("No Files Found for your Top 40"), modGeneral::ProgramTitle(), ui::Icon::Information);
}

void frmMain::mnuGetTop20_Click() {
  try {
    showTop40(0);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuGetTop20_Click"), kForm, true);
  }
}

void frmMain::mnuTop40thisweek_Click() {
  try {
    showTop40(14);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuTop40thisweek_Click"), kForm, true);
  }
}

void frmMain::mnuTop40ThisMonth_Click() {
  try {
    showTop40(60);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuTop40ThisMonth_Click"), kForm, true);
  }
}

// --- find by ------------------------------------------------------------------------------------

void frmMain::findBy(QAction* item, const QString& category, const QString& statusBefore,
                     const QString& statusAfter) {
  // The values are those of the row the popup was opened on: without a selection now, there is
  // no track to find others like.
  if (modListview::selectedFilesOrSayNone() == 0) return;
  QString value = item->data().toString();
  // The genre's value is a name from the genre list; the others come from tag fields, which
  // may be padded with NULs.
  if (item != mnuPopup->mnuGenreBy) value = modGeneral::Clean_FileName(value);
  // As the tree does, so that a value holding "\" ("AC\DC") is not read as "letter\value".
  modTreeview::Show_CategoryView(category, modTreeview::keySegment(value), false);
  modGeneral::Set_StatusText(statusBefore + value + statusAfter);
}

#define FIND_BY_HANDLER(handler, action, category, before, after)                        \
  void frmMain::handler() {                                                               \
    try {                                                                                 \
      findBy(mnuPopup->action, QStringLiteral(category), QStringLiteral(before),           \
             QStringLiteral(after));                                                      \
    } catch (...) {                                                                       \
      modGeneral::Report_Failure(QStringLiteral(#handler), kForm, true);                  \
    }                                                                                     \
  }

FIND_BY_HANDLER(mnuFindMoreTracks_Click, mnuFindMoreTracks, "Track", "Viewing Simlar Files ", "")
FIND_BY_HANDLER(mnuTracksBy_Click, mnuTracksBy, "Artist", "Viewing all Files by the Artist ", "")
FIND_BY_HANDLER(mnuAlbumsBy_Click, mnuAlbumsBy, "Album", "Viewing All Files on the album ", "")
FIND_BY_HANDLER(mnuSimlarTracks_Click, mnuSimlarTracks, "Track", "Viewing Tracks Called ", "")
FIND_BY_HANDLER(mnuIntheYear_Click, mnuIntheYear, "Year", "Viewing All Files in the Year ", "")
FIND_BY_HANDLER(mnuGenreBy_Click, mnuGenreBy, "Genre", "Viewing All Files in the ", " Genre")

#undef FIND_BY_HANDLER

// --- bookmarks, history, recent views -----------------------------------------------------------

QString frmMain::viewKey() const {
  if (const QTreeWidgetItem* node = TreeView1->selectedNode()) return browser::CategoryTree::keyOf(node);
  return shownKey_;
}

namespace {
// What the bookmark commands say when the window shows no view of the tree (a start whose last
// view could not be shown, say): what the user selects for them.
const char* const kSelectAView = "Select a view in the tree to bookmark it.";
}  // namespace

void frmMain::cmdBookmark_Click() {
  std::optional<modGeneral::UserCommand> command;
  try {
    // Without a selected node, the view on display is the one bookmarked: right after a start
    // that is the last view, shown with no node selected.
    const QString key = viewKey();
    if (key.isEmpty()) {
      modGeneral::Set_StatusText(QString::fromLatin1(kSelectAView));
      return;
    }
    command.emplace(QStringLiteral("Could not add the bookmark ") + key, modIni::IniFile);
    // A bookmark the settings do not hold is not said to be added.
    if (!modIni::WriteINI(QStringLiteral("bookmarks"), key, key))
      vb::raise(vb::ErrPathFileAccess, modIni::LastWriteError(), modIni::IniFile);
    modGeneral::Set_StatusText(QStringLiteral("Added Bookmark ") + key);
    Setup_Bookmarks();
    QApplication::beep();
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdBookmark_Click"), kForm, true);
  }
}

void frmMain::mnuAddBookmark_Click() { cmdBookmark_Click(); }

void frmMain::cmdRemoveBookMark_Click() {
  std::optional<modGeneral::UserCommand> command;
  try {
    const QString key = viewKey();
    if (key.isEmpty()) {
      modGeneral::Set_StatusText(QString::fromLatin1(kSelectAView));
      return;
    }
    // A view that has no bookmark has none to remove: nothing is written, and that is said.
    if (modIni::GetINI(QStringLiteral("bookmarks"), key).isEmpty()) {
      modGeneral::Set_StatusText(QStringLiteral("No Bookmark to Remove: ") + key);
      return;
    }
    command.emplace(QStringLiteral("Could not remove the bookmark ") + key, modIni::IniFile);
    if (!modIni::WriteINI(QStringLiteral("bookmarks"), key, QString()))
      vb::raise(vb::ErrPathFileAccess, modIni::LastWriteError(), modIni::IniFile);
    Setup_Bookmarks();
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdRemoveBookMark_Click"), kForm, true);
  }
}

void frmMain::showNodeOf(const QString& key) {
  if (treeKeyRest_) treeKeyRest_->stop();  // the node the keys had reached is left
  Use_Treeview(key);
  const qsizetype cut = key.lastIndexOf(u'\\');
  modTreeview::Populate_Node(cut < 0 ? QString() : key.left(cut));
  QTreeWidgetItem* node = TreeView1->node(key);
  if (!node) vb::raise(vb::ErrObjectNotSet);
  for (QTreeWidgetItem* up = node->parent(); up; up = up->parent()) up->setExpanded(true);
  TreeView1->setCurrentItem(node);
  TreeView1->scrollToItem(node);
}

void frmMain::cboBookmark_Click() {
  try {
    const QString key = cboBookmark->currentText();
    if (!key.isEmpty()) showNodeOf(key);
  } catch (...) {
    vb::Err().Clear();  // a bookmark whose node is gone still showed its view
  }
}

void frmMain::mnuFileMRU3_Click(int index) {
  // As for the other recent lists: an item that holds no view shows nothing.
  if (index < 1 || index >= mnuFileMRU3.size() || mnuFileMRU3.at(index)->data().toString().isEmpty()) return;
  try {
    showNodeOf(mnuFileMRU3.at(index)->data().toString());
  } catch (const vb::VbError& e) {
    // A view whose node is gone was still shown, as a bookmark's is: nothing failed for the user.
    if (e.number() != vb::ErrObjectNotSet) modGeneral::Report_Failure(QStringLiteral("mnuFileMRU3_Click"), kForm, true);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuFileMRU3_Click"), kForm, true);
  }
}

namespace {

// Shows history entry `position` again without recording it; the status names the step.
void replayView(int position) {
  const base::ScopedFlag replay(modDB::ViewHistoryReplay);
  modDB::ViewHistoryIndex = position;
  const QString& sql = modDB::ViewHistory[position].sql;
  if (!sql.isEmpty()) modDB::Get_SQLResults(sql);
  modListview::Display_SQLResults();
  modGeneral::Set_StatusText(QStringLiteral("Displaying Previous View: ") + QString::number(position) + u'/' +
                             QString::number(modDB::ViewHistory.size() - 1));
}

}  // namespace

void frmMain::cmdBack_Click() {
  if (modDB::ViewHistoryIndex < 2 || modDB::ViewHistoryIndex >= modDB::ViewHistory.size()) return;
  replayView(modDB::ViewHistoryIndex - 1);
}

void frmMain::cmdForward_Click() {
  try {
    const int position = modDB::ViewHistoryIndex;
    if (position < 1 || position + 1 > modDB::ViewHistory.size() - 1) return;
    replayView(position + 1);
  } catch (...) {
    vb::captureCurrentException();
    modGeneral::Report_Error(QString::number(vb::Err().Number) + QStringLiteral(" _cmdForward_Click()"));
    vb::Err().Clear();
  }
}

// --- shuffle -------------------------------------------------------------------------------------

void frmMain::cmdShuffle_Click() {
  // A list without rows is shuffled as it is.
  if (modDB::ResultRecords.size() <= 1) return;
  // The list shows the rows in the order they are added.
  ListView1->setSorted(false);
  modGeneral::Shuffle_Results(modDB::ResultRecords);
}
