// The built vexo2 started as its own process on a data folder (VEXO_ROOT) apart from the
// program's folder, holding none of the files the build ships: only the settings file naming a
// music folder of generated MP3 files, and what the program makes itself. The commands that read
// shipped files (the HTML list, Generate Moods By Genre, the tip window, Edit Lyrics) are run
// through VEXO_TEST_COMMANDS and checked from outside: the page written, the moods in the
// library file, the boxes shown, the versepad started. Then the real backfill restores vexo2's
// backup on a data folder holding only that backup.

#include "tests/e2e/LibraryFile.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <sqlite3.h>

namespace {

using testing_support::fileText;
using testing_support::libraryCount;

constexpr int kTimeoutMs = 60000;

using Outcome = testing_support::ProcessOutcome;

Outcome runProgram(const QString& program, const QProcessEnvironment& env) {
  return testing_support::runToEnd(program, {}, env, kTimeoutMs);
}

// The processes running program (by the file the kernel started) with file among their
// arguments.
QList<qint64> processesOf(const QString& program, const QString& file) {
  QList<qint64> found;
  const QString target = QFileInfo(program).canonicalFilePath();
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const qint64 id = pid.toLongLong(&number);
    if (!number || QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() != target) continue;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains(file.toLocal8Bit())) found << id;
  }
  return found;
}

// Runs sql on a library file; with a result, the first row's columns joined by spaces.
QString onLibrary(const QString& file, const QString& sql) {
  sqlite3* db = nullptr;
  QStringList row;
  if (sqlite3_open(file.toUtf8().constData(), &db) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      for (int i = 0; i < sqlite3_column_count(st); ++i)
        row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return row.join(u' ');
}

// The play count, rating and favourite mark of the library's row for file, from the table of
// statistics of whoever the program ran as.
QString statisticsOf(const QString& library, const QString& file) {
  const QString table = onLibrary(library, QStringLiteral("select name from sqlite_master where type = 'table' and "
                                                          "name like '%\\_statstable' escape '\\'"));
  if (table.isEmpty()) return QStringLiteral("no table of statistics");
  return onLibrary(library, QStringLiteral("select s.playcount, s.rating, s.fav from mytable m join \"%1\" s on s.id = m.id "
                                           "where m.file = '%2'").arg(table, file));
}

class DataFolderProcess : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start: " << qPrintable(x.errors());
    ASSERT_TRUE(temp.isValid());
    base = temp.path() + u'/';
    for (const char* folder : {"data", "music", "out", "runtime", "bin"}) ASSERT_TRUE(QDir().mkpath(base + folder));
    QFile::setPermissions(base + QStringLiteral("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (int i = 1; i <= 3; ++i) {
      testing_support::Mp3Tags tags;
      tags.title = QStringLiteral("Song %1").arg(i);
      tags.artist = QStringLiteral("Band %1").arg(i);
      tags.album = QStringLiteral("Album");
      tags.genre = i == 3 ? QStringLiteral("Jazz") : QStringLiteral("Metal");
      QFile f(base + QStringLiteral("music/%1.mp3").arg(i));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(testing_support::makeMp3(tags));
    }
    // The desktop's opener of the page, as a recorder.
    QFile opener(base + QStringLiteral("bin/xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> %1opened.txt\n").arg(base).toUtf8());
    opener.close();
    opener.setPermissions(opener.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    QFile ini(base + QStringLiteral("data/vexo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Musicfolders]\nfolder 0=%1music/\n[lastview]\ntreeviewnode=All\n").arg(base).toUtf8());
  }

  QProcessEnvironment environment(const QString& data, const QString& commands, const QStringList& answers = {}) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A real X display: only there does the program hand a page to the desktop's opener.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.insert(QStringLiteral("VEXO_ROOT"), data);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base + QStringLiteral("runtime"));
    env.insert(QStringLiteral("PATH"), base + QStringLiteral("bin:") + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("VEXO_DIALOG_LOG"), boxes());
    env.insert(QStringLiteral("VEXO_DIALOG_ANSWERS"), answers.join(u'\n'));
    if (commands.isEmpty()) env.insert(QStringLiteral("VEXO_QUIT_WHEN_LOADED"), QStringLiteral("1"));
    else env.insert(QStringLiteral("VEXO_TEST_COMMANDS"), commands);
    return env;
  }

  QString boxes() const { return base + QStringLiteral("boxes.txt"); }
  QString library() const { return base + QStringLiteral("data/db/vexodb.mdb"); }

  testing_support::VirtualDisplay x;
  QTemporaryDir temp;
  QString base;
};

