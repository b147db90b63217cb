#include "platform/db/Database.h"
#include "platform/base/FileWrite.h"

#include "platform/base/VbError.h"
#include "platform/db/Connection.h"
#include "platform/db/JetError.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetSql.h"
#include "platform/db/LibrarySchema.h"
#include "platform/db/WalIndexVfs.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVariant>

#include <chrono>
#include <optional>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace db {

namespace detail {

sqlite3* Connection::live() const {
  if (!handle) raiseJet(ErrObjectInvalid);
  return handle;
}

Connection::~Connection() { dropWaitMark(); }

void Connection::dropWaitMark() {
  if (waitFile < 0) return;
  ::close(waitFile);
  waitFile = -1;
  ::unlink(waitFileName(path).constData());
}

QByteArray waitFileName(const QString& databasePath) { return QFile::encodeName(databasePath + QStringLiteral("-wait")); }

void Connection::sayWaiting() {
  if (path.isEmpty()) return;  // still opening
  // The mark goes when the connection that made it closes; another connection still waiting
  // then makes it again, or its touches would go to a file nobody sees.
  if (waitFile >= 0) {
    struct stat mark {};
    if (::fstat(waitFile, &mark) != 0 || mark.st_nlink == 0) {
      ::close(waitFile);
      waitFile = -1;
    }
  }
  if (waitFile < 0) {
    waitFile = ::open(waitFileName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (waitFile < 0) return;  // a folder we may not write to: nobody can be told
    base::madeFile(QFile::decodeName(waitFileName(path)));
  }
  ::futimens(waitFile, nullptr);
}

Statement::Statement(sqlite3* handle, const QString& sqliteText, const QString& jetText) {
  const QByteArray utf8 = sqliteText.toUtf8();
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()) + 1, &stmt_, &tail);
  if (rc != SQLITE_OK) raiseSqlite(handle, rc, jetText);
  if (!stmt_) raiseJet(ErrInvalidSql);  // nothing but blanks
  if (tail) {
    for (const char* p = tail; *p; ++p) {
      if (!QChar::isSpace(uchar(*p))) {
        // The constructor does not complete, so the destructor will not finalize.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        raiseJet(ErrCharactersAfterEnd);
      }
    }
  }
}

QString quoteName(const QString& name) {
  QString out = name;
  out.replace(u'"', QStringLiteral("\"\""));
  return u'"' + out + u'"';
}

QStringList tableColumns(sqlite3* h, const QString& table) {
  Statement st(h, QStringLiteral("SELECT name FROM pragma_table_info(?1)"), QString());
  bindValue(st.get(), 1, table);
  QStringList names;
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
    names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
  if (rc != SQLITE_DONE) raiseSqlite(h, rc);
  if (names.isEmpty()) raiseJet(ErrNoSuchTable, table);
  return names;
}

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value) {
  if (!value.isValid() || value.isNull()) {
    sqlite3_bind_null(stmt, index);
    return;
  }
  switch (value.typeId()) {
    case QMetaType::Bool: sqlite3_bind_int(stmt, index, value.toBool() ? -1 : 0); break;  // Jet's True
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: sqlite3_bind_int64(stmt, index, value.toLongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_bind_double(stmt, index, value.toDouble()); break;
    case QMetaType::QDate: {
      const QByteArray t = value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
      sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
      break;
    }
    case QMetaType::QDateTime: {
      const QByteArray t = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
      sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
      break;
    }
    case QMetaType::QByteArray: {
      const QByteArray b = value.toByteArray();
      sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
      break;
    }
    default: {
      const QByteArray t = value.toString().toUtf8();
      sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
      break;
    }
  }
}

}  // namespace detail

namespace {

using detail::quoteName;

// How long a statement waits for another connection's write lock, and how often it looks.
constexpr auto kLockWait = std::chrono::milliseconds(5000);
constexpr int kLockPollMs = 1;

// Looks for the lock every millisecond (SQLite's own timeout sleeps up to 100 ms between tries),
// and says so in the wait file, so a writer that holds the lock in batches (the folder scan)
// steps aside after its batch; the wait still ends after kLockWait (3218).
int waitForLock(void* connection, int attempt) {
  auto& started = static_cast<detail::Connection*>(connection)->lockWaitStarted;
  const auto now = std::chrono::steady_clock::now();
  if (attempt == 0) started = now;
  if (now - started >= kLockWait) return 0;
  static_cast<detail::Connection*>(connection)->sayWaiting();
  sqlite3_sleep(kLockPollMs);
  return 1;
}

}  // namespace

