// The result list as the exports read it: the values come from the columns with their headers,
// whether the list shows its Folder column or not.

#include "platform/ui/ReportListView.h"
#include "mainwindow/ExportCommands.h"

#include <gtest/gtest.h>

namespace {

// Builds a one-row result list twice, without and with a Folder column, and checks that
// exportcommands::listRows reads the same record from it both times. Headers and sub-items are
// added in one order, so the extra column moves each later value one place to the right, and a
// reader that counted positions would fail in one of the two rounds.
TEST(ExportListRowsTest, ColumnsAreFoundByTheirHeaders) {
  for (bool withFolder : {false, true}) {
    browser::ReportListView list;
    QStringList headers{QStringLiteral("File")};
    if (withFolder) headers << QStringLiteral("Folder");
    headers << QStringLiteral("Artist") << QStringLiteral("Track") << QStringLiteral("TrackNumber")
            << QStringLiteral("Album") << QStringLiteral("Year") << QStringLiteral("Genre")
            << QStringLiteral("Playcount") << QStringLiteral("Rating");
    for (const QString& h : headers) list.addColumn(h);
    browser::ListItem item;
    // The key is the id, a bar and the path. This path holds a bar too, so the key must be cut at
    // its first one: "/m/a|b.mp3", not "/m/a".
    item.key = QStringLiteral("7|/m/a|b.mp3");
    item.text = QStringLiteral("a|b.mp3");
    if (withFolder) item.subItems << QStringLiteral("/m/");
    item.subItems << QStringLiteral("Artist") << QStringLiteral("Title") << QStringLiteral("3") << QStringLiteral("Album")
                  << QStringLiteral("1999") << QStringLiteral("Rock") << QStringLiteral("12") << QStringLiteral("4");
    list.addItem(item);
    const QVector<exports::ListRow> rows = exportcommands::listRows(list);
    ASSERT_EQ(rows.size(), 1) << withFolder;
    const exports::ListRow& r = rows[0];
    EXPECT_EQ((QStringList{r.path, r.fileName, r.artist, r.track, r.album, r.year, r.genre, r.playcount, r.rating}),
              (QStringList{QStringLiteral("/m/a|b.mp3"), QStringLiteral("a|b.mp3"), QStringLiteral("Artist"),
                           QStringLiteral("Title"), QStringLiteral("Album"), QStringLiteral("1999"),
                           QStringLiteral("Rock"), QStringLiteral("12"), QStringLiteral("4")}))
        << withFolder;
  }
}

}  // namespace
