#pragma once
// A library of a few tracks for the export tests, the rows of a result list, and the two ways
// a write can fail: a size limit on files (the disk is full) and a read-only folder.

#include "core/AppGlobals.h"
#include "exports/ListRows.h"
#include "library/modDB.h"
#include "tests/library/LibraryFixture.h"
#include "tests/support/ScriptedDialogs.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>

namespace testing_support {

// A track row and its statistics row.
struct TrackRow {
  QString file;
  QString artist, title, album;
  int year = 0;
  QString genre;
  int rating = 0, mood = 0, fav = 0, playcount = 0;
  QString crc;
  QString comment, bitrate = QStringLiteral("128"), lastplay;
  int trackNumber = 0;
};

inline int addTrack(const TrackRow& t) {
  modDB::MusicDB.execute(
      QStringLiteral("insert into mytable (File, Artist, Track, Album, Year, Genre, Comment, TrackNumber, mood, crc, "
                     "bitrate, lastplay) values(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"),
      {t.file, t.artist, t.title, t.album, t.year, t.genre, t.comment, t.trackNumber, t.mood, t.crc, t.bitrate,
       t.lastplay});
  db::Recordset rs = modDB::MusicDB.openRecordset(QStringLiteral("select max(id) from mytable"));
  const int id = rs.value(0).toInt();
  modDB::MusicDB.execute(QStringLiteral("insert into ") + app::UserName +
                             QStringLiteral("_statstable values(?1, ?2, ?3, ?4)"),
                         {id, t.playcount, t.rating, t.fav});
  return id;
}

inline int queryInt(const QString& sql) {
  db::Recordset rs = modDB::MusicDB.openRecordset(sql);
  return rs.value(0).toInt();
}
inline QString queryText(const QString& sql) {
  db::Recordset rs = modDB::MusicDB.openRecordset(sql);
  return rs.value(0).toString();
}

// A library opened the way the program opens it, with the rating and mood names loaded and the
// dialogs scripted.
class ExportTest : public LibraryTest {
protected:
  void SetUp() override {
    LibraryTest::SetUp();
    modDB::openLibraryAtStartup();
    app::RatingNames = {QStringLiteral("NotRated"), QStringLiteral("Poor"),  QStringLiteral("Fair"),
                        QStringLiteral("Average"),  QStringLiteral("Good"),  QStringLiteral("Excellent"),
                        QStringLiteral("Classic")};
  }
  void TearDown() override {
    exports::setListSource({});
    LibraryTest::TearDown();
  }
  void setRows(const QVector<exports::ListRow>& rows) {
    exports::setListSource([rows] { return rows; });
  }
  ScriptedDialogs dialogs;
};

// While it lives, no file of the process may grow beyond `bytes` (a write past it fails with
// EFBIG instead of killing the process).
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

inline QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
inline void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Runs python3 (the system's, which has expat and xlrd) on a script with arguments; answers
// its standard output, or "ERROR: ..." with its error output.
inline QString runPython(const QString& script, const QStringList& args = {}) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0)
    return QStringLiteral("ERROR: ") + QString::fromUtf8(p.readAllStandardError());
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Prompts with the critical icon, the way write failures are told.
inline int criticalPrompts(const ScriptedDialogs& d) {
  int n = 0;
  for (const Prompt& p : d.prompts())
    if (p.icon == ui::Icon::Critical) ++n;
  return n;
}

// Runs the writer once under each way a write fails (the disk full, a read-only folder, a
// read-only target): each time it must answer false, tell the user once, and leave every file
// of `kept` (written beforehand) byte-identical.
inline void expectFailedWritesKeepFiles(const QStringList& kept, const std::function<bool()>& writer,
                                        ScriptedDialogs& dialogs) {
  const char* modes[] = {"size limit", "read-only folder", "read-only file"};
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(modes[mode]);
    for (const QString& f : kept) writeBytes(f, ("old " + f).toUtf8());
    dialogs.clear();
    const QString folder = QFileInfo(kept.first()).absolutePath();
    bool wrote = true;
    if (mode == 0) {
      FileSizeLimit limit(16);
      wrote = writer();
    } else if (mode == 1) {
      QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
      wrote = writer();
      QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    } else {
      QFile::setPermissions(kept.first(), QFileDevice::ReadOwner);
      wrote = writer();
      QFile::setPermissions(kept.first(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    EXPECT_FALSE(wrote);
    for (const QString& f : kept) EXPECT_EQ(readBytes(f), ("old " + f).toUtf8()) << f.toStdString();
    EXPECT_EQ(criticalPrompts(dialogs), 1);
  }
  dialogs.clear();
}

}  // namespace testing_support
