/*
 * Connects the list on display to the exporters and the playlist writers. installListSources
 * registers two callbacks: one reads every row through listRows, the other asks modListview for
 * the selected paths. Both run only when called, so an export gets the list as it stands then.
 * registerListWriters ties file extensions to export functions, each answering whether its file
 * was written.
 */
#include "mainwindow/ExportCommands.h"

#include "platform/ui/ReportListView.h"
#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "core/DataFolder.h"
#include "core/modFileFunctions.h"
#include "exports/ExportFile.h"
#include "exports/modExport.h"
#include "playback/modPlaylist.h"

#include <QFile>

#include <QPointer>

namespace exportcommands {

QVector<exports::ListRow> listRows(const browser::ReportListView& list) {
  // Column of each header; 0 when the list has no such column.
  auto column = [&](const QString& header) {
    // Columns count from 1, which leaves 0 free for "not found"; of two equal headers the first
    // wins.
    for (int c = 1; c <= list.columnCount(); ++c)
      if (list.columnText(c) == header) return c;
    return 0;
  };
  const int artist = column(QStringLiteral("Artist")), track = column(QStringLiteral("Track")),
            album = column(QStringLiteral("Album")), year = column(QStringLiteral("Year")),
            genre = column(QStringLiteral("Genre")), playcount = column(QStringLiteral("Playcount")),
            rating = column(QStringLiteral("Rating"));
  const int n = list.itemCount();
  QVector<exports::ListRow> rows;
  rows.reserve(n);
  // A missing column gives an empty field, and cellText is not asked for column 0.
  auto cell = [&](int index, int c) { return c > 0 ? list.cellText(index, c) : QString(); };
  for (int i = 1; i <= n; ++i) {
    // Read cell by cell: the items a long list has not shown are not made for this.
    const QString key = list.itemKey(i);
    exports::ListRow r;
    // The path follows the first bar: "7|/m/a|b.mp3" gives "/m/a|b.mp3". Without a bar, indexOf
    // gives -1 and mid(0) keeps the whole key.
    r.path = key.mid(key.indexOf(QLatin1Char('|')) + 1);
    r.fileName = list.cellText(i, 1);
    r.artist = cell(i, artist);
    r.track = cell(i, track);
    r.album = cell(i, album);
    r.year = cell(i, year);
    r.genre = cell(i, genre);
    r.playcount = cell(i, playcount);
    r.rating = cell(i, rating);
    rows.append(std::move(r));
  }
  return rows;
}

void installListSources(browser::ReportListView* list) {
  // The callback can outlive the list; the pointer turns null when the list is destroyed, and the
  // export then gets no rows.
  QPointer<browser::ReportListView> guarded(list);
  exports::setListSource([guarded] { return guarded ? listRows(*guarded) : QVector<exports::ListRow>(); });
  exports::setSelectionSource([] {
    const int n = modListview::Get_SelectedFiles();
    // Slot 0 is left out: n = 2 takes slots 1 and 2.
    return n > 0 ? modListview::SelectedFiles.mid(1, n) : QStringList();
  });
}

void registerListWriters() {
  modPlaylist::setListWriter(QStringLiteral("txt"), [](const QString& file, int& brokenLines) {
    return modExport::ExportListingToTextFile(file, &brokenLines);
  });
  // Their cells and elements hold a line break as it is.
  modPlaylist::setListWriter(QStringLiteral("xls"), [](const QString& file, int&) { return modExport::ExcelExport(file); });
  modPlaylist::setListWriter(QStringLiteral("xml"), [](const QString& file, int&) { return modExport::Export_XML(file); });
  modPlaylist::setListWriter(QStringLiteral("htm"), [](const QString& file, int&) {
    if (!modExport::ExportToHTML(QStringLiteral("7"), file)) return false;
    // The page links its style sheet by name, so it goes beside the page.
    QFile css(app::runtimeFile(QStringLiteral("templates/style7.css")));
    // The result speaks for the page: a style sheet that cannot be opened is skipped.
    if (css.open(QIODevice::ReadOnly))
      exports::writeExportFile(modFileFunctions::Get_FolderPath(file) + QStringLiteral("style7.css"), css.readAll());
    return true;
  });
}

}  // namespace exportcommands
