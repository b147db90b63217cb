#pragma once
// The directory walker: lists a folder, and on request its whole sub-tree, reports every entry
// whose name matches a pattern, and ends each search with a count and a status. Events are raised
// on the caller's thread while SearchFile runs; pending window events run between entries, so a
// handler (of this object or of any control) can call StopSearch. They run when a search starts
// and then every few milliseconds, not at every entry: a walk of many thousand files costs the
// walk, not as many rounds of window events.
//
// Order is the same on every machine: a folder's entries are reported sorted by name without
// regard to case, then its sub-folders are walked in the same order, depth first. Symbolic links
// are reported like other entries but never entered, so a link loop cannot trap the walk.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class cDirEx : public QObject {
  Q_OBJECT

public:
  // Entry attributes, as the events and the attribute filters see them.
  enum FileAttributes : qint32 {
    AttrReadOnly = 1,      // the owner may not write it
    AttrHidden = 2,        // the name begins with "."
    AttrDirectory = 16,    // a folder, or a link to one
    AttrNormal = 128,      // never reported: cleared from every entry
    AttrReparsePoint = 1024,  // a symbolic link
  };

  // Search results.
  enum SearchStatus : qint32 {
    StatusOk = 0,           // running, or finished with at least one entry reported
    StatusStopped = 1120,   // stopped by StopSearch
    StatusPathMissing = 1121,  // empty path, or its folder does not exist
    StatusNothingFound = 1122,
    StatusError = 1123,
  };

  explicit cDirEx(QObject* parent = nullptr);
  ~cDirEx() override;

  bool CaseSensitive() const { return caseSensitive_; }
  void CaseSensitive(bool value) { caseSensitive_ = value; }
  bool RecursiveSearch() const { return recursive_; }
  void RecursiveSearch(bool value) { recursive_ = value; }
  // When on, the recursive walk stays on the file system of the start folder: a folder on which
  // another volume is mounted is neither reported as visited nor entered (its own entry in its
  // parent is still reported). Off by default.
  bool SameFileSystem() const { return sameFileSystem_; }
  void SameFileSystem(bool value) { sameFileSystem_ = value; }
  // Folders (full paths with a trailing "/") the recursive walk does not enter, for volumes
  // mounted below the start folder that the caller knows of. Empty by default.
  const QStringList& SkipFolders() const { return skipFolders_; }
  void SkipFolders(const QStringList& folders) { skipFolders_ = folders; }

  // Inside a CurrentFile handler: the length of the entry reported when it is a regular file or
  // a link to one, -1 when it is anything else; -1 outside a report. The walk has looked at the
  // entry already, so a handler need not look again.
  qint64 CurrentFileSize() const { return currentFileSize_; }

  // The running search ends at its next entry with status 1120.
  void StopSearch();

  // One whole search of Pathname: "folder/" walks the folder with "*.*"; "folder/pattern" walks
  // the folder with the pattern; an existing path without a trailing "/" is looked for by its own
  // name inside its parent. An entry is reported when it carries every bit of Attributes and none
  // of NotAttributes (0: no condition). Finished is raised before it returns.
  void SearchFile(const QString& Pathname, qint32 Attributes = 0, qint32 NotAttributes = 0);

  // The pattern matches used by the walk, open for tests and callers:
  // the file system's match: "*" any run, "?" any one character, without regard to case, and a
  // pattern ending in ".*" also takes a name without that extension (so "*.*" takes every name).
  static bool matchesSystemPattern(const QString& name, const QString& pattern);
  // The case-sensitive match: "?" one character, "*" any run, "#" one digit, "[a-z]" one of a
  // list, "[!a-z]" one not in it.
  static bool matchesLikePattern(const QString& name, const QString& pattern);

Q_SIGNALS:
  // A folder about to be listed: no trailing "/" except for the root.
  void CurrentFolder(const QString& FolderPath);
  // One accepted entry: its folder with a trailing "/", its name, its attributes.
  void CurrentFile(const QString& FolderPath, const QString& FileName, qint32 FileAttribute);
  // The end of every search: the number of entries reported and the status.
  void Finished(qint32 FileCount, qint32 Result);
  // An entry that would be reported but whose path is not valid text in the file system's
  // encoding (UTF-8): no program can open it by the text name, so it is told here instead of in
  // CurrentFile and not counted. FolderPath is the folder as text (with replacement characters
  // where its own name is not valid), RawPath the whole path as the file system's bytes.
  void UnreadableName(const QString& FolderPath, const QByteArray& RawPath);
  // An entry that would be reported but whose whole path is longer than the system's path limit
  // (PATH_MAX): no program can open it by its path, so it is told here instead of in CurrentFile
  // and not counted. A folder deeper than the limit is still listed, so its entries are told too.
  void PathTooLong(const QString& FolderPath, const QByteArray& RawPath);
  // A folder the walk reached but could not list (no permission, a disk error): its entries are
  // missing from the search. Reason is the system's ("Permission denied").
  void UnreadableFolder(const QString& FolderPath, const QString& Reason);

private:
  struct Walk;
  bool poll(Walk& walk);
  bool splitPath(const QString& pathname, QString& folder);
  void walkFolder(Walk& walk, const QString& folder, const QByteArray& rawFolder, bool folderIsText);

  bool caseSensitive_ = false;
  bool recursive_ = false;
  bool sameFileSystem_ = false;
  QStringList skipFolders_;
  QString pattern_;
  qint32 attributes_ = 0;
  qint32 notAttributes_ = 0;
  qint32 fileCount_ = 0;
  qint32 status_ = 0;
  qint64 currentFileSize_ = -1;
};
