// The loaded main window's exports as a user meets them: Save Listed as text, web page,
// spreadsheet and XML; Back Up Music Library; the ratings wiped; Restore User Settings.

#include "platform/ui/ReportListView.h"
#include "core/AppGlobals.h"
#include "core/modIni.h"
#include "library/modDB.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "platform/ui/StatusPanels.h"
#include "playback/modGeneralPlayback.h"
#include "platform/base/FileWrite.h"
#include "tests/e2e/LoadedWindow.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QXmlStreamReader>

#include <cerrno>
#include <unistd.h>

using testing_support::Mp3Tags;
using testing_support::ScriptedDialogs;

namespace {

// Album, year and genre are the same for each track, so the songs made from this differ only in
// artist and title.
Mp3Tags tagsOf(const QString& artist, const QString& title) {
  Mp3Tags t;
  t.title = title;
  t.artist = artist;
  t.album = QStringLiteral("Live");
  t.year = QStringLiteral("1999");
  t.genre = QStringLiteral("(17)");
  return t;
}

// A file that cannot be opened reads as empty. The content checks then fail on a missing export,
// and an error log that does not exist yet counts as one with no text.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test starts from a temporary root with the page templates and three songs, already loaded
// into the main window.
class ExportsTest : public testing_support::LoadedWindowTest {
protected:
  void SetUp() override {
    // The templates as the build puts them beside the program.
    const QString templates = QFileInfo(QStringLiteral(VEXO2_PROGRAM)).absolutePath() + QStringLiteral("/templates/");
    for (const QString& f : {QStringLiteral("7.htm"), QStringLiteral("style7.css")})
      root.write(QStringLiteral("templates/") + f, readAll(templates + f));
    // The artist holds & and < >, which HTML and XML must escape, so an export that writes tags
    // raw is caught.
    root.write(QStringLiteral("Music/1 - Friends.mp3"),
               testing_support::makeMp3(tagsOf(QStringLiteral("AC/DC & <Friends>"), QStringLiteral("Highway"))));
    // The ö shows whether the text survives the exports' encodings.
    root.write(QStringLiteral("Music/2 - Ace.mp3"),
               testing_support::makeMp3(tagsOf(QStringLiteral("Motörhead"), QStringLiteral("Ace of Spades"))));
    root.write(QStringLiteral("Music/3 - Plain.mp3"),
               testing_support::makeMp3(tagsOf(QStringLiteral("Plain"), QStringLiteral("Song"))));
    // Comes last because the templates and songs must be on disk first; 3 is the number of songs
    // written above.
    loadWindow(3);
  }

