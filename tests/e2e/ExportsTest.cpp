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

using testing_support::Mp3Tags;
using testing_support::ScriptedDialogs;

namespace {

Mp3Tags tagsOf(const QString& artist, const QString& title) {
  Mp3Tags t;
  t.title = title;
  t.artist = artist;
  t.album = QStringLiteral("Live");
  t.year = QStringLiteral("1999");
  t.genre = QStringLiteral("(17)");
  return t;
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ExportsTest : public testing_support::LoadedWindowTest {
protected:
  void SetUp() override {
    // The templates as the build puts them beside the program.
    const QString templates = QFileInfo(QStringLiteral(VEXO2_PROGRAM)).absolutePath() + QStringLiteral("/templates/");
    for (const QString& f : {QStringLiteral("7.htm"), QStringLiteral("style7.css")})
      root.write(QStringLiteral("templates/") + f, readAll(templates + f));
    root.write(QStringLiteral("Music/1 - Friends.mp3"),
               testing_support::makeMp3(tagsOf(QStringLiteral("AC/DC & <Friends>"), QStringLiteral("Highway"))));
    root.write(QStringLiteral("Music/2 - Ace.mp3"),
               testing_support::makeMp3(tagsOf(QStringLiteral("Motörhead"), QStringLiteral("Ace of Spades"))));
    root.write(QStringLiteral("Music/3 - Plain.mp3"),
               testing_support::makeMp3(tagsOf(QStringLiteral("Plain"), QStringLiteral("Song"))));
    loadWindow(3);
  }

  // Save Listed as the user picks the file in the save dialog.
  void saveListed(ScriptedDialogs& dialogs, const QString& file, bool replacing = false) {
    dialogs.answerText(file);
    if (replacing) dialogs.answer(ui::Answer::Yes);  // the save dialog's question: replace the file
    frmMainPlayback::mnuSaveListed_Click(QStringLiteral("All"));
  }
  QString status() { return statusText(); }
  int statsCount(const QString& condition) {
    db::Recordset rs = modDB::MusicDB.openRecordset(QStringLiteral("select count(*) from tester_statstable where ") + condition);
    return rs.value(0).toInt();
  }
};

TEST_F(ExportsTest, SaveListedBackUpWipeAndRestore) {
  ScriptedDialogs dialogs;
  const QString out = root.file(QStringLiteral("out/"));
  QDir().mkpath(out);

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
  EXPECT_EQ(readAll(out + QStringLiteral("style7.css")), readAll(root.file(QStringLiteral("templates/style7.css"))));

  saveListed(dialogs, out + QStringLiteral("sheet.xls"));
  QProcess xlrd;
  xlrd.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, xlrd\nsh = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                             "sys.stdout.buffer.write('|'.join(sorted(sh.cell_value(r, 1) for r in range(2, sh.nrows))).encode('utf-8'))"),
              out + QStringLiteral("sheet.xls")});
  ASSERT_TRUE(xlrd.waitForFinished(60000));
  EXPECT_EQ(QString::fromUtf8(xlrd.readAllStandardOutput()), QStringLiteral("AC/DC & <Friends>|Motörhead|Plain"))
      << xlrd.readAllStandardError().constData();

  saveListed(dialogs, out + QStringLiteral("list.xml"));
  QXmlStreamReader xml(readAll(out + QStringLiteral("list.xml")));
  int records = 0;
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("record")) ++records;
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(records, 3);
  // The recent playlists have the saved lists; a web page is no playlist.
  EXPECT_EQ(window->FileMRU2.mid(0, 3),
            (QStringList{out + QStringLiteral("list.xml"), out + QStringLiteral("sheet.xls"), out + QStringLiteral("list.txt")}));

  // A list that cannot be written records nothing.
  const QStringList recent = window->FileMRU2;
  QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  saveListed(dialogs, out + QStringLiteral("list.txt"), true);
  QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(window->FileMRU2, recent);
  EXPECT_NE(status(), QStringLiteral("Saved Files To Playlist."));
  EXPECT_TRUE(readAll(out + QStringLiteral("list.txt")).startsWith("Vexo 2 - Text Listing"));
  dialogs.clear();

  // Ratings, a favourite and plays; backed up; wiped; restored.
  modDB::MusicDB.execute(QStringLiteral("update tester_statstable set rating = 5, playcount = 3 where id = 1"));
  modDB::MusicDB.execute(QStringLiteral("update tester_statstable set fav = 1 where id = 2"));
  window->mnuXmlBackUp->trigger();
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text,
            QStringLiteral("Exported to Xml Successfully.\r\n") + root.file(QStringLiteral("db/vexoxmlbackup.xml")));
  EXPECT_EQ(QString::fromUtf8(readAll(root.file(QStringLiteral("db/tester_stats.txt")))).count(QStringLiteral("\r\n")), 2);

  modDB::MusicDB.execute(QStringLiteral("update tester_statstable set rating = 0, playcount = 0, fav = 0"));
  dialogs.clear();
  dialogs.answer(ui::Answer::Yes);
  window->mnuRestoreUserSettings->trigger();
  ASSERT_EQ(dialogs.prompts().size(), 2u) << dialogs.prompts()[0].text.toStdString();
  EXPECT_EQ(dialogs.prompts()[1].text, QStringLiteral("User Stats Updated: 2 User Settings Imported"));
  EXPECT_EQ(statsCount(QStringLiteral("id = 1 and rating = 5 and playcount = 3")), 1);
  EXPECT_EQ(statsCount(QStringLiteral("id = 2 and fav = 1")), 1);
  EXPECT_EQ(statsCount(QStringLiteral("rating = 0 and fav = 0")), 1);
}

}  // namespace
