#include "browser/modListview.h"
#include "browser/AutoPlaylistHook.h"

#include "platform/ui/ReportListView.h"
#include "platform/ui/modListViewEnh.h"
#include "core/AppGlobals.h"
#include "core/UiHooks.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "library/modDB.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <algorithm>
#include <deque>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace modListview {

QStringList SelectedFiles;
QVector<int> SelectedIDs;
QStringList DisplayedFiles;
QVector<int> ListedIDs;

namespace {

QPointer<browser::ReportListView> list;

browser::ReportListView& theList() {
  if (!list) vb::raise(vb::ErrObjectNotSet);
  return *list;
}

// Rows between two looks at the window during a long fill.
constexpr int RowsPerPump = 256;
// Rows whose files are looked at together, a multiple of RowsPerPump.
constexpr int RowsPerChunk = 32 * RowsPerPump;

// While a long fill runs, the window is repainted every RowsPerPump rows. The user's keys and
// clicks meanwhile wait: no click may start another view in the middle of this one, but what the
// user typed or clicked takes effect once the fill has ended, in the order it came. The Esc key
// asks the fill to stop.
//
// One hold serves every fill, nested ones too (a held Enter that starts a search replays inside
// the replay of the events before it): events wait while any fill runs, and also while the held
// ones have not all been replayed, so a newer key never overtakes an older one.
class InputHold : public QObject {
public:
  static InputHold& instance() {
    static InputHold* hold = new InputHold;
    return *hold;
  }

  // A fill begins (stop: its Esc flag) or ends.
  void fillBegins(bool* stop) {
    fills_.push_back({stop, passing_});
    passing_ = false;
    install();
  }
  void fillEnds() {
    passing_ = fills_.back().passingBefore;
    fills_.pop_back();
    if (fills_.empty() && !held_.empty() && !replayQueued_) {
      replayQueued_ = true;
      QMetaObject::invokeMethod(this, [this] { replay(); }, Qt::QueuedConnection);
    }
    settle();
  }

  // Lets every event through meanwhile (a box the fill asks), and holds again when it ends.
  class Pass {
  public:
    Pass() : before_(std::exchange(instance().passing_, true)) {}
    ~Pass() { instance().passing_ = before_; }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

  private:
    bool before_;
  };

protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (passing_ || (fills_.empty() && held_.empty())) return false;
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        if (!fills_.empty() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
          // Esc belongs to the fill it stops.
          if (event->type() == QEvent::KeyPress && fills_.back().stop) *fills_.back().stop = true;
          return true;
        }
        [[fallthrough]];
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
        held_.push_back({QPointer<QObject>(receiver), std::unique_ptr<QEvent>(event->clone())});
        return true;
      case QEvent::Close:
        return !fills_.empty() && event->spontaneous();
      default:
        return false;
    }
  }

private:
  struct Fill {
    bool* stop;
    bool passingBefore;
  };
  struct Held {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
  };

  void install() {
    if (installed_) return;
    qApp->installEventFilter(this);
    installed_ = true;
  }
  // The filter leaves once nothing is held and no fill runs.
  void settle() {
    if (installed_ && fills_.empty() && held_.empty()) {
      qApp->removeEventFilter(this);
      installed_ = false;
    }
  }

  // The held events, oldest first, each to the object that was to receive it. One that starts
  // another long fill leaves the rest (and what comes meanwhile) for that fill's end.
  void replay() {
    replayQueued_ = false;
    while (fills_.empty() && !held_.empty()) {
      Held next = std::move(held_.front());
      held_.pop_front();
      if (!next.receiver) continue;
      const Pass pass;
      QCoreApplication::sendEvent(next.receiver, next.event.get());
    }
    settle();
  }

  std::vector<Fill> fills_;
  std::deque<Held> held_;
  bool passing_ = false;
  bool installed_ = false;
  bool replayQueued_ = false;
};

// A long fill's share of the hold: Esc while it runs asks it to stop.
class EscWatch {
public:
  EscWatch() { InputHold::instance().fillBegins(&stop_); }
  ~EscWatch() { InputHold::instance().fillEnds(); }
  EscWatch(const EscWatch&) = delete;
  EscWatch& operator=(const EscWatch&) = delete;
  bool stopRequested() const { return stop_; }

private:
  bool stop_ = false;
};