  // Save Listed as the user picks the file in the save dialog.
  void saveListed(ScriptedDialogs& dialogs, const QString& file, bool replacing = false) {
    // The answers are queued before the command runs, in the order the dialogs ask: first the
    // path, then the question about replacing.
    dialogs.answerText(file);
    if (replacing) dialogs.answer(ui::Answer::Yes);  // the save dialog's question: replace the file
    frmMainPlayback::mnuSaveListed_Click(QStringLiteral("All"));
  }
  QString status() { return statusText(); }
  // The condition goes into the SQL as it stands. A count(*) gives one row even when nothing
  // matches, so the value is read without a check for an empty result.
  int statsCount(const QString& condition) {
    db::Recordset rs = modDB::MusicDB.openRecordset(QStringLiteral("select count(*) from tester_statstable where ") + condition);
    return rs.value(0).toInt();
  }
};

// The steps build on each other: the recent playlists are checked against the order of the saves,
// and the restore reads what the backup wrote.
TEST_F(ExportsTest, SaveListedBackUpWipeAndRestore) {
  ScriptedDialogs dialogs;
  const QString out = root.file(QStringLiteral("out/"));
  QDir().mkpath(out);

  // The calls differ only in the file name, so its extension picks the format.
  saveListed(dialogs, out + QStringLiteral("list.txt"));
  EXPECT_EQ(status(), QStringLiteral("Saved Files To Playlist."));
  const QByteArray text = readAll(out + QStringLiteral("list.txt"));
  EXPECT_TRUE(text.startsWith("Vexo 2 - Text Listing\r\n\r\n")) << text.constData();
  EXPECT_TRUE(text.contains("1 - Friends.mp3\r\n"));

  saveListed(dialogs, out + QStringLiteral("page.htm"));
  const QString page = QString::fromUtf8(readAll(out + QStringLiteral("page.htm")));
  EXPECT_TRUE(page.contains(QStringLiteral("<td>AC/DC &amp; &lt;Friends&gt;</td>"))) << page.toStdString();
  EXPECT_FALSE(page.contains(QStringLiteral("<Friends>")));
  EXPECT_TRUE(page.contains(QStringLiteral("3 songs listed by tester")));
  // The page's style sheet must land beside it, byte for byte the template's.
  EXPECT_EQ(readAll(out + QStringLiteral("style7.css")), readAll(root.file(QStringLiteral("templates/style7.css"))));

  saveListed(dialogs, out + QStringLiteral("sheet.xls"));
  // Python's xlrd reads the sheet independently of the program. The script takes the second column
  // from the third row down, sorts it and joins it with |, and writes UTF-8 bytes directly so that
  // the locale cannot change the ö.
  QProcess xlrd;
  xlrd.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, xlrd\nsh = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                             "sys.stdout.buffer.write('|'.join(sorted(sh.cell_value(r, 1) for r in range(2, sh.nrows))).encode('utf-8'))"),
              out + QStringLiteral("sheet.xls")});
  ASSERT_TRUE(xlrd.waitForFinished(60000));
  // The exit code is not looked at: a script that fails gives other output than this, and its
  // error text is printed with the failure.
  EXPECT_EQ(QString::fromUtf8(xlrd.readAllStandardOutput()), QStringLiteral("AC/DC & <Friends>|Motörhead|Plain"))
      << xlrd.readAllStandardError().constData();

  saveListed(dialogs, out + QStringLiteral("list.xml"));
  QXmlStreamReader xml(readAll(out + QStringLiteral("list.xml")));
  int records = 0;
  // atEnd() is also true after a parse error, so the loop ends on broken XML and hasError() has to
  // be asked afterwards.
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("record")) ++records;
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(records, 3);
  // The recent playlists have the saved lists; a web page is no playlist.
  EXPECT_EQ(window->FileMRU2.mid(0, 3),
            (QStringList{out + QStringLiteral("list.xml"), out + QStringLiteral("sheet.xls"), out + QStringLiteral("list.txt")}));

  // A list that cannot be written records nothing.
  const QStringList recent = window->FileMRU2;
  // Only the folder loses its write permission; list.txt keeps its own.
  QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  saveListed(dialogs, out + QStringLiteral("list.txt"), true);
  QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(window->FileMRU2, recent);
  // An earlier save's success line must not be left standing, so the failed save has to replace
  // the status text.
  EXPECT_NE(status(), QStringLiteral("Saved Files To Playlist."));
  EXPECT_TRUE(readAll(out + QStringLiteral("list.txt")).startsWith("Vexo 2 - Text Listing"));
  // Drops the prompts of the saves, because the backup below must show exactly one.
  dialogs.clear();

  // Ratings, a favourite and plays; backed up; wiped; restored.
  modDB::MusicDB.execute(QStringLiteral("update tester_statstable set rating = 5, playcount = 3 where id = 1"));
  modDB::MusicDB.execute(QStringLiteral("update tester_statstable set fav = 1 where id = 2"));
  window->mnuXmlBackUp->trigger();
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text,
            QStringLiteral("Exported to Xml Successfully.\r\n") + root.file(QStringLiteral("db/vexoxmlbackup.xml")));
  // One line for each of the two rows changed above; the third song has nothing to back up.
  EXPECT_EQ(QString::fromUtf8(readAll(root.file(QStringLiteral("db/tester_stats.txt")))).count(QStringLiteral("\r\n")), 2);

  // Wipes every row, so the values found after the restore can only come from the backup.
  modDB::MusicDB.execute(QStringLiteral("update tester_statstable set rating = 0, playcount = 0, fav = 0"));
  dialogs.clear();
  dialogs.answer(ui::Answer::Yes);
  window->mnuRestoreUserSettings->trigger();
  // The question answered with Yes, then the box with the result.
  ASSERT_EQ(dialogs.prompts().size(), 2u) << dialogs.prompts()[0].text.toStdString();
  EXPECT_EQ(dialogs.prompts()[1].text, QStringLiteral("User Stats Updated: 2 User Settings Imported"));
  EXPECT_EQ(statsCount(QStringLiteral("id = 1 and rating = 5 and playcount = 3")), 1);
  EXPECT_EQ(statsCount(QStringLiteral("id = 2 and fav = 1")), 1);
  // Only the third song is left with neither: id 1 has its rating of 5 and id 2 its favourite.
  EXPECT_EQ(statsCount(QStringLiteral("rating = 0 and fav = 0")), 1);
}

