/*
 * Turns the distinct values of mytable's columns into text lists, one file per column, first for
 * the whole library and then for the current user's favourites. Get_TreeviewData runs the whole
 * pass and ends by calling Get_FavoriteArtists, which repeats the work on tracks marked as
 * favourites. Both handle their own exceptions, so a caller gets no sign that a list is missing.
 */
#include "library/modDB_Caches.h"
#include "platform/base/FileWrite.h"

#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "library/ScanProgress.h"
#include "library/ValueListCaches.h"
#include "library/modDB.h"
#include "library/modDB_Tracks.h"
#include "platform/base/TextFile.h"
#include "platform/base/VbError.h"

#include <QDir>
#include <QStringList>

namespace modDB {

namespace {

QString withoutNul(QString text) { return text.remove(QChar(u'\0')); }

}  // namespace

// An exception skips the remaining lists, the favourites included; lists already written stay.
void Get_TreeviewData() {
  try {
    base::makeFolder(app::RootFolder + QStringLiteral("dat"));
    for (const QString& category : {QStringLiteral("Artist"), QStringLiteral("Track"), QStringLiteral("Album"),
                                   QStringLiteral("Year")}) {
      // The cache query is not a view: CurrentViewSQL keeps the view on display.
      db::Recordset rs = openCounted(QStringLiteral("Select Distinct ") + category.toLower() + QStringLiteral(" from mytable "));
      const int n = rs.recordCount();
      QStringList lines;
      library::ProgressJob job(library::barOfTheMoment());
      // The count drives the loop because the status text and the bar need a total. Null rows
      // count towards it but add no line.
      for (int j = 1; j <= n; ++j) {
        const QVariant& v = rs.value(0);
        if (v.isValid()) {
          const QString value = v.toString();
          // The status text changes only when the draw is 2, while the bar moves on each row.
          if (modGeneral::Get_RandomNumber(60, 1) == 2) {
            modGeneral::Set_SplashStatus(QStringLiteral("Please Wait....Writing ") + category + QStringLiteral(" Data: ") +
                                         value + QStringLiteral("\r\n") + QString::number(j) + QStringLiteral(" of ") +
                                         QString::number(n));
          }
          // An empty text is kept here; the genre and favourite lists drop it.
          lines << withoutNul(value);
        }
        job.show(j, n);
        rs.moveNext();
      }
      appendValueListLines(valueListCacheFile(category), lines);
    }

    db::Recordset genres = openCounted(QStringLiteral("Select Distinct Genre from mytable"));
    QStringList lines;
    for (; !genres.eof(); genres.moveNext()) {
      const QVariant& v = genres.value(0);
      if (!v.isValid()) continue;
      // Trimming comes before the test, so a genre of blanks only adds no line.
      const QString value = withoutNul(v.toString().trimmed());
      if (!value.isEmpty()) lines << value;
    }
    appendValueListLines(valueListCacheFile(QStringLiteral("genre")), lines);

    Get_FavoriteArtists();
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Get_TreeviewData"), QStringLiteral("modDB"));
  }
}

void Get_FavoriteArtists() {
  try {
    // The stem keeps the name valid in SQL: user "7up" gives "_7up_StatsTable".
    const QString stats = modDB::userTableStem(app::UserName) + QStringLiteral("_StatsTable");
    for (const QString& field : {QStringLiteral("artist"), QStringLiteral("genre"), QStringLiteral("album"),
                                QStringLiteral("year")}) {
      db::Recordset rs = MusicDB.openRecordset(QStringLiteral("SELECT distinct(mytable.") + field +
                                                   QStringLiteral(")  FROM mytable INNER JOIN ") + stats +
                                                   QStringLiteral(" ON mytable.ID = ") + stats +
                                                   QStringLiteral(".ID  WHERE ") + stats + QStringLiteral(".fav = 1 "),
                                               db::RecordsetType::Dynaset);
      QStringList lines;
      for (; !rs.eof(); rs.moveNext()) {
        const QVariant& v = rs.value(0);
        if (!v.isValid()) continue;
        const QString value = withoutNul(v.toString());
        if (!value.isEmpty()) lines << value;
      }
      // A failed write becomes an exception, so if "genre" fails, "album" and "year" are not
      // attempted.
      if (!textfile::writeLines(valueListCacheFile(QStringLiteral("Favorite_") + field), lines))
        vb::raise(vb::ErrPathNotFound);
    }
  } catch (...) {
    if (modGeneral::IsInIDE()) {
      modGeneral::Report_Failure(QStringLiteral("Get_FavoriteArtists"), QStringLiteral("modDB"));
    } else {
      // Outside the IDE the error is dropped without a message.
      vb::Err().Clear();
    }
  }
}

}  // namespace modDB
