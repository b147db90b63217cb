// The text listing and the web pages: tokens, markers, escaping, covers and write failures.

#include "exports/modExport.h"
#include "tests/exports/ExportFixture.h"

#include <QDir>
#include <QLocale>

namespace {

using namespace testing_support;

// Fixture for the tests that need files, rows or dialogs. It adds a fixed day to the base fixture,
// since pages may print the date, and helpers that write a template and read a page back.
class ListExportsTest : public ExportTest {
protected:
  void SetUp() override {
    ExportTest::SetUp();
    // Expected pages are built with the same day in date(), so the tests give the same result
    // whenever they run.
    app::setTodayForTests(QDate(2026, 3, 4));
  }
  void TearDown() override {
    // Undoes the fixed day before the base class tears down, the reverse of the order in SetUp.
    app::setTodayForTests(QDate());
    ExportTest::TearDown();
  }
  // Takes the bare template name, the same string the tests then hand to ExportToHTML or
  // Write_HTMLPage; folder and extension are added here.
  void templateFile(const QString& name, const QString& text) {
    root.write(QStringLiteral("templates/") + name + QStringLiteral(".htm"), text.toUtf8());
  }
  // Decodes the bytes as UTF-8 but leaves line breaks alone, so expected texts must spell out
  // \r\n.
  QString page(const QString& name) const { return QString::fromUtf8(readBytes(root.file(name))); }
  // Formatted with the default locale, so the expected text follows the machine's settings instead
  // of one fixed date format.
  static QString date() { return QLocale().toString(QDate(2026, 3, 4), QLocale::ShortFormat); }