namespace {

// path as a ForeignCompanion when another user owns it and this user cannot write it (with
// access, W_OK or W_OK | X_OK for a folder); nothing otherwise.
std::optional<ForeignCompanion> foreignOwner(const QString& path, int access) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::stat(name.constData(), &st) != 0 || st.st_uid == ::geteuid() || ::access(name.constData(), access) == 0)
    return std::nullopt;
  const passwd* pw = ::getpwuid(st.st_uid);
  return ForeignCompanion{path, pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("uid %1").arg(st.st_uid)};
}

}  // namespace

QVector<ForeignCompanion> foreignCompanions(const QString& library) {
  QVector<ForeignCompanion> found;
  for (const char* suffix : {"-wal", "-shm"})
    if (auto c = foreignOwner(library + QLatin1String(suffix), W_OK)) found.append(*c);
  return found;
}

QVector<ForeignCompanion> foreignLibraryFiles(const QString& library) {
  QVector<ForeignCompanion> found;
  if (auto f = foreignOwner(QFileInfo(library).absolutePath(), W_OK | X_OK)) found.append(*f);
  if (auto f = foreignOwner(library, W_OK)) found.append(*f);
  return found + foreignCompanions(library);
}

namespace {

// SQLite opens a file it may not write read-only without a word, and then makes its "-wal" and
// "-shm" companions with the file's own mode: read-only companions that keep the library
// unreadable even after the file is made writable again. So a library that cannot be written
// is refused before SQLite sees it, and companions left read-only by such a start are given
// the library's mode back.
void requireWritable(const QString& path) {
  const QFileInfo info(path);
  const QString folder = info.absolutePath();
  // Another user's file or folder is named with its owner: only that user or root can change it.
  const QString notMine = QStringLiteral(" belongs to %1, another user, and this user cannot write it.");
  // The disk is asked first, as it is now: one the system stopped after an error still lets
  // access() say yes, and SQLite would then fail with a bare "unable to open database file".
  if (base::onReadOnlyDisk(folder))
    vb::raise(ErrReadOnly, QStringLiteral("The disk that holds the library %1 is read-only.").arg(path));
  if (::access(QFile::encodeName(path).constData(), W_OK) != 0) {
    if (const auto foreign = foreignOwner(path, W_OK))
      vb::raise(ErrReadOnly, QStringLiteral("The library file %1").arg(path) + notMine.arg(foreign->owner));
    vb::raise(ErrReadOnly, QStringLiteral("The library file %1 is read-only.").arg(path));
  }
  if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
    if (const auto foreign = foreignOwner(folder, W_OK | X_OK))
      vb::raise(ErrReadOnly, QStringLiteral("The folder %1 that holds the library").arg(folder) + notMine.arg(foreign->owner));
    vb::raise(ErrReadOnly, QStringLiteral("The folder %1 that holds the library is read-only.").arg(folder));
  }
  if (const QVector<ForeignCompanion> foreign = foreignCompanions(path); !foreign.isEmpty()) {
    QStringList names, owners;
    for (const ForeignCompanion& c : foreign) {
      names << c.path;
      if (!owners.contains(c.owner)) owners << c.owner;
    }
    const bool one = foreign.size() == 1;
    vb::raise(ErrReadOnly, QStringLiteral("The library's %1 %2 %3 to %4, another user, and this user cannot write %5.")
                               .arg(one ? QStringLiteral("file") : QStringLiteral("files"), names.join(QStringLiteral(" and ")),
                                    one ? QStringLiteral("belongs") : QStringLiteral("belong"),
                                    owners.join(QStringLiteral(" and ")), one ? QStringLiteral("it") : QStringLiteral("them")));
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    const QString companion = path + QLatin1String(suffix);
    const QByteArray name = QFile::encodeName(companion);
    if (::access(name.constData(), F_OK) != 0 || ::access(name.constData(), W_OK) == 0) continue;
    QFile::setPermissions(companion, QFile::permissions(companion) | QFile::permissions(path));
    if (::access(name.constData(), W_OK) != 0)
      vb::raise(ErrReadOnly, QStringLiteral("The library's file %1 is read-only.").arg(companion));
  }
}

