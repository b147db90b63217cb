/*
 * Keeps the disc catalogue through one shared connection, CatalogDB, which Open_Database has to
 * open before the queries here can run. Loaders put their rows into the shared lists with a filler
 * at position 0, so a returned count n stands for positions 1 to n. A loader that finds no rows
 * returns 0 and, apart from the duplicate search, leaves the earlier list standing, so callers
 * must go by the count. Locked discs are kept out of the searches by testing their stored
 * passwords against LastPassword. Failures are mostly caught here and become an empty or false
 * result, some of them reported first.
 */
#include "disctally/modDB.h"

#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "disctally/modBrowseFolder.h"
#include "disctally/modGeneral.h"
#include "platform/base/VbError.h"
#include "platform/db/SqlQuote.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <sqlite3.h>

#include <algorithm>

namespace disctally::modDB {

db::Database CatalogDB;
// Replaced as a whole by a successful Get_CDinfo; a failed one leaves the disc read before it.
CDRecord CurrentCD;
QVector<CDFileRecord> CDFiles;
QStringList CDList;
QStringList CDLabelList;
QStringList ExtensionList;
// The one password that isOpen tries on the locked discs. Assigning it is enough, since isOpen
// notices the change and drops its remembered answers.
QString LastPassword;

namespace {

const QString kModule = QStringLiteral("modDB");
// Written into each new hash, so another value here affects new passwords only; a stored one is
// checked with its own count.
constexpr int kIterations = 60000;
// Must stay a multiple of 4, because hashPassword fills the salt in 32-bit words: 16 bytes are 4
// words.
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

void report(const QString& procedure) { ::modGeneral::Report_Failure(procedure, kModule); }

// Both deletes of a disc stand or fall together; rolled back unless committed.
class Transaction {
public:
  explicit Transaction(db::Database& database) : handle_(database.handle()) {
    // IMMEDIATE takes the write lock at once, so a competing writer is met here and not between
    // the two deletes. When this raises, the object was never completed, its destructor does not
    // run and no ROLLBACK is sent.
    if (sqlite3_exec(handle_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
      vb::raise(3218, QString::fromUtf8(sqlite3_errmsg(handle_)));
  }
  ~Transaction() {
    if (!done_) sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void commit() {
    // A failed commit raises while done_ is still false, so the destructor rolls the work back.
    if (sqlite3_exec(handle_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      vb::raise(3218, QString::fromUtf8(sqlite3_errmsg(handle_)));
    done_ = true;
  }

private:
  sqlite3* handle_;
  bool done_ = false;
};

QString fieldText(const db::Recordset& rs, const QString& name) {
  return rs.isNull(rs.fieldIndex(name)) ? QString() : rs.field(name).text();
}

// The rows of a cd_files query into CDFiles; the count. CDFiles is left as it was without rows.
int fillFiles(const QString& sql) {
  // The column positions are looked up once before the loop, and an exception leaves this function
  // to the caller.
  db::Recordset rs = CatalogDB.openRecordset(sql);
  if (rs.eof()) return 0;
  const int id = rs.fieldIndex(QStringLiteral("id"));
  const int cdid = rs.fieldIndex(QStringLiteral("cdid"));
  const int filename = rs.fieldIndex(QStringLiteral("filename"));
  const int path = rs.fieldIndex(QStringLiteral("path"));
  const int size = rs.fieldIndex(QStringLiteral("size"));
  QVector<CDFileRecord> rows(1);
  for (; !rs.eof(); rs.moveNext()) {
    CDFileRecord r;
    r.id = rs.value(id).toLongLong();
    r.cdid = rs.value(cdid).toString();
    r.filename = rs.value(filename).toString();
    r.path = rs.value(path).toString();
    r.size = rs.value(size).toString();
    // The path column ends in "/", so "/photos/" and "a.jpg" join to "/photos/a.jpg" without a
    // separator.
    r.fullname = r.path + r.filename;
    rows.append(std::move(r));
  }
  // Swapped in only after the last row is read, so a failure midway keeps the old list. Three rows
  // make a vector of four and a result of 3.
  CDFiles = std::move(rows);
  return static_cast<int>(CDFiles.size()) - 1;
}

// The condition keeping the rows of open discs: empty when every disc is open, "cdid in (...)"
// otherwise ("cdid in ('')" when none is).
QString openDiscsCondition() {
  db::Recordset rs = CatalogDB.openRecordset(QStringLiteral("SELECT cdid, password from cds"));
  QStringList open;
  bool anyLocked = false;
  for (; !rs.eof(); rs.moveNext()) {
    const QString password = rs.isNull(1) ? QString() : rs.value(1).toString();
    // With disc A open and disc B locked, only A goes into the list. Once one disc is locked, file
    // rows whose disc has no row in cds drop out too, as their id is not listed.
    if (isOpen(password)) open.append(db::sqlQuote(rs.value(0).toString()));
    else anyLocked = true;
  }
  if (!anyLocked) return {};
  if (open.isEmpty()) open.append(db::sqlQuote(QString()));
  return QStringLiteral("cdid in (") + open.join(u',') + u')';
}

QByteArray pbkdf2(const QString& password, const QByteArray& salt, int iterations) {
  // passwordMatches derives with the same digest and the same UTF-8 form of the password; a change
  // to either here must be made there as well, or stored passwords stop matching.
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                            kHashBytes);
}

}  // namespace

void Open_Database(const QString& path) {
  CatalogDB.open(path);
  for (const char* table : {"cds", "cd_files"})
    if (!CatalogDB.tableExists(QLatin1String(table))) {
      // Closed before raising, so a file that lacks one of the two tables does not stay open as
      // the catalogue.
      CatalogDB.close();
      vb::raise(3078, QStringLiteral("The Microsoft Jet database engine cannot find the input table or query '") +
                          QLatin1String(table) + QStringLiteral("'."));
    }
}

bool Add_CD(const CDRecord& record) {
  try {
    // The category is not among the fields written; Update_Record sets it later.
    db::Recordset rs = CatalogDB.openRecordset(QStringLiteral("cds"), db::RecordsetType::Table);
    rs.addNew();
    rs.setValue(QStringLiteral("cdid"), record.cdid);
    rs.setValue(QStringLiteral("label"), record.label);
    rs.setValue(QStringLiteral("mylabel"), record.mylabel);
    rs.setValue(QStringLiteral("comment"), record.comment);
    rs.setValue(QStringLiteral("PASSWORD"), record.password);
    rs.setValue(QStringLiteral("addeddate"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    rs.update();
    return true;
  } catch (...) {
    // Through the reporter, so that it is logged, and told as the command's failure.
    vb::captureCurrentException();
    ::modGeneral::Report_Error(QStringLiteral("Add_File()"));
    vb::Err().Clear();
    return false;
  }
}

// A failed query gives false, the same answer as for an absent disc.
bool CD_Exists(const QString& cdid) {
  try {
    db::Recordset rs = CatalogDB.openRecordset(QStringLiteral("select count(*) from cds where cdid = ") + db::sqlQuote(cdid));
    return rs.value(0).toInt() == 1;
  } catch (...) {
    vb::Err().Clear();
    return false;
  }
}

// Gives 1 for exactly one matching disc; no match, several matches and a failed query all give 0.
// No wildcard is added, so the pattern has to cover the whole id.
int Get_CDIDCount(const QString& cdid) {
  try {
    db::Recordset rs = CatalogDB.openRecordset(QStringLiteral("select count(*) from cds where cdid like ") +
                                               db::sqlQuote(db::sqlLikeLiteral(cdid)));
    return rs.value(0).toInt() == 1 ? 1 : 0;
  } catch (...) {
    vb::Err().Clear();
    return 0;
  }
}

void addFileRow(const QString& cdid, const QString& filename, const QString& path, const QString& size,
                const QString& ext) {
  // Bound values let names with quotes go in unchanged. An empty extension is stored as NULL, and
  // exceptions pass to the caller, unlike in Add_CDFile.
  CatalogDB.execute(QStringLiteral("insert into cd_files (cdid, Filename, path, size, ext) values (?1, ?2, ?3, ?4, ?5)"),
                    {cdid, filename, path, size, ext.isEmpty() ? QVariant() : QVariant(ext)});
}

void Add_CDFile(const QString& fullPath, const QString& root, const QString& cdid) {
  try {
    const QFileInfo info(fullPath);
    // A folder, a hidden file or a missing one still gets its row, but with an empty size and a
    // NULL extension.
    const bool found = modBrowseFolder::FileExists(fullPath);
    addFileRow(cdid, modFileFunctions::Get_FileName(fullPath),
               modGeneral::StripDriveLetter(modFileFunctions::Get_FolderPath(fullPath), root),
               found ? modFileFunctions::Get_FileSize2(static_cast<double>(info.size())) : QString(),
               found ? modGeneral::Get_Extension(fullPath) : QString());
  } catch (...) {
    vb::Err().Clear();
  }
}

void Delete_CD(const QString& cdid) {
  try {
    // Declared inside the try, so on an exception the rollback has run before the handler reports.
    Transaction transaction(CatalogDB);
    CatalogDB.execute(QStringLiteral("DELETE * from cds where cdid = ") + db::sqlQuote(cdid));
    CatalogDB.execute(QStringLiteral("DELETE * from cd_files where cdid = ") + db::sqlQuote(cdid));
    transaction.commit();
  } catch (...) {
    report(QStringLiteral("Delete_CD"));
  }
}

namespace {
int loadCDs(const QString& sql) {
  try {
    db::Recordset rs = CatalogDB.openRecordset(sql);
    if (rs.eof()) return 0;
    const int label = rs.fieldIndex(QStringLiteral("label"));
    // Both lists start with the filler and grow together, so one position means the same disc in
    // each.
    QStringList ids{QString()}, labels{QString()};
    for (; !rs.eof(); rs.moveNext()) {
      // The id is read by position: cdid has to remain the first column of cds.
      ids.append(rs.value(0).toString());
      labels.append(rs.value(label).toString());
    }
    CDList = ids;
    CDLabelList = labels;
    return static_cast<int>(ids.size()) - 1;
  } catch (...) {
    vb::Err().Clear();
    return 0;
  }
}
}  // namespace

int Load_CDs() { return loadCDs(QStringLiteral("SELECT * from cds")); }

int Load_CDs(int category) {
  return loadCDs(QStringLiteral("SELECT * from cds where category = ") + db::sqlInteger(category));
}

bool Get_CDinfo(const QString& cdid) {
  try {
    db::Recordset rs = CatalogDB.openRecordset(QStringLiteral("SELECT * from cds where cdid = ") + db::sqlQuote(cdid));
    CDRecord record;
    record.cdid = cdid;
    record.comment = rs.field(QStringLiteral("comment")).text();
    record.label = rs.field(QStringLiteral("label")).text();
    record.mylabel = rs.field(QStringLiteral("mylabel")).text();
    record.password = rs.field(QStringLiteral("password")).text();
    record.category = rs.field(QStringLiteral("category")).toInt();
    // Assigned only when all fields have been read, so CurrentCD is never a mix of two discs.
    CurrentCD = record;
    return true;
  } catch (...) {
    report(QStringLiteral("Get_CDinfo"));
    return false;
  }
}

// Reads the label without touching CurrentCD, so the disc on display stays as it is.
QString Get_CDLabel(const QString& cdid) {
  try {
    db::Recordset rs = CatalogDB.openRecordset(QStringLiteral("SELECT * from cds where cdid = ") + db::sqlQuote(cdid));
    return rs.field(QStringLiteral("label")).text();
  } catch (...) {
    report(QStringLiteral("Get_CDinfo"));
    return {};
  }
}

QStringList Get_FolderPaths(const QString& cdid) {
  // Declared outside the try: paths read before a failure are still returned.
  QStringList paths;
  try {
    db::Recordset rs =
        CatalogDB.openRecordset(QStringLiteral("SELECT distinct path from cd_files where cdid = ") + db::sqlQuote(cdid));
    for (; !rs.eof(); rs.moveNext())
      if (!rs.isNull(0)) paths.append(rs.value(0).toString());
  } catch (...) {
    vb::Err().Clear();
  }
  return paths;
}

int Get_CDFiles(const QString& disc, const QString& folder) {
  try {
    // Takes a bare id or a list key of the form "key=id". The folder comes without its last slash,
    // so "/photos" looks for "/photos/", and files in its sub-folders are not included.
    QString id = disc;
    id.remove(QStringLiteral("key="));
    return fillFiles(QStringLiteral("Select * from cd_files where path = ") + db::sqlQuote(folder + u'/') +
                     QStringLiteral(" and cdid= ") + db::sqlQuote(id));
  } catch (...) {
    vb::Err().Clear();
    return 0;
  }
}

int Search_CDFiles(const QString& text, const QString& cdid, const QString& ext) {
  try {
    // The text is made literal first and the wildcards are added after, so "tax" searches for
    // *tax* anywhere in the name.
    QString sql = QStringLiteral("Select * from cd_files where filename like ") +
                  db::sqlQuote(u'*' + db::sqlLikeLiteral(text) + u'*');
    if (!cdid.isEmpty()) sql += QStringLiteral(" AND cdid= ") + db::sqlQuote(cdid);
    if (!ext.isEmpty()) sql += QStringLiteral(" AND ext = ") + db::sqlQuote(ext);
    // Applied even when cdid names one disc, so searching a locked disc finds nothing.
    const QString open = openDiscsCondition();
    if (!open.isEmpty()) sql += QStringLiteral(" AND ") + open;
    return fillFiles(sql);
  } catch (...) {
    vb::Err().Clear();
    return 0;
  }
}

// Compares names only, not sizes or contents; two folders of one disc can supply a pair. There is
// no handler here, so a failed query reaches the caller.
int Find_DuplicateFiles() {
  const QString open = openDiscsCondition();
  const QString where = open.isEmpty() ? QString() : QStringLiteral(" WHERE ") + open;
  const QString also = open.isEmpty() ? QString() : open + QStringLiteral(" AND ");
  // Emptied first because fillFiles leaves the earlier rows in place when it finds none.
  CDFiles = QVector<CDFileRecord>(1);
  // The open-disc condition stands in both queries. A name on open disc A and locked disc B counts
  // once in the inner query and is not listed; the outer one keeps locked rows out of the result.
  const int n = fillFiles(QStringLiteral("SELECT * From cd_files WHERE ") + also +
                          QStringLiteral("[filename] In (SELECT [filename] FROM [cd_files] As Tmp") + where +
                          QStringLiteral(" GROUP BY [filename] HAVING Count(*)>1 ) ORDER BY [filename]"));
  // One arg call replaces both %1 marks, so 12 rows read "Found 12 of 12".
  if (n > 0) modGeneral::Set_StatusText(QStringLiteral("Searching For Duplicates: Found %1 of %1").arg(n));
  return n;
}

bool Update_Record(const QString& cdid, const CDRecord& record) {
  try {
    // Only mylabel, comment and category are saved; the label and password in the record are
    // ignored.
    CatalogDB.execute(QStringLiteral("UPDATE cds set mylabel = ") + db::sqlQuote(record.mylabel) +
                      QStringLiteral(", comment = ") + db::sqlQuote(record.comment) + QStringLiteral(", category=") +
                      db::sqlInteger(record.category) + QStringLiteral(" where cdid = ") + db::sqlQuote(cdid));
    return true;
  } catch (...) {
    report(QStringLiteral("Update_Record"));
    return false;
  }
}

QString Update_FileCRC(qint64 id, const QString& fullPath) {
  try {
    const QString crc = modGeneral::Get_FileCRC(fullPath);
    CatalogDB.execute(QStringLiteral("update cd_files set CRC = ") + db::sqlQuote(crc) + QStringLiteral(" where id = ") +
                      db::sqlInteger(id));
    // Reached only once the CRC is stored; if the update fails, the result is empty although the
    // CRC was computed.
    return crc;
  } catch (...) {
    report(QStringLiteral("Update_FileLen"));
    return {};
  }
}

QString Get_FileCRCFromDB(qint64 id) {
  try {
    db::Recordset rs = CatalogDB.openRecordset(QStringLiteral("SELECT * from cd_files where id = ") + db::sqlInteger(id));
    // Going to the last row and back follows the DAO rule that recordCount is complete only after
    // the last row has been visited.
    rs.moveLast();
    rs.moveFirst();
    if (rs.recordCount() != 1) return {};
    // A NULL crc comes back as empty text, on which showThumbnail clears the picture pane.
    return fieldText(rs, QStringLiteral("crc"));
  } catch (...) {
    vb::Err().Clear();
    return {};
  }
}

void Add_Fav(qint64 id) {
  try {
    CatalogDB.execute(QStringLiteral("update cd_files set favorite = 1 where id = ") + db::sqlInteger(id));
  } catch (...) {
    report(QStringLiteral("Add_Fav"));
  }
}

void Update_Password(const QString& cdid, const QString& password) {
  try {
    // A new salt makes new stored text even for the same password, so isOpen cannot answer from a
    // result remembered for the old text.
    CatalogDB.execute(QStringLiteral("update cds set password = ") + db::sqlQuote(hashPassword(password)) +
                      QStringLiteral(" where cdid = ") + db::sqlQuote(cdid));
  } catch (...) {
    report(QStringLiteral("Update_Password"));
  }
}

int Load_Extensions() {
  try {
    db::Recordset rs = CatalogDB.openRecordset(QStringLiteral("SELECT distinct ext from cd_files"));
    if (rs.eof()) return 0;
    QStringList list{QString()};
    // Files without an extension have NULL here and appear as one empty entry, which is counted,
    // unlike the filler at position 0.
    for (; !rs.eof(); rs.moveNext()) list.append(rs.isNull(0) ? QString() : rs.value(0).toString());
    ExtensionList = list;
    return static_cast<int>(list.size()) - 1;
  } catch (...) {
    vb::Err().Clear();
    return 0;
  }
}

QString hashPassword(const QString& password) {
  QByteArray salt(kSaltBytes, Qt::Uninitialized);
  // Overwrites the whole uninitialized buffer, 16 / 4 = 4 words, from the system's random source.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
  // The result has four parts split by "$": the mark, the count 60000, 32 hex digits of salt and
  // 64 of hash. passwordMatches relies on this order.
  return QStringLiteral("pbkdf2$%1$%2$%3")
      .arg(kIterations)
      .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(pbkdf2(password, salt, kIterations).toHex()));
}

bool isHashedPassword(const QString& stored) { return stored.startsWith(QLatin1String("pbkdf2$")); }

bool passwordMatches(const QString& stored, const QString& typed) {
  if (typed.isEmpty() || stored.isEmpty()) return false;
  // A stored value without the mark is compared as plain text.
  if (!isHashedPassword(stored)) return stored == typed;
  const QStringList parts = stored.split(u'$');
  if (parts.size() != 4) return false;
  bool ok = false;
  const int iterations = parts[1].toInt(&ok);
  // The count comes from the catalogue, a file other programs can write; the upper bound keeps a
  // damaged value from stalling the window for long.
  if (!ok || iterations <= 0 || iterations > 10'000'000) return false;
  const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
  const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
  // fromHex skips characters that are not hex digits, so a damaged hash can decode to nothing.
  // Without this test, two empty arrays would compare equal and any typed password would match.
  if (expected.isEmpty()) return false;
  const QByteArray actual = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, typed.toUtf8(), salt,
                                                               iterations, static_cast<quint64>(expected.size()));
  // Compared in full, whatever the first difference.
  int diff = actual.size() ^ expected.size();
  // Differing bits collect in diff: 0x41 against 0x43 leaves 2, and no later byte can clear it.
  // Unequal lengths have already made it nonzero.
  for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i) diff |= actual[i] ^ expected[i];
  return diff == 0;
}

bool isOpen(const QString& storedPassword) {
  if (storedPassword.isEmpty()) return true;
  // One derivation per stored value and remembered password: a tree of many discs with one
  // password checks it once.
  static QHash<QString, bool> checked;
  static QString checkedFor;
  // Remembered answers hold for one LastPassword only. The statics have no lock, so calls must
  // come from one thread.
  if (checkedFor != LastPassword) {
    checked.clear();
    checkedFor = LastPassword;
  }
  auto it = checked.constFind(storedPassword);
  if (it != checked.constEnd()) return *it;
  // While LastPassword is empty this is false, so discs with a password stay closed until one is
  // entered.
  const bool open = passwordMatches(storedPassword, LastPassword);
  checked.insert(storedPassword, open);
  return open;
}

}  // namespace disctally::modDB
