// The restore: every record of the backup becomes a library row with the user's statistics,
// in a new output built from the template, never touching the live library.

#include "BackfillFixture.h"

#include "backfill/BackupReader.h"
#include "backfill/modRestore.h"
#include "core/DataFolder.h"

#include <QCryptographicHash>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <unistd.h>

using namespace backfill_testing;

namespace {

// A file that cannot be opened gives an empty array, which no real hash equals, since SHA-256 has
// 32 bytes.
QByteArray fileHash(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Nine records go in and seven rows come out. The two dropped ones are the record with fourteen
// fields and the one whose play count is not a number; odd ratings, favourite marks and music
// files do not cost a record its row.
TEST_F(BackfillTest, RestoresEveryRecordWithItsStatistics) {
  const QString rock = music(QStringLiteral("Rock & Roll's Best.mp3"));
  // The name itself contains the five characters "&amp;". escapeValue writes them as "&amp;amp;",
  // so the reader has to decode once and no more to find the same file name again.
  const QString literal = music(QStringLiteral("Tom &amp; Jerry.mp3"));
  const QString seven = music(QStringLiteral("Rated 7.mp3"));
  const QString minus = music(QStringLiteral("Rated -1.mp3"));
  const QString unicode = music(QString::fromUtf8("Motörhead - 日本.mp3"));
  // A file of no bytes and a path that is never created: both are still imported, and both are
  // listed in the closing box.
  const QString empty = music(QStringLiteral("Empty.mp3"), QByteArray());
  const QString missing = root.file(QStringLiteral("music/Gone.mp3"));
  Values motorhead = record(unicode);
  // The positions follow fieldNames(): 2 is the artist, 4 the album and 12 the comment.
  motorhead[2] = QString::fromUtf8("Motörhead");
  motorhead[4] = QString::fromUtf8("日本");
  // escapeValue writes the tab, CR and LF as character references. A raw CR LF would reach the
  // reader as a single LF, because XML parsers normalize line ends, and the comparison with the
  // restored text would fail.
  motorhead[12] = QStringLiteral("tab\there\r\nnext line \"quoted\" <b>");
  // Only the last child, fav, is taken away. The record names a file that is already restored, so
  // just the skipped count in the closing box tells that it was dropped and not merged.
  Values fourteen = record(rock);
  fourteen.removeLast();
  Values badCounter = record(rock, QString(), QStringLiteral("x"));
  writeBackup(backupXml({
      record(rock, QStringLiteral("1A2B3C4D"), QStringLiteral("5"), QStringLiteral("3"), QStringLiteral("1")),
      record(literal),
      motorhead,
      record(seven, QString(), QStringLiteral("-3"), QStringLiteral("7")),
      record(minus, QString(), QStringLiteral("2"), QStringLiteral("-1"), QStringLiteral("2")),
      fourteen,
      badCounter,
      record(empty, QString(), QStringLiteral("0"), QStringLiteral("6")),
      record(missing),
  }));
  // The live library is never opened.
  QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), root.file(QStringLiteral("db/vexodb.mdb")));
  // Taken before the window exists, and compared with a second hash after the restore.
  const QByteArray live = fileHash(root.file(QStringLiteral("db/vexodb.mdb")));

  auto window = start();
  window->cmdRestoreDB_Click();

