/*
 * Walks the rows of mytable and refreshes one column from what lies on disk. set_FileTrackNumbers
 * reads each file's tag and then calls the helper that fits the mode; the helpers take their value
 * from SharedTag(), so that read must come first. Set_lyricFile searches for a lyrics file per
 * track and ends by replacing the view on display. Both write through Update_Record, which reports
 * its own failures, so one failed row does not end the loop.
 */
#include "library/modDB_Rescan.h"

#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modGeneralLyrics.h"
#include "library/BrowserHooks.h"
#include "library/ScanProgress.h"
#include "library/modDB.h"
#include "library/modDB_Tracks.h"
#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"
#include "tags/GenreTable.h"
#include "tags/clsID3.h"
#include "tags/modGeneralTags.h"
#include "tags/modID3v2Tags.h"

#include <QCoreApplication>
#include <cmath>

namespace modDB {

namespace {

// The tag's number counts only when the read succeeded and the text is a number above zero.
// Otherwise, as with a tag of "0", the number parsed from the file name is taken; if that is 0
// too, the row stays unchanged.
void rescanTrackNumber(int id, const QString& file, bool ok) {
  const QString text = SharedTag().TrackNumber();
  if (ok && vb::IsNumeric(text) && vb::CDbl(text) > 0) {
    Update_Record(id, QStringLiteral("tracknumber"), text);
    return;
  }
  const int t = modGeneral::Parse_FilenameToTrackNumber(file);
  if (t != 0) Update_Record(id, QStringLiteral("tracknumber"), QString::number(t));
}

void rescanGenre(int id, bool ok) {
  if (!ok) return;
  const std::optional<double> number = vb::parseNumber(SharedTag().Genre());
  // The range is tested before rounding, so the rounded index cannot leave 0 to GenreCount - 1. A
  // genre already stored as a name is no number and ends here.
  if (!number || *number < 0 || *number > genres::GenreCount - 1) return;
  const QStringList names = genres::GenreList().split(u'|');
  // Halves go to the even neighbour: 16.5 gives 16, 17.5 gives 18. The size check below covers a
  // name list shorter than GenreCount.
  const int index = static_cast<int>(vb::roundHalfEven(*number));
  if (index < names.size()) Update_Record(id, QStringLiteral("genre"), names.at(index));
}

void rescanYear(int id, bool ok) {
  const QString year = vb::Trim(SharedTag().Year());
  if (ok && year.size() == 4) Update_Record(id, QStringLiteral("year"), year);
}

}  // namespace

void set_FileTrackNumbers(int mode) {
  try {
    db::Recordset rs = openCounted(QStringLiteral("select * from mytable "));
    const int n = rs.recordCount();
    const int cFile = rs.fieldIndex(QStringLiteral("file"));
    const int cId = rs.fieldIndex(QStringLiteral("id"));
    static const QString texts[] = {QString(), QStringLiteral("Updating Tracknumbers "),
                                    QStringLiteral("Updating Genres "), QStringLiteral("Updating Years ")};
    library::ProgressJob job(library::scanBars().mainBar);
    for (int i = 1; i <= n; ++i) {
      const QString file = rs.field(cFile).text();
      const int id = rs.field(cId).toInt();
      const bool ok = modID3v2Tags::Read_ID3TagInfo(file);
      if (mode == RescanTrackNumbers) rescanTrackNumber(id, file, ok);
      if (mode == RescanGenres) rescanGenre(id, ok);
      if (mode == RescanYears) rescanYear(id, ok);
      job.show(i, n);
      // The check keeps the index inside texts. With another mode the files are still read, but
      // nothing is stored and no progress text appears.
      if (mode >= RescanTrackNumbers && mode <= RescanYears)
        modGeneral::Set_StatusText(texts[mode] + QString::number(i) + QStringLiteral(" of ") + QString::number(n));
      QCoreApplication::processEvents();
      rs.moveNext();
    }
    modGeneral::Set_StatusText(QStringLiteral("Done Updating Database ") + QString::number(n) + QStringLiteral(" Files."));
  } catch (...) {
    if (modGeneral::IsInIDE()) {
      modGeneral::Report_Failure(QStringLiteral("set_FileTrackNumbers"), QStringLiteral("modDB"));
    } else {
      vb::Err().Clear();
    }
  }
}

int Set_lyricFile() {
  try {
    // A row without a lyrics file gets the empty text: one statement for all of them.
    MusicDB.execute(QStringLiteral("UPDATE mytable set lyricfile = '' where lyricfile Is Null"));
    db::Recordset rs = openCounted(QStringLiteral("select * from mytable"));
    const int n = rs.recordCount();
    const int cFile = rs.fieldIndex(QStringLiteral("file"));
    const int cId = rs.fieldIndex(QStringLiteral("id"));
    const int cLyric = rs.fieldIndex(QStringLiteral("lyricfile"));
    int found = 0;
    for (int i = 1; i <= n; ++i) {
      const int id = rs.field(cId).toInt();
      const QVariant& stored = rs.value(cLyric);
      const QString lyricFile = stored.isValid() ? stored.toString() : QString();
      modGeneral::Set_StatusText(QStringLiteral("Scanning For Lyrics: ") + QString::number(i) + QStringLiteral(" of ") +
                                 QString::number(n));
      // A stored path that still exists is not searched again. When the search finds nothing, the
      // row keeps the text it had.
      if (!modFileFunctions::FileExists(lyricFile)) {
        const QString r = modGeneral::Get_LyricFile(rs.field(cFile).text());
        if (!r.isEmpty()) {
          Update_Record(id, QStringLiteral("lyricfile"), r);
          ++found;
          modGeneral::Set_StatusText(QStringLiteral("Found Lyrics: ") + QString::number(found));
          QCoreApplication::processEvents();
        }
      }
      rs.moveNext();
    }
    // The result has to be loaded before the hook displays it. Tracks whose lyrics file was
    // already known are listed too, so the list can be longer than the count returned.
    Get_SQLResults(QStringLiteral("SELECT * from mytable where lyricfile <> \"\""));
    library::browserHooks().displaySQLResults();
    return found;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Set_lyricFile"), QStringLiteral("modDB"));
    return 0;
  }
}

}  // namespace modDB
