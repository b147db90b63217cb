#include "library/modDB_Moods.h"

#include "core/AppGlobals.h"
#include "core/DataFolder.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/IniFile.h"
#include "core/modIni.h"
#include "library/ScanProgress.h"
#include "library/modDB.h"
#include "library/modDB_Tracks.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"
#include "platform/db/SqlQuote.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QByteArray>
#include <QHash>
#include <QSet>

#include <vector>

namespace modDB {

namespace {

constexpr int kMoodCount = 6;

// The genres of mood i (1..6) as the settings file lists them; an empty value gives none.
QString moodGenreValue(int mood) {
  return modIni::GetINI(app::MoodNames.value(mood), QStringLiteral("genre"), moodGenreSettingsFile());
}

QStringList splitGenres(const QString& value) {
  return value.isEmpty() ? QStringList() : value.split(u',');
}

}  // namespace

QString moodGenreSettingsFile() { return app::runtimeFile(QStringLiteral("vexo_moodgenresettings.ini")); }
QString artistGenreFile() { return app::RootFolder + QStringLiteral("vexoartistgenre.ini"); }

bool MoodGenreListFound() {
  const QString name = QStringLiteral("vexo_moodgenresettings.ini");
  if (QFileInfo(moodGenreSettingsFile()).isFile()) return true;
  ui::msgBox(QStringLiteral("The genre list of the moods, ") + name + QStringLiteral(", was not found in ") +
                 QDir::toNativeSeparators(app::RootFolder) + QStringLiteral(" nor in the program's folder ") +
                 QDir::toNativeSeparators(app::programFolder()) + QStringLiteral(". No moods were set."),
             modGeneral::ProgramTitle(), ui::Icon::Warning);
  return false;
}

int Get_Mood(int id) {
  try {
    db::Recordset rs = openCounted(QStringLiteral("SELECT mood from mytable where id = ") + QString::number(id));
    return rs.field(QStringLiteral("mood")).toInt();
  } catch (...) {
    vb::Err().Clear();
    return -1;
  }
}

void Set_MoodByGenre(bool overwrite) {
  try {
    if (!MoodGenreListFound()) return;
    library::ProgressJob job(library::scanBars().mainBar);
    for (int i = 1; i <= kMoodCount; ++i) {
      // One statement for all tracks of a genre (the genre compared without regard to case);
      // without overwrite only tracks without a mood yet.
      for (const QString& genre : splitGenres(moodGenreValue(i))) {
        QString sql = QStringLiteral("UPDATE mytable set mood = ") + QString::number(i) +
                      QStringLiteral(" where genre = ") + db::sqlQuote(genre);
        if (!overwrite) sql += QStringLiteral(" and (mood Is Null or mood < 1)");
        MusicDB.execute(sql);
      }
      job.show(i, kMoodCount);
    }
    modGeneral::Set_StatusText(QStringLiteral("Done Setting Moods."));
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Set_MoodByGenre"), QStringLiteral("modDB"));
  }
}

QStringList MoodGenreValues() {
  QStringList values{QString()};
  for (int i = 1; i <= kMoodCount; ++i) values << moodGenreValue(i);
  return values;
}

int Set_MoodByGenreSelected(int id, bool overwrite) { return Set_MoodByGenreSelected(id, overwrite, MoodGenreValues()); }

int Set_MoodByGenreSelected(int id, bool overwrite, const QStringList& moodGenreValues) {
  try {
    const QString genre = Get_GenreFromID(id);
    if (genre.isEmpty()) return 0;
    for (int i = 1; i <= kMoodCount; ++i) {
      const QString value = moodGenreValues.value(i);
      if (!value.contains(genre) || mdlArray::Find_StringIndex(splitGenres(value), genre) < 0) continue;
      if (overwrite || Get_Mood(id) < 0) {
        Update_Record(id, QStringLiteral("mood"), QString::number(i));
        return i;
      }
    }
    return 0;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Set_MoodByGenreSelected"), QStringLiteral("modDB"));
    return 0;
  }
}

void Generate_ArtistGenreInfo() {
  try {
    const QString file = artistGenreFile();
    // The file is read once and written once: every artist's list as it stands, the new genres
    // added in memory. A library of thousands of artists would otherwise rewrite the file once
    // per artist.
    QHash<QString, QString> lists;  // by artist name without regard to case
    for (const auto& [section, value] : ini::valuesOfKey(file, QStringLiteral("genre")))
      lists.insert(section.trimmed().toCaseFolded(), value);
    QList<ini::Entry> changes;
    QHash<QString, int> changeOf;  // artist -> index into changes
    // Every row's genre and artist read once: a genre's artists are those whose genre holds it,
    // without regard to case (as "genre like '*g*'" finds them), in the order of the rows. One
    // query per genre would scan the whole library once per genre at every start.
    struct Row {
      int genre;  // index into heldGenres
      QString artist;
      QString key;  // the artist as the lists are keyed
    };
    std::vector<Row> rows;
    QStringList heldGenres;  // each distinct genre text of the rows, case-folded
    QStringList firstSpellings;
    bool genresAreText = true;
    {
      // Each distinct genre and artist pair once, at the first row that has it: the lists come
      // out the same as from every row, but a library keeps a few pairs per artist, not a row per
      // track. The pairs are told apart by their stored bytes as the rows stream by, which costs
      // far less than having the database group and sort them.
      // The same pass finds the distinct genres as "SELECT distinct(genre)" gives them: each genre
      // once without regard to case (the text columns' NOCASE equality), spelt as the first row
      // that has it, in the order of the rows. Rows of one album come together, so a row with
      // the genre and artist of the row before is passed over at once.
      QHash<QString, int> genreIndex;
      QSet<QByteArray> seenPairs, seenGenreBytes;
      QSet<QString> seenGenres;  // case-folded
      QByteArray pair, lastGenre, lastArtist;
      bool lastGenreValid = false, lastArtistValid = false;
      db::RowCursor all = MusicDB.readRows(QStringLiteral("select genre, artist from mytable order by rowid"));
      while (all.next()) {
        const bool genreNull = all.isNull(0);
        QByteArrayView g, a;
        const bool genreText = !genreNull && all.utf8(0, g);
        if (!genreNull && !genreText) genresAreText = false;
        const bool sameGenre = genreText && lastGenreValid && g == QByteArrayView(lastGenre);
        if (genreText && !sameGenre) {
          lastGenre = g.toByteArray();
          if (!seenGenreBytes.contains(lastGenre)) {
            seenGenreBytes.insert(lastGenre);
            QString genre = QString::fromUtf8(g);
            const QString folded = genre.toCaseFolded();
            if (!seenGenres.contains(folded)) {
              seenGenres.insert(folded);
              firstSpellings << genre;
            }
          }
        }
        lastGenreValid = genreText;
        const bool artistNull = all.isNull(1);
        const bool pairText = genreText && !artistNull && all.utf8(1, a);
        const bool samePair = pairText && sameGenre && lastArtistValid && a == QByteArrayView(lastArtist);
        lastArtistValid = pairText;
        if (genreNull || artistNull || samePair) continue;
        if (pairText) {
          lastArtist = a.toByteArray();
          // The genre's length first, so no two pairs make the same key.
          const qint64 genreLength = g.size();
          pair.truncate(0);
          pair.append(reinterpret_cast<const char*>(&genreLength), sizeof genreLength).append(g).append(a);
          if (seenPairs.contains(pair)) continue;
          seenPairs.insert(pair);
        }
        QString artist = all.text(1);
        if (artist.isEmpty()) continue;
        const QString folded = all.text(0).toCaseFolded();
        auto at = genreIndex.constFind(folded);
        if (at == genreIndex.cend()) {
          at = genreIndex.insert(folded, static_cast<int>(heldGenres.size()));
          heldGenres << folded;
        }
        QString key = artist.trimmed().toCaseFolded();
        rows.push_back({*at, std::move(artist), std::move(key)});
      }
    }
    QStringList genres;
    if (!genresAreText) {
      // A genre stored as something other than text compares as the database compares it.
      firstSpellings.clear();
      db::Recordset rs = MusicDB.openRecordset(QStringLiteral("SELECT distinct(genre) from mytable"), db::RecordsetType::Dynaset);
      for (; !rs.eof(); rs.moveNext()) {
        const QVariant& v = rs.value(0);
        if (v.isValid()) firstSpellings << v.toString();
      }
    }
    for (const QString& genre : std::as_const(firstSpellings))
      if (!genre.isEmpty() && !vb::IsNumeric(genre)) genres << genre;
    std::vector<char> holds(static_cast<std::size_t>(heldGenres.size()));
    for (const QString& genre : std::as_const(genres)) {
      const QString folded = genre.toCaseFolded();
      for (qsizetype i = 0; i < heldGenres.size(); ++i) holds[static_cast<std::size_t>(i)] = heldGenres[i].contains(folded);
      for (const Row& row : rows) {
        if (!holds[static_cast<std::size_t>(row.genre)]) continue;
        const QString& artist = row.artist;
        const QString& key = row.key;
        QString& list = lists[key];
        if (list.contains(genre)) continue;
        list = list.isEmpty() ? genre : list + u',' + genre;
        if (const auto at = changeOf.constFind(key); at != changeOf.cend()) {
          changes[*at].value = list;
        } else {
          changeOf.insert(key, static_cast<int>(changes.size()));
          changes.append({artist, QStringLiteral("genre"), list});
        }
      }
      QCoreApplication::processEvents();
    }
    ini::writeAll(file, changes);
  } catch (...) {
    vb::Err().Clear();
  }
}

}  // namespace modDB
