#include "library/modDB.h"
#include "library/modDB_Records.h"
#include "library/modDB_Disks.h"

#include "core/AppGlobals.h"
#include "core/DataFolder.h"
#include "core/UiHooks.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "platform/base/Dialogs.h"
#include "platform/base/FileWrite.h"
#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"
#include "platform/db/JetError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <optional>

#include <cerrno>
#include <unistd.h>

namespace modDB {

db::Database MusicDB;
db::Recordset MyTableRecordset;
QString DatabasePath;
QVector<RecordInfo> ResultRecords(1);
QVector<QString> ResultFiles(1);
QString CurrentViewSQL;
QVector<ViewHistoryEntry> ViewHistory;
int ViewHistoryIndex = 0;
bool ViewHistoryReplay = false;
RecordInfo NewFileRecord;

namespace {

const QString kModule = QStringLiteral("modDB");

void registerShutdownOnce() {
  static bool registered = false;
  if (!registered) {
    app::addShutdownStep(&Close_Database);
    registered = true;
  }
}

// The user name becomes part of table names: only a plain name may (the start-up makes it one).
void requirePlainName(const QString& user) {
  if (!isPlainName(user)) vb::raise(vb::ErrIllegalCall);
}

QString statsTable(const QString& user) { return userTableStem(user) + QStringLiteral("_statstable"); }

void openOrRaise(const QString& path) {
  registerShutdownOnce();
  MyTableRecordset.close();
  MusicDB.open(path);
  Install_DiskLookup();
  MyTableRecordset = MusicDB.openRecordset(QStringLiteral("mytable"), db::RecordsetType::Table);
  DatabasePath = path;
}

int countRowsOrRaise() {
  // The id is the row's own number and never Null, so count(*) gives the same count; it is read
  // from the smallest index instead of visiting every row.
  db::Recordset rs = MusicDB.openRecordset(QStringLiteral("select count(*) from mytable "));
  return rs.field(0).toInt();
}

// The template a first run copies: the data folder's own, else the one in the program's folder
// (a data folder named by VEXO_ROOT holds only what the program wrote there).
QString libraryTemplate() {
  const QString found = app::runtimeFile(QStringLiteral("db/backup/vexonewdb.mdb"));
  if (!QFileInfo::exists(found)) vb::raise(vb::ErrFileNotFound, QStringLiteral("The library template was not found: ") + found);
  return found;
}

// Stores the library's path the shared way (relative inside the data folder) with the data
// folder it was written in, only where the settings name none: a value already there (written by
// the user, relative or not, or by an earlier start) is never rewritten.
void storeLibraryPath(const QString& library) {
  const QString section = QStringLiteral("options");
  if (!modIni::GetINI(section, QStringLiteral("database")).trimmed().isEmpty()) return;
  modIni::WriteINI(section, QStringLiteral("database"), app::libraryStoredValue(library, app::RootFolder));
  modIni::WriteINI(section, app::libraryFolderKey(), app::RootFolder);
}

// The library could not be made at place for the system's error: told as a library that cannot
// be opened for the same reason is (a full disk 3026, a read-only one 3027), so that a first start
// and a later one say the same; any other reason with the system's own words.
[[noreturn]] void raiseNotMade(int error, const QString& place) {
  switch (db::jetNumberOfSystemError(error)) {
    case db::ErrDiskFull: db::raiseJet(db::ErrDiskFull);
    case db::ErrReadOnly:
      vb::raise(db::ErrReadOnly, QStringLiteral("The folder %1 that holds the library is read-only.")
                                     .arg(QFileInfo(place).isDir() ? place : QFileInfo(place).absolutePath()));
    default: vb::raise(vb::ErrPathFileAccess, place + QStringLiteral(": ") + base::errnoText(error));
  }
}

// Makes a new library at library from the template, through a temporary file of this program in
// its folder, so that no half-copied library is ever left in its place. The copy is linked into
// place, which never replaces a library another program made meanwhile (vexo2 started twice on
// a new data folder): that library is the one both then use.
void makeFromTemplate(const QString& templ, const QString& library) {
  const QString temp = library + QStringLiteral(".new-%1").arg(::getpid());
  QFile::remove(temp);
  if (const int error = base::copyAsNew(templ, temp); error != 0) raiseNotMade(error, temp);
  base::madeFile(temp);
  const QFileInfo there(library);
  if (there.exists() && there.size() == 0) QFile::remove(library);  // an empty file counts as no library
  const QByteArray from = QFile::encodeName(temp), to = QFile::encodeName(library);
  bool made = ::link(from.constData(), to.constData()) == 0 || errno == EEXIST;
  // A file system without hard links (a FAT stick): the copy is renamed into place.
  if (!made && (errno == EPERM || errno == EOPNOTSUPP)) made = ::rename(from.constData(), to.constData()) == 0;
  const int error = errno;
  QFile::remove(temp);
  if (!made) raiseNotMade(error, library);
}

// Keeps a file at the library's place that holds no library beside it under another name (tag
// and the time), with its journal, so that nothing of it is lost and no journal of it is ever
// applied to the new library. The name it now has; the empty text when another start of the
// program moved it first.
QString keepAside(const QString& library, const QString& tag) {
  const QString stem = library + u'.' + tag + u'-' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
  QString aside = stem;
  for (int i = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++i) aside = stem + u'-' + QString::number(i);
  if (::rename(QFile::encodeName(library).constData(), QFile::encodeName(aside).constData()) != 0) {
    if (errno == ENOENT) return {};
    vb::raise(vb::ErrPermissionDenied, QStringLiteral("The library file ") + QDir::toNativeSeparators(library) +
                                           QStringLiteral(" holds no library, and it could not be kept aside to make a "
                                                          "new one: ") +
                                           base::errnoText(errno));
  }
  for (const char* journal : {"-wal", "-journal"})
    (void)::rename(QFile::encodeName(library + QLatin1String(journal)).constData(),
                   QFile::encodeName(aside + QLatin1String(journal)).constData());
  QFile::remove(library + QStringLiteral("-shm"));
  return aside;
}

// Tells that the library file was replaced by a new one and where the old one is kept.
void tellLibraryKeptAside(const QString& library, const QString& what, const QString& aside) {
  const QString text =
      QStringLiteral("The library file ") + QDir::toNativeSeparators(library) + u' ' + what +
      QStringLiteral(", so vexo2 made a new, empty library in its place. Your music is added to it again, but its play "
                     "counts, ratings, favourites and moods start empty.\r\n\r\nThe old file is kept as ") +
      QDir::toNativeSeparators(aside) +
      QStringLiteral(". If you keep a backup of the library (db/vexoxmlbackup.xml), backfill can restore it.");
  modGeneral::logError(text);
  ui::msgBox(text, modGeneral::ProgramTitle(), ui::Icon::Warning);
}

// A whole number as an int; nothing when it does not fit.
std::optional<int> fitting(double d) {
  if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) return std::nullopt;
  return int(d);
}

// A field value as a whole number the way the common query converts it; nothing for a Null or
// a value that does not convert.
std::optional<int> intOf(const QVariant& v) {
  if (!v.isValid()) return std::nullopt;
  switch (v.typeId()) {
    case QMetaType::LongLong: {
      const qlonglong n = v.toLongLong();
      if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
      return int(n);
    }
    case QMetaType::Double: return fitting(vb::roundHalfEven(v.toDouble()));
    default: {
      const auto number = vb::parseNumber(vb::Trim(v.toString()));
      if (!number) return std::nullopt;
      return fitting(vb::roundHalfEven(*number));
    }
  }
}

// Empties rows down to slot 0 with room for expected slots. Rows no one else holds keep their
// memory; rows still shared (a list showing them) are left to their holder.
template <typename Row>
void startRows(QVector<Row>& rows, qsizetype expected) {
  if (rows.isDetached() && rows.capacity() >= expected) {
    rows.resize(1);
    rows[0] = Row();
  } else {
    rows = QVector<Row>();
    rows.reserve(std::max<qsizetype>(expected, 1));
    rows.resize(1);
  }
}

// Gives back the room of a read much shorter than the one before it.
template <typename Row>
void fitRows(QVector<Row>& rows) {
  if (rows.capacity() > 2 * rows.size() + 1024) rows.squeeze();
}

}  // namespace

