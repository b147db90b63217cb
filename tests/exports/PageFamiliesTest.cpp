// The page families on a small library: which pages they write, that each page holds what a
// query for its value alone finds, that every link of the site leads to a page, and the texts,
// progress, Esc and second starts along the way.

#include "exports/PageWriter.h"
#include "exports/modExport.h"
#include "core/modFileFunctions.h"
#include "library/ScanProgress.h"
#include "library/modDB_Caches.h"
#include "library/modDB_Records.h"
#include "platform/db/SqlQuote.h"
#include "tests/exports/ExportFixture.h"
#include "tests/library/ScanRecorder.h"
#include "tests/support/LinkChecker.h"
#include "tests/support/UrlRecorder.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QTimer>
#include <QRegularExpression>
#include <QUrl>

namespace {

using namespace testing_support;

class BarRecorder : public ui::ProgressTarget {
public:
  bool isVisible() const override { return visible; }
  void setVisible(bool v) override { visible = v; }
  void setMaximum(int) override {}
  void setValue(int v) override { values << v; }
  int value() const override { return values.isEmpty() ? 0 : values.last(); }
  bool visible = false;
  QVector<int> values;
};

class PageFamiliesTest : public ExportTest {
protected:
  void SetUp() override {
    ExportTest::SetUp();
    app::setTodayForTests(QDate(2026, 3, 4));
    QDir().mkpath(root.file(QStringLiteral("templates")));
    for (const QString& name : QDir(QStringLiteral(VEXO_SOURCE_DIR "/resources/templates")).entryList(QDir::Files))
      QFile::copy(QStringLiteral(VEXO_SOURCE_DIR "/resources/templates/") + name, root.file("templates/" + name));
    library::setScanBars({&bar, nullptr});
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    app::MainWindowLoaded = true;  // the status bar is shown from here on
  }
  void TearDown() override {
    app::MainWindowLoaded = false;
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    library::setScanBars({});
    app::setTodayForTests(QDate());
    ExportTest::TearDown();
  }

  // The library of the site tests, with its value lists made as the program makes them.
  void smallLibrary() {
    const TrackRow tracks[] = {
        {"/m/1.mp3", "O'Brien", "Road", "Irish Songs", 1999, "Folk", 4, 0, 1, 1},
        {"/m/2.mp3", "AC/DC", "Hells Bells", "Back in Black", 1980, "Rock", 5},
        {"/m/3.mp3", "abba", "Dancing", "Gold", 1992, "Pop"},
        {"/m/4.mp3", "Queen", "Killer", "Queen", 1973, "Rock", 0, 0, 1},
        {"/m/5.mp3", "ABBA", "Fernando", "GOLD", 1976, "Pop", 2},
        {"/m/6.mp3", "\u00c4rzte", "Song", "", 0, ""},
        {"/m/7.mp3", "\u00e4rzte", "Other", "Live", 2001, "Punk"},
    };
    for (const TrackRow& t : tracks) addTrack(t);
    modDB::Get_TreeviewData();
  }

  QString temp(const QString& name) const { return root.file(QStringLiteral("temp/") + name); }
  QString tempText(const QString& name) const { return QString::fromUtf8(readBytes(temp(name))); }
  QStringList valueLines(const QString& list) const {
    return QString::fromUtf8(root.read(QStringLiteral("dat/") + list + QStringLiteral(".dat")))
        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }
  QStringList openedFiles() const {
    QStringList names;
    for (const QUrl& u : opened.opened) names << QFileInfo(u.toLocalFile()).fileName();
    return names;
  }

