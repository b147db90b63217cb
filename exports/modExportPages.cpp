// The page families: a small web site of the library in temp/, a page per artist, album, year,
// genre and initial letter, the statistics pages and the track-count pages.
//
// Each family reads the library once and sorts the rows out to its values in memory; a value's
// page holds exactly the rows a query for that value alone would find, in the same order (ties
// in library order). The rows are the family's own: the result list on display, its query and
// the view history are not touched.

#include "exports/ExportFile.h"
#include "platform/base/FileWrite.h"
#include "exports/PageWriter.h"
#include "exports/modExport.h"

#include "core/AppGlobals.h"
#include "core/EscWatch.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "library/ScanProgress.h"
#include "library/modDB.h"
#include "library/modDB_Records.h"
#include "platform/base/ScopedFlag.h"
#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"
#include "platform/db/JetFunctions.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <functional>
#include <optional>

namespace modExport {

namespace {

using detail::PageFlags;
using detail::PageRun;
using detail::SiteLinks;

// One family runs at a time: a second start while one runs (events run between its pages)
// is ignored.
bool familyBusy = false;

// The tracks with the current user's statistics.
QString statsJoin() {
  const QString stats = modDB::userTableStem(app::UserName) + QStringLiteral("_StatsTable");
  return QStringLiteral("mytable INNER JOIN ") + stats + QStringLiteral(" ON mytable.id = ") + stats + QStringLiteral(".ID ");
}

QString joinedSelect() { return QStringLiteral("select * from ") + statsJoin(); }

QString tempFolder() { return app::RootFolder + QStringLiteral("temp/"); }

// The page of a value on the site; empty when the value cannot name a file ("." or "..").
QString pagePath(const SiteLinks& links, const QString& value) {
  const QString name = detail::sitePageName(links, value);
  return name.isEmpty() ? QString() : tempFolder() + name + QStringLiteral(".htm");
}

// The value list "dat/<name>.dat" (its name in any case); nothing when it cannot be read.
std::optional<QStringList> valueList(const QString& name) {
  const QString file =
      modFileFunctions::findIgnoringCase(app::RootFolder + QStringLiteral("dat/") + name + QStringLiteral(".dat"));
  if (file.isEmpty() || !modFileFunctions::Read_FileLines(file)) return std::nullopt;
  QStringList lines = modFileFunctions::FileLines;
  modFileFunctions::FileLines.clear();
  return lines;
}

// The key under which a text column's value is found: the library compares texts without
// regard to case, so "ABBA" finds "Abba".
QString textKey(const QString& text) { return text.toCaseFolded(); }

// A year as a whole number; nothing for any other text (such a value has no page).
std::optional<qint64> yearOf(const QString& text) {
  bool ok = false;
  const qint64 n = text.trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The year column's value as a whole number, as the library compares it with a number.
std::optional<qint64> storedYear(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return v.toLongLong();
  if (v.typeId() == QMetaType::Double) {
    const double d = v.toDouble();
    if (d == static_cast<double>(static_cast<qint64>(d))) return static_cast<qint64>(d);
  }
  return std::nullopt;
}

// The letter (of "A" to "Z") an artist's page is found under, as Like "<letter>*" finds it;
// 0 for none.
char16_t letterOf(const QString& artist) {
  if (artist.isEmpty()) return 0;
  const char16_t c = artist.at(0).unicode();
  if (c < 0x80) {
    if (c >= u'a' && c <= u'z') return char16_t(c - 32);
    return c >= u'A' && c <= u'Z' ? c : 0;
  }
  // Beyond ASCII, case folding can turn one character into letters ("ß" reads as "ss").
  for (char16_t l = u'A'; l <= u'Z'; ++l) {
    if (db::jetLike(artist, QString(QChar(l)) + QLatin1Char('*'))) return l;
  }
  return 0;
}

// The library's rows of one family query, with the column they are sorted out by.
struct FamilyRows {
  QVector<RecordInfo> records;  // slots 1..n
  QVector<QVariant> keys;       // slots 1..n
};

FamilyRows readFamily(const QString& sql, const QString& keyColumn) {
  FamilyRows rows;
  QVector<QString> files;
  modDB::readRecords(sql, rows.records, files, keyColumn, rows.keys);
  return rows;
}

// A page's records: slot 0 unused, then the rows at the positions given.
QVector<RecordInfo> pageRecords(const FamilyRows& rows, const QVector<int>& at) {
  QVector<RecordInfo> records(1);
  records.reserve(at.size() + 1);
  for (int i : at) records.append(rows.records[i]);
  return records;
}

// Runs a family's body unless a family is running: errors are passed over (what was written
// stays), pages that could not be written are told once, and the end text is shown. The body
// gets the run's page context (no site known yet) and Esc's watch.
void runFamily(const QString& doneText, const std::function<void(SiteLinks&, const app::EscWatch&)>& body) {
  base::ScopedFlag busy(familyBusy);
  if (!busy.taken()) return;
  SiteLinks::Failure failure;
  QString error;
  PageRun pages;
  try {
    SiteLinks run;
    run.failure = &failure;
    run.run = &pages;
    app::EscWatch esc;
    base::makeFolder(tempFolder());
    body(run, esc);
  } catch (...) {
    vb::captureCurrentException();
    error = vb::Err().Description;
    vb::Err().Clear();
  }
  modGeneral::Set_StatusText(doneText);
  if (!failure.path.isEmpty()) exports::reportWriteFailure(failure.path, failure.reason);
  if (!error.isEmpty()) {
    const QString lead = QStringLiteral("The pages were not all written; those written stay.");
    modGeneral::tellJobFailure(lead + QStringLiteral("\r\n\r\n") + error, lead);
  }
}

// What sets the families with a value list apart.
struct ValueFamily {
  QString list;           // the value list's name under dat/
  QString keyColumn;      // the column the rows are sorted out by
  QString order;          // the family query's order, ending in the library order
  bool yearKeys;          // compared as whole numbers, not as texts
  bool removeNul;         // NUL characters taken out of the values
  QString templateName;
  PageFlags flags;
  QString status;         // after each value (none when empty)
  bool percent;           // the status followed by the share of values done: " 25 %"
  QString doneText;
};

void runValueFamily(const ValueFamily& family) {
  runFamily(family.doneText, [&family](SiteLinks& links, const app::EscWatch& esc) {
    const std::optional<QStringList> values = valueList(family.list);
    if (!values) return;
    const FamilyRows rows = readFamily(joinedSelect() + family.order, family.keyColumn);
    QHash<QString, QVector<int>> byText;
    QHash<qint64, QVector<int>> byYear;
    for (int i = 1; i < rows.keys.size(); ++i) {
      const QVariant& key = rows.keys[i];
      if (family.yearKeys) {
        if (const auto y = storedYear(key)) byYear[*y].append(i);
      } else if (key.isValid() && !key.isNull()) {
        byText[textKey(key.toString())].append(i);
      }
    }
    detail::learnSite(links);
    const int n = int(values->size());
    library::ProgressJob job(library::scanBars().mainBar);
    for (int k = 1; k <= n; ++k) {
      QString value = vb::Trim(values->at(k - 1));
      if (family.removeNul) value.remove(QChar(u'\0'));
      if (!value.isEmpty()) {
        QVector<int> at;
        QString page;
        if (family.yearKeys) {
          if (const auto y = yearOf(value)) {
            at = byYear.value(*y);
            page = pagePath(links, QString::number(*y));
          }
        } else {
          at = byText.value(textKey(value));
          page = pagePath(links, value);
        }
        app::handlePendingEvents();
        if (!at.isEmpty() && !page.isEmpty())
          detail::writePage(family.templateName, page, pageRecords(rows, at), family.flags, links);
      }
      job.show(k, n);
      if (!family.status.isEmpty())
        modGeneral::Set_StatusText(family.percent ? family.status + QString::number(qint64(100) * k / n) + QStringLiteral(" %")
                                                  : family.status);
      if (esc.stopped()) break;
    }
  });
}


// Values the library tells apart whose pages would have one name, also where names that differ
// only in case are one (a copy of the site on such a disk): "AC/DC" and "AC_DC" both make
// AC_DC.htm. The value whose name needs no clean-up keeps it; the others, ordered by their text,
// get " (2)", " (3)"... after it, each a name no other page has. The same values always get the
// same names, whatever the order of the value lists.
void nameOwnPages(SiteLinks& links) {
  links.ownNames.clear();
  QHash<QString, QString> spelling;  // case-folded value -> the value as written
  for (const QHash<QString, QString>* family : {&links.artists, &links.albums, &links.genres}) {
    for (auto it = family->cbegin(); it != family->cend(); ++it)
      if (!spelling.contains(it.key())) spelling.insert(it.key(), it.value());
  }
  for (const qint64 year : std::as_const(links.years)) spelling.insert(QString::number(year), QString::number(year));
  for (const QChar letter : std::as_const(links.letters)) spelling.insert(QString(letter).toCaseFolded(), QString(letter));
  QHash<QString, QStringList> byName;  // case-folded page name -> the values of that name
  for (auto it = spelling.cbegin(); it != spelling.cend(); ++it) {
    const QString name = detail::pageName(it.value());
    if (!name.isEmpty()) byName[name.toCaseFolded()].append(it.key());
  }
  QSet<QString> taken(byName.keyBegin(), byName.keyEnd());
  for (auto group = byName.begin(); group != byName.end(); ++group) {
    QStringList& keys = group.value();
    if (keys.size() < 2) continue;
    std::sort(keys.begin(), keys.end(), [&spelling](const QString& a, const QString& b) {
      const QString& va = spelling[a];
      const QString& vb = spelling[b];
      const bool plainA = detail::pageName(va) == va;
      const bool plainB = detail::pageName(vb) == vb;
      if (plainA != plainB) return plainA;
      return va != vb ? va < vb : a < b;
    });
    for (qsizetype i = 1; i < keys.size(); ++i) {
      const QString base = detail::pageName(spelling[keys[i]]);
      for (int n = 2;; ++n) {
        const QString candidate = base + QStringLiteral(" (%1)").arg(n);
        if (taken.contains(candidate.toCaseFolded())) continue;
        taken.insert(candidate.toCaseFolded());
        links.ownNames.insert(keys[i], candidate);
        break;
      }
    }
  }
}

}  // namespace

namespace detail {

QString sitePageName(const SiteLinks& links, const QString& value) {
  const auto own = links.ownNames.constFind(value.toCaseFolded());
  return own != links.ownNames.cend() ? *own : pageName(value);
}

SiteLinks currentSiteLinks() {
  SiteLinks links;
  learnSite(links);
  return links;
}

void learnSite(SiteLinks& links) {
  links.known = true;
  auto names = [](const QString& list, bool removeNul) {
    QHash<QString, QString> pages;
    for (QString value : valueList(list).value_or(QStringList())) {
      value = vb::Trim(value);
      if (removeNul) value.remove(QChar(u'\0'));
      if (!value.isEmpty()) pages.insert(textKey(value), value);
    }
    return pages;
  };
  links.artists = names(QStringLiteral("Artist"), false);
  links.albums = names(QStringLiteral("Album"), true);
  links.genres = names(QStringLiteral("genre"), false);
  for (const QString& value : valueList(QStringLiteral("Year")).value_or(QStringList())) {
    if (const auto y = yearOf(value)) links.years.insert(*y);
  }
  try {
    db::RowCursor rs = modDB::MusicDB.readRows(QStringLiteral("select distinct mytable.artist from ") + statsJoin() +
                                               QStringLiteral("where artist like '[A-Z]*'"));
    while (rs.next()) {
      const char16_t l = letterOf(rs.value(0).toString());
      if (l && !links.letters.contains(QChar(l))) links.letters += QChar(l);
    }
  } catch (...) {
    vb::Err().Clear();  // no letter pages known: the table shows its letters unlinked
  }
  std::sort(links.letters.begin(), links.letters.end());
  nameOwnPages(links);
}

}  // namespace detail

void Export_ArtistPages() {
  runValueFamily({QStringLiteral("Artist"), QStringLiteral("artist"), QStringLiteral("order by mytable.ID"), false, false,
                  QStringLiteral("1"), {false, true, false, true, true, false}, QString(), false,
                  QStringLiteral("Done Export of Artist HTML")});
}

void Export_AlbumPages(const QString& templateName) {
  runValueFamily({QStringLiteral("Album"), QStringLiteral("album"), QStringLiteral("order by album, mytable.ID"), false,
                  true, templateName, {true, true, true, true, true, false},
                  QStringLiteral("Please Wait..Processing:Albums "), true, QStringLiteral("Done Export of Album HTML")});
}

void Export_YearPages() {
  runValueFamily({QStringLiteral("Year"), QStringLiteral("year"), QStringLiteral("order by mytable.ID"), true, false,
                  QStringLiteral("1"), {true, true, false, false, true, false}, QStringLiteral("Please Wait..Processing:Years"),
                  false, QStringLiteral("Done Export of Year HTML")});
}

void Export_GenrePages() {
  runValueFamily({QStringLiteral("genre"), QStringLiteral("genre"), QStringLiteral("order by mytable.ID"), false, false,
                  QStringLiteral("1"), {true, true, false, true, false, false}, QStringLiteral("Please Wait..Processing:Genres"),
                  false, QStringLiteral("Done Export of Genre HTML")});
}

void Export_LetterPages() {
  runFamily(QStringLiteral("Done Export of Artist HTML"), [](SiteLinks& links, const app::EscWatch& esc) {
    const FamilyRows rows =
        readFamily(joinedSelect() + QStringLiteral("where artist like '[A-Z]*' order by artist, mytable.ID"),
                   QStringLiteral("artist"));
    QVector<int> byLetter[26];
    for (int i = 1; i < rows.keys.size(); ++i) {
      if (const char16_t l = letterOf(rows.keys[i].toString())) byLetter[l - u'A'].append(i);
    }
    detail::learnSite(links);
    library::ProgressJob job(library::scanBars().mainBar);
    for (int n = 1; n <= 26; ++n) {
      app::handlePendingEvents();
      if (!byLetter[n - 1].isEmpty())
        detail::writePage(QStringLiteral("1"), pagePath(links, QString(QChar(char16_t(64 + n)))), pageRecords(rows, byLetter[n - 1]),
                          {true, true, false, true, true, false}, links);
      job.show(n, 26);
      if (esc.stopped()) break;
    }
  });
}

void Export_StatsPages() {
  runFamily(QStringLiteral("Done Export of Artist HTML"), [](SiteLinks& links, const app::EscWatch& esc) {
    const struct {
      QLatin1String field;
      QLatin1String condition;
    } pages[] = {{QLatin1String("fav"), QLatin1String(" = 1  order by rating desc,playcount")},
                 {QLatin1String("playcount"), QLatin1String(" >1  order by playcount DESC")},
                 {QLatin1String("rating"), QLatin1String(" >=1  order by rating desc")}};
    detail::learnSite(links);
    library::ProgressJob job(library::scanBars().mainBar);
    for (int i = 0; i < 3; ++i) {
      const QString field = pages[i].field;
      const FamilyRows rows = readFamily(
          joinedSelect() + QStringLiteral(" where ") + field + pages[i].condition + QStringLiteral(", mytable.ID"), QString());
      app::handlePendingEvents();
      if (rows.records.size() > 1) {
        const QString page = pagePath(links, field);
        if (detail::writePage(QStringLiteral("2"), page, rows.records, {true, true, false, true, true, true}, links))
          modFileFunctions::ExecuteFile(page);
      }
      job.show(i, 2);
      modGeneral::Set_StatusText(QStringLiteral("Exporting HTML Stats for ") + field);
      if (esc.stopped()) break;
    }
  });
}

void Export_TrackCountPage(const QString& field) {
  runFamily(QStringLiteral("Done Processing Artists: Counting Tracks"), [&field](SiteLinks& links, const app::EscWatch& esc) {
    const std::optional<QStringList> values = modDB::isPlainName(field) ? valueList(field) : std::nullopt;
    if (!values) return;
    const bool years = field.compare(QLatin1String("year"), Qt::CaseInsensitive) == 0;
    // Count(artist) counts the tracks that have an artist.
    QHash<QString, int> byText;
    QHash<qint64, int> byYear;
    db::RowCursor rs =
        modDB::MusicDB.readRows(QStringLiteral("select ") + field + QStringLiteral(" from mytable where artist is not null"));
    while (rs.next()) {
      const QVariant key = rs.value(0);
      if (years) {
        if (const auto y = storedYear(key)) ++byYear[*y];
      } else if (key.isValid() && !key.isNull()) {
        ++byText[textKey(key.toString())];
      }
    }
    QVector<RecordInfo> counts(1);
    for (const QString& value : *values) {
      if (value.isEmpty()) continue;
      RecordInfo& row = counts.emplace_back();
      row.artist = value;
      if (years) {
        if (const auto y = yearOf(value)) {
          row.playcount = byYear.value(*y);
          row.artist = QString::number(*y);  // the name of its year page
        }
      } else {
        row.playcount = byText.value(textKey(value));
      }
      app::handlePendingEvents();
      modGeneral::Set_StatusText(QStringLiteral("Processing Artists: Counting Tracks"));
      if (esc.stopped()) break;
    }
    if (counts.size() > 1) {
      const QString page = tempFolder() + field + QStringLiteral("count.htm");
      // Each value links to its own page, by the names the families give their pages: the
      // values of the counted field stand in the page's first column.
      detail::learnSite(links);
      if (years) {
        links.artists.clear();
        for (const qint64 year : std::as_const(links.years)) links.artists.insert(QString::number(year), QString::number(year));
      } else if (field.compare(QLatin1String("album"), Qt::CaseInsensitive) == 0) {
        links.artists = links.albums;
      } else if (field.compare(QLatin1String("genre"), Qt::CaseInsensitive) == 0) {
        links.artists = links.genres;
      }
      links.unlinkUncounted = true;
      if (detail::writePage(QStringLiteral("10"), page, counts, {true, false, false, false, false, false}, links))
        modFileFunctions::ExecuteFile(page);
    }
  });
}

}  // namespace modExport