// The two parts of an item's key: the library id before the first "|", the path after it.
// The rows of the portable player's listing ("MyMp3Player|" + path) are files outside the
// library: id 0.
int keyId(const QString& key) {
  const qsizetype bar = key.indexOf(QLatin1Char('|'));
  const QStringView id = bar < 0 ? QStringView(key) : QStringView(key).left(bar);
  // The library's ids are plain digits, read directly; anything else takes VB's conversion.
  if (!id.isEmpty() && id.size() <= 9) {
    int value = 0;
    bool digits = true;
    for (const QChar c : id) {
      if (c < u'0' || c > u'9') {
        digits = false;
        break;
      }
      value = value * 10 + (c.unicode() - u'0');
    }
    if (digits) return value;
  }
  return id == QLatin1String("MyMp3Player") ? 0 : vb::CLng(id.toString());
}

QString keyPath(const QString& key) {
  const qsizetype bar = key.indexOf(QLatin1Char('|'));
  return bar < 0 ? QString() : key.mid(bar + 1);
}

// The decimal text of a number. The small ones (years, track numbers, counts, ratings) come
// from a table made once, so a long fill does not make the same few texts for every row.
QString numberText(int value) {
  static const QVector<QString> table = [] {
    QVector<QString> t(10000);
    for (int i = 0; i < t.size(); ++i) t[i] = QString::number(i);
    return t;
  }();
  return (value >= 0 && value < table.size()) ? table[value] : QString::number(value);
}

// The text of column c of a record's item in one of the two layouts (1 the file name); the
// play count and rating are left blank at 0 when asked (the layout without folder column only).
struct RecordLayout {
  bool withFolder = true;
  bool blankZeroPlaycount = true;
  bool blankZeroRating = true;
  int subItemCount() const { return withFolder ? 9 : 8; }
  QString cell(const RecordInfo& r, int column) const {
    if (column == 1) return modFileFunctions::Get_FileName(r.file);
    if (withFolder) {
      switch (column) {
        case 2: return modFileFunctions::Get_FolderPath(r.file);
        case 3: return r.artist;
        case 4: return r.track;
        case 5: return numberText(r.TrackNumber);
        case 6: return r.album;
        case 7: return numberText(r.year);
        case 8: return r.genre;
        case 9: return numberText(r.playcount);
        case 10: return numberText(r.rating);
        default: return QString();
      }
    }
    switch (column) {
      case 2: return r.artist;
      case 3: return r.track;
      case 4: return numberText(r.TrackNumber);
      case 5: return r.album;
      case 6: return numberText(r.year);
      case 7: return r.genre;
      case 8: return (r.playcount == 0 && blankZeroPlaycount) ? QString() : numberText(r.playcount);
      case 9: return (r.rating == 0 && blankZeroRating) ? QString() : numberText(r.rating);
      default: return QString();
    }
  }
  // The same texts' lengths; the file name and folder are measured in the path.
  int length(const RecordInfo& r, int column) const {
    if (column == 1 || (withFolder && column == 2)) {
      const qsizetype slash = r.file.lastIndexOf(u'/');
      if (slash < 0) return 0;
      return int(column == 1 ? r.file.size() - slash - 1 : slash + 1);
    }
    return int(cell(r, column).size());
  }
  // All of the row's lengths at once (lengths[c - 1] for column c), with no text made.
  void lengths(const RecordInfo& r, int* out) const {
    const qsizetype slash = r.file.lastIndexOf(u'/');
    *out++ = slash < 0 ? 0 : int(r.file.size() - slash - 1);
    if (withFolder) *out++ = slash < 0 ? 0 : int(slash + 1);
    *out++ = int(r.artist.size());
    *out++ = int(r.track.size());
    *out++ = numberLength(r.TrackNumber);
    *out++ = int(r.album.size());
    *out++ = numberLength(r.year);
    *out++ = int(r.genre.size());
    *out++ = (r.playcount == 0 && blankZeroPlaycount && !withFolder) ? 0 : numberLength(r.playcount);
    *out = (r.rating == 0 && blankZeroRating && !withFolder) ? 0 : numberLength(r.rating);
  }
  static int numberLength(int value) {
    qint64 v = value;
    int n = 1;
    if (v < 0) {
      v = -v;
      ++n;
    }
    for (; v >= 10; v /= 10) ++n;
    return n;
  }
  static QString key(const RecordInfo& r) { return numberText(r.id) + QLatin1Char('|') + r.file; }
};