  // One entry for each row, in backup order. The query sorts by id and ids are given in the order
  // of insertion, so position i here belongs to row i there.
  struct Row {
    const char* name;
    QString file, crc, artist, album, comment;
    const char* stats;  // playcount, rating, fav
  } expected[] = {
      {"apostrophe and ampersand", rock, "1A2B3C4D", "Artist", "Album", "Comment", "5,3,1"},
      {"a name holding the text &amp;", literal, "0", "Artist", "Album", "Comment", "0,0,0"},
      {"beyond Latin-1, tab, CR LF", unicode, "0", QString::fromUtf8("Motörhead"), QString::fromUtf8("日本"),
       QStringLiteral("tab\there\r\nnext line \"quoted\" <b>"), "0,0,0"},
      {"rating 7 left at 0, playcount -3 kept", seven, "0", "Artist", "Album", "Comment", "-3,0,0"},
      {"rating -1 left at 0, fav 2 not stored", minus, "0", "Artist", "Album", "Comment", "2,0,0"},
      {"empty music file imported", empty, "0", "Artist", "Album", "Comment", "0,6,0"},
      {"missing music file imported", missing, "0", "Artist", "Album", "Comment", "0,0,0"},
  };
  // Columns 0 to 4 are compared one by one, 5 to 7 as the joined statistics, and the ten from 8 on
  // as one list. A column added in the middle shifts all three groups.
  const QVector<QStringList> got =
      rows(QStringLiteral("select m.file, m.crc, m.artist, m.album, m.comment, s.playcount, s.rating, s.fav, "
                          "m.track, m.year, m.genre, m.tracknumber, m.addeddate, m.modifieddate, m.stime, m.mood, "
                          "m.bitrate, m.lastplay from mytable m inner join ") +
           statsTable() + QStringLiteral(" s on m.id = s.id order by m.id"));
  // This has to stop the test on a mismatch, since the loop below indexes got by the position in
  // expected.
  ASSERT_EQ(static_cast<size_t>(got.size()), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Row& e = expected[i];
    const QStringList& g = got[static_cast<int>(i)];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(g[0], e.file);
    EXPECT_EQ(g[1], e.crc);
    EXPECT_EQ(g[2], e.artist);
    EXPECT_EQ(g[3], e.album);
    EXPECT_EQ(g[4], e.comment);
    EXPECT_EQ(g.mid(5, 3).join(u','), QString::fromLatin1(e.stats));
    // Title, year, genre, track number; dated today, no playing time; mood, bitrate and last
    // play are not restored.
    EXPECT_EQ(g.mid(8), QStringList({"Title", "1991", "Rock", "7", "2026-12-14", "2026-12-14", "", "<null>", "<null>",
                                     "<null>"}));
  }

  // One box at the end: the skipped records and the missing or empty music files; no error box.
  const auto info = boxes(ui::Icon::Information);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_TRUE(info[0].text.startsWith(QStringLiteral("2 record(s) were skipped"))) << info[0].text.toStdString();
  EXPECT_TRUE(info[0].text.contains(QStringLiteral("2 music file(s) are missing or empty")));
  // The paths stand one to a line in backup order, the empty file before the missing one.
  EXPECT_TRUE(info[0].text.contains(u'\n' + empty + QStringLiteral("\r\n") + missing));
  EXPECT_TRUE(boxes(ui::Icon::Critical).empty());

  EXPECT_EQ(window->ProgressBar1->value(), 0);  // emptied once the restore is over
  EXPECT_EQ(fileHash(root.file(QStringLiteral("db/vexodb.mdb"))), live);
  EXPECT_FALSE(QFile::exists(output() + QStringLiteral(".restoring")));
}

// Two restores in a row leave two rows and not four, because each run builds a new output instead
// of adding to the one it finds.
TEST_F(BackfillTest, ASecondRestoreReplacesTheFirst) {
  writeBackup(backupXml({record(music(QStringLiteral("a.mp3"))), record(music(QStringLiteral("b.mp3")))}));
  root.write(QStringLiteral("db/vexodb_xmltest.mdb"), QByteArray());  // a 0-byte output is replaced too
  auto window = start();
  window->cmdRestoreDB_Click();
  window->cmdRestoreDB_Click();
  EXPECT_EQ(rows(QStringLiteral("select count(*) from mytable")), QVector<QStringList>{{"2"}});
  EXPECT_EQ(rows(QStringLiteral("select count(*) from ") + statsTable()), QVector<QStringList>{{"2"}});
  // The relation is in place: a deleted track takes its statistics row along.
  {
    // The block closes this connection before rows() opens the same file again.
    db::Database out;
    out.open(output());
    out.execute(QStringLiteral("delete * from mytable where id = 1"));
  }
  // The track with id 1 was deleted, so only the statistics row of id 2 may remain.
  EXPECT_EQ(rows(QStringLiteral("select id from ") + statsTable()), QVector<QStringList>{{"2"}});
  EXPECT_TRUE(dialogs.prompts().empty());
}

