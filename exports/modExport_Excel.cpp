// The result list as a spreadsheet.

#include "exports/ExportFile.h"
#include "exports/clsExcel.h"
#include "exports/modExport.h"

#include "core/modGeneral.h"
#include "platform/base/Dialogs.h"

namespace modExport {

namespace {
// A BIFF2 sheet ends at row 65,536; the list starts in row 3.
constexpr int kMaxListRows = 65534;
}  // namespace

// Takes the whole result list first, then writes it cell by cell: headings in row 1, row 2 left
// empty, tracks from row 3. True is returned only when CloseFile gives 0; a list cut at the row
// limit still counts as exported, after a warning. Exceptions end here: the user is told and the
// caller gets false.
bool ExcelExport(const QString& path) {
  try {
    const QVector<exports::ListRow> rows = exports::listRows();
    const int n = static_cast<int>(rows.size());
    clsExcel sheet;
    sheet.CreateFile(path);
    sheet.SetHeader(QStringLiteral("BIFF 2.1 API"));
    sheet.SetFooter(QStringLiteral("Listed by vexo2"));
    const QString headings[] = {QStringLiteral("File"),  QStringLiteral("Artist"), QStringLiteral("Track"),
                                QStringLiteral("Album"), QStringLiteral("Year"),   QStringLiteral("Genre"),
                                QStringLiteral("Playcount"), QStringLiteral("Rating")};
    for (int c = 1; c <= 8; ++c)
      sheet.WriteValue(clsExcel::xlsText, c <= 2 ? clsExcel::xlsFont3 : clsExcel::xlsFont1, clsExcel::xlsLeftAlign, 0,
                       1, c, headings[c - 1]);
    sheet.SetColumnWidth(1, 1, 70);
    sheet.SetColumnWidth(2, 4, 25);
    const int written = std::min(n, kMaxListRows);
    // List row c goes to sheet row c + 2, so list row 65,534 lands on the last sheet row, 65,536.
    // Of 70,000 rows, 65,534 are written and 4,466 are reported as left out.
    for (int c = 1; c <= written; ++c) {
      const exports::ListRow& r = rows[c - 1];
      // Must keep the order of the headings above; play count and rating are written as text too.
      const QString cells[] = {r.path, r.artist, r.track, r.album, r.year, r.genre, r.playcount, r.rating};
      for (int col = 1; col <= 8; ++col)
        sheet.WriteValue(clsExcel::xlsText, clsExcel::xlsFont0, clsExcel::xlsLeftAlign, 0, c + 2, col, cells[col - 1]);
    }
    if (sheet.CloseFile() != 0) return false;
    if (n > written)
      ui::msgBox(QStringLiteral("A spreadsheet holds ") + QString::number(kMaxListRows) +
                     QStringLiteral(" rows of the list: the last ") + QString::number(n - written) +
                     QStringLiteral(" rows were left out."),
                 QString(), ui::Icon::Warning);
    return true;
  } catch (...) {
    exports::tellListNotExported(QStringLiteral("ExcelExport"));
    return false;
  }
}

}  // namespace modExport
