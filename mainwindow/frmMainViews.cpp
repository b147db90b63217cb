// From a tree node to the view it names: the node click, the key's view, the last view.

#include "mainwindow/frmMain.h"

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "browser/ViewFilter.h"
#include "browser/modDisplayFiles.h"
#include "browser/modListview.h"
#include "browser/modTreeview.h"
#include "core/AppGlobals.h"
#include "platform/system/clsDiskInfo.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "core/modMRU.h"
#include "library/modDB.h"
#include "library/modDB_Categories.h"
#include "library/modDB_Tracks.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbError.h"
#include "platform/db/SqlQuote.h"
#include "playback/modPlaylist_MyPlaylist.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QRegularExpression>

namespace {

const QChar kSep = u'\\';

// How long the keys rest on a tree node before its view is shown.
constexpr int kTreeKeyRestMs = 250;

QString sqlDate(const QDate& d) { return modDB::Format_SQLDate(d); }

// The number in the first two characters of "1 Days", "14 Days", "2 Weeks".
int leadingNumber(const QString& s) { return s.left(2).trimmed().toInt(); }

// The columns a stored search-history key may name; anything else never reaches SQL text.
bool isTrackColumn(const QString& field) {
  static const QStringList columns = {"artist", "track", "album", "year",  "genre", "comment", "file",
                                      "mood",   "crc",   "bitrate", "stime", "tracknumber"};
  return columns.contains(field.trimmed(), Qt::CaseInsensitive);
}

// The branches whose keys hold no (category, value) pair.
bool isFixedBranch(const QString& first) {
  static const QStringList words = {"NewFiles", "SearchHistory", "Modified", "Favorites", "MyPlaylist", "MyMp3Player"};
  return words.contains(first);
}

// A category search from the tree. The views the library's search cannot build (letter and
// decade nodes, values holding "\") come from the tree's own SQL.
void showCategory(const QString& category, const QString& segment, bool secondLevel) {
  modTreeview::Show_CategoryView(category, segment, secondLevel);
}

void showTopList(const QString& sql, int limit) {
  if (modDB::Get_SQLResults(sql) != 0) modListview::Display_SQLResults(false, false, false, limit);
}

}  // namespace

void frmMain::connectTreeClicks() {
  // Arrow keys held down pass over many nodes, and a view of the whole library or a letter's
  // thousands of values takes a while to fill: a node the keys move to shows its view once no
  // key has come for a moment. Enter and Space show the selected node's view at once, as a click
  // does. A mouse click or a selection the program makes (the last view, a bookmark) drops a
  // view still waiting, so no view is shown twice. So does a fill of the list that any other
  // command starts (the quick search, the filter, Shuffle): the list shows what was asked last,
  // and a view never replaces the result a fill is still listing.
  treeKeyRest_ = new QTimer(this);
  treeKeyRest_->setSingleShot(true);
  treeKeyRest_->setInterval(kTreeKeyRestMs);
  modListview::setFillStartHook([timer = QPointer<QTimer>(treeKeyRest_)] {
    if (timer) timer->stop();
  });
  connect(treeKeyRest_, &QTimer::timeout, this, [this] {
    if (modListview::fillRunning()) return;
    const QTreeWidgetItem* node = TreeView1->currentItem();
    if (node && browser::CategoryTree::keyOf(node) == keyedNode_) TreeView1_NodeClick(keyedNode_);
  });
  connect(TreeView1, &browser::CategoryTree::nodeKeyed, this, [this](QTreeWidgetItem* node, bool entered) {
    keyedNode_ = browser::CategoryTree::keyOf(node);
    if (!entered) {
      treeKeyRest_->start();
      return;
    }
    treeKeyRest_->stop();
    TreeView1_NodeClick(keyedNode_);
  });
  // The keys' rest ends where the keys leave the tree: a view still waiting when the user goes
  // on to the search box (or anywhere else) is dropped, so it never replaces what they ask there.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    const auto inTree = [this](const QWidget* w) { return w && (w == TreeView1 || TreeView1->isAncestorOf(w)); };
    if (inTree(old) && !inTree(now)) treeKeyRest_->stop();
  });
  connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
    treeKeyRest_->stop();
    TreeView1_NodeClick(browser::CategoryTree::keyOf(node));
  });
}