  BarRecorder bar;
  UrlRecorder opened;
  ScanRecorder hooks;
};

void buildSite() {
  modExport::Export_ArtistPages();
  modExport::Export_AlbumPages(QStringLiteral("11"));
  modExport::Export_YearPages();
  modExport::Export_GenrePages();
  modExport::Export_LetterPages();
}

TEST_F(PageFamiliesTest, SiteHasAPagePerValueAndEveryLinkLeadsToAPage) {
  smallLibrary();
  // A value the library no longer has gets no page, and a count of 0.
  root.write(QStringLiteral("dat/artist.dat"), root.read(QStringLiteral("dat/artist.dat")) + "Gone\r\n");
  modDB::Get_SQLResults(QStringLiteral("select * from mytable where id = 2"));
  const QVector<RecordInfo> results = modDB::ResultRecords;
  const QVector<QString> files = modDB::ResultFiles;
  const QString view = modDB::CurrentViewSQL;
  const int history = int(modDB::ViewHistory.size());

  buildSite();
  modExport::Export_StatsPages();
  for (const char* field : {"Artist", "genre", "Year", "Album"}) modExport::Export_TrackCountPage(QString::fromLatin1(field));
  app::MainWindowLoaded = false;

  for (const char* page : {"O'Brien.htm", "AC_DC.htm", "abba.htm", "\u00c4rzte.htm", "Irish Songs.htm", "Gold.htm",
                           "1999.htm", "0.htm", "Folk.htm", "Rock.htm", "A.htm", "O.htm", "Q.htm", "fav.htm", "rating.htm",
                           "Artistcount.htm", "Yearcount.htm", "style1.css", "style11.css", "style2.css", "style10.css"})
    EXPECT_TRUE(QFile::exists(temp(QString::fromUtf8(page)))) << page;
  // No track was played more than once; no artist starts with C, and none with a letter beyond A to Z.
  for (const char* page : {"Gone.htm", "playcount.htm", "C.htm", "B.htm", ".htm"})
    EXPECT_FALSE(QFile::exists(temp(QString::fromUtf8(page)))) << page;
  // The album "Queen" was written after the artist "Queen": its page is the album's.
  EXPECT_TRUE(tempText(QStringLiteral("Queen.htm")).contains(QStringLiteral("<title>Top Rated</title>")));
  // The letter page holds every artist that starts with the letter, in either case.
  const QString a = tempText(QStringLiteral("A.htm"));
  EXPECT_TRUE(a.contains(QStringLiteral("AC_DC.htm")) && a.contains(QStringLiteral("Fernando")) &&
              a.contains(QStringLiteral("Dancing")));
  EXPECT_TRUE(tempText(QStringLiteral("O.htm")).contains(QStringLiteral("<a href=\"O%27Brien.htm\"> O'Brien</a>")));

  const QStringList broken = brokenLinks(root.file(QStringLiteral("temp")));
  EXPECT_TRUE(broken.isEmpty()) << broken.join(u'\n').toStdString();

  // The statistics pages and the count pages open as they are written, only those written.
  EXPECT_EQ(openedFiles(), QStringList({"fav.htm", "rating.htm", "Artistcount.htm", "genrecount.htm", "Yearcount.htm",
                                        "Albumcount.htm"}));

  // Counts in the value list's order, a value without tracks counted 0 and not linked.
  const QString counts = tempText(QStringLiteral("Artistcount.htm"));
  QStringList listed;
  qsizetype from = 0;
  for (const QString& v : valueLines(QStringLiteral("artist"))) {
    const qsizetype at = counts.indexOf(QStringLiteral("> ") + v.toHtmlEscaped() + QStringLiteral("<"), from);
    const qsizetype plain = counts.indexOf(QStringLiteral(">") + v + QStringLiteral("<"), from);
    const qsizetype found = at >= 0 ? at : plain;
    EXPECT_GE(found, 0) << v.toStdString();
    if (found >= 0) from = found;
  }
  EXPECT_TRUE(counts.contains(QStringLiteral("<td>Gone</td><td></td><td></td><td>0</td>"))) << counts.toStdString();
  EXPECT_TRUE(counts.contains(QStringLiteral("<a href=\"abba.htm\"> abba</a></td><td></td><td></td><td>2</td>")) ||
              counts.contains(QStringLiteral("<a href=\"ABBA.htm\"> ABBA</a></td><td></td><td></td><td>2</td>")))
      << counts.toStdString();

  // The families' queries are their own.
  EXPECT_EQ(modDB::CurrentViewSQL, view);
  EXPECT_EQ(int(modDB::ViewHistory.size()), history);
  EXPECT_EQ(modDB::ResultFiles, files);
  ASSERT_EQ(modDB::ResultRecords.size(), results.size());
  EXPECT_EQ(modDB::ResultRecords[1].id, results[1].id);
}

// Control characters and noncharacters of tag values reach neither the pages nor their names,
// and the links still lead to the pages.
TEST_F(PageFamiliesTest, PagesAndTheirNamesDropWhatTheXmlExportsDrop) {
  addTrack({"/m/1.mp3", QStringLiteral("Ab\u0001\u001bba\u007f"), QStringLiteral("T\uFFFEitle"),
            QStringLiteral("Go\uFFFFld"), 1999, QStringLiteral("P\u0001op")});
  modDB::Get_TreeviewData();
  buildSite();
  app::MainWindowLoaded = false;
  for (const char* page : {"Abba.htm", "Gold.htm", "Pop.htm", "A.htm"})
    EXPECT_TRUE(QFile::exists(temp(QString::fromUtf8(page)))) << page;
  for (const QFileInfo& f : QDir(root.file(QStringLiteral("temp"))).entryInfoList(QDir::Files)) {
    SCOPED_TRACE(f.fileName().toStdString());
    const QString text = QString::fromUtf8(readBytes(f.filePath())) + f.fileName();
    for (const char16_t c : {u'\u0001', u'\u001b', u'\u007f', u'\uFFFE', u'\uFFFF'})
      EXPECT_FALSE(text.contains(QChar(c))) << int(c);
  }
  EXPECT_TRUE(tempText(QStringLiteral("Abba.htm")).contains(QStringLiteral("Title"))) << tempText("Abba.htm").toStdString();
  const QStringList broken = brokenLinks(root.file(QStringLiteral("temp")));
  EXPECT_TRUE(broken.isEmpty()) << broken.join(u'\n').toStdString();
}

// Each page is what a query for that value alone gives, in the family's order with ties in
// library order: case and accents as the library compares them, years as numbers.
TEST_F(PageFamiliesTest, PagesEqualThoseOfOneQueryPerValue) {
  smallLibrary();
  addTrack({"/m/8.mp3", "Abba", "Waterloo", "gold", 1992, "POP"});
  addTrack({"/m/9.mp3", "o'brien", "Street", "Irish Songs", 1999, "folk"});
  // Value lists as a user's may hold them: a year with blanks and leading zero, a text year.
  root.write(QStringLiteral("dat/year.dat"), "1999\r\n 01992 \r\nabc\r\n1980\r\n");
  // One album with a cover, the others without; the album template with a place for it.
  root.write(QStringLiteral("templates/album_covers/gold.JPG"), "jpeg");
  root.write(QStringLiteral("templates/11.htm"),
             root.read(QStringLiteral("templates/11.htm"))
                 .replace("<COMMENT>STARTROW</COMMENT>", "<COMMENT>ALBUMPIC</COMMENT><COMMENT>STARTROW</COMMENT>"));

  const QString joined = QStringLiteral("select * from mytable INNER JOIN ") + app::UserName +
                         QStringLiteral("_StatsTable ON mytable.id = ") + app::UserName + QStringLiteral("_StatsTable.ID ");
  const QString letters = QStringLiteral("AOQ");
  struct Family {
    const char* name;
    std::function<void()> run;
    QStringList values;
    std::function<QString(const QString&)> condition;
    QString templateName;
    modExport::detail::PageFlags flags;
  };
  auto equals = [](const char* column) {
    return [column](const QString& v) {
      return QStringLiteral(" where ") + QLatin1String(column) + QStringLiteral(" = ") + db::sqlQuote(v) +
             QStringLiteral(" order by mytable.ID");
    };
  };
  QStringList abc;
  for (char c = 'A'; c <= 'Z'; ++c) abc << QString(QChar(c));
  const Family families[] = {
      {"artist", modExport::Export_ArtistPages, valueLines("artist"), equals("artist"), "1", {false, true, false, true, true, false}},
      {"album", [] { modExport::Export_AlbumPages(QStringLiteral("11")); }, valueLines("album"),
       [](const QString& v) { return QStringLiteral(" where album = ") + db::sqlQuote(v) + QStringLiteral(" order by album, mytable.ID"); },
       "11", {true, true, true, true, true, false}},
      {"year", modExport::Export_YearPages, {"1999", "1992", "1980"}, equals("year"), "1", {true, true, false, false, true, false}},
      {"genre", modExport::Export_GenrePages, valueLines("genre"), equals("genre"), "1", {true, true, false, true, false, false}},
      {"letter", modExport::Export_LetterPages, abc,
       [](const QString& v) { return QStringLiteral(" where artist like '") + v + QStringLiteral("*' order by artist, mytable.ID"); },
       "1", {true, true, false, true, true, false}},
  };
  const modExport::detail::SiteLinks links = modExport::detail::currentSiteLinks();
  EXPECT_EQ(links.letters, letters);
  for (const Family& f : families) {
    SCOPED_TRACE(f.name);
    QDir(root.file(QStringLiteral("temp"))).removeRecursively();
    f.run();
    int pages = 0;
    for (const QString& v : f.values) {
      const QString name = modFileFunctions::safeName(v, false) + QStringLiteral(".htm");
      QVector<RecordInfo> records;
      QVector<QString> files;
      if (modDB::readRecords(joined + f.condition(v), records, files) == 0) {
        EXPECT_FALSE(QFile::exists(temp(name))) << v.toStdString();
        continue;
      }
      const QString expected = root.file(QStringLiteral("expected/") + name);
      QDir().mkpath(root.file(QStringLiteral("expected")));
      ASSERT_TRUE(modExport::detail::writePage(f.templateName, expected, records, f.flags, links));
      EXPECT_EQ(readBytes(temp(name)), readBytes(expected)) << v.toStdString();
      ++pages;
    }
    EXPECT_GT(pages, 1);
    // Nothing else: the text year "abc" and the padded "01992" (page "1992") give no page of their own.
    EXPECT_EQ(QDir(root.file(QStringLiteral("temp"))).entryList({"*.htm"}).size(), pages);
  }
}

TEST_F(PageFamiliesTest, AlbumStatusAndProgressPerValue) {
  for (int i = 1; i <= 4; ++i)
    addTrack({QStringLiteral("/m/%1.mp3").arg(i), "X", "T", QStringLiteral("Album %1").arg(i), 2000, "Pop"});
  root.write(QStringLiteral("dat/album.dat"), "Album 1\r\nAlbum 2\r\nAlbum 3\r\nAlbum 4\r\n");
  modExport::Export_AlbumPages(QStringLiteral("11"));
  EXPECT_EQ(hooks.status, QStringList({"Please Wait..Processing:Albums 25 %", "Please Wait..Processing:Albums 50 %",
                                       "Please Wait..Processing:Albums 75 %", "Please Wait..Processing:Albums 100 %",
                                       "Done Export of Album HTML"}));
  // Emptied once the pages are written, so the next job does not start beside a full bar.
  EXPECT_EQ(bar.values, QVector<int>({25, 50, 75, 100, 0}));
  EXPECT_EQ(QDir(root.file(QStringLiteral("temp"))).entryList({"*.htm"}).size(), 4);

  // Without a value list nothing is written; the end text still shows.
  hooks.status.clear();
  modExport::Export_GenrePages();
  EXPECT_EQ(hooks.status, QStringList({"Done Export of Genre HTML"}));
  EXPECT_EQ(QDir(root.file(QStringLiteral("temp"))).entryList({"*.htm"}).size(), 4);
}

// Esc stops a family after the page being written; a second start while one runs is ignored.
TEST_F(PageFamiliesTest, EscStopsBetweenPagesAndASecondStartIsIgnored) {
  for (int i = 1; i <= 4; ++i)
    addTrack({QStringLiteral("/m/%1.mp3").arg(i), "X", "T", QStringLiteral("Album %1").arg(i), 2000, "Pop"});
  root.write(QStringLiteral("dat/album.dat"), "Album 1\r\nAlbum 2\r\nAlbum 3\r\nAlbum 4\r\n");
  root.write(QStringLiteral("dat/artist.dat"), "X\r\n");
  QObject target;
  QTimer::singleShot(0, [&target] {
    modExport::Export_ArtistPages();  // the album family is still running
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &esc);
  });
  modExport::Export_AlbumPages(QStringLiteral("11"));
  EXPECT_EQ(hooks.status, QStringList({"Please Wait..Processing:Albums 25 %", "Done Export of Album HTML"}));
  EXPECT_EQ(QDir(root.file(QStringLiteral("temp"))).entryList({"*.htm"}), QStringList({"Album 1.htm"}));