// Each file gets one row, however often and however spelled the backup names it: a later record
// of the file adds what it knows to the row (the highest play count and rating, a favourite
// mark); a record without a file name is skipped. The closing box counts both.
TEST_F(BackfillTest, ARestoreGivesOneRowPerFileAndSkipsRecordsWithoutAFile) {
  const QString thrice = music(QStringLiteral("thrice.mp3"));
  const QString spelled = music(QStringLiteral("spelled.mp3"));
  const QString linked = music(QStringLiteral("linked.mp3"));
  const QString link = root.file(QStringLiteral("music/link.mp3"));
  // On Linux this makes a symbolic link, so the two paths differ as text and meet only when the
  // link is resolved.
  ASSERT_TRUE(QFile::link(linked, link));
  const QString other = music(QStringLiteral("other.mp3"));
  const QString gone = root.file(QStringLiteral("music/gone.mp3"));
  const QString musicDir = root.file(QStringLiteral("music"));
  // Its different artist shows which record wins: the row keeps the texts of the first record, and
  // only the statistics are merged.
  Values secondOfThrice = record(thrice, QString(), QStringLiteral("5"), QStringLiteral("2"));
  secondOfThrice[2] = QStringLiteral("Not the first");
  // Thirteen records: two have no usable name (one empty, one only blanks), six repeat an earlier
  // file, and the other five become the rows. The repeats use a plain copy, a doubled slash, a
  // "/./" step and the link; gone.mp3 shows that a doubled slash is also seen through for a file
  // that is not on disk.
  writeBackup(backupXml({
      record(thrice, QStringLiteral("AAAA0001"), QStringLiteral("3")),
      record(QString(), QString(), QStringLiteral("9"), QStringLiteral("6"), QStringLiteral("1")),
      secondOfThrice,
      record(spelled),
      record(musicDir + QStringLiteral("//spelled.mp3"), QString(), QStringLiteral("2")),
      record(musicDir + QStringLiteral("/./spelled.mp3"), QString(), QStringLiteral("0"), QStringLiteral("1")),
      record(QStringLiteral("   ")),
      record(linked, QString(), QStringLiteral("1")),
      record(link, QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")),
      record(thrice, QString(), QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("1")),
      record(gone),
      record(musicDir + QStringLiteral("//gone.mp3"), QString(), QStringLiteral("4")),
      record(other, QString(), QStringLiteral("2")),
  }));
  auto window = start();
  window->cmdRestoreDB_Click();

  // For thrice.mp3 the records hold play counts 3, 5, 1, ratings 0, 2, 4 and marks 0, 0, 1. The
  // row gets 5, 4 and 1, each the highest of its own column and not all from one record. The file
  // column keeps the spelling that came first, so linked.mp3 stays although link.mp3 brought its
  // mark.
  EXPECT_EQ(rows(QStringLiteral("select m.file, m.crc, m.artist, s.playcount, s.rating, s.fav from mytable m inner join ") +
                 statsTable() + QStringLiteral(" s on m.id = s.id order by m.id")),
            (QVector<QStringList>{
                {thrice, "AAAA0001", "Artist", "5", "4", "1"},
                {spelled, "0", "Artist", "2", "1", "0"},
                {linked, "0", "Artist", "1", "0", "1"},
                {gone, "0", "Artist", "4", "0", "0"},
                {other, "0", "Artist", "2", "0", "0"},
            }));
  // Counted without the join, which would hide a statistics row that has no track.
  EXPECT_EQ(rows(QStringLiteral("select count(*) from ") + statsTable()), QVector<QStringList>{{"5"}});
  const auto info = boxes(ui::Icon::Information);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_TRUE(info[0].text.startsWith(QStringLiteral("2 record(s) without a file name were skipped.\r\n\r\n"
                                                     "6 record(s) named a file that an earlier record had restored")))
      << info[0].text.toStdString();
  // gone.mp3 is named by two records but counted once.
  EXPECT_TRUE(info[0].text.contains(QStringLiteral("1 music file(s) are missing or empty")));
  EXPECT_TRUE(boxes(ui::Icon::Critical).empty());
}

// In each case an output is still made, with an empty track table and an empty statistics table. A
// different root element is read as a backup of no records, without a box, even though it holds a
// complete record.
TEST_F(BackfillTest, DocumentsWithoutRecordsGiveTheTemplateWithTheUsersTable) {
  const QString a = music(QStringLiteral("a.mp3"));
  struct Case {
    const char* name;
    QByteArray xml;  // empty: no backup at all
    size_t boxes;    // the parse error's box, or none
  } cases[] = {
      {"root not mytable", backupXml({record(a)}, QStringLiteral("library")), 0},
      {"no records", backupXml({}), 0},
      {"not well formed", QByteArray("<?xml version=\"1.0\" ?>\r\n<mytable>\r\n<record>\r\n</mytable>\r\n"), 1},
      {"no backup", QByteArray(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.clear();
    // The cases share one folder, so the backup of the case before has to go; otherwise the last
    // case, which writes none, would read the previous one.
    QFile::remove(root.file(QStringLiteral("db/vexoxmlbackup.xml")));
    if (!c.xml.isEmpty()) writeBackup(c.xml);
    auto window = start();
    window->cmdRestoreDB_Click();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from mytable")), QVector<QStringList>{{"0"}});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ") + statsTable()), QVector<QStringList>{{"0"}});
    EXPECT_EQ(dialogs.prompts().size(), c.boxes);
    // The box of a missing or malformed backup is a notice, not the error box of a failed restore.
    EXPECT_TRUE(boxes(ui::Icon::Critical).empty());
    EXPECT_FALSE(window->HScroll1->isEnabled());
  }
}