// The rows of a result listed as they are: the list reads the records it shows (held, not
// copied: the result's array is shared until the next view replaces it).
class RecordRows : public browser::ItemSource {
public:
  RecordRows(QVector<RecordInfo> records, RecordLayout layout) : records_(std::move(records)), layout_(layout) {}
  QString key(int row) const override { return RecordLayout::key(records_[row]); }
  QString text(int row, int column) const override { return layout_.cell(records_[row], column); }
  int textLength(int row, int column) const override { return layout_.length(records_[row], column); }
  void textLengths(int row, int* lengths) const override { layout_.lengths(records_[row], lengths); }
  int subItemCount() const override { return layout_.subItemCount(); }

private:
  QVector<RecordInfo> records_;
  RecordLayout layout_;
};

// The length of a listed file, or -1 when it counts as missing as modFileFunctions::FileExists
// has it (not a file, hidden, or of length 0): one stat of the path, nothing made around it.
qint64 listedFileSize(const QString& path) {
  if (path.isEmpty()) return -1;
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash + 1 < path.size() && path.at(slash + 1) == u'.') return -1;  // hidden
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return -1;
  return st.st_size;
}

// The lengths of the files of rows first..last, -1 for a file that counts as missing. Each look
// waits on the file system, so a chunk looked at ahead is shared among several threads.
QVector<qint64> fileSizes(const QVector<RecordInfo>& records, int first, int last, bool shared) {
  const int count = last - first + 1;
  QVector<qint64> sizes(std::max(0, count), -1);
  qint64* out = sizes.data();
  const auto look = [&records, first, out](int from, int to) {
    for (int i = from; i < to; ++i) out[i] = listedFileSize(records[first + i].file);
  };
  const int workers = shared ? std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8) : 1;
  if (count < 1024 || workers == 1) {
    look(0, count);
    return sizes;
  }
  const int share = (count + workers - 1) / workers;
  std::vector<std::thread> threads;
  for (int w = 1; w < workers; ++w) threads.emplace_back(look, std::min(count, w * share), std::min(count, (w + 1) * share));
  look(0, std::min(count, share));
  for (std::thread& t : threads) t.join();
  return sizes;
}

// The headers of one of the two layouts.
QStringList columnHeaders(bool withFolder) {
  QStringList headers{QStringLiteral("File")};
  if (withFolder) headers << QStringLiteral("Folder");
  headers << QStringLiteral("Artist") << QStringLiteral("Track") << QStringLiteral("TrackNumber")
          << QStringLiteral("Album") << QStringLiteral("Year") << QStringLiteral("Genre")
          << QStringLiteral("Playcount") << QStringLiteral("Rating");
  return headers;
}

void setPanel(int panel, const QString& text) { app::hooks().setStatusText(panel, text); }

void (*autoPlaylistWriter)() = nullptr;

std::function<void()> fillStartHook;
int fillsRunning = 0;

// Counts a fill from its start to its end, however it ends.
class FillRunning {
public:
  FillRunning() { ++fillsRunning; }
  ~FillRunning() { --fillsRunning; }
  FillRunning(const FillRunning&) = delete;
  FillRunning& operator=(const FillRunning&) = delete;
};

// Saves the listed files as an automatic playlist under the current tree path when the user's
// setting allows (the writer checks the setting).
void autoCreatePlayLists() {
  if (autoPlaylistWriter) autoPlaylistWriter();
}

}  // namespace

void setAutoPlaylistWriter(void (*writer)()) { autoPlaylistWriter = writer; }

void setListView(browser::ReportListView* l) { list = l; }
bool fillRunning() { return fillsRunning > 0; }
void setFillStartHook(std::function<void()> hook) { fillStartHook = std::move(hook); }
browser::ReportListView* listView() { return list; }