void run(sqlite3* handle, const char* sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(handle, sql, nullptr, nullptr, &error);
  sqlite3_free(error);
  if (rc != SQLITE_OK) raiseSqlite(handle, rc, QString::fromUtf8(sql));
}

void step(sqlite3* handle, detail::Statement& st, const QString& jetText) {
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) raiseSqlite(handle, rc, jetText);
}

// Makes several schema changes one change: all or none.
class SchemaTransaction {
public:
  explicit SchemaTransaction(sqlite3* h) : h_(h) { run(h_, "SAVEPOINT vexo_schema"); }
  ~SchemaTransaction() {
    if (!done_) {
      sqlite3_exec(h_, "ROLLBACK TO vexo_schema", nullptr, nullptr, nullptr);
      sqlite3_exec(h_, "RELEASE vexo_schema", nullptr, nullptr, nullptr);
    }
  }
  void commit() {
    run(h_, "RELEASE vexo_schema");
    done_ = true;
  }

private:
  sqlite3* h_;
  bool done_ = false;
};

}  // namespace

Database::Database() = default;
Database::~Database() { close(); }
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    close();
    conn_ = std::move(other.conn_);
    changes_ = other.changes_;
  }
  return *this;
}

void Database::open(const QString& path) {
  close();
  // Only stat() here: opening the file outside SQLite and closing it again would drop the POSIX
  // locks every connection of this process holds on it, and another program could then delete
  // the WAL under us. Whether the file is a database is SQLite's own first read to say.
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists() || info.isDir()) raiseJet(ErrFileNotFound, path);
  if (info.size() == 0) raiseJet(ErrUnrecognizedFormat, path);  // SQLite would take it as a new database
  requireWritable(path);

  auto conn = std::make_shared<detail::Connection>();
  sqlite3* handle = nullptr;
  const QByteArray file = path.toUtf8();
  const int rc = sqlite3_open_v2(file.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                 detail::walIndexVfsName());
  try {
    if (rc != SQLITE_OK) raiseSqlite(handle, rc);
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_handler(handle, waitForLock, conn.get());
    registerJetFunctions(handle);
    // Reading the schema proves the file is a database (3343 otherwise); WAL lets other
    // connections share it.
    const int read = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if ((read & 0xff) == SQLITE_NOTADB) raiseJet(ErrUnrecognizedFormat, path);
    if (read != SQLITE_OK) raiseSqlite(handle, read);
    // Before the switch to WAL, which writes to the file: a library of a newer version is
    // refused untouched; an older one is brought up to this program's version.
    upgradeLibrary(handle, kLibrarySteps, kLibraryVersion);
    if (!sqlite3_db_readonly(handle, "main")) run(handle, "PRAGMA journal_mode=WAL");
    // A whole library's pages stay in memory, so a view run again reads no file.
    run(handle, "PRAGMA cache_size=-65536");
    run(handle, "PRAGMA mmap_size=268435456");
  } catch (...) {
    sqlite3_close_v2(handle);  // a failed open may still have made a handle
    throw;
  }
  conn_ = std::move(conn);
  conn_->handle = handle;
  conn_->path = path;
  changes_ = 0;
}

void Database::close() noexcept {
  if (!conn_) return;
  conn_->statements.clear();
  if (conn_->handle) sqlite3_close_v2(conn_->handle);
  conn_->handle = nullptr;
  conn_->dropWaitMark();
  conn_.reset();
}

bool Database::isOpen() const { return conn_ && conn_->handle; }

bool Database::writerWaiting() const {
  if (!conn_) return false;
  struct stat info {};
  if (::stat(detail::waitFileName(conn_->path).constData(), &info) != 0) return false;
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const qint64 ago = (qint64(now.tv_sec) - info.st_mtim.tv_sec) * 1000 + (now.tv_nsec - info.st_mtim.tv_nsec) / 1000000;
  // The file system's clock may run a tick behind this one.
  return ago > -kWaitSignalMilliseconds && ago < kWaitSignalMilliseconds;
}
QString Database::path() const { return conn_ ? conn_->path : QString(); }
sqlite3* Database::handle() const { return conn_ ? conn_->handle : nullptr; }

void Database::execute(const QString& sql) {
  if (!conn_) raiseJet(ErrObjectInvalid);
  sqlite3* h = conn_->live();
  detail::Statement st(h, translateJetSql(sql), sql);
  if (sqlite3_column_count(st.get()) > 0 && sqlite3_stmt_readonly(st.get())) raiseJet(ErrCannotExecuteSelect);
  step(h, st, sql);
  changes_ = sqlite3_changes(h);
}

