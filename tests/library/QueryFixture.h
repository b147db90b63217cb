/*
 * Fills a real library database with fixed rows and records what the library then asks of the user
 * interface. For the first test of a run, QueryTest::SetUp writes each Track through insert into
 * mytable and the statistics table, closes the file and keeps a copy; later tests start from that
 * copy. Either way the library is then opened afresh and the recorders are installed as hooks. A
 * test calls library code and looks at the recorders, at ResultRecords or at a scalar query, and
 * fixtureIds works out expected ids from the same rows.
 */
#pragma once
// A small library with awkward values for the tests of the category views, track rows,
// statistics, play history and favourites: apostrophes, "\", "%", Like's pattern characters,
// letters that differ only in case, Nulls, two paths that differ only in case and ids above
// 32,767. The result list, the tree and the status bar are recorders.

#include "core/UiHooks.h"
#include "core/modIni.h"
#include "library/BrowserHooks.h"
#include "platform/db/SqlQuote.h"
#include "tests/library/LibraryFixture.h"
#include "tests/support/ScriptedDialogs.h"

#include <QDate>
#include <QTemporaryDir>
#include <optional>
#include <vector>

namespace testing_support {

// What the library asked of the result list and the tree.
struct RecordingBrowser : library::BrowserHooks {
  int displays = 0, clears = 0, resizes = 0, beeps = 0;
  // Holds the arguments in call order, so a test can check that sorting was switched off and on
  // again, and not just how often it was set.
  std::vector<bool> sortedCalls;
  struct Item {
    RecordInfo record;
    bool withFolder;
  };
  std::vector<Item> items;
  struct TreeValue {
    QString parent, value, text;
    int image;
  };
  // Grows through the whole test, since no hook here empties it. A tree filled twice shows both
  // fills one after the other unless the test clears the vector itself.
  std::vector<TreeValue> treeValues;

  void displaySQLResults() override { ++displays; }
  void addListViewItem(const RecordInfo& r, bool withFolder) override { items.push_back({r, withFolder}); }
  // The rows are dropped as well as the call counted, so itemIds gives the rows added since the
  // last clear, while clears still tells how many clears there were.
  void clearListItems() override {
    ++clears;
    items.clear();
  }
  void setListSorted(bool on) override { sortedCalls.push_back(on); }
  void resizeListColumns() override { ++resizes; }
  void addTreeValue(const QString& p, const QString& v, const QString& t, int image) override {
    treeValues.push_back({p, v, t, image});
  }
  void beep() override { ++beeps; }

