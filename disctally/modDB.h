#pragma once
// The disc catalogue: the tables cds (one row per disc) and cd_files (one row per file on a
// disc) inside vexo2's library file, which vexo2 may hold open at the same time. Every value
// enters SQL through db::sqlQuote / sqlLikeLiteral / sqlInteger or as a bound parameter.
//
// Lists are 1-based with slot 0 empty; they keep their contents until the next query of the
// same kind. No window code here: the main window shows what these fill.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace disctally {

struct CDRecord {
  QString cdid;
  QString label;
  QString mylabel;
  QString comment;
  QString password;  // as stored: empty, "pbkdf2$iter$salt$hash", or a plain one of old
  int category = 0;
};

struct CDFileRecord {
  QString path;      // "/" or "/Pics/Summer/"
  QString filename;
  QString cdid;
  QString fullname;  // path followed by filename
  QString size;
  qint64 id = 0;
};

namespace modDB {

// The open library file.
extern db::Database CatalogDB;
extern CDRecord CurrentCD;
extern QVector<CDFileRecord> CDFiles;
extern QStringList CDList;
extern QStringList CDLabelList;
extern QStringList ExtensionList;
// The last disc password typed correctly in this run; only in memory.
extern QString LastPassword;

// Opens the library file shared and writable. Raises (3024 a missing file, 3343 no database,
// 3078 when the file has no catalogue tables).
void Open_Database(const QString& path);

// Stores the disc row (the category takes the table's default). False after the "Add_File()"
// box when it cannot be stored.
bool Add_CD(const CDRecord& record);
bool CD_Exists(const QString& cdid);
// 1 when exactly one disc row has that id (letter case ignored), else 0.
int Get_CDIDCount(const QString& cdid);
// Stores a file row from the file's full path on the volume mounted at root.
void Add_CDFile(const QString& fullPath, const QString& root, const QString& cdid);
// Stores a file row from its parts (size is the size text; an empty ext is stored as Null).
void addFileRow(const QString& cdid, const QString& filename, const QString& path, const QString& size,
                const QString& ext);
// Removes the disc row and its file rows together.
void Delete_CD(const QString& cdid);
// Every disc, or the discs of one category, into CDList and CDLabelList; the count. 0 (lists
// unchanged) when none or on failure.
int Load_CDs();
int Load_CDs(int category);
// The disc into CurrentCD (its cdid set too); false after a report when it cannot be read.
bool Get_CDinfo(const QString& cdid);
QString Get_CDLabel(const QString& cdid);
// The distinct folders of the disc's files, in the engine's order.
QStringList Get_FolderPaths(const QString& cdid);
// The file rows of one folder of the disc ("" or "/A/B"; the disc may carry "key="); the count.
int Get_CDFiles(const QString& disc, const QString& folder);
// File rows whose name contains text (taken literally, case ignored), of one disc and one
// extension when given, of open discs only; the count.
int Search_CDFiles(const QString& text, const QString& cdid = QString(), const QString& ext = QString());
// Files whose name occurs more than once (case ignored) among the open discs, by name; the count.
int Find_DuplicateFiles();
// False, after the error box, when the row could not be stored.
bool Update_Record(const QString& cdid, const CDRecord& record);
QString Update_FileCRC(qint64 id, const QString& fullPath);
QString Get_FileCRCFromDB(qint64 id);
void Add_Fav(qint64 id);
// Stores the password hashed.
void Update_Password(const QString& cdid, const QString& password);
int Load_Extensions();

// --- passwords ---------------------------------------------------------------------------
// "pbkdf2$iter$salt$hash": salted PBKDF2-SHA256, salt and hash in hex.
QString hashPassword(const QString& password);
bool isHashedPassword(const QString& stored);
// True when typed is the password stored (letter case counts); an empty typed text never is.
bool passwordMatches(const QString& stored, const QString& typed);
// True for a disc without a password or whose password is LastPassword.
bool isOpen(const QString& storedPassword);

}  // namespace modDB
}  // namespace disctally