void Database::execute(const QString& sql, const QVariantList& values) {
  if (!conn_) raiseJet(ErrObjectInvalid);
  sqlite3* h = conn_->live();
  detail::CachedStatement st(conn_, sql, detail::CachedStatement::Dialect::Jet);
  if (sqlite3_column_count(st.get()) > 0 && sqlite3_stmt_readonly(st.get())) raiseJet(ErrCannotExecuteSelect);
  for (int i = 0; i < values.size(); ++i) detail::bindValue(st.get(), i + 1, values.at(i));
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) raiseSqlite(h, rc, sql);
  changes_ = sqlite3_changes(h);
}

int Database::recordsAffected() const { return changes_; }

namespace {

// A bare table name reads the whole table.
QString queryText(const QString& source) {
  QString sql = source.trimmed();
  static const QRegularExpression bareName(QStringLiteral("^\\[?[A-Za-z_][A-Za-z0-9_ ]*\\]?$"));
  if (bareName.match(sql).hasMatch() && !sql.contains(u' ')) sql = QStringLiteral("SELECT * FROM ") + sql;
  return sql;
}

}  // namespace

Recordset Database::openRecordset(const QString& source, RecordsetType type) {
  if (!conn_) raiseJet(ErrObjectInvalid);
  if (type == RecordsetType::Table) return Recordset::openTable(conn_, source);
  return Recordset::openQuery(conn_, queryText(source), type);
}

RowCursor Database::readRows(const QString& source) {
  if (!conn_) raiseJet(ErrObjectInvalid);
  return RowCursor(conn_, queryText(source));
}

RowCursor Database::readRows(const QString& sql, const QVariantList& values) {
  if (!conn_) raiseJet(ErrObjectInvalid);
  return RowCursor(conn_, sql, values);
}

bool Database::tableExists(const QString& name) {
  if (!conn_) raiseJet(ErrObjectInvalid);
  sqlite3* h = conn_->live();
  detail::Statement st(h,
                       QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ?1 "
                                      "COLLATE NOCASE"),
                       QString());
  detail::bindValue(st.get(), 1, name);
  const int rc = sqlite3_step(st.get());
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) raiseSqlite(h, rc);
  return rc == SQLITE_ROW;
}

QStringList Database::columnNames(const QString& table) {
  if (!conn_) raiseJet(ErrObjectInvalid);
  return detail::tableColumns(conn_->live(), table);
}

void Database::createTable(const TableDef& def) {
  if (!conn_) raiseJet(ErrObjectInvalid);
  sqlite3* h = conn_->live();
  if (tableExists(def.name)) raiseJet(ErrTableExists, def.name);
  QStringList columns;
  bool keyDone = false;
  for (const FieldDef& f : def.fields) {
    QString column = quoteName(f.name) + u' ';
    switch (f.type) {
      case FieldType::Long: column += QStringLiteral("INTEGER"); break;
      case FieldType::Double: column += QStringLiteral("REAL"); break;
      case FieldType::Date: column += QStringLiteral("DATE"); break;
      case FieldType::Text:
      case FieldType::Memo:
        column += QStringLiteral("TEXT");
        if (f.caseInsensitive) column += QStringLiteral(" COLLATE NOCASE");
        break;
    }
    const bool isKey = !def.primaryKey.isEmpty() && f.name.compare(def.primaryKey, Qt::CaseInsensitive) == 0;
    if (f.autoIncrement) {
      if (f.type != FieldType::Long || (!def.primaryKey.isEmpty() && !isKey)) raiseJet(ErrOperationNotSupported);
      column += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");  // numbers are never reused
      keyDone = true;
    }
    columns << column;
  }
  if (!def.primaryKey.isEmpty() && !keyDone) {
    bool known = false;
    for (const FieldDef& f : def.fields) known = known || f.name.compare(def.primaryKey, Qt::CaseInsensitive) == 0;
    if (!known) raiseJet(ErrItemNotFound);
    columns << QStringLiteral("PRIMARY KEY (%1)").arg(quoteName(def.primaryKey));
  }
  const QString sql = QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(def.name), columns.join(QStringLiteral(", ")));
  detail::Statement st(h, sql, sql);
  step(h, st, sql);
}