  // Fields run path, file name, artist, track, album, year, genre, play count, rating. The first
  // row carries markup and a title that looks like a token; the second leaves the last two fields
  // empty.
  static QVector<exports::ListRow> twoRows() {
    return {{QStringLiteral("/m/AC DC/<i>A&B</i>.mp3"), QStringLiteral("<i>A&B</i>.mp3"), QStringLiteral("<i>A&B</i>"),
             QStringLiteral("Song $album$"), QStringLiteral("Alb"), QStringLiteral("1999"), QStringLiteral("Rock"),
             QStringLiteral("5"), QStringLiteral("4")},
            {QStringLiteral("/m/b.mp3"), QStringLiteral("b.mp3"), QStringLiteral("B"), QStringLiteral("T"),
             QStringLiteral("A2"), QStringLiteral("2000"), QStringLiteral("Pop"), QString(), QString()}};
  }
};

// Page-wide tokens stand before the row block and row tokens inside it. $numtrack$ is there
// because ExportToHTML leaves it unfilled, while Write_HTMLPage does fill it. The line breaks
// check that template lines are joined.
const QString kRowTemplate = QStringLiteral(
    "<html><body>$currentuser $date $totalsongs<table><COMMENT>STARTROW</COMMENT>\n"
    "<tr><td>$num$</td><td>$file$</td><td>$artist$|$track$|$album$|$year$|$genre$|$playcount$|$rating$|$numtrack$</td></tr>\n"
    "<COMMENT>ENDROW</COMMENT></table></body></html>\n");

TEST_F(ListExportsTest, TextListingHasTheTitleThenTheFileNames) {
  setRows(twoRows());
  const QString path = root.file(QStringLiteral("list.txt"));
  ASSERT_TRUE(modExport::ExportListingToTextFile(path));
  // The listing is plain text: names appear with their markup unescaped, one to a line, after the
  // title and an empty line.
  EXPECT_EQ(readBytes(path), QByteArray("Vexo 2 - Text Listing\r\n\r\n<i>A&B</i>.mp3\r\nb.mp3\r\n"));
  // An empty list is still a success and replaces the longer listing with the title alone.
  setRows({});
  ASSERT_TRUE(modExport::ExportListingToTextFile(path));
  EXPECT_EQ(readBytes(path), QByteArray("Vexo 2 - Text Listing\r\n\r\n"));
  // The file on disk now holds only the title, so with rows set again a write that wrongly went
  // through would change it and be noticed.
  setRows(twoRows());
  expectFailedWritesKeepFiles({path}, [&] { return modExport::ExportListingToTextFile(path); }, dialogs);
}

// One line stands for one file, so a name with a break in it would read as two. A lone \r counts
// as a break just as \n does.
TEST_F(ListExportsTest, TextListingLeavesOutNamesWithALineBreak) {
  setRows({{QStringLiteral("/m/a.mp3"), QStringLiteral("a.mp3")},
           {QStringLiteral("/m/two\nlines.mp3"), QStringLiteral("two\nlines.mp3")},
           {QStringLiteral("/m/cr\r.mp3"), QStringLiteral("cr\r.mp3")},
           {QStringLiteral("/m/b.mp3"), QStringLiteral("b.mp3")}});
  const QString path = root.file(QStringLiteral("list.txt"));
  // The second argument is optional and receives the number of names left out, here 2 of 4.
  // Leaving names out does not make the export fail.
  int broken = 0;
  ASSERT_TRUE(modExport::ExportListingToTextFile(path, &broken));
  EXPECT_EQ(readBytes(path), QByteArray("Vexo 2 - Text Listing\r\n\r\na.mp3\r\nb.mp3\r\n"));
  EXPECT_EQ(broken, 2);
}

// Control characters and noncharacters of tag values never reach a page, as in the XML exports.
TEST_F(ListExportsTest, ListPageDropsWhatTheXmlExportsDrop) {
  templateFile(QStringLiteral("7"), kRowTemplate);
  const QString odd = QStringLiteral("A\u0001B\u001bC\u007fD\uFFFEE\uFFFF");
  setRows({{QStringLiteral("/m/") + odd + QStringLiteral(".mp3"), odd + QStringLiteral(".mp3"), odd, odd, odd, odd,
            odd, odd, odd}});
  ASSERT_TRUE(modExport::ExportToHTML(QStringLiteral("7"), root.file(QStringLiteral("p.htm"))));
  const QString html = page(QStringLiteral("p.htm"));
  // The raw characters must be missing from the whole page, the link included, where they may
  // appear only percent-encoded.
  for (const char16_t c : {u'\u0001', u'\u001b', u'\u007f', u'\uFFFE', u'\uFFFF'})
    EXPECT_FALSE(html.contains(QChar(c))) << int(c);
  EXPECT_TRUE(html.contains(QStringLiteral("ABCDE.mp3</a></td><td>ABCDE|ABCDE|ABCDE|ABCDE|ABCDE|ABCDE|ABCDE|")))
      << html.toStdString();
  // The link still names the file as it is.
  EXPECT_TRUE(html.contains(QStringLiteral("file:///m/A%01B%1BC%7FD%EF%BF%BEE%EF%BF%BF.mp3"))) << html.toStdString();
}

TEST_F(ListExportsTest, ListPageFillsEveryTokenOnceAndEscaped) {
  templateFile(QStringLiteral("7"), kRowTemplate);
  setRows(twoRows());
  // The user name comes from outside the template too, so it has to be escaped like a tag value.
  app::UserName = QStringLiteral("a<b");
  ASSERT_TRUE(modExport::ExportToHTML(QStringLiteral("7"), root.file(QStringLiteral("p.htm"))));
  const QString html = page(QStringLiteral("p.htm"));
  EXPECT_TRUE(html.startsWith(QStringLiteral("<html><body>a&lt;b ") + date() + QStringLiteral(" 2<table>")));
  // The title "Song $album$" must come out unchanged: text put in for one token is not searched
  // for further tokens. In the link the slashes of the path stay, while a space becomes %20 and <
  // becomes %3C.
  EXPECT_TRUE(html.contains(
      QStringLiteral("<COMMENT>STARTROW</COMMENT><tr><td>1</td><td><a href=\"file:///m/AC%20DC/%3Ci%3EA%26B%3C/i%3E.mp3\"> "
                     "&lt;i&gt;A&amp;B&lt;/i&gt;.mp3</a></td><td>&lt;i&gt;A&amp;B&lt;/i&gt;|Song $album$|Alb|1999|Rock|5|4|"
                     "$numtrack$</td></tr><tr><td>2</td>")))
      << html.toStdString();
  // Empty play count and rating leave nothing between their separators, hence the three bars after
  // Pop.
  EXPECT_TRUE(html.contains(QStringLiteral("|A2|2000|Pop|||$numtrack$</td></tr><COMMENT>ENDROW</COMMENT></table>")));
  EXPECT_TRUE(html.endsWith(QStringLiteral("</html>\r\n")));
}

TEST_F(ListExportsTest, TemplateShapes) {
  // One template, how many of twoRows() to list, and the page that should result.
  struct Case {
    const char* name;
    QString templ;
    int rows;
    QString expected;  // the page without its final line break; empty: nothing written
  };
  const QString d = date();
  // The date token is $date without a closing sign, so $date$ gives the date and a left-over $.
  // Without markers there is no row block, and row tokens such as $artist$ stay as text.
  const Case cases[] = {
      {"empty list keeps the markers", kRowTemplate, 0,
       QStringLiteral("<html><body>tester ") + d +
           QStringLiteral(" 0<table><COMMENT>STARTROW</COMMENT><COMMENT>ENDROW</COMMENT></table></body></html>")},
      {"no markers", QStringLiteral("<p>$totalsongs $artist$\n</p>$date$"), 2,
       QStringLiteral("<p>2 $artist$</p>") + d + QStringLiteral("$")},
      {"lines joined", QStringLiteral("abc\n\ndef"), 1, QStringLiteral("abcdef")},
      {"row block holding $date", QStringLiteral("<COMMENT>STARTROW</COMMENT>[$num$ $date]<COMMENT>ENDROW</COMMENT>"), 2,
       QStringLiteral("<COMMENT>STARTROW</COMMENT>[1 ") + d + QStringLiteral("][2 ") + d +
           QStringLiteral("]<COMMENT>ENDROW</COMMENT>")},
      {"end before start", QStringLiteral("<COMMENT>ENDROW</COMMENT>x<COMMENT>STARTROW</COMMENT>$totalsongs"), 1,
       QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    templateFile(QStringLiteral("6"), c.templ);
    setRows(twoRows().mid(0, c.rows));
    const QString out = root.file(QStringLiteral("out.htm"));
    // The same output name serves each case, so an earlier page must go before the check that
    // nothing was written.
    QFile::remove(out);
    dialogs.clear();
    const bool wrote = modExport::ExportToHTML(QStringLiteral("6"), out);
    // A refused template means three things together: a false result, no file, and exactly one
    // warning.
    if (c.expected.isEmpty()) {
      EXPECT_FALSE(wrote);
      EXPECT_FALSE(QFile::exists(out));
      ASSERT_EQ(dialogs.prompts().size(), 1u);
      EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Warning);
    } else {
      EXPECT_TRUE(wrote);
      EXPECT_EQ(page(QStringLiteral("out.htm")), c.expected + QStringLiteral("\r\n"));
    }
  }
  // The renderer writes a template whose markers are the wrong way round, without rows.
  templateFile(QStringLiteral("1"), cases[4].templ);
  // Rows start at index 1 and element 0 is not listed, so two elements make a list of one and
  // $totalsongs gives 1.
  QVector<RecordInfo> records(2);
  records[1].artist = QStringLiteral("X");
  ASSERT_TRUE(modExport::Write_HTMLPage(QStringLiteral("1"), root.file(QStringLiteral("r.htm")), records));
  EXPECT_EQ(page(QStringLiteral("r.htm")),
            QStringLiteral("<COMMENT>ENDROW</COMMENT>x<COMMENT>STARTROW</COMMENT>1\r\n"));

  dialogs.clear();
  EXPECT_FALSE(modExport::ExportToHTML(QStringLiteral("missing"), root.file(QStringLiteral("m.htm"))));
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  // The prompt is compared letter by letter, so this text must change together with the program's
  // message.
  EXPECT_EQ(dialogs.prompts()[0].text, QStringLiteral("Template not Foound."));
}

TEST_F(ListExportsTest, ALongListComesOutWholeAndInOrder) {
  // Several megabytes of rows, so the page reaches the file in many pieces; non-ASCII text
  // on both sides of the piece boundaries.
  templateFile(QStringLiteral("6"), QStringLiteral("<h1>\u00e9t\u00e9 $totalsongs</h1><COMMENT>STARTROW</COMMENT>"
                                                   "[$num$ $artist$ $track$]<COMMENT>ENDROW</COMMENT><p>fin</p>"));
  QVector<exports::ListRow> rows(60000);
  QString expected = QStringLiteral("<h1>\u00e9t\u00e9 60000</h1><COMMENT>STARTROW</COMMENT>");
  for (int i = 0; i < rows.size(); ++i) {
    // The filler is 0 to 54 characters long, for example 9 for i = 8, so row lengths vary and
    // piece boundaries fall at different places within the rows.
    rows[i].artist = QStringLiteral("Art\u00efste %1 ").arg(i) + QString(i % 7 * 9, QLatin1Char('x'));
    // The note sign takes two UTF-16 units and four UTF-8 bytes, so a piece cut in the middle of
    // it would spoil the text. The & makes escaping change the length as well.
    rows[i].track = i % 3 ? QStringLiteral("\U0001F3B5 &") : QStringLiteral("Title");
    expected += QLatin1Char('[') + QString::number(i + 1) + QLatin1Char(' ') + rows[i].artist.toHtmlEscaped() +
                QLatin1Char(' ') + rows[i].track.toHtmlEscaped() + QLatin1Char(']');
  }
  expected += QStringLiteral("<COMMENT>ENDROW</COMMENT><p>fin</p>\r\n");
  setRows(rows);
  ASSERT_TRUE(modExport::ExportToHTML(QStringLiteral("6"), root.file(QStringLiteral("long.htm"))));
  const QByteArray bytes = readBytes(root.file(QStringLiteral("long.htm")));
  // Makes sure the page stays above 2 MiB; a shorter one might no longer be written in many
  // pieces.
  EXPECT_GT(bytes.size(), 2 << 20);
  // Compared with == inside EXPECT_TRUE, so that a failure does not print megabytes of both texts.
  EXPECT_TRUE(bytes == expected.toUtf8());
}

TEST_F(ListExportsTest, RendererLinksValuesShowsTheCoverAndLeavesTheRecordsAlone) {
  templateFile(QStringLiteral("10"),
               QStringLiteral("<h1>$letter</h1><COMMENT>ALBUMPIC</COMMENT><comment>ATOZTABLESTART</comment>A B C"
                              "<comment>ATOZTABLEEND</comment><COMMENT>STARTROW</COMMENT>$artist$;$album$;$year$;$genre$;"
                              "$rating$;$numtrack$<COMMENT>ENDROW</COMMENT>"));
  root.write(QStringLiteral("templates/style10.css"), "body{}");
  // The cover is found although the slash of the artist is an underscore in the file name and the
  // extension is in capitals.
  root.write(QStringLiteral("templates/album_covers/AC_DC & Friends-back.JPG"), "jpeg");
  QVector<RecordInfo> records(2);
  RecordInfo& r = records[1];
  r.artist = QStringLiteral("AC/DC & Friends");
  r.album = QStringLiteral("back");
  r.year = 1980;
  r.genre = QStringLiteral("Hard <Rock>");
  // A rating of 0 is shown as NotRated, and $numtrack$ shows the play count, so the row ends in
  // NotRated;9.
  r.rating = 0;
  r.playcount = 9;
  // A deep enough copy to compare with afterwards: Qt containers share data only until one side is
  // changed.
  const QVector<RecordInfo> before = records;
  QDir().mkpath(root.file(QStringLiteral("site")));
  ASSERT_TRUE(modExport::Write_HTMLPage(QStringLiteral("10"), root.file(QStringLiteral("site/a.htm")), records, true,
                                        true, true, false, true, true));
  EXPECT_EQ(records.size(), before.size());
  EXPECT_EQ(records[1].artist, before[1].artist);
  // The style sheet that belongs to template 10 must end up beside the page.
  EXPECT_EQ(readBytes(root.file(QStringLiteral("site/style10.css"))), QByteArray("body{}"));
  const QString cover = QStringLiteral("file://") +
                        QUrl::toPercentEncoding(root.file(QStringLiteral("templates/album_covers/AC_DC & Friends-back.JPG")), "/");
  // With these flags the cover replaces its marker, the letter table is cut up to its end marker,
  // and artist, album and genre become links while the year stays plain. Links use the page name,
  // AC_DC, but show the value, AC/DC.
  EXPECT_EQ(page(QStringLiteral("site/a.htm")),
            QStringLiteral("<h1>A</h1><img src=\"") + cover +
                QStringLiteral("\"><comment>ATOZTABLEEND</comment><COMMENT>STARTROW</COMMENT>"
                               "<a href=\"AC_DC%20%26%20Friends.htm\"> AC/DC &amp; Friends</a>;"
                               "<a href=\"back.htm\"> back</a>;1980;<a href=\"Hard%20%3CRock%3E.htm\"> Hard &lt;Rock&gt;</a>;"
                               "NotRated;9<COMMENT>ENDROW</COMMENT>\r\n"));
}

TEST_F(ListExportsTest, FileLinksArePercentEncodedAsUrls) {
  templateFile(QStringLiteral("7"), QStringLiteral("<COMMENT>STARTROW</COMMENT>$file$|<COMMENT>ENDROW</COMMENT>"));
  // In turn: characters that need no encoding, ASCII punctuation with a meaning in URLs or HTML,
  // multi-byte text up to four bytes, and control characters.
  const QString paths[] = {
      QStringLiteral("/m/plain-name_1.2~.mp3"),
      QStringLiteral("/m/a b%c#d?e&f+g=h;i:j@k,l'm(n)o[p]q{r}s!t$u*v\\w\"x<y>z|`^.mp3"),
      QStringLiteral("/m/\u00c4rzte/\u00df \u20ac \u65e5\u672c/\U0001F3B5.mp3"),
      QStringLiteral("/m/\t\u007f\u0080.mp3"),
  };
  for (const QString& path : paths) {
    QVector<RecordInfo> records(2);
    records[1].file = path;
    ASSERT_TRUE(modExport::Write_HTMLPage(QStringLiteral("7"), root.file(QStringLiteral("f.htm")), records, false,
                                          false, false, false, false, false));
    // The link names the file as it is; the text shown has no DEL.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).remove(QChar(0x7f));
    // Qt's own encoder is the yardstick, with the slash exempted so that folders stay readable.
    // The tab and U+0080 remain in the shown name; only DEL is taken out.
    EXPECT_EQ(page(QStringLiteral("f.htm")),
              QStringLiteral("<COMMENT>STARTROW</COMMENT><a href=\"file://") + QUrl::toPercentEncoding(path, "/") +
                  QStringLiteral("\"> ") + name.toHtmlEscaped() + QStringLiteral("</a>|<COMMENT>ENDROW</COMMENT>\r\n"))
        << path.toStdString();
  }
}

TEST_F(ListExportsTest, CoverLookupOrderPassesOverEmptyFiles) {
  const QString covers = QStringLiteral("templates/album_covers/");
  // A file of zero bytes does not count as a cover, so the lookup moves on to the artist-album
  // name, which also matches in another case and is returned as spelled on disk.
  root.write(covers + QStringLiteral("Album.jpg"), "");
  root.write(covers + QStringLiteral("artist-album.jpg"), "2");
  root.write(covers + QStringLiteral("Artist.jpg"), "3");
  EXPECT_EQ(modExport::Find_AlbumCover(QStringLiteral("Album"), QStringLiteral("Artist")),
            root.file(covers + QStringLiteral("artist-album.jpg")));
  // Once it has content, the album's own file wins over the artist-album one.
  root.write(covers + QStringLiteral("Album.jpg"), "1");
  EXPECT_EQ(modExport::Find_AlbumCover(QStringLiteral("ALBUM"), QStringLiteral("Artist")),
            root.file(covers + QStringLiteral("Album.jpg")));
  // With neither an album nor an artist-album file, the artist's picture is the last resort;
  // without that the result is empty.
  EXPECT_EQ(modExport::Find_AlbumCover(QStringLiteral("None"), QStringLiteral("Artist")),
            root.file(covers + QStringLiteral("Artist.jpg")));
  EXPECT_EQ(modExport::Find_AlbumCover(QStringLiteral("None"), QStringLiteral("Nobody")), QString());
}

TEST(RemoveAtoZTableTest, CutsFromTheStartMarkerToTheEndMarker) {
  const QString start = QStringLiteral("<comment>ATOZTABLESTART</comment>");
  const QString end = QStringLiteral("<comment>ATOZTABLEEND</comment>");
  struct Case {
    const char* name;
    QString text, expected;
  };
  // The start marker goes and the end marker stays. If the start is missing or comes after the
  // end, the text is left whole.
  const Case cases[] = {
      {"both", QStringLiteral("a") + start + QStringLiteral("AZ") + end + QStringLiteral("b"), QStringLiteral("a") + end + QStringLiteral("b")},
      {"only the end", QStringLiteral("a") + end + QStringLiteral("b"), QStringLiteral("a") + end + QStringLiteral("b")},
      {"end first", end + start + QStringLiteral("x"), end + start + QStringLiteral("x")},
  };
  for (const Case& c : cases) {
    // The function changes its argument and also returns the text, so it works on a copy and both
    // results are checked.
    QString text = c.text;
    EXPECT_EQ(modExport::Remove_AtoZTable(text), c.expected) << c.name;
    EXPECT_EQ(text, c.expected) << c.name;
  }
}

// Template and rows are in place, so the write itself is the only step left that can fail.
TEST_F(ListExportsTest, AFailedPageKeepsTheOldOne) {
  templateFile(QStringLiteral("7"), kRowTemplate);
  setRows(twoRows());
  const QString path = root.file(QStringLiteral("out/p.htm"));
  QDir().mkpath(root.file(QStringLiteral("out")));
  expectFailedWritesKeepFiles({path}, [&] { return modExport::ExportToHTML(QStringLiteral("7"), path); }, dialogs);
}

}  // namespace