bool Open_Database(const QString& path) {
  try {
    openOrRaise(path);
    return true;
  } catch (...) {
    vb::captureCurrentException();
    modGeneral::Report_Error(QStringLiteral("Error open DB\r\n") + vb::Err().Description);
    vb::Err().Clear();
    return false;
  }
}

void Close_Database() {
  MyTableRecordset.close();
  MusicDB.close();
}

int Get_RecordCount() {
  try {
    return countRowsOrRaise();
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Get_RecordCount"), kModule);
    return 0;
  }
}

bool Create_UserTable(const QString& user) {
  try {
    requirePlainName(user);
    MusicDB.execute(QStringLiteral("CREATE TABLE ") + statsTable(user) +
                    QStringLiteral("(id integer, playcount integer, rating integer, fav integer, "
                                   "CONSTRAINT ID PRIMARY KEY (ID))"));
    return true;
  } catch (...) {
    return false;
  }
}

void Create_Relationship(const QString& user) {
  try {
    requirePlainName(user);
    Close_Database();
    Relation_Create(userTableStem(user) + QStringLiteral("_Relation"), QStringLiteral("mytable"), statsTable(user),
                    QStringLiteral("ID"), QStringLiteral("ID"),
                    db::RelationUnique | db::RelationUpdateCascade | db::RelationDeleteCascade);
    Open_Database(DatabasePath);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Create_Relationship"), kModule);
  }
}

