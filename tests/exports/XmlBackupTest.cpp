// The XML backup with its statistics file, the clean-up and escaping of its values, the XML
// list and the VirtualDJ file.

#include "exports/modExport.h"
#include "library/modCRC.h"
#include "tests/exports/ExportFixture.h"

#include <QDir>
#include <QXmlStreamReader>

namespace {

using namespace testing_support;

// Each case runs both ways, so the two columns must be exact inverses. The ampersand is what makes
// this delicate: `&lt;` as plain text becomes `&amp;lt;`, and reading that back must stop at
// `&lt;` instead of decoding a second time to `<`.
TEST(EscapeXmlTest, TowardsEntitiesAndBackOnce) {
  struct Case {
    const char* name;
    QString plain;
    QString escaped;
  };
  const Case cases[] = {
      {"angle brackets", QStringLiteral("a<b>c"), QStringLiteral("a&lt;b&gt;c")},
      {"apostrophe", QStringLiteral("It's"), QStringLiteral("It&apos;s")},
      {"ampersand and quote", QStringLiteral("Rock & \"Roll\""), QStringLiteral("Rock &amp; &quot;Roll&quot;")},
      {"path", QStringLiteral("/Music/Rock & Roll's Best.mp3"),
       QStringLiteral("/Music/Rock &amp; Roll&apos;s Best.mp3")},
      // An entity written as text stays text: escaped once, read back once.
      {"entity as text", QStringLiteral("&lt;"), QStringLiteral("&amp;lt;")},
      {"nothing to do", QStringLiteral("Grün Café"), QStringLiteral("Grün Café")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(modExport::Escape_XML(c.plain, true), c.escaped) << c.name;
    EXPECT_EQ(modExport::Escape_XML(c.escaped, false), c.plain) << c.name;
  }
  // Reading accepts more than writing produces, so this input has no round trip and stands outside
  // the table. Decimal 233 and hex E9 are both é. An unknown entity name, and a reference to a
  // control character that XML 1.0 forbids, stay as literal text.
  EXPECT_EQ(modExport::Escape_XML(QStringLiteral("&#233;t&#xE9; &bogus; &#1;"), false),
            QStringLiteral("été &bogus; &#1;"));
}

// Cleaning works on the record before any escaping, so markup characters such as `&`, `<` and `"`
// must come through unchanged here.
TEST(CleanBackupRecordTest, TrimsAndDropsOnlyWhatXmlCannotHold) {
  RecordInfo r;
  r.artist = QStringLiteral("  Rock & Roll Band ");
  r.track = QStringLiteral("Live - Remix!");
  // U+0001 and U+001F cannot appear in an XML 1.0 document, not even as numeric references, so
  // escaping could not save them and they have to be dropped.
  r.album = QStringLiteral("Grün Café\x01\x1F");
  r.genre = QStringLiteral("Öl <\"=+?>");
  // Carriage return, line feed and tab are the control characters below U+0020 that XML 1.0
  // allows, so a multi-line comment keeps its layout.
  r.comment = QStringLiteral("line 1\r\nline\t2");
  r.bitrate = QStringLiteral(" 192 ");
  // The blank before the extension is inside the value, not at its end. Removing it would make the
  // path name a different file.
  r.file = QStringLiteral("/m/a b .mp3");
  r.year = 1991;
  modExport::Clean_BackupRecord(r);
  EXPECT_EQ(r.artist, QStringLiteral("Rock & Roll Band"));
  EXPECT_EQ(r.track, QStringLiteral("Live - Remix!"));
  EXPECT_EQ(r.album, QStringLiteral("Grün Café"));
  EXPECT_EQ(r.genre, QStringLiteral("Öl <\"=+?>"));
  EXPECT_EQ(r.comment, QStringLiteral("line 1\r\nline\t2"));
  EXPECT_EQ(r.bitrate, QStringLiteral("192"));
  EXPECT_EQ(r.file, QStringLiteral("/m/a b .mp3"));
  EXPECT_EQ(r.year, 1991);
}

// The export is handed only the backup path; the statistics file is expected beside it in the same
// db folder, so a test that checks one usually has to consider the other.
class XmlBackupTest : public ExportTest {
protected:
  QString backup() const { return root.file(QStringLiteral("db/vexoxmlbackup.xml")); }
  QString stats() const { return root.file(QStringLiteral("db/tester_stats.txt")); }
  QString music(const QString& name) const { return root.file(QStringLiteral("music/") + name); }

  // Three tracks: one rated whose file exists and has no CRC yet, one untouched, one favourite
  // with a CRC already stored.
  void addThree() {
    QDir().mkpath(root.file(QStringLiteral("music")));
    // This is the only music file addThree puts on disk, so it is the one track here whose CRC can
    // be computed from content.
    writeBytes(music(QStringLiteral("Rock & Roll's Best.mp3")), QByteArray(1000, 'x'));
    rated = addTrack({music(QStringLiteral("Rock & Roll's Best.mp3")), QStringLiteral("Rock & Roll Band"),
                      QStringLiteral("Live - Remix!"), QStringLiteral("Grün Café"), 1991, QStringLiteral("Rock"), 3,
                      0, 0, 7, QString(), QStringLiteral("tab\there"), QStringLiteral("192"),
                      QStringLiteral("2026-01-02"), 4});
    plain = addTrack({music(QStringLiteral("日本.mp3")), QStringLiteral("日本"), QStringLiteral("<tag> \"q\""),
                      QStringLiteral("A"), 2001, QStringLiteral("Pop")});
    // No file is written for this path, so a CRC of ABCD1234 in the output can only be the stored
    // one. The quotes in the name exercise the doubling in the statistics file.
    fav = addTrack({music(QStringLiteral("gone \"q\".mp3")), QStringLiteral("Öl"), QStringLiteral("T"),
                    QStringLiteral("B"), 0, QString(), 0, 2, 1, 12, QStringLiteral("ABCD1234")});
  }
  // Row ids, 0 until addThree has run.
  int rated = 0, plain = 0, fav = 0;
};

TEST_F(XmlBackupTest, ThreeRowsParseWithEveryCharacterAndTheStatisticsLines) {
  addThree();
  const QString before = modDB::CurrentViewSQL;
  ASSERT_TRUE(modExport::Export_XMLBackup(backup(), modExport::backupSql()));
  EXPECT_EQ(modDB::CurrentViewSQL, before);  // the view on display stays
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text, QStringLiteral("Exported to Xml Successfully.\r\n") + backup());

  const QByteArray bytes = readBytes(backup());
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<mytable>\r\n<record>\r\n"));
  EXPECT_TRUE(bytes.endsWith("</record>\r\n</mytable>\r\n"));
  EXPECT_TRUE(bytes.contains("<artist>Rock &amp; Roll Band</artist>\r\n"));
  EXPECT_TRUE(bytes.contains("<track>Live - Remix!</track>"));
  EXPECT_TRUE(bytes.contains("<album>Gr\xFCn Caf\xE9</album>"));  // ISO-8859-1, one byte each
  // Characters outside ISO-8859-1 are written as decimal references: 日 is U+65E5, or 26085, and 本
  // is U+672C, or 26412.
  EXPECT_TRUE(bytes.contains("<artist>&#26085;&#26412;</artist>"));
  EXPECT_TRUE(bytes.contains("<comment>tab&#9;here</comment>"));
  EXPECT_TRUE(bytes.contains("Rock &amp; Roll&apos;s Best.mp3</filename>"));

  // The rated track's CRC was computed, stored and written; the favourite keeps its own.
  const QString crc = modCRC::fileCRCText(music(QStringLiteral("Rock & Roll's Best.mp3")));
  // With an empty CRC the comparison with the database below would also pass if nothing had been
  // computed or stored.
  ASSERT_FALSE(crc.isEmpty());
  EXPECT_TRUE(bytes.contains("<crc>" + crc.toLatin1() + "</crc>"));
  EXPECT_EQ(queryText(QStringLiteral("select crc from mytable where id = %1").arg(rated)), crc);
  // The numbers come out in another order than addTrack takes them: 3, 0, 0, 7 is written as
  // 0,0,3,7 and 0, 2, 1, 12 as 1,2,0,12. Quotes inside a path are doubled, and the untouched track
  // gets no line at all.
  EXPECT_EQ(readBytes(stats()),
            ("\"" + music(QStringLiteral("Rock & Roll's Best.mp3")) + "\",\"" + crc + "\",0,0,3,7\r\n\"" +
             music(QStringLiteral("gone \"\"q\"\".mp3")) + "\",\"ABCD1234\",1,2,0,12\r\n")
                .toUtf8());

  // Qt's reader: 15 children in order, the values back as they were.
  QXmlStreamReader xml(bytes);
  QStringList names;
  QStringList artists;
  int records = 0;
  // One loop covers two levels: the first pass enters mytable and continues, and later passes step
  // from record to record. The inner loop ends at each closing record tag, which leaves the reader
  // ready for the next one.
  while (xml.readNextStartElement()) {
    if (xml.name() == QLatin1String("mytable")) continue;
    ASSERT_EQ(xml.name(), QLatin1String("record"));
    ++records;
    // Cleared per record, so the order check below sees the children of this record alone.
    names.clear();
    while (xml.readNextStartElement()) {
      names << xml.name().toString();
      const QString text = xml.readElementText();
      if (names.last() == QLatin1String("artist")) artists << text;
      if (records == 1 && names.last() == QLatin1String("filename"))
        EXPECT_EQ(text, music(QStringLiteral("Rock & Roll's Best.mp3")));
    }
    EXPECT_EQ(names.join(QLatin1Char(' ')),
              QStringLiteral("filename crc artist track album year genre playcount rating tracknumber mood bitrate "
                             "comment lastplay fav"));
  }
  // readNextStartElement also returns false on a parse error, so the loops ending proves nothing
  // by itself.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(records, 3);
  EXPECT_EQ(artists, (QStringList{QStringLiteral("Rock & Roll Band"), QStringLiteral("日本"), QStringLiteral("Öl")}));

  // expat, as other programs read it.
  const QString out = runPython(QStringLiteral(R"(
import sys, xml.parsers.expat
texts = []
p = xml.parsers.expat.ParserCreate()
p.CharacterDataHandler = lambda d: texts.append(d)
p.ParseFile(open(sys.argv[1], 'rb'))
sys.stdout.buffer.write(''.join(texts).encode('utf-8'))
)"),
                                {backup()});
  EXPECT_FALSE(out.startsWith(QStringLiteral("ERROR"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("<tag> \"q\""))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("Grün Café")));
  EXPECT_TRUE(out.contains(QStringLiteral("tab\there")));
}

TEST_F(XmlBackupTest, AnEmptyLibraryWritesNothingAndSaysSo) {
  // The old content shows that an export with no rows leaves an existing backup as it was, not
  // truncated or replaced by an empty one.
  writeBytes(backup(), "old");
  EXPECT_FALSE(modExport::Export_XMLBackup(backup(), modExport::backupSql()));
  EXPECT_EQ(readBytes(backup()), QByteArray("old"));
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_TRUE(dialogs.prompts()[0].text.contains(QStringLiteral("nothing was exported")));
}

// The backup and its statistics count as a pair: a failure writing either one must leave the
// previous version of both.
TEST_F(XmlBackupTest, AFailedWriteKeepsBothOldFiles) {
  addThree();
  expectFailedWritesKeepFiles({backup(), stats()},
                              [&] { return modExport::Export_XMLBackup(backup(), modExport::backupSql()); }, dialogs);
  // The statistics file fails alone: the backup stays too.
  expectFailedWritesKeepFiles({stats(), backup()},
                              [&] { return modExport::Export_XMLBackup(backup(), modExport::backupSql()); }, dialogs);
}

TEST_F(XmlBackupTest, ListExportEscapesWhatWouldBreakTheFile) {
  // The last two columns are the play count and the rating. The second row's 3 and 4 become a
  // playcount of 3 and the rating Good, while the empty ones in the first row become an empty
  // playcount and NotRated.
  setRows({{QStringLiteral("/m/AC/DC & <Friends>.mp3"), QStringLiteral("AC/DC & <Friends>.mp3"),
            QStringLiteral("AC/DC & <Friends>"), QStringLiteral("a<b"), QStringLiteral("X"), QStringLiteral("1999"),
            QStringLiteral("Rock"), QString(), QString()},
           {QStringLiteral("/m/b.mp3"), QStringLiteral("b.mp3"), QStringLiteral("B"), QStringLiteral("T"),
            QString(), QString(), QString(), QStringLiteral("3"), QStringLiteral("4")}});
  const QString path = root.file(QStringLiteral("list.xml"));
  ASSERT_TRUE(modExport::Export_XML(path));
  const QByteArray bytes = readBytes(path);
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<mytable>\r\n\r\n\r\n<record>\r\n"));
  EXPECT_TRUE(bytes.contains("<Filename>/m/AC/DC &amp; &lt;Friends&gt;.mp3</Filename>\r\n"));
  EXPECT_TRUE(bytes.contains("<rating>NotRated</rating>\r\n<playcount>") == false);
  // Two blank lines come before each record and two after it, which makes four between neighbours
  // and two before the closing mytable tag.
  EXPECT_TRUE(bytes.contains("<playcount></playcount>\r\n<rating>NotRated</rating>\r\n</record>\r\n\r\n\r\n\r\n\r\n"
                             "<record>"));
  EXPECT_TRUE(bytes.contains("<playcount>3</playcount>\r\n<rating>Good</rating>"));
  EXPECT_TRUE(bytes.endsWith("</record>\r\n\r\n\r\n</mytable>\r\n"));
  QXmlStreamReader xml(bytes);
  QStringList artists;
  // atEnd is also true after a parse error, hence the hasError check after the loop.
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("artist"))
      artists << xml.readElementText();
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(artists, (QStringList{QStringLiteral("AC/DC & <Friends>"), QStringLiteral("B")}));