  // Once it has ended, the family starts again.
  modExport::Export_ArtistPages();
  EXPECT_TRUE(QFile::exists(temp(QStringLiteral("X.htm"))));
}

// A folder that takes no pages: the family tells it once, not for each page, and keeps the old.
TEST_F(PageFamiliesTest, PagesThatCannotBeWrittenAreToldOnce) {
  smallLibrary();
  const QString old = root.write(QStringLiteral("temp/O'Brien.htm"), "old");
  const QString folder = root.file(QStringLiteral("temp"));
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  modExport::Export_ArtistPages();
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(criticalPrompts(dialogs), 1);
  EXPECT_EQ(readBytes(old), QByteArray("old"));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"O'Brien.htm"}));
  // The run ends, then says what it could not write.
  ASSERT_GE(hooks.status.size(), 2);
  EXPECT_EQ(hooks.status[hooks.status.size() - 2], QStringLiteral("Done Export of Artist HTML"));
  EXPECT_TRUE(hooks.status.last().startsWith(QStringLiteral("Could not write ") + folder)) << qPrintable(hooks.status.last());
}

// Values whose page names would be one ("/" becomes "_", and a copy of the site may not tell
// case apart) each get a page of their own, and every link to a value leads to its page; names
// that collide with nothing stay as they are, and the same values get the same names whatever
// the order of the value lists.
TEST_F(PageFamiliesTest, ValuesWhosePageNamesCollideEachGetTheirOwnPage) {
  const TrackRow tracks[] = {
      {"/m/1.mp3", "AC/DC", "Hells Bells", "Live/Dead", 1980, "Rock"},
      {"/m/2.mp3", "AC_DC", "Tribute", "live_dead", 1981, "Rock"},
      {"/m/3.mp3", "Queen", "Killer", "Sheer", 1974, "Rock"},
  };
  for (const TrackRow& t : tracks) addTrack(t);
  modDB::Get_TreeviewData();
  const struct {
    const char* value;
    const char* page;    // its own page
    const char* holds;   // a title only its page holds (of its family)
    const char* linkOn;  // a page of another family that links to it
  } rows[] = {
      {"AC_DC", "AC_DC.htm", "Tribute", "live_dead.htm"},
      {"AC/DC", "AC_DC (2).htm", "Hells Bells", "Live_Dead (2).htm"},
      // Differs from "Live_Dead" in case only.
      {"live_dead", "live_dead.htm", "Tribute", "AC_DC.htm"},
      {"Live/Dead", "Live_Dead (2).htm", "Hells Bells", "AC_DC (2).htm"},
      {"Queen", "Queen.htm", "Killer", "Sheer.htm"},
  };
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "value lists reversed" : "value lists as made");
    QDir(root.file(QStringLiteral("temp"))).removeRecursively();
    if (reversed) {
      for (const char* list : {"artist", "album"}) {
        QStringList lines = valueLines(QString::fromLatin1(list));
        std::reverse(lines.begin(), lines.end());
        root.write(QStringLiteral("dat/") + list + QStringLiteral(".dat"), (lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
      }
    }
    buildSite();
    for (const auto& r : rows) {
      SCOPED_TRACE(r.value);
      const QString page = tempText(QString::fromUtf8(r.page));
      EXPECT_TRUE(page.contains(QString::fromUtf8(r.holds))) << page.toStdString();
      for (const auto& other : rows)
        if (QLatin1String(other.holds) != QLatin1String(r.holds))
          EXPECT_FALSE(page.contains(QString::fromUtf8(other.holds))) << other.holds;
      const QString link = QStringLiteral("<a href=\"") +
                           QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(r.page))) +
                           QStringLiteral("\"> ") + QString::fromUtf8(r.value) + QStringLiteral("</a>");
      EXPECT_TRUE(tempText(QString::fromUtf8(r.linkOn)).contains(link)) << link.toStdString();
    }
    const QStringList broken = brokenLinks(root.file(QStringLiteral("temp")));
    EXPECT_TRUE(broken.isEmpty()) << broken.join(u'\n').toStdString();
  }
}