void Relation_Create(const QString& name, const QString& table, const QString& foreignTable, const QString& field,
                     const QString& foreignField, int attributes) {
  try {
    db::Database second;
    second.open(DatabasePath);
    second.createRelation({name, table, foreignTable, field, foreignField, attributes});
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Relation_Create"), kModule);
  }
}

bool Backup_Database(const QString&) { return false; }

bool Init_UserTable() {
  try {
    const QString user = app::UserName;
    requirePlainName(user);
    // One statement for all tracks without a statistics row of this user.
    MusicDB.execute(QStringLiteral("insert into ") + statsTable(user) +
                    QStringLiteral(" (id, playcount, rating, fav) select ID, 0, 0, 0 from mytable where ID not in "
                                   "(select id from ") +
                    statsTable(user) + u')');
    return true;
  } catch (...) {
    return false;
  }
}

bool Init_EveryUserTable() {
  try {
    QStringList tables;
    {
      db::RowCursor rs = MusicDB.readRows(QStringLiteral("select name from sqlite_master where type = 'table'"));
      while (rs.next()) {
        const QString name = rs.text(0, false);
        const QString suffix = QStringLiteral("_statstable");
        if (name.endsWith(suffix, Qt::CaseInsensitive) && isPlainName(name)) tables << name;
      }
    }
    for (const QString& table : tables)
      MusicDB.execute(QStringLiteral("insert into ") + table +
                      QStringLiteral(" (id, playcount, rating, fav) select ID, 0, 0, 0 from mytable where ID not in "
                                     "(select id from ") +
                      table + u')');
    return true;
  } catch (...) {
    return false;
  }
}

void appendViewHistory(const QString& sql) {
  if (!app::MainWindowLoaded || ViewHistoryReplay) return;
  const int upper = ViewHistory.isEmpty() ? 1 : int(ViewHistory.size());
  ViewHistory.resize(upper + 1);
  ViewHistory[upper].sql = sql;
  ViewHistoryIndex = upper;
}

QString userTableStem(const QString& user) {
  return !user.isEmpty() && user.front() >= u'0' && user.front() <= u'9' ? u'_' + user : user;
}

bool isPlainName(const QString& name) {
  if (name.isEmpty()) return false;
  for (const QChar c : name) {
    const bool plain = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
    if (!plain) return false;
  }
  return true;
}