  expectFailedWritesKeepFiles({path}, [&] { return modExport::Export_XML(path); }, dialogs);
}

TEST_F(XmlBackupTest, VirtualDjListsTheChosenFilesThatExist) {
  QDir().mkpath(root.file(QStringLiteral("music")));
  writeBytes(music(QStringLiteral("a.mp3")), QByteArray(10, 'a'));
  writeBytes(music(QStringLiteral("c.mp3")), QByteArray(300, 'c'));
  exports::setSelectionSource([this] {
    return QStringList{music(QStringLiteral("a.mp3")), music(QStringLiteral("gone.mp3")), music(QStringLiteral("c.mp3"))};
  });
  const QString path = root.file(QStringLiteral("mp3database.txt"));
  ASSERT_TRUE(modExport::Export_VirtualDJDatabase(path, false));
  // The lambda captures this fixture but is held outside it, so it is cleared before the fixture
  // goes away.
  exports::setSelectionSource({});
  // Each line is the path and the file's size in bytes; the chosen file that does not exist gets
  // no line.
  EXPECT_EQ(readBytes(path),
            (music(QStringLiteral("a.mp3")) + ",10\r\n" + music(QStringLiteral("c.mp3")) + ",300\r\n").toUtf8());
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  // The message counts the 3 chosen files, not the 2 lines written.
  EXPECT_EQ(dialogs.prompts()[0].text, QStringLiteral("Exported 3 Files."));
}

}  // namespace