void Database::createRelation(const Relation& r) {
  if (!conn_) raiseJet(ErrObjectInvalid);
  sqlite3* h = conn_->live();

  auto hasField = [&](const QString& table, const QString& field) {
    for (const QString& c : columnNames(table)) {  // 3078 for a missing table
      if (c.compare(field, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
  };
  if (!hasField(r.table, r.field) || !hasField(r.foreignTable, r.foreignField)) raiseJet(ErrItemNotFound);

  // The relation is a set of triggers named after it; their presence is the relation.
  const QString prefix = r.name + QStringLiteral("__rel_");
  {
    detail::Statement st(h,
                         QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND substr(name, 1, ?2) = "
                                        "?1 COLLATE NOCASE"),
                         QString());
    detail::bindValue(st.get(), 1, prefix);
    detail::bindValue(st.get(), 2, prefix.toUtf8().size());
    const int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) raiseJet(ErrObjectExists, r.name);
    if (rc != SQLITE_DONE) raiseSqlite(h, rc);
  }

  const QString t = quoteName(r.table), ft = quoteName(r.foreignTable);
  const QString f = quoteName(r.field), ff = quoteName(r.foreignField);
  auto trig = [&](const QString& suffix) { return quoteName(prefix + suffix); };
  auto raiseText = [&](int number, const QString& table) {
    QString text = QLatin1String(kJetRaisePrefix) + QString::number(number) + u':' + jetDescription(number, table);
    return QStringLiteral("SELECT RAISE(ABORT, '%1')").arg(text.replace(u'\'', QStringLiteral("''")));
  };

  QStringList ddl;
  const bool enforce = !(r.attributes & RelationDontEnforce);
  if (enforce) {
    const QString orphan =
        QStringLiteral(" WHERE NEW.%1 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %2 WHERE %3 = NEW.%1); END").arg(ff, t, f);
    ddl << QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 BEGIN ").arg(trig(QStringLiteral("insert")), ft) +
               raiseText(ErrRelatedRecordRequired, r.table) + orphan;
    ddl << QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 BEGIN ").arg(trig(QStringLiteral("change")), ff, ft) +
               raiseText(ErrRelatedRecordRequired, r.table) + orphan;
  }
  if (r.attributes & RelationDeleteCascade) {
    ddl << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN DELETE FROM %3 WHERE %4 = OLD.%5; END")
               .arg(trig(QStringLiteral("delete")), t, ft, ff, f);
  } else if (enforce) {
    ddl << QStringLiteral("CREATE TRIGGER %1 BEFORE DELETE ON %2 BEGIN ").arg(trig(QStringLiteral("delete")), t) +
               raiseText(ErrRelatedRecordsExist, r.foreignTable) +
               QStringLiteral(" WHERE EXISTS (SELECT 1 FROM %1 WHERE %2 = OLD.%3); END").arg(ft, ff, f);
  }
  if (r.attributes & RelationUpdateCascade) {
    ddl << QStringLiteral(
               "CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 WHEN OLD.%2 IS NOT NEW.%2 BEGIN UPDATE %4 SET %5 = NEW.%2 "
               "WHERE %5 = OLD.%2; END")
               .arg(trig(QStringLiteral("update")), f, t, ft, ff);
  } else if (enforce) {
    ddl << QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 WHEN OLD.%2 IS NOT NEW.%2 BEGIN ")
                   .arg(trig(QStringLiteral("update")), f, t) +
               raiseText(ErrRelatedRecordsExist, r.foreignTable) +
               QStringLiteral(" WHERE EXISTS (SELECT 1 FROM %1 WHERE %2 = OLD.%3); END").arg(ft, ff, f);
  }
  if (ddl.isEmpty()) {  // a relation that enforces nothing still exists as a name
    ddl << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 WHEN 0 BEGIN SELECT 1; END")
               .arg(trig(QStringLiteral("name")), t);
  }

  SchemaTransaction tx(h);
  if (enforce) {  // existing rows must already keep the rule, as Jet checks
    const QString check = QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %3 "
                                         "WHERE %4 = %1.%2) LIMIT 1")
                              .arg(ft, ff, t, f);
    detail::Statement st(h, check, check);
    const int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) raiseJet(ErrRelatedRecordRequired, r.table);
    if (rc != SQLITE_DONE) raiseSqlite(h, rc);
  }
  for (const QString& sql : ddl) {
    detail::Statement st(h, sql, sql);
    step(h, st, sql);
  }
  tx.commit();
}

}  // namespace db