int readRecords(const QString& sql, QVector<RecordInfo>& records, QVector<QString>& files) {
  QVector<QVariant> noKeys;
  return readRecords(sql, records, files, QString(), noKeys);
}

int readRecords(const QString& sql, QVector<RecordInfo>& records, QVector<QString>& files, const QString& keyColumn,
                QVector<QVariant>& keys) {
  // One pass over the rows as they are stepped: a view of the whole library is read once, never
  // copied cell by cell first. A query that fails (or fails part way) reads nothing.
  // The arrays are made for as many rows as they held last time (a view is mostly read again at
  // about its size), so a long read neither grows them step by step nor touches new memory.
  const qsizetype expected = std::max(records.size(), files.size());
  startRows(records, expected);
  startRows(files, expected);
  keys = QVector<QVariant>(keyColumn.isEmpty() ? 0 : 1);
  try {
    db::RowCursor rs = MusicDB.readRows(sql);
    // The columns are found by name once; a column the query does not deliver is left out.
    const int cAddedDate = rs.fieldIndex(QStringLiteral("addeddate"));
    const int cAlbum = rs.fieldIndex(QStringLiteral("album"));
    const int cArtist = rs.fieldIndex(QStringLiteral("artist"));
    const int cComment = rs.fieldIndex(QStringLiteral("comment"));
    const int cFile = rs.fieldIndex(QStringLiteral("file"));
    const int cGenre = rs.fieldIndex(QStringLiteral("genre"));
    const int cTrack = rs.fieldIndex(QStringLiteral("track"));
    const int cYear = rs.fieldIndex(QStringLiteral("year"));
    const int cMood = rs.fieldIndex(QStringLiteral("mood"));
    const int cPlaycount = rs.fieldIndex(QStringLiteral("playcount"));
    const int cRating = rs.fieldIndex(QStringLiteral("rating"));
    const int cFav = rs.fieldIndex(QStringLiteral("fav"));
    const int cTrackNumber = rs.fieldIndex(QStringLiteral("TrackNumber"));
    const int cCrc = rs.fieldIndex(QStringLiteral("crc"));
    const int cLastplay = rs.fieldIndex(QStringLiteral("lastplay"));
    const int cId = rs.columnCount() > 0 ? 0 : -1;
    const int cKey = keyColumn.isEmpty() ? -1 : rs.fieldIndex(keyColumn);

    // Each cell is read straight from the statement: a Null leaves the field as it is.
    auto text = [&](int column, QString& into, bool trim) {
      if (column >= 0 && !rs.isNull(column)) into = rs.text(column, trim);
    };
    auto number = [&](int column, int& into) {
      if (column < 0) return;
      qint64 n = 0;
      if (rs.integer(column, n)) {
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) into = int(n);
      } else if (const auto value = intOf(rs.value(column))) {
        into = *value;
      }
    };

    while (rs.next()) {
      RecordInfo& r = records.emplace_back();
      QString& file = files.emplace_back();
      text(cAddedDate, r.addeddate, true);
      text(cAlbum, r.album, true);
      text(cArtist, r.artist, true);
      text(cComment, r.comment, true);
      text(cGenre, r.genre, true);
      text(cTrack, r.track, true);
      number(cYear, r.year);
      number(cId, r.id);
      number(cMood, r.mood);
      number(cPlaycount, r.playcount);
      number(cRating, r.rating);
      number(cFav, r.fav);
      number(cTrackNumber, r.TrackNumber);
      text(cCrc, r.crc, false);
      text(cLastplay, r.lastplay, false);
      text(cFile, file, false);
      r.file = vb::Trim(file);  // the same text, trimmed (shared when nothing is cut)
      if (!keyColumn.isEmpty()) keys.append(cKey < 0 ? QVariant() : rs.value(cKey));
    }
  } catch (...) {
    records.resize(1);
    files.resize(1);
    keys.resize(keyColumn.isEmpty() ? 0 : 1);
  }
  fitRows(records);
  fitRows(files);
  return int(records.size()) - 1;
}