TEST_F(BackfillTest, ABrokenDocumentShowsItsLineAndWritesNothing) {
  // The bare "&" followed by a space is what breaks the document, on its fourth line after the
  // declaration, the root and the record. The byte F6 is "ö" in ISO-8859-1, and the box has to
  // show the line decoded by the declared encoding.
  writeBackup(QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<mytable>\r\n<record>\r\n"
                         "<filename>M\xF6tor & more</filename>\r\n</record>\r\n</mytable>\r\n"));
  auto window = start();
  window->cmdRestoreDB_Click();
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  const testing_support::Prompt& box = dialogs.prompts()[0];
  EXPECT_EQ(box.icon, ui::Icon::Information);
  const QString tail = QString::fromUtf8("\r\n\r\nLINE: 4  <filename>Mötor & more</filename>");
  EXPECT_TRUE(box.text.endsWith(tail)) << box.text.toStdString();
  // Compared by length, since the wording of the reason belongs to the parser.
  EXPECT_GT(box.text.size(), tail.size());  // the reason comes first
  EXPECT_EQ(rows(QStringLiteral("select count(*) from mytable")), QVector<QStringList>{{"0"}});
}

TEST_F(BackfillTest, AMissingTemplateIsReportedAndTheOldOutputStays) {
  writeBackup(backupXml({record(music(QStringLiteral("a.mp3")))}));
  root.write(QStringLiteral("db/vexodb_xmltest.mdb"), QByteArray("the old output"));
  // The fixture put the template there, and its removal makes the restore fail before there is
  // anything to replace the output with.
  QFile::remove(root.file(QStringLiteral("db/backup/vexonewdb.mdb")));
  auto window = start();
  window->cmdRestoreDB_Click();
  const auto errors = boxes(ui::Icon::Critical);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].title, QStringLiteral("ERROR:"));
  EXPECT_TRUE(errors[0].text.contains(QStringLiteral("vexonewdb.mdb"))) << errors[0].text.toStdString();
  EXPECT_TRUE(errors[0].text.endsWith(QStringLiteral("in procedure Restore_DB of Form frmmMain")));
  EXPECT_EQ(root.read(QStringLiteral("db/vexodb_xmltest.mdb")), QByteArray("the old output"));
  EXPECT_FALSE(QFile::exists(output() + QStringLiteral(".restoring")));
}