void frmMain::TreeView1_NodeClick(const QString& key) {
  try {
    UseTreeviewNode(key);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("TreeView1_NodeClick"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::UseTreeviewNode(const QString& nodeKey) {
  try {
    QString key = nodeKey;
    key.remove(QChar(0));
    modMRU::Add_FileMRU3(nodeKey);
    modIni::WriteINI(QStringLiteral("lastview"), QStringLiteral("treeviewnode"), nodeKey);

    const QStringList seg = key.split(kSep);
    const int last = static_cast<int>(seg.size()) - 1;
    const QString& first = seg[0];

    if ((first == QLatin1String("Artist") || first == QLatin1String("Track") || first == QLatin1String("Album")) &&
        modTreeview::Get_ChildCount(key) == 0 && last < 2)
      modTreeview::Populate_Node(key);
    if (first == QLatin1String("Genre")) modTreeview::Populate_Node(QStringLiteral("Genre"));

    if (first == QLatin1String("Artist") && last == 2) {
      const QString artist = modTreeview::segmentValue(seg[2]);
      const int n = modDB::Get_SQLResults(QStringLiteral("select Distinct Album from mytable where Artist = ") +
                                          db::sqlQuote(artist));
      for (int j = 1; j <= n; ++j) {
        const QString album = modDB::ResultRecords[j].album;
        modTreeview::Add_Child(key, key + kSep + modTreeview::keySegment(album), album, 52);
      }
    }

    // An album under its artist shows the album's tracks; any other four-part key is a key
    // like the rest.
    if (last == 3 && first == QLatin1String("Artist"))
      showCategory(QStringLiteral("Album"), seg[3], false);
    else
      Use_Treeview(key);
  } catch (...) {
    vb::captureCurrentException();
    ui::msgBox(QStringLiteral("UseTreeviewNode()"), modGeneral::ProgramTitle());
    vb::Err().Clear();
  }
}

void frmMain::Use_Treeview(const QString& key) {
  try {
    const QStringList seg = key.split(kSep);
    // The path shows each value as it is, a "\" inside a value too.
    QStringList shown;
    for (const QString& s : seg) shown << modTreeview::segmentValue(s);
    lblTreeviewPath->setText(shown.join(QStringLiteral(" - ")));
    shownKey_ = key;
    const QString& first = seg[0];
    const QDate today = app::today();

    // A (category, value) pair: the category first, the value last.
    if (seg.size() > 1 && !isFixedBranch(first)) {
      showCategory(first, seg.last(), seg.size() == 2);
      return;
    }
    if (key == QLatin1String("All")) {
      modDB::Search_For(QStringLiteral("All"), QString());
      return;
    }
    if (first == QLatin1String("Favorites")) {
      if (seg.size() == 1) {
        showFavorites();
      } else if (seg.size() == 3 && (seg[1] == QLatin1String("Artist") || seg[1] == QLatin1String("Album"))) {
        const QString pattern = u'*' + db::sqlLikeLiteral(modTreeview::segmentValue(seg[2])) + u'*';
        modDB::Get_SQLResults(modDB::ViewHead() + QStringLiteral(" where mytable.") + seg[1] + QStringLiteral(" like ") +
                              db::sqlQuote(pattern) + QStringLiteral(" Order by artist "));
        modListview::Display_SQLResults();
      }
      return;
    }
    static const QRegularExpression topList(QStringLiteral("^Top(25|50|100)(_ThisWeek|_ThisMonth)?$"));
    if (const auto m = topList.match(key); m.hasMatch()) {
      const int limit = m.captured(1).toInt();
      const int days = m.captured(2).isEmpty() ? 0 : (m.captured(2) == QLatin1String("_ThisWeek") ? 14 : 60);
      const QString sql = viewfilter::mostPlayedSql(app::UserName, today, days);
      showTopList(sql, limit);
      return;
    }
    if ((first == QLatin1String("NewFiles") || first == QLatin1String("Modified")) && seg.size() > 1) {
      const bool added = first == QLatin1String("NewFiles");
      const QString& s = seg[1];
      QString condition;
      if (s == QLatin1String("Today")) {
        condition = QStringLiteral("= ") + sqlDate(today);
      } else if (s.contains(QLatin1String("Days"))) {
        condition = QStringLiteral(" = ") + sqlDate(today.addDays(-leadingNumber(s)));
      } else if (s.contains(QLatin1String("Weeks"))) {
        condition = QStringLiteral(" <= ") + sqlDate(today) +
                    (added ? QStringLiteral(" and addeddate >= ") : QStringLiteral(" and modifieddate >= ")) +
                    sqlDate(today.addDays(-7 * leadingNumber(s)));
      } else {
        return;
      }
      modDB::Search_For(added ? QStringLiteral("addedate") : QStringLiteral("modifieddate"), condition);
      return;
    }
    if (first == QLatin1String("MyPlaylist")) {
      // A list without entries yet (or without its file) shows an empty list.
      const QString name = modPlaylist::playListNameOfKey(key);
      const QString file = name.isEmpty() ? QString() : modIni::GetINI(modPlaylist::PlayListSection(), name);
      if (file.isEmpty() || !modFileFunctions::FileExists(file))
        modListview::Clear_Listview(*ListView1);
      else
        modPlaylist::Display_MyPlaylist(file);
      return;
    }
    if (first == QLatin1String("MyMp3Player")) {
      // The player's folders: its files, then the free space left on it.
      const QString prefix = QStringLiteral("MyMp3Player\\");
      modDisplayFiles::List_DeviceFiles(key.startsWith(prefix) ? key.mid(prefix.size()) : QString());
      clsDiskInfo& info = clsDiskInfo::shared();
      info.GetAllDriveInfo(modIni::GetINI(QStringLiteral("options"), QStringLiteral("mp3devicedriveletter")));
      modGeneral::Set_StatusText(
          modFileFunctions::Get_FileSize2(static_cast<double>(info.cDiskFree())) + QStringLiteral(" Free"), 4);
      return;
    }
    if (first == QLatin1String("SearchHistory") && seg.size() > 1) {
      const qsizetype bar = seg[1].indexOf(u'|');
      const QString field = bar < 0 ? seg[1] : seg[1].left(bar);
      const QString value = bar < 0 ? QString() : seg[1].mid(bar + 1);
      if (!value.contains(u',')) {
        modDB::Search_For(field, value);
        return;
      }
      if (!isTrackColumn(field)) vb::raise(vb::ErrTypeMismatch);
      modDB::ResultRecords.clear();
      modListview::Clear_Listview(*ListView1);
      for (const QString& part : value.split(u',')) {
        modDB::Get_Data(QStringLiteral("SELECT * FROM mytable where ") + field + QStringLiteral(" = ") +
                        db::sqlQuote(part));
        modListview::Get_DisplayedFiles();
      }
      return;
    }
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Use_Treeview"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::showFavorites() {
  // The path above the list names the view it shows, whichever command showed it.
  lblTreeviewPath->setText(QStringLiteral("Favorites"));
  shownKey_ = QStringLiteral("Favorites");
  modDB::Get_Favorites();
  modListview::Display_SQLResults();
}

void frmMain::Get_LastView() {
  try {
    const QString key = modIni::GetINI(QStringLiteral("lastview"), QStringLiteral("treeviewnode"));
    if (key.isEmpty()) {
      showFavorites();
      return;
    }
    showNodeOf(key);
  } catch (...) {
    vb::Err().Clear();  // the last view is a convenience: a failure shows what it could
  }
}