int Get_SQLResults(const QString& sql) {
  const int n = readRecords(sql, ResultRecords, ResultFiles);
  CurrentViewSQL = sql;
  appendViewHistory(sql);
  return n;
}

void openLibraryAtStartup(const FirstRunSteps& firstRun) {
  const QString user = app::UserName;
  auto newUserTables = [&] {
    Create_Relationship(user);
    Init_UserTable();
  };
  const QString configured = app::libraryPath();
  // A folder (or any other thing but a file) where the library should be is the user's: said,
  // and nothing is made in its place.
  if (const QString there = app::libraryNotAFileText(configured, QStringLiteral("vexo2")); !there.isEmpty())
    vb::raise(vb::ErrPathFileAccess, there);
  // A file at the data folder's own place that holds no library (empty, not a database, no track
  // table) is kept aside under another name and replaced by a new library, and the user is told:
  // one with a backup can restore it. A library the settings name elsewhere is never replaced.
  const bool ownPlace = !app::libraryNamed(configured);
  QString keptAs, keptWhy;
  if (const QFileInfo file(configured); ownPlace && file.isFile() && file.size() == 0) {
    keptAs = keepAside(configured, QStringLiteral("empty"));
    keptWhy = QStringLiteral("was empty (0 bytes)");
  }
  int n = 0;
  bool opened = false;
  if (modFileFunctions::FileExists(configured)) {
    if (app::settings.BackupDBEnabled) {
      modGeneral::Set_SplashStatus(QStringLiteral("Backing up Database"));
      Backup_Database(configured);
    }
    modGeneral::Set_SplashStatus(QStringLiteral("Opening DB"));
    // Stored before opening: a library that is refused (newer, read-only) leaves settings in
    // which a library the user names next is told apart from this data folder's old place.
    storeLibraryPath(configured);
    try {
      openOrRaise(configured);
      opened = true;
    } catch (const vb::VbError& e) {
      if (!ownPlace || (e.number() != db::ErrUnrecognizedFormat && e.number() != db::ErrNoSuchTable)) throw;
      Close_Database();
      keptAs = keepAside(configured, QStringLiteral("unreadable"));
      keptWhy = QStringLiteral("could not be read as a library (it is damaged, or it is no library)");
    }
  }
  if (opened) {
    n = countRowsOrRaise();
    if (Create_UserTable(user)) newUserTables();
  } else {
    // A library the settings name is made only where the user says so, and only in a folder
    // that exists; the data folder's own is made on a first run (never over an existing one).
    const bool named = app::libraryNamed(configured);
    const QString library = named ? configured : app::defaultLibraryPath(app::RootFolder);
    if (named && !(firstRun.makeNamedLibrary && firstRun.makeNamedLibrary(library) && app::libraryFolderExists(library)))
      vb::raise(vb::ErrFileNotFound, app::libraryNotThereText(library));
    const bool fromTemplate = !modFileFunctions::FileExists(library);
    if (fromTemplate) {
      const QString templ = libraryTemplate();
      if (const QString folder = app::RootFolder + QStringLiteral("db"); !named && !base::makeFolder(folder))
        raiseNotMade(errno, folder);
      makeFromTemplate(templ, library);
    }
    storeLibraryPath(library);
    openOrRaise(library);
    n = countRowsOrRaise();
    if (!keptAs.isEmpty()) tellLibraryKeptAside(library, keptWhy, keptAs);
    if (fromTemplate) {
      if (firstRun.deleteValueCaches) firstRun.deleteValueCaches();
      Create_UserTable(user);
      newUserTables();
      if (firstRun.showMusicFolderSetup) firstRun.showMusicFolderSetup();
    } else if (Create_UserTable(user)) {
      newUserTables();
    }
  }
  if (n != 0) {
    modGeneral::Set_SplashStatus(QStringLiteral("Initializing User Table: ") + user + QStringLiteral(" ..Please Wait."));
    Init_UserTable();
  }
}

}  // namespace modDB