// Elements nested hundreds of thousands deep, inside a field or as records in records: the
// reader holds no stack per level, so a cut-off document is the usual parse error and a whole
// one reads. Both shapes, cut off where a hostile or damaged file ends.
TEST_F(BackfillTest, DeeplyNestedBackupsAreAParseErrorNotACrash) {
  const QByteArray head = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<mytable>\r\n";
  // A document is put together as head, start, open repeated depth times, and the text "deep"; the
  // whole one goes on with close repeated as often, end, and the root's closing tag. The strings
  // of a shape must therefore mirror each other.
  struct Shape {
    const char* name;
    QByteArray start, open, close, end;
    int depth;
  } shapes[] = {
      {"elements inside a field", "<record><filename>", "<a>", "</a>", "</filename></record>", 100000},
      {"records inside records", "", "<record>", "</record>", "", 200000},
  };
  QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), root.file(QStringLiteral("db/vexodb.mdb")));
  const QByteArray live = fileHash(root.file(QStringLiteral("db/vexodb.mdb")));
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    // Ends right after the innermost text, with every element still open. For the second shape
    // that is 200000 times the 8 bytes of "<record>", about 1.6 MB.
    const QByteArray opened = head + shape.start + shape.open.repeated(shape.depth) + "deep";
    writeBackup(opened);
    dialogs.clear();
    auto window = start();
    window->cmdRestoreDB_Click();
    ASSERT_EQ(dialogs.prompts().size(), 1u);
    EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Information);
    EXPECT_TRUE(dialogs.prompts()[0].text.contains(QStringLiteral("\r\n\r\nLINE: "))) << dialogs.prompts()[0].text.toStdString();
    EXPECT_EQ(fileHash(root.file(QStringLiteral("db/vexodb.mdb"))), live);

    // Closed, the same depth reads, the field holding the text within.
    root.write(QStringLiteral("deep.xml"), opened + shape.close.repeated(shape.depth) + shape.end + "</mytable>");
    // Read directly and not through the window, so that the parsed records can be looked at.
    const backfill::BackupDocument document = backfill::readBackup(root.file(QStringLiteral("deep.xml")));
    EXPECT_TRUE(document.wellFormed) << document.reason.toStdString();
    // Only the outermost record counts. The ones nested in it are treated like any child element,
    // so both shapes give one record with the single text "deep".
    ASSERT_EQ(document.records.size(), 1);
    EXPECT_EQ(document.records[0].texts, QStringList{QStringLiteral("deep")});
  }
}

// The data folder (VEXO_ROOT) holds the backup and the user's settings only: the template
// comes from the program's folder.
TEST_F(BackfillTest, TheTemplateIsTakenFromTheProgramsFolder) {
  // Without the copy in the data folder, the one in the program folder is the only template left
  // to find.
  QFile::remove(root.file(QStringLiteral("db/backup/vexonewdb.mdb")));
  QTemporaryDir program;
  QDir().mkpath(program.filePath(QStringLiteral("db/backup")));
  ASSERT_TRUE(QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), program.filePath(QStringLiteral("db/backup/vexonewdb.mdb"))));
  app::setProgramFolderForTests(program.path());
  // Runs also when an assertion leaves the test early. It is declared after the temporary folder
  // and so runs before that folder is deleted; later tests in this process then do not look for a
  // template there.
  const auto back = qScopeGuard([] { app::setProgramFolderForTests(QString()); });
  writeBackup(backupXml({record(music(QStringLiteral("a.mp3"))), record(music(QStringLiteral("b.mp3")))}));
  auto window = start();
  window->cmdRestoreDB_Click();
  EXPECT_TRUE(boxes(ui::Icon::Critical).empty());
  EXPECT_EQ(rows(QStringLiteral("select count(*) from mytable")), QVector<QStringList>{{"2"}});
  // The template was used where it lies and not copied into the data folder.
  EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("db/backup/vexonewdb.mdb"))));
}

// More records than 16 bits count; while they are written the window answers, and its
// restore and load buttons do nothing.
TEST_F(BackfillTest, ALargeBackupRestoresWhileTheButtonsWait) {
  // As many music files, each a link to one file's bytes.
  const QString a = music(QStringLiteral("a.mp3"));
  // 33000 is above 32767, the highest value of a signed 16-bit counter.
  QVector<Values> many;
  many.reserve(33000);
  for (int i = 0; i < 33000; ++i) {
    const QString name = root.file(QStringLiteral("music/%1.mp3").arg(i));
    // These are hard links, each a path of its own with nothing to resolve. Symbolic links to one
    // file would be merged into a single row, as the test of repeated files shows.
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(name).constData()), 0);
    many << record(name, QString(), QStringLiteral("1"));
  }
  // The last record gets values of its own, so that the row with the highest id can be told from
  // the others. It keeps its file name, read from the old entry before that is replaced.
  many.last() = record(many.last()[0], QStringLiteral("FFFFFFFF"), QStringLiteral("9"), QStringLiteral("4"),
                       QStringLiteral("1"));
  writeBackup(backupXml(many));
  auto window = start();
  int clicksWhileBusy = 0;
  QTimer poke;
  // The timer can fire during the restore only because the restore lets the event loop run between
  // records. A count of 0 below would mean that the window was frozen all the time.
  QObject::connect(&poke, &QTimer::timeout, [&] {
    if (!window->busy()) return;
    ++clicksWhileBusy;
    window->cmdRestoreDB->click();
    window->Command1->click();
  });
  poke.start(5);
  // click() returns only when the restore is over, so the checks that follow see the finished
  // output.
  window->cmdRestoreDB->click();
  poke.stop();
  EXPECT_GT(clicksWhileBusy, 0);
  // 32999 records with a play count of 1 and the last with 9 make 33008. A second restore started
  // by the clicks, or a lost record, would disturb one of the two numbers.
  EXPECT_EQ(rows(QStringLiteral("select count(*), sum(s.playcount) from mytable m inner join ") + statsTable() +
                 QStringLiteral(" s on m.id = s.id")),
            (QVector<QStringList>{{"33000", "33008"}}));
  EXPECT_EQ(rows(QStringLiteral("select m.id, m.crc, s.rating, s.fav from mytable m inner join ") + statsTable() +
                 QStringLiteral(" s on m.id = s.id where m.id = 33000")),
            (QVector<QStringList>{{"33000", "FFFFFFFF", "4", "1"}}));
  // The restore itself loads the records and shows the first one.
  EXPECT_EQ(window->XMLRecordCount, 33000);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Record 1 / 33000"));
  EXPECT_TRUE(dialogs.prompts().empty());
}

