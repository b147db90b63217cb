// The fair bare baseline of a second start: what a plain Qt program has to do to show a window
// listing the library after checking the music folder. It starts QApplication, walks the folder
// (no stat, the walk's own entry types), reads every row of the all-tracks view straight from
// SQLite, shows them in a tree view over a minimal model, and exits once the window is shown.
// Usage: bench_bare_window <library> <music folder> <expected rows>
//        bench_bare_window              (an empty main window only: the baseline of any start)

#include "bench/common/BareSelect.h"
#include "bench/common/BareWalk.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QTreeView>

#include <string>
#include <vector>

namespace {

const char* const kAllTracks = "select * from mytable INNER JOIN bench_StatsTable ON mytable.ID = bench_StatsTable.ID ";

class TracksModel : public QAbstractTableModel {
 public:
  explicit TracksModel(const QVector<RecordInfo>& rows) : rows_(rows) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(rows_.size()) - 1; }
  int columnCount(const QModelIndex&) const override { return 8; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    const RecordInfo& r = rows_[index.row() + 1];
    switch (index.column()) {
      case 0: return r.artist;
      case 1: return r.track;
      case 2: return r.album;
      case 3: return r.year;
      case 4: return r.genre;
      case 5: return r.TrackNumber;
      case 6: return r.playcount;
      default: return r.rating;
    }
  }

 private:
  const QVector<RecordInfo>& rows_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc == 1) {
    QMainWindow empty;
    empty.resize(1000, 700);
    empty.show();
    QTimer::singleShot(0, &empty, [&empty] { empty.close(); });
    return QApplication::exec();
  }
  if (argc != 4) return 64;
  const int expected = std::atoi(argv[3]);
  QMainWindow window;
  auto* view = new QTreeView;
  view->setRootIsDecorated(false);
  view->setUniformRowHeights(true);
  window.setCentralWidget(view);
  window.resize(1000, 700);

  std::vector<std::string> found;
  bench::bareWalk(argv[2], found);
  if (found.size() != size_t(expected)) return 3;
  QVector<RecordInfo> records;
  QVector<QString> files;
  sqlite3* h = nullptr;
  sqlite3_open_v2(argv[1], &h, SQLITE_OPEN_READWRITE, nullptr);
  const int rows = bench::bareSelect(h, kAllTracks, records, files, expected);
  sqlite3_close(h);
  if (rows != expected) return 4;
  TracksModel model(records);
  view->setModel(&model);
  window.show();
  QTimer::singleShot(0, &window, [&window] { window.close(); });
  return QApplication::exec();
}