void Display_SQLResults(bool /*withFolders*/, bool /*showSize*/, bool autoPlaylist, std::optional<int> maxRows) {
  try {
    browser::ReportListView& lv = theList();
    const FillRunning running;
    if (fillStartHook) fillStartHook();
    const bool withFolder = app::settings.ShowFoldersEnabled;
    // The fill reads its own hold of the result: whatever replaces the result while window
    // events run leaves the rows being listed (and those the file looks read) in place.
    const QVector<RecordInfo> records = modDB::ResultRecords;
    // A result that was never filled leaves list, arrays and status bar as they are.
    if (records.isEmpty()) vb::raise(vb::ErrSubscript);
    int n = static_cast<int>(records.size()) - 1;

    DisplayedFiles = QStringList();
    DisplayedFiles.resize(n + 1);
    lv.clearItems();
    if (maxRows && *maxRows <= n) n = std::max(0, *maxRows);
    lv.setColumns(columnHeaders(withFolder));  // the headers removed and built again

    double total = 0;
    {
      const bool stoppable = n > 1000;
      std::optional<EscWatch> watch;
      if (stoppable) watch.emplace();
      browser::ReportListView::Batch batch(lv);
      // The list reads its items from the result itself; rows whose file is missing are left out.
      RecordLayout layout;
      layout.withFolder = withFolder;
      const auto source = std::make_shared<RecordRows>(records, layout);
      QVector<int> shown;
      shown.reserve(std::min(n, RowsPerPump));
      std::vector<bool> seen;
      const auto firstTime = [&seen](int id) {
        if (id < 0) return true;
        if (size_t(id) >= seen.size()) seen.resize(std::max<size_t>(size_t(id) + 1, seen.size() * 2));
        if (seen[id]) return false;
        seen[id] = true;
        return true;
      };
      int lastShown = 0;
      // The files of the next chunk are looked at while the items of this one are added.
      const auto lookAhead = [&records, n](int first) {
        return std::async(std::launch::async, fileSizes, std::cref(records), first,
                          std::min(n, first + RowsPerChunk - 1), true);
      };
      // The first chunk is looked at here: a view of a few thousand rows waits on no thread.
      std::future<QVector<qint64>> next;
      QVector<qint64> sizes;
      for (int i = 1; i <= n; ++i) {
        if ((i - 1) % RowsPerChunk == 0) {
          if (i + RowsPerChunk <= n) {
            if (i == 1) sizes = fileSizes(records, 1, std::min(n, RowsPerChunk), false);
            else sizes = next.get();
            next = lookAhead(i + RowsPerChunk);
          } else {
            sizes = i == 1 ? fileSizes(records, 1, n, false) : next.get();
          }
        }
        const qint64 size = sizes[(i - 1) % RowsPerChunk];
        const RecordInfo& r = records[i];
        // A track the view delivers twice is listed once, as an item whose key is in the list
        // already is not added again.
        if (size >= 0) {
          if (firstTime(r.id)) shown.append(i);
          DisplayedFiles[i] = r.file;
          lastShown = i;
          total += static_cast<double>(size);
        }
        // The progress texts are only seen when the window is painted, so they are written
        // when it is (and after the last row).
        if (i % RowsPerPump == 0 || i == n) {
          lv.addSourceItems(source, shown, 59);
          shown.clear();
          if (lastShown > 0)
            modGeneral::Set_StatusText(QStringLiteral("Display File ") + QString::number(lastShown) +
                                       QStringLiteral(" of ") + QString::number(n));
          modGeneral::Set_StatusText(QStringLiteral("Press ESC to stop Loading Files"));
          if (stoppable) QCoreApplication::processEvents();
        }
        if (watch && watch->stopRequested()) {
          lv.addSourceItems(source, shown, 59);
          // The box is answered like any other: the fill lets go of the keyboard and the mouse
          // before it opens, and what the user did before the Esc waits until it is answered.
          const InputHold::Pass pass;
          ui::msgBox(QStringLiteral("There are too many Files to Load, perhaps refine your search."),
                     modGeneral::ProgramTitle(), ui::Icon::Information);
          break;
        }
      }
      // The Esc prompt belongs to the fill and leaves with it: the last file shown stays.
      if (n > 0)
        modGeneral::Set_StatusText(lastShown > 0 ? QStringLiteral("Display File ") + QString::number(lastShown) +
                                                       QStringLiteral(" of ") + QString::number(n)
                                                 : QString());
    }

    setPanel(5, modFileFunctions::Get_FileSize2(total));
    Show_FileCount(n);
    modListViewEnh::EnhListView_ResizeColumns(lv, false);
    if (autoPlaylist) autoCreatePlayLists();
  } catch (...) {
    vb::captureCurrentException();
    if (vb::Err().Number == vb::ErrSubscript) {
      vb::Err().Clear();
      return;
    }
    modGeneral::Report_Failure(QStringLiteral("Display_SQLResults"), QStringLiteral("modListview"));
  }
}