// Save Listed that cannot write its file says so as every export does: a box naming the file and
// the system's reason, the status bar and the error log; the old file stays, no half file is
// left and the recent playlists are not touched. A full disk is named as such.
TEST_F(ExportsTest, SaveListedThatCannotWriteSaysWhyInABoxAndTheLog) {
  const QString full = root.file(QStringLiteral("full/"));
  const QString locked = root.file(QStringLiteral("locked/"));
  QDir().mkpath(full);
  QDir().mkpath(locked);
  // Writes into full/ find the disk full, after a first part that fits.
  base::setWriteFunctionForTests([full](int fd, const char* data, qint64 size) -> qint64 {
    // On Linux this link names the file behind the descriptor, which is all the function is given.
    const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + QString::number(fd));
    if (!path.startsWith(full)) return ::write(fd, data, size_t(size));
    // A short write, as a nearly full disk gives: of 100 bytes the first call takes 3, and the
    // next finds the file no longer empty and fails with ENOSPC.
    if (QFileInfo(path).size() == 0 && size > 3) return ::write(fd, data, 3);
    errno = ENOSPC;
    return -1;
  });
  // The reasons are the system's own texts for the error codes. The full disk is tried with all
  // six formats, the other two failures with the playlists only.
  const struct {
    QString file;
    QString reason;
  } cases[] = {
      {root.file(QStringLiteral("missing/list.m3u")), QStringLiteral("No such file or directory")},
      {root.file(QStringLiteral("missing/list.pls")), QStringLiteral("No such file or directory")},
      {locked + QStringLiteral("list.m3u"), QStringLiteral("Permission denied")},
      {locked + QStringLiteral("list.pls"), QStringLiteral("Permission denied")},
      {full + QStringLiteral("list.m3u"), QStringLiteral("No space left on device")},
      {full + QStringLiteral("list.pls"), QStringLiteral("No space left on device")},
      {full + QStringLiteral("list.txt"), QStringLiteral("No space left on device")},
      {full + QStringLiteral("list.htm"), QStringLiteral("No space left on device")},
      {full + QStringLiteral("list.xls"), QStringLiteral("No space left on device")},
      {full + QStringLiteral("list.xml"), QStringLiteral("No space left on device")},
  };
  const QString log = root.file(QStringLiteral("logs/errorlog.txt"));
  const QStringList recent = window->FileMRU2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    // Root writes into read-only folders: only a normal user meets that one.
    if (c.file.startsWith(locked) && ::geteuid() == 0) continue;
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    root.write(c.file.mid(root.path().size()), "old");
    // The folder goes away again, so the save meets a path whose parent does not exist.
    if (c.file.contains(QStringLiteral("/missing/"))) QDir(root.file(QStringLiteral("missing"))).removeRecursively();
    // The log grows from case to case; its length now lets the check below look only at what this
    // save adds.
    const QString logBefore = QString::fromUtf8(readAll(log));
    // New for each case, so the boxes counted below belong to this save alone.
    ScriptedDialogs dialogs;
    // The replace question is answered only where a file is there to be replaced.
    saveListed(dialogs, c.file, QFileInfo::exists(c.file));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString told = QStringLiteral("Could not write the file:\r\n") + c.file + QStringLiteral("\r\n\r\n") + c.reason;
    // Counts exact matches, so the replace question does not disturb it, and a failure told twice
    // is caught as well as one not told.
    int boxes = 0;
    for (const auto& p : dialogs.prompts()) boxes += p.text == told ? 1 : 0;
    EXPECT_EQ(boxes, 1) << (dialogs.prompts().empty() ? std::string("no box") : dialogs.prompts().back().text.toStdString());
    // The status names the file, with the system's reason where the place itself refuses writes.
    const QString notWritten = QStringLiteral("Could not write ") + c.file;
    EXPECT_TRUE(status() == notWritten || status() == notWritten + QStringLiteral(": ") + c.reason) << qPrintable(status());
    EXPECT_TRUE(QString::fromUtf8(readAll(log)).mid(logBefore.size()).contains(c.file)) << "error log";
    EXPECT_EQ(window->FileMRU2, recent);
    if (QFileInfo::exists(QFileInfo(c.file).absolutePath())) {
      EXPECT_EQ(readAll(c.file), QByteArray("old"));
      // Hidden files are listed too, so a temporary file left behind under a dotted name is found.
      EXPECT_EQ(QDir(QFileInfo(c.file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                QStringList(QFileInfo(c.file).fileName()));
      // Cases share folders, and the next one expects to find only its own file there.
      QFile::remove(c.file);
    }
  }
  // The replacement would otherwise stay for later tests in this process. The checks above are all
  // EXPECTs, so a failed one does not return before this line.
  base::setWriteFunctionForTests({});
}

}  // namespace