TEST_F(DataFolderProcess, ShippedFilesTheLyricsEditorAndBackfillAreFoundBesideThePrograms) {
  const QString data = base + QStringLiteral("data");
  // The first start builds the library from the template beside the program.
  const Outcome first = runProgram(QStringLiteral(VEXO2_PROGRAM), environment(data, QString()));
  ASSERT_TRUE(first.finished && first.exitCode == 0) << qPrintable(first.output) << qPrintable(fileText(boxes()));
  ASSERT_EQ(libraryCount(library()), 3);
  QFile::remove(boxes());
  const QString track = base + QStringLiteral("music/1.mp3");
  // Statistics for the backup to carry: played 7 times, rated 4, a favourite.
  const QString table = onLibrary(library(), QStringLiteral("select name from sqlite_master where type = 'table' and "
                                                            "name like '%\\_statstable' escape '\\'"));
  ASSERT_FALSE(table.isEmpty());
  onLibrary(library(), QStringLiteral("update \"%1\" set playcount = 7, rating = 4, fav = 1 where id = "
                                      "(select id from mytable where file = '%2')").arg(table, track));
  ASSERT_EQ(statisticsOf(library(), track), QStringLiteral("7 4 1"));

  // The second runs the commands on the first file listed; the page is saved into out/, the
  // moods question is answered Yes.
  const QString page = base + QStringLiteral("out/list.htm");
  const Outcome run = runProgram(QStringLiteral(VEXO2_PROGRAM),
                             environment(data, QStringLiteral("htmllist,mnuGenerateMoods,tips,mnuEditLyrics,mnuXmlBackUp"),
                                         {page, QStringLiteral("Yes")}));
  QList<qint64> versepads;
  QElapsedTimer waited;
  waited.start();
  while (versepads.isEmpty() && waited.elapsed() < 10000) {
    versepads = processesOf(QStringLiteral(VERSEPAD_PROGRAM), track);
    if (versepads.isEmpty()) QThread::msleep(100);
  }
  for (const qint64 pid : versepads) ::kill(static_cast<pid_t>(pid), SIGKILL);
  ASSERT_TRUE(run.finished) << qPrintable(run.output);
  EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
  const QString said = fileText(boxes());
  EXPECT_FALSE(run.output.contains(QStringLiteral("no command"))) << qPrintable(run.output);

  // The HTML list: the template and its style sheet beside the program.
  const QString html = fileText(page);
  EXPECT_TRUE(html.contains(QStringLiteral("Song 1")) && html.contains(QStringLiteral("Song 3"))) << qPrintable(html);
  EXPECT_FALSE(fileText(base + QStringLiteral("out/style6.css")).isEmpty());
  // The opener runs apart from vexo2, and may finish after it.
  waited.restart();
  while (!QFile::exists(base + QStringLiteral("opened.txt")) && waited.elapsed() < 10000) QThread::msleep(100);
  EXPECT_EQ(fileText(base + QStringLiteral("opened.txt")).trimmed(), QUrl::fromLocalFile(page).toString())
      << "the page is opened";
  EXPECT_FALSE(said.contains(QStringLiteral("Template"), Qt::CaseInsensitive)) << qPrintable(said);
  EXPECT_FALSE(said.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << qPrintable(said);
  EXPECT_FALSE(said.contains(QStringLiteral("not found"), Qt::CaseInsensitive)) << qPrintable(said);

  // Generate Moods By Genre: the genre list beside the program; Metal is Aggressive, Jazz Mellow.
  EXPECT_EQ(libraryCount(library(), "select count(*) from mytable where mood = 1"), 2) << qPrintable(said);
  EXPECT_EQ(libraryCount(library(), "select count(*) from mytable where mood = 3"), 1);

  // The tip window shows a tip of the shipped list.
  const QStringList tips = fileText(QStringLiteral(VEXO_TIPS_FILE)).split(u'\n');
  QString shown;
  for (const QString& line : run.output.split(u'\n'))
    if (line.startsWith(QStringLiteral("frmTip: "))) shown += line.mid(8);
  EXPECT_FALSE(shown.contains(QStringLiteral("was not found"))) << qPrintable(run.output);
  bool aTip = false;
  for (const QString& tip : tips) aTip = aTip || (!tip.trimmed().isEmpty() && shown.contains(tip.trimmed()));
  EXPECT_TRUE(aTip) << qPrintable(run.output);

  // Edit Lyrics: the versepad beside the program, with the selected track.
  EXPECT_EQ(versepads.size(), 1) << "no " << VERSEPAD_PROGRAM << " started with " << qPrintable(track);

  // Nothing the build ships was put into the data folder.
  for (const char* shipped : {"templates", "skins", "TIPOFDAY.TXT", "vexo_moodgenresettings.ini", "db/backup", "versepad"})
    EXPECT_FALSE(QFileInfo::exists(data + u'/' + QLatin1String(shipped))) << shipped << " is in the data folder";

  // backfill on a data folder holding only the backup vexo2 made.
  const QString backup = data + QStringLiteral("/db/vexoxmlbackup.xml");
  ASSERT_TRUE(QFileInfo(backup).size() > 0) << qPrintable(said);
  const QString restore = base + QStringLiteral("restore");
  ASSERT_TRUE(QDir().mkpath(restore + QStringLiteral("/db")));
  ASSERT_TRUE(QFile::copy(backup, restore + QStringLiteral("/db/vexoxmlbackup.xml")));
  QFile::remove(boxes());
  const Outcome restored = runProgram(QStringLiteral(BACKFILL_PROGRAM), environment(restore, QStringLiteral("cmdRestoreDB")));
  ASSERT_TRUE(restored.finished) << qPrintable(restored.output);
  EXPECT_EQ(restored.exitCode, 0) << qPrintable(restored.output);
  const QString output = restore + QStringLiteral("/db/vexodb_xmltest.mdb");
  EXPECT_EQ(libraryCount(output), 3) << qPrintable(fileText(boxes()));
  EXPECT_EQ(statisticsOf(output, track), QStringLiteral("7 4 1"));
  EXPECT_FALSE(fileText(boxes()).contains(QStringLiteral("error"), Qt::CaseInsensitive)) << qPrintable(fileText(boxes()));
  EXPECT_FALSE(QFileInfo::exists(restore + QStringLiteral("/db/backup")));
}

}  // namespace
