#pragma once
// Running a built program of the suite as its own process, and reading a library file and a
// text file from outside it.

#include "tests/support/VirtualDisplay.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QStringList>
#include <QThread>
#include <functional>
#include <sqlite3.h>

namespace testing_support {

// The first column of the first row of sql on the library file, read-only; -1 when it cannot be
// read.
inline int libraryCount(const QString& file, const char* sql = "select count(*) from mytable") {
  sqlite3* db = nullptr;
  int n = -1;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return n;
}

// The text in the first column of the first row of sql on the library file, read-only; "" when
// none.
inline QString libraryText(const QString& file, const QString& sql) {
  sqlite3* db = nullptr;
  QString text;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return text;
}

// Adds `rows` tracks of the file to the library file from outside the program, each with its row
// of statistics, in one transaction; false when there is no statistics table or a step fails.
inline bool addLibraryRows(const QString& library, const QString& file, int rows) {
  sqlite3* db = nullptr;
  if (sqlite3_open(library.toUtf8().constData(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  const auto execute = [db](const QString& sql) {
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  QString stats;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table' and name like '%statstable'", -1, &st,
                         nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    stats = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  const bool added =
      !stats.isEmpty() && execute(QStringLiteral("begin")) &&
      execute(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                             "insert into mytable (File, Artist, Track, Album, Year, Genre, TrackNumber, mood) "
                             "select '%2', 'Crowd', 'Song ' || i, 'Big', 1999, 'Rock', 0, 0 from n")
                  .arg(rows)
                  .arg(QString(file).replace(u'\'', QStringLiteral("''")))) &&
      execute(QStringLiteral("insert into %1 (id, playcount, rating, fav) select ID, 0, 0, 0 from mytable "
                             "where ID not in (select id from %1)")
                  .arg(stats)) &&
      execute(QStringLiteral("commit"));
  sqlite3_close(db);
  return added;
}

// The first column of the first row of sql as text, read from a copy of the library file and its
// write-ahead log by a connection of the test's own: the way to read a library whose disk has
// turned read-only under the program that holds it open. "<none>" when nothing is read.
inline QString libraryValueFromCopy(const QString& library, const QString& sql) {
  QTemporaryDir copy;
  const QString file = copy.filePath(QStringLiteral("copy.mdb"));
  QFile::copy(library, file);
  QFile::copy(library + QStringLiteral("-wal"), file + QStringLiteral("-wal"));
  sqlite3* db = nullptr;
  QString value = QStringLiteral("<none>");
  if (sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return value;
}

inline QString fileText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A key of a settings file, read plainly from outside the program (section and key without
// regard to case; the last value wins, as keys are replaced in place); empty when missing.
inline QString iniValue(const QString& ini, const QString& section, const QString& key) {
  QString value;
  bool inSection = false;
  for (const QString& raw : fileText(ini).split(u'\n')) {
    const QString line = raw.trimmed();
    if (line.startsWith(u'['))
      inSection = line.compare(u'[' + section + u']', Qt::CaseInsensitive) == 0;
    else if (inSection && line.section(u'=', 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0)
      value = line.section(u'=', 1).trimmed();
  }
  return value;
}

// The processor time the process has used, in clock ticks (hundredths of a second); -1 when it
// cannot be read.
inline qint64 cpuTicks(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = stat.readAll();
  // The fields after the command's closing parenthesis: utime is field 14, stime 15.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}

// Waits until found() holds. A program at work may take long on a busy machine, so what counts
// against it is a span of idleMs in which it hardly worked (under a fiftieth of the span: it waits
// on something that never comes), and a guard against one that works on without end; whether
// found() holds.
inline bool waitWhileWorking(qint64 pid, const std::function<bool()>& found, int idleMs, int guardMs) {
  QElapsedTimer span, all;
  span.start();
  all.start();
  qint64 spanStart = cpuTicks(pid);
  while (!found()) {
    if (all.elapsed() > guardMs) return found();
    QThread::msleep(50);
    if (span.elapsed() < idleMs) continue;
    const qint64 now = cpuTicks(pid);
    if (now < 0 || (now - spanStart) * 10 * 50 < span.elapsed()) return found();
    spanStart = now;
    span.restart();
  }
  return true;
}

// Waits for a started program to end, as waitWhileWorking waits.
inline bool endsWhileWorking(QProcess& p, int idleMs, int guardMs) {
  const qint64 pid = p.processId();
  return waitWhileWorking(
      pid, [&] { return p.waitForFinished(50) || p.state() == QProcess::NotRunning; }, idleMs, guardMs);
}

// How a program's run ended: whether it ended by itself within the time allowed, its exit code
// and what it printed.
struct ProcessOutcome {
  bool finished = false;
  int exitCode = -1;
  QString output;
};

// Starts program with arguments in env, its output and errors read together, ended with the
// test; whether it started.
inline bool startProcess(QProcess& p, const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& env) {
  dieWithParent(p);
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  return p.waitForStarted(10000);
}

// Runs program with arguments in env to its end, its output and errors read together; a run
// past timeoutMs is killed and counts as not finished.
inline ProcessOutcome runToEnd(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                               int timeoutMs) {
  QProcess p;
  dieWithParent(p);
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  ProcessOutcome run;
  run.finished = p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit;
  if (!run.finished) {
    p.kill();
    p.waitForFinished(5000);
  }
  run.exitCode = p.exitCode();
  run.output = QString::fromLocal8Bit(p.readAll());
  return run;
}

}  // namespace testing_support
