#pragma once
// File and path helpers shared by the suite's programs. Paths use "/"; a folder path handed
// between modules ends with "/". Text compares are exact and positions count from 1.
// Operations with a failure block report through modGeneral::Report_Error; the others are
// silent and answer the stated result.

#include "core/LibraryDisks.h"

#include <QString>
#include <QStringList>

#include <QVector>

#include <functional>
#include <optional>

class QFileInfo;

namespace modFileFunctions {

// The non-empty lines of the last file read by Read_FileLines, in file order (0-based).
extern QStringList FileLines;
// The non-empty lines of the last file read by Read_FileText, joined without a separator.
extern QString FileText;

// --- existence, names and paths -------------------------------------------------------------

// True only for a regular, visible file with a name and a length above 0: an empty file,
// a hidden file and a folder count as missing.
bool FileExists(const QString& path);
// The same test on a file's info, for callers that read more of it (its size) afterwards:
// one look at the file answers both.
bool FileExists(const QFileInfo& info);
// True when the path names an existing folder (or file).
bool FolderExists(const QString& path);

// Whether a library's file is there (as FileExists), known to be gone, or out of reach for now.
// Gone: the file is missing, empty or not a file, the nearest folder on its path that is there
// can be read, and that folder is on the disk that held the file when it was last seen, known by
// the name that disk tells of itself (librarydisks::sameDisk). Nothing found where the file was
// proves more: a copy, another disk laid out alike or a plain folder carries the same paths.
// Unreachable: the file cannot be looked at (a folder on the way that this user may not enter,
// a link loop, a disk error), the nearest folder on its path that is there cannot be read, or
// the first missing folder on its path is where a disk is mounted (a folder of "/", "/mnt",
// "/media" or "/run/media/<user>"). Away: the folder is there but not on a disk known to be the
// one that held the file (that disk is not mounted, another is mounted in its place, the disk
// there tells no name by which it could be told from it, or the library knows that disk only by
// a slot or a place). UnknownDisk: the folder is there, but the library knows no disk for the
// file (an older library's row). Whether a file that is Unreachable, Away or UnknownDisk is still
// there cannot be told, so its track and the user's statistics must stay. lastDisk is what the
// library keeps of the disk that held the file; without it, the library is asked
// (librarydisks::knownDiskOf). Which rows may go is the library's one judgement (modDB::RowStandings),
// which adds what the music folders tell.
enum class FileReach { Present, Gone, Unreachable, Away, UnknownDisk };
FileReach fileReach(const QString& path);
FileReach fileReach(const QString& path, const librarydisks::KnownDisk& lastDisk);
// Not there now, but not known to be gone either: its track must stay.
inline bool outOfReach(FileReach reach) {
  return reach == FileReach::Unreachable || reach == FileReach::Away || reach == FileReach::UnknownDisk;
}

// The text after the last "/"; empty when there is none or the path ends with one.
QString Get_FileName(const QString& path);
// The path up to and including its last "/"; empty when there is none.
QString Get_FolderPath(const QString& path);
// The last component, a trailing "/" ignored: "/music/abba/" and "/music/abba" give "abba".
QString Get_LastFolderName(const QString& path);
// The root ("/" or a mount point, with a trailing "/") of the volume that holds the path;
// a path that does not exist yet answers for its nearest existing folder. Empty for "".
QString GetDrive(const QString& path);
// The path without its final "/". A path without one comes back unchanged, and "/" stays "/".
QString Remove_LastBackSlash(const QString& path);

// The extension helpers look at the file-name part only: a dot in a folder name never counts.
// The text after the last "." of the file name, in lower case; empty when the name has none.
QString Get_FileExt(const QString& path);
// Position (from 1) in the text of the first "." of the file name; 0 when there is none.
int Get_DotPosition(const QString& name);
// The text before the first "." of the file name (the folder part kept); empty when the name
// has no "." or is empty.
QString Remove_FileExt(const QString& name);
// The name up to and including the first "." of its file name, then the extension. A name
// without "." gets one appended first, and the caller's variable keeps that change.
QString Set_File_Ext(QString& name, const QString& extension);

// The existing entry that the path names when letter case is ignored: the path itself when it
// exists as written, else the entry whose name differs from it in case only (each folder of
// the path is matched the same way). Empty when there is none. For every place where the
// program relies on names being found whatever their case.
QString findIgnoringCase(const QString& path);

// One entry of a folder listing.
struct FolderEntry {
  QString name;
  bool isFolder = false;  // a folder, or a link to one
};
// The entries of a folder ("." and ".." left out), in the order the folder gives them; nothing
// when it cannot be listed. A folder listed before is not read again while it is unchanged: a
// row click looks in the same folders for the cover and the lyrics at every click.
std::optional<QVector<FolderEntry>> listFolder(const QString& folder);

// --- sizes and folder lists ---------------------------------------------------------------

// The size text: "512  Bytes ", "1.5 KB ", "1 MB", "3 GB" (two places at most, halves to even,
// the user's decimal separator). Empty for a negative number.
QString Get_FileSize2(double bytes);
// The size text of the file's length; empty (and reported) when the file cannot be read.
QString GetFileSize(const QString& path);
// The sum of the lengths of the files at positions 1 to the last (position 0 is not counted);
// missing or unreadable files count 0.
double Get_FileSizeArray(const QStringList& paths);
// The visible sub-folders of the folder as folder + name + "/", joined by "|", in listing order.
QString Get_DirList(const QString& folder);

// --- starting programs -----------------------------------------------------------------------

// Opens the target (a path or a web address) with the program associated with it.
void ExecuteFile(const QString& target);
// Starts the program with the file as its one argument, or warns "Cannot Run the Application".
// True when the program was started.
bool ExecuteFileinApp(const QString& programPath, const QString& filePath);
// The same with a switch before the file: the program gets the two arguments leadingSwitch and
// filePath ("/ADD" and the file).
bool ExecuteFileinApp(const QString& programPath, const QString& filePath, const QString& leadingSwitch);
// Why the system would refuse to start the program now, in its own words ("No such file or
// directory", "Permission denied", "Is a directory"); empty when it could, or when none is named.
QString startRefusal(const QString& programPath);

// --- line files and file tests -------------------------------------------------------------

void AppendToFile(const QString& file, const QString& line);
bool Read_FileLines(const QString& file);
bool Read_FileText(const QString& file);
// Non-empty lines at positions 1..n; position 0 stays empty.
bool Read_FileToArray(const QString& file, QStringList& lines);
// Every non-empty entry as one line (CR LF); written to a temporary file and renamed over the
// old one. reason, when given, takes why it was not written.
bool Write_FileLines(const QString& file, const QStringList& lines, QString* reason = nullptr);
// Replaces the first line equal to `line` and rewrites the file without its empty lines.
void RemoveLineFromFile(const QString& file, const QString& line, const QString& replacement = QString());
// True when another process holds an exclusive lock on the file, or it cannot be opened for
// writing (read-only file or medium, missing folder). Never creates the file: a missing file in
// an existing folder is not in use.
bool IsFileInUse(const QString& path);
// Why the file cannot be written now, as an errno: 0 when it can (or, missing, its folder is
// there), EWOULDBLOCK when another process holds a lock on it, else the system's refusal to open
// it for writing (EROFS, EACCES, ENOENT for a missing folder, EISDIR...). Never creates the file.
int writeError(const QString& path);
// Why nothing can be made in the folder now, as an errno; 0 when something can. A disk that
// failed may still be mounted read-write (ext4's "emergency_ro"): only making a file on it shows
// that it takes nothing, so a scratch file is made and removed at once. A folder missing with
// its parents gives 0: nothing says why yet.
int folderWriteError(const QString& folder);

// --- folders from tags -------------------------------------------------------------------------

// The tag values a folder can be named after. The tag engine installs the reader.
struct FolderTagValues {
  QString artist, album, year, genre;
};
struct FolderTagSource {
  // Reads the file's tag; false when it cannot be read.
  std::function<bool(const QString& file, FolderTagValues& values)> readTag;
  // The values the file name gives (artist, album; year and genre when the name has them).
  std::function<FolderTagValues(const QString& file)> parseFileName;
};
void setFolderTagSource(FolderTagSource source);

// A name for one folder or file made from outside text (tags): "/" and NUL replaced by "_",
// "." and ".." refused (empty text). On a FAT, exFAT or NTFS target (strictNames) the
// characters those file systems refuse (control characters and <>:"\|?*) are replaced too,
// and trailing dots and blanks dropped.
QString safeName(const QString& text, bool strictNames);
// True when the folder lies on a file system with the FAT/NTFS naming rules.
bool needsStrictNames(const QString& folder);

// The sub-folder of destination (ending with "/") named after the file's artist (mode 1),
// "artist -  album" (2), year (3) or genre (4), created when missing; empty when there is no
// usable value or the folder cannot be made (reported).
QString Create_Artist_Folders(const QString& mp3File, const QString& destination, int mode);

}  // namespace modFileFunctions

namespace mdlArray {

// The first index whose element equals the value; -1 when none.
template <class List, class T>
int Find_VariantIndex(const List& list, const T& value) {
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list[i] == value) return static_cast<int>(i);
  return -1;
}

// The first index whose element contains the text (exact); -1 when none. An empty element
// never matches.
int Find_StringIndex(const QStringList& list, const QString& text);

// Shell sort with Knuth's gaps, by character codes; descending when asked.
void Sort_StringArray(QStringList& list, bool descending);

}  // namespace mdlArray