  QVector<int> itemIds() const {
    QVector<int> ids;
    for (const Item& i : items) ids << i.record.id;
    return ids;
  }
};

// The status bar's panels as the library wrote them.
struct RecordingWindow : app::MainWindowHooks {
  // Keeps the latest text of each panel; an earlier one is overwritten. A panel that was not
  // written has no key, so isEmpty() proves silence. Reading with [] adds an empty entry, so use
  // value() before such a check.
  QMap<int, QString> panels;
  void setStatusText(int panel, const QString& text) override { panels[panel] = text; }
  void setSplashStatus(const QString&) override {}
  void showPercent(const QString&) override {}
  void unloadAndEnd() override {}
};

// One fixture row; a missing optional is stored as Null.
struct Track {
  // The braced rows below fill these fields by position. A field put in the middle would shift the
  // values of the rows, so add new ones at the end with a default.
  int id;
  QString file;
  std::optional<QString> artist;
  QString title;
  std::optional<QString> album;
  std::optional<int> year;
  std::optional<QString> genre;
  // Left out means Null, which is not the same as mood 0: row 4 stores 0, row 16 stores Null.
  std::optional<int> mood = std::nullopt;
  int trackNumber = 0;
  // A null QString is stored as Null, because insert asks isNull() and not isEmpty(). That is why
  // {} stands in the rows that must skip this field to reach later ones.
  QString stime = QString();
  int addedDaysAgo = 100;
  int modifiedDaysAgo = 100;
  int playcount = 0, rating = 0, fav = 0;
};

// One list for the whole run, in ascending id order, which fixtureIds relies on. Tests count on
// its 32 rows and on 40000 as the highest id, so a new row changes expected totals and the next
// free id.
inline const std::vector<Track>& fixtureTracks() {
  static const std::vector<Track> tracks{
      {1, "/music/abba/Dancing Queen.mp3", "ABBA", "Dancing Queen", "Arrival", 1976, "Pop", 6, 2, "3:51", 0, 0, 10, 5, 1},
      {2, "/music/abba/SOS.mp3", "ABBA", "SOS", "ABBA", 1975, "Pop", 5, 1, "3:22", 1, 1, 3, 4, 0},
      {3, "/music/abc/The Look of Love.mp3", "ABC", "The Look of Love", "The Lexicon of Love", 1982, "Pop", 1, 4,
       "3:26", 2, 2, 1, 3, 0},
      {4, "/music/obrien/Irish Rover.mp3", "O'Brien", "Irish Rover", "Green Fields", 1990, "Folk", 0, 1, "4:05", 10, 3,
       2, 6, 1},
      {5, "/music/updown/Side One.mp3", "Up\\Down", "Side One", "Flip", 1984, "Rock", 0, 0, "2:59", 20},
      {6, "/music/fifty/Half.mp3", "50%", "Half", "Fractions", 2001, "Electronic", 3, 0, "5:00", 30},
      {7, "/music/live/[Live] Encore.mp3", "[Live]", "Encore", "Live at Home [Live]", 1999, "Rock", 5, 0, {}, 100, 100,
       4, 5, 1},
      {8, "/music/umlaut/ABC Upper.mp3", "ÄBC", "Umlaut Song", "Zeichen", 1983, "Pop", 2},
      {9, "/music/umlaut/abc lower.mp3", "äbc", "Lower Umlaut", "Zeichen", 1983, "Pop", 2},
      {10, "/music/beatles/Help.mp3", "Beatles", "Help!", "Help", std::nullopt, "Rock", std::nullopt, 1},
      {11, "/music/beatles/Yesterday.mp3", "Beatles", "Yesterday", "Help", 1965, "Rock", 4, 13, {}, 100, 100, 7, 6, 1},
      {12, "/music/thebeatles/Hey Jude.mp3", "The Beatles", "Hey Jude", "Past Masters", 1968, "Rock", 5, 0, {}, 100,
       100, 1},
      {13, "/music/classics/Air.mp3", "Bach", "Air", "Orchestral Suites", 1955, "Classical", 3, 0, "5:12"},
      {14, "/music/5000/Volts.mp3", "5000 Volts", "I'm on Fire", "Volts", 1975, "Disco", 6},
      {15, "/music/ohara/Night.mp3", "O'Hara", "Night", "Dark", 1950, "Jazz", 3},
      {16, "/music/a star/Star.mp3", "A*Star", "Star", "Sky", 2005, "Pop"},
      {17, "/music/question/What.mp3", "Who?", "What", "Why", 2009, "Rock"},
      {18, "/music/hash/Number.mp3", "#1 Hits", "Number", "Charts", 2000, "Pop"},
      {19, "/music/misc/Untitled.mp3", std::nullopt, "Untitled", std::nullopt, std::nullopt, std::nullopt},
      {20, "/music/misc/Blank Artist.mp3", "", "Blank", "", 1999, "Rock"},
      {21, "/music/misc/Trailing.mp3", "Trailing ", "Trailing Blank", "Ends", 1991, "Rock"},
      {22, "/music/bowie/Heroes.mp3", "David Bowie", "Heroes", "Heroes", 1977, "Rock", std::nullopt, 0, {}, 100, 100,
       5, 5},
      {23, "/music/bowie/Changes.mp3", "David Bowie", "Changes", "Hunky Dory", 1971, "Rock"},
      {24, "/music/madonna/Vogue.mp3", "Madonna", "Vogue", "I'm Breathless", 1990, "Pop"},
      {25, "/music/madonna/Music.mp3", "Madonna", "Music", "Music", 2000, "Pop"},
      {26, "/music/queen/Bohemian.mp3", "Queen", "Bohemian Rhapsody", "A Night at the Opera", 1975, "Rock",
       std::nullopt, 0, {}, 100, 100, 9, 6, 1},
      {27, "/music/queen/Radio.mp3", "Queen", "Radio Ga Ga", "The Works", 1984, "Rock"},
      {28, "/music/U2/One.mp3", "U2", "One", "Achtung Baby", 1991, "Rock"},
      {29, "/Music/Case/Song.mp3", "Case", "Upper Path", "Paths", 1992, "Rock"},
      {30, "/music/case/song.mp3", "Case", "Lower Path", "Paths", 1992, "Rock"},
      {32768, "/music/high/First High.mp3", "Zed", "High One", "Heights", 1986, "Rock", std::nullopt, 0, {}, 100, 100,
       2},
      {40000, "/music/high/Second High.mp3", "Zed", "High Two", "Heights", 1987, "Rock"},
  };
  return tracks;
}

// The ids of the fixture rows for which pred holds, in id order.
template <class Pred>
QVector<int> fixtureIds(Pred pred) {
  // For a year equal to 1975 the result is 2, 14, 26. Take care with "less than": an empty
  // optional compares below any number, so year < 1960 would also take in rows 10 and 19, whose
  // Null year SQL does not match. Ask for has_value() first.
  QVector<int> ids;
  for (const Track& t : fixtureTracks())
    if (pred(t)) ids << t.id;
  return ids;
}

// The result goes into the statement as it stands. Null has to stay a bare word, since between
// quotes it would be stored as a four-letter text.
inline QString sqlText(const std::optional<QString>& v) { return v ? db::sqlQuote(*v) : QStringLiteral("Null"); }
inline QString sqlNumber(const std::optional<int>& v) { return v ? QString::number(*v) : QStringLiteral("Null"); }
// Counts back from the computer's own date, not from one set with setTodayForTests. It is worked
// out at each call, so a run that passes midnight between filling and checking is off by one day.
inline QString daysAgo(int n) { return QDate::currentDate().addDays(-n).toString(Qt::ISODate); }

// A library opened as at start-up, filled with the fixture, with the browser and the status bar
// recorded and the names of ratings and moods set.
class QueryTest : public LibraryTest {
protected:
  RecordingBrowser browser;
  RecordingWindow window;