void Add_ListViewItem(const RecordInfo& r, int icon, bool blankZeroPlaycount, bool blankZeroRating, bool withFolder,
                      bool selected) {
  try {
    browser::ReportListView& lv = theList();
    const RecordLayout layout{withFolder, blankZeroPlaycount, blankZeroRating};
    browser::ListItem it;
    it.key = RecordLayout::key(r);
    it.text = layout.cell(r, 1);
    it.smallIcon = icon;
    it.subItems.reserve(layout.subItemCount());
    for (int c = 2; c <= layout.subItemCount() + 1; ++c) it.subItems.append(layout.cell(r, c));
    lv.addItem(std::move(it), selected);
  } catch (...) {
    // An item that cannot be added is left out; the caller goes on with its next row.
    vb::Err().Clear();
  }
}

bool Follow_MovedFile(int id, const QString& from, const QString& to) {
  browser::ReportListView* list = listView();
  if (!list || from == to) return false;
  const QString oldKey = numberText(id) + QLatin1Char('|') + from;
  const int n = list->itemCount();
  for (int i = 1; i <= n; ++i) {
    if (list->itemKey(i) != oldKey) continue;
    browser::ListItem moved = list->item(i);
    moved.key = numberText(id) + QLatin1Char('|') + to;
    moved.text = modFileFunctions::Get_FileName(to);
    // The layout with the folder column has one sub-item more; its first is the folder.
    if (moved.subItems.size() == RecordLayout{true}.subItemCount())
      moved.subItems[0] = modFileFunctions::Get_FolderPath(to);
    return list->replaceItem(i, std::move(moved));
  }
  return false;
}

bool Show_TagFields(int id, const QString& file, const RecordInfo& fields) {
  // The view's own copy of the row as well, for what reads the result rather than the list.
  const QVector<RecordInfo>& held = modDB::ResultRecords;
  for (qsizetype at = 0; at < held.size(); ++at) {
    if (held[at].id != id || held[at].file != file) continue;
    RecordInfo& r = modDB::ResultRecords[at];  // copied only when the row is there
    r.artist = fields.artist;
    r.track = fields.track;
    r.album = fields.album;
    r.year = fields.year;
    r.genre = fields.genre;
    r.TrackNumber = fields.TrackNumber;
    r.comment = fields.comment;
  }
  browser::ReportListView* list = listView();
  if (!list) return false;
  const QString key = numberText(id) + QLatin1Char('|') + file;
  const int n = list->itemCount();
  for (int i = 1; i <= n; ++i) {
    if (list->itemKey(i) != key) continue;
    browser::ListItem shown = list->item(i);
    const bool withFolder = shown.subItems.size() == RecordLayout{true}.subItemCount();
    const RecordLayout layout{withFolder};
    // The tag columns follow the file name (and the folder): artist, title, track number,
    // album, year, genre.
    const int first = withFolder ? 3 : 2;
    for (int c = first; c < first + 6 && c - 2 < shown.subItems.size(); ++c) shown.subItems[c - 2] = layout.cell(fields, c);
    return list->replaceItem(i, std::move(shown));
  }
  return false;
}

void Show_FileCount(int count) {
  try {
    setPanel(4, QString::number(count) + QStringLiteral(" Files."));
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Show_FileCount"), QStringLiteral("modListview"));
  }
}

int Get_SelectedID() {
  try {
    browser::ReportListView& lv = theList();
    const int sel = lv.selectedItem();
    if (sel == 0) return 0;
    return keyId(lv.itemKey(sel));
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Get_SelectedID"), QStringLiteral("modListview"));
    return 0;
  }
}

QString Get_SelectedFile() { return Get_SelectedFile(Get_SelectedFiles()); }

QString Get_SelectedFile(int count) {
  try {
    browser::ReportListView& lv = theList();
    if (count != 1) return QString();
    // In check-box mode the one ticked row need not be a highlighted one: with no row
    // highlighted there is no single selected file.
    const int sel = lv.selectedItem();
    if (sel == 0) return QString();
    return keyPath(lv.itemKey(sel));
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Get_SelectedFile"), QStringLiteral("modListview"));
    return QString();
  }
}