// The count pages link each value to the page the families gave it, also where page names
// collide ("AC/DC" and "AC_DC" make one name, and "AC_DC (2)" is a value of its own).
TEST_F(PageFamiliesTest, CountPagesLinkEachValueToItsOwnPage) {
  const TrackRow tracks[] = {
      {"/m/1.mp3", "AC/DC", "Hells Bells", "Live/Dead", 1980, "Hard/Rock"},
      {"/m/2.mp3", "AC_DC", "Tribute", "Live_Dead", 1981, "Hard_Rock"},
      {"/m/3.mp3", "AC_DC (2)", "Killer", "Live_Dead (2)", 1982, "Hard_Rock (2)"},
  };
  for (const TrackRow& t : tracks) addTrack(t);
  modDB::Get_TreeviewData();
  buildSite();
  const struct {
    const char* field;
    const char* countPage;
  } fields[] = {{"Artist", "Artistcount.htm"}, {"Album", "Albumcount.htm"}, {"genre", "genrecount.htm"}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.field);
    modExport::Export_TrackCountPage(QString::fromLatin1(f.field));
    const QString counts = tempText(QString::fromLatin1(f.countPage));
    for (const TrackRow& t : tracks) {
      const QString value = f.field == std::string("Artist") ? t.artist : f.field == std::string("Album") ? t.album : t.genre;
      SCOPED_TRACE(value.toStdString());
      const QRegularExpression link(QStringLiteral("<a href=\"([^\"]*)\"> ") + QRegularExpression::escape(value) +
                                    QStringLiteral("</a>"));
      const QRegularExpressionMatch m = link.match(counts);
      ASSERT_TRUE(m.hasMatch()) << counts.toStdString();
      const QString page = tempText(QUrl::fromPercentEncoding(m.captured(1).toUtf8()));
      for (const TrackRow& other : tracks)
        EXPECT_EQ(page.contains(other.title), other.title == t.title) << m.captured(1).toStdString() << " " << other.title.toStdString();
    }
  }
  const QStringList broken = brokenLinks(root.file(QStringLiteral("temp")));
  EXPECT_TRUE(broken.isEmpty()) << broken.join(u'\n').toStdString();
}

TEST(LinkCheckerTest, FindsBrokenRelativeLinksOnly) {
  TempRoot root;
  root.write(QStringLiteral("site/a b.htm"), "x");
  root.write(QStringLiteral("site/style.css"), "x");
  root.write(QStringLiteral("site/index.htm"),
             "<link href='style.css'><a href=\"a%20b.htm#top\">x</a><A HREF=a%20b.htm?q=1>y</a>"
             "<img src=\"file:///nowhere.jpg\"><a href=\"https://example.org/x\"></a><a href=\"#here\"></a>"
             "<a href=\"missing.htm\"></a><img src=\"sub/pic.jpg\">");
  EXPECT_EQ(brokenLinks(root.file(QStringLiteral("site"))),
            QStringList({"index.htm: missing.htm", "index.htm: sub/pic.jpg"}));
}

}  // namespace