  void SetUp() override {
    LibraryTest::SetUp();
    // Seven names each, to cover the values 0 to 6 that the fixture rows use for rating and mood.
    app::RatingNames = {"NotRated", "Awfull", "Poor", "Average", "Good", "Excellent", "Classic"};
    app::MoodNames = {"None", "Aggressive", "Sad", "Mellow", "Romantic", "Upbeat", "Happy"};
    // The fixture library is made once per run and copied for each test.
    static QTemporaryDir cache;
    // The directory is static, so it is made by the first SetUp and goes when the process ends.
    // Classes derived from this one share the same copy; tests run in separate processes each fill
    // their own.
    const QString cached = cache.path() + QStringLiteral("/fixture.mdb");
    // This must be the path at which openLibraryAtStartup creates a library in a fresh root,
    // because the first branch copies the file from here.
    const QString library = root.file(QStringLiteral("db/vexodb.mdb"));
    if (!QFile::exists(cached)) {
      modDB::openLibraryAtStartup();
      // A failed ASSERT leaves this function alone. The SetUp of a derived class still runs its
      // remaining lines; after that the test body is skipped and TearDown is called.
      ASSERT_TRUE(modDB::MusicDB.isOpen());
      for (const Track& t : fixtureTracks()) insert(t);
      // Closed before copying, so that the file on disk is complete and no open connection is
      // writing to it.
      modDB::Close_Database();
      ASSERT_TRUE(QFile::copy(library, cached));
    } else {
      // QFile::copy makes no folders and refuses a target that exists, so the folder must be there
      // and the library must not.
      QDir().mkpath(root.file(QStringLiteral("db")));
      ASSERT_TRUE(QFile::copy(cached, library));
      // Names the copy as the library before the opening below, since nothing has been opened in
      // this root yet.
      modIni::WriteINI(QStringLiteral("options"), QStringLiteral("database"), library);
    }
    // Both branches arrive here with the file in place and the library closed, so the first test
    // of a run starts from the same state as the later ones.
    modDB::openLibraryAtStartup();
    ASSERT_TRUE(modDB::MusicDB.isOpen());
    // Installed after the filling and opening, so whatever those steps display is not recorded and
    // a test begins with empty recorders.
    library::setBrowserHooks(&browser);
    app::setHooks(&window);
    app::MainWindowLoaded = true;
  }
  void TearDown() override {
    // The hooks point at members of this object, which is destroyed after TearDown. They are taken
    // away before the base class cleans up, so that nothing it does reaches the recorders.
    library::setBrowserHooks(nullptr);
    app::setHooks(nullptr);
    LibraryTest::TearDown();
  }

  // Static and open to tests that need one more row, such as a second row with a path already in
  // use. It writes to both tables, because a track without a statistics row would drop out of an
  // inner join of the two.
  static void insert(const Track& t) {
    // Twelve values in the order of the twelve columns named in the statement below; change both
    // together.
    const QStringList values{QString::number(t.id),
                             db::sqlQuote(t.file),
                             sqlText(t.artist),
                             db::sqlQuote(t.title),
                             sqlText(t.album),
                             sqlNumber(t.year),
                             sqlText(t.genre),
                             sqlNumber(t.mood),
                             QString::number(t.trackNumber),
                             t.stime.isNull() ? QStringLiteral("Null") : db::sqlQuote(t.stime),
                             db::sqlQuote(daysAgo(t.addedDaysAgo)),
                             db::sqlQuote(daysAgo(t.modifiedDaysAgo))};
    modDB::MusicDB.execute(
        QStringLiteral("insert into mytable (ID, File, Artist, Track, Album, Year, Genre, mood, TrackNumber, sTime, "
                       "AddedDate, ModifiedDate) values (") +
        values.join(QStringLiteral(", ")) + u')');
    // No columns are named here, so the values must follow the table's own order: id, play count,
    // rating, favourite. The table name begins with the user name, which is "tester" in these
    // tests.
    modDB::MusicDB.execute(QStringLiteral("insert into tester_statstable values(") +
                           QStringList{QString::number(t.id), QString::number(t.playcount), QString::number(t.rating),
                                       QString::number(t.fav)}
                               .join(QStringLiteral(", ")) +
                           u')');
  }

  // The first column of the query's first row.
  static QVariant scalar(const QString& sql) {
    // The query must give at least one row, as count(*) does. A Null field comes back as an
    // invalid QVariant, which tests check with isValid().
    db::Recordset rs = modDB::MusicDB.openRecordset(sql);
    return rs.value(0);
  }

  // The ids of ResultRecords in id order.
  QVector<int> sortedResultIds() const {
    // Sorted so that it can be compared with fixtureIds, which is ascending. A test about the
    // order of the results has to use resultIds itself.
    QVector<int> ids = resultIds();
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

}  // namespace testing_support