QString selectionHolderFile() {
  browser::ReportListView& lv = theList();
  const int sel = lv.selectedItem();
  return sel == 0 ? QString() : keyPath(lv.itemKey(sel));
}

int Get_SelectedFiles() {
  try {
    browser::ReportListView& lv = theList();
    QStringList files{QString()};
    QVector<int> ids{0};
    auto take = [&](int index) {
      const QString key = lv.itemKey(index);
      ids.append(keyId(key));
      files.append(keyPath(key));
    };
    if (lv.checkboxes()) {
      const int n = lv.itemCount();
      for (int i = 1; i <= n; ++i)
        if (lv.isChecked(i)) take(i);
    } else {
      for (int i : lv.selectedItemIndexes()) take(i);
    }
    // Refilled even when nothing is chosen: a command must never act on an earlier choice.
    const int count = static_cast<int>(files.size()) - 1;
    SelectedFiles = std::move(files);
    SelectedIDs = std::move(ids);
    return count;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Get_SelectedFiles"), QStringLiteral("modListview"));
    return 0;
  }
}

QString Get_ListViewFile(int index) {
  try {
    return keyPath(theList().itemKey(index));
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Get_ListViewFile"), QStringLiteral("modListview"));
    return QString();
  }
}

void Deselect_ListviewItems() {
  try {
    theList().clearSelection();
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Deselect_ListviewItems"), QStringLiteral("modListview"));
  }
}

int Get_DisplayedFiles() {
  try {
    browser::ReportListView& lv = theList();
    const int count = lv.itemCount();
    Show_FileCount(count);
    QStringList files{QString()};
    for (int i = 1; i <= count; ++i) files.append(keyPath(lv.itemKey(i)));
    DisplayedFiles = std::move(files);
    return count;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Get_DisplayedFiles"), QStringLiteral("modListview"));
    return 0;
  }
}

int Get_ListedIDs() {
  try {
    browser::ReportListView& lv = theList();
    const int count = lv.itemCount();
    if (count >= 1) {
      QVector<int> ids{0};
      ids.reserve(count + 1);
      for (int i = 1; i <= count; ++i) ids.append(keyId(lv.itemKey(i)));
      ListedIDs = std::move(ids);
    }
    return count;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Get_ListedIDs"), QStringLiteral("modListview"));
    return 0;
  }
}

QString Get_ListviewSelectedFilesList() {
  QString text;
  for (qsizetype i = 1; i < SelectedFiles.size(); ++i) text += SelectedFiles[i] + QStringLiteral("\r\n");
  return text;
}

void Clear_Listview(browser::ReportListView& l) {
  try {
    l.clearItems();
    // The file count follows the result list: an emptied list counts no file.
    if (&l == list) Show_FileCount(0);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Clear_Listview"), QStringLiteral("modListview"));
  }
}

void Create_ListViewColumns(bool withFolder) {
  try {
    theList().addColumns(columnHeaders(withFolder));
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Create_ListViewColumns"), QStringLiteral("modListview"));
  }
}

void Clear_ListViewColumns() { theList().clearColumns(); }

int Drop_Tracks(const QVector<int>& ids) {
  if (ids.isEmpty()) return 0;
  for (qsizetype at = modDB::ResultRecords.size() - 1; at >= 1; --at) {
    if (!ids.contains(modDB::ResultRecords[at].id)) continue;
    modDB::ResultRecords.removeAt(at);
    if (at < modDB::ResultFiles.size()) modDB::ResultFiles.removeAt(at);
  }
  browser::ReportListView* lv = listView();
  if (!lv) return 0;
  int dropped = 0;
  for (int i = lv->itemCount(); i >= 1; --i) {
    if (!ids.contains(keyId(lv->itemKey(i)))) continue;
    if (lv->removeItem(i)) ++dropped;
  }
  if (dropped > 0) {
    Get_DisplayedFiles();
    Get_ListedIDs();
  }
  return dropped;
}

int selectedFilesOrSayNone() {
  const int n = Get_SelectedFiles();
  if (n == 0) modGeneral::Set_StatusText(QStringLiteral("No Files Selected."));
  return n;
}

}  // namespace modListview