// Closing the window stops a running restore after its current record: the old output stays
// as it was, nothing is left beside it, and the window closes then.
TEST_F(BackfillTest, ClosingTheWindowStopsARestoreAndKeepsTheOldOutput) {
  // None of these files exists. A completed restore would list them in its closing box, so the
  // check for no prompts at the end also shows that a stopped one stays silent.
  QVector<Values> gone;
  for (int i = 0; i < 20000; ++i) gone << record(root.file(QStringLiteral("music/gone%1.mp3").arg(i)));
  writeBackup(backupXml(gone));
  root.write(QStringLiteral("db/vexodb_xmltest.mdb"), QByteArray("the old output"));
  auto window = start();
  window->show();
  bool closeAsked = false;
  QTimer poke;
  QObject::connect(&poke, &QTimer::timeout, [&] {
    // The window is asked once only, and the flag is set before close(), so a timer shot arriving
    // meanwhile does not ask again.
    if (!window->busy() || closeAsked) return;
    closeAsked = true;
    EXPECT_FALSE(window->close());  // not yet: the restore stops first
  });
  poke.start(5);
  window->cmdRestoreDB->click();
  poke.stop();
  // If the restore had ended before the first timer shot, the checks below would prove nothing
  // about stopping.
  ASSERT_TRUE(closeAsked);
  EXPECT_EQ(root.read(QStringLiteral("db/vexodb_xmltest.mdb")), QByteArray("the old output"));
  EXPECT_FALSE(QFile::exists(output() + QStringLiteral(".restoring")));
  // "-wal" is the ending SQLite gives the write-ahead log it keeps beside an open database.
  EXPECT_FALSE(QFile::exists(output() + QStringLiteral(".restoring-wal")));
  // The window closes by itself, without a second request, and possibly only after further events;
  // hence the wait.
  QTRY_VERIFY(!window->isVisible());
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST(BackfillProgress, CountsHalvesToTheEvenNeighbour) {
  // Starts at value -1 and maximum 0, neither of which is expected below, so a bar that was never
  // set cannot pass, not even in the row that expects 0.
  struct FakeBar : ui::ProgressTarget {
    bool isVisible() const override { return true; }
    void setVisible(bool) override {}
    void setMaximum(int m) override { maximum = m; }
    void setValue(int v) override { value_ = v; }
    int value() const override { return value_; }
    int maximum = 0, value_ = -1;
  };
  // 1 of 8 is 12.5 percent and gives 12, 3 of 8 is 37.5 and gives 38, 5 of 8 is 62.5 and gives 62.
  // Rounding halves up would give 13 and 63. The last row goes beyond the 16-bit range.
  struct Row { qint64 index, total; int shown; } rows[] = {{0, 8, 0}, {1, 8, 12}, {3, 8, 38}, {5, 8, 62}, {8, 8, 100},
                                                           {40000, 80000, 50}};
  for (const Row& r : rows) {
    FakeBar bar;
    backfill::modGeneral::Progress_Bar(r.index, r.total, bar);
    EXPECT_EQ(bar.maximum, 100);
    EXPECT_EQ(bar.value(), r.shown) << r.index << " of " << r.total;
  }
}

}  // namespace
