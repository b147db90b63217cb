/*
 * Answers questions about paths, reads and writes line-based text files, and makes the folders
 * that files are sorted into. The path functions mostly work on the text alone, while the tests
 * for presence, disk and write access ask the system. Several functions raise an error inside
 * their own try block, so that the catch reports it and the caller gets an empty or false result
 * instead of an exception. FileLines and FileText are shared results that the next read replaces.
 * The tag reader used for folder names has to be supplied through setFolderTagSource.
 */
#include "core/modFileFunctions.h"

#include "core/LibraryDisks.h"
#include "core/modGeneral.h"
#include "platform/base/Dialogs.h"
#include "platform/base/FileWrite.h"
#include "platform/base/TextFile.h"
#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStorageInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

namespace modFileFunctions {

// Filled by Read_FileLines and also by RemoveLineFromFile, so a caller who needs the lines longer
// has to copy them.
QStringList FileLines;
QString FileText;

namespace {

const QString kModule = QStringLiteral("modFileFunctions");

// A local static is built at first use, so setting the source does not depend on the order in
// which globals are initialised.
FolderTagSource& tagSource() {
  static FolderTagSource source;
  return source;
}

// Start of the file-name part: the position after the last "/".
qsizetype nameStart(const QString& path) { return path.lastIndexOf(u'/') + 1; }

bool isUnknown(const QString& value) {
  return value.isEmpty() || value == QLatin1String("Unknown") || value == QLatin1String("<Unknown>");
}

}  // namespace

bool FileExists(const QString& path) {
  if (path.isEmpty()) return false;
  return FileExists(QFileInfo(path));
}

// Stricter than its name: a hidden file, a folder or a file of zero bytes counts as not there.
bool FileExists(const QFileInfo& info) {
  // isFile first: it fetches the file's metadata once, and exists and size read from it.
  return !info.filePath().isEmpty() && info.isFile() && info.exists() && !info.isHidden() && info.size() > 0;
}

bool FolderExists(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  // The final "/" decides the question: with it the path must be a folder that can be listed and
  // entered, without it any entry will do, a plain file included.
  if (path.endsWith(u'/')) return info.isDir() && info.isReadable() && info.isExecutable();
  return info.exists();
}

namespace {
// Whether folder (no trailing "/") is where disks are mounted: "/x", "/mnt/x", "/media/x",
// "/media/user/x" and "/run/media/user/x".
bool isMountPointPlace(const QString& folder) {
  // "/mnt/x" has two parts and matches, "/mnt/x/music" has three and does not. The folder must not
  // be "/", which has no first part; reachOf returns before it could pass that.
  const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
  if (parts.size() == 1) return true;
  const QString& top = parts.first();
  if (top == QLatin1String("mnt")) return parts.size() == 2;
  if (top == QLatin1String("media")) return parts.size() <= 3;
  return top == QLatin1String("run") && parts.size() == 4 && parts[1] == QLatin1String("media");
}
}  // namespace

namespace {
// A null lastDisk means the disk that held the file is looked up from the path. The checks run
// from cheap to costly, and Gone is held back while a missing disk or a barred folder could
// explain the absence.
FileReach reachOf(const QString& path, const librarydisks::KnownDisk* lastDisk) {
  if (path.isEmpty()) return FileReach::Gone;
  if (FileExists(path)) return FileReach::Present;
  struct stat info {};  // an empty or hidden file, or a folder, is there but no track
  // ENOENT and ENOTDIR say that nothing is there; any other error, such as a refused permission,
  // leaves the question open.
  if (::stat(QFile::encodeName(path).constData(), &info) != 0 && errno != ENOENT && errno != ENOTDIR)
    return FileReach::Unreachable;
  if (!QDir::isAbsolutePath(path)) return FileReach::Gone;
  // Up from the file's folder to the nearest folder that is there.
  QString missing;
  QString folder = QDir::cleanPath(QFileInfo(path).absolutePath());
  while (!QFileInfo(folder).isDir()) {
    if (folder == QLatin1String("/")) return FileReach::Unreachable;
    // Ends as the topmost missing folder. For "/media/user/disk/a/b.mp3" with only "/media/user"
    // there, it is first "/media/user/disk/a", then "/media/user/disk", which is a mount place, so
    // the answer is Unreachable.
    missing = folder;
    folder = QFileInfo(folder).absolutePath();
  }
  const QFileInfo there(folder);
  if (!there.isReadable() || !there.isExecutable()) return FileReach::Unreachable;
  if (!missing.isEmpty() && isMountPointPlace(missing)) return FileReach::Unreachable;
  // The folder is there: the file is gone only when the folder is on the disk that held it,
  // known by what that disk says of itself. Something else at the file's name (an empty file, a
  // folder) tells no more than a copy would: it is the disk there that decides.
  const librarydisks::KnownDisk held = lastDisk ? *lastDisk : librarydisks::knownDiskOf(path);
  // Without an identity for the old disk there is nothing to compare, so this comes before any
  // look at the disk now there.
  if (held.identity.isEmpty()) return FileReach::UnknownDisk;
  if (librarydisks::diskOf(folder).identity.isEmpty()) return FileReach::Unreachable;
  // The same disk without the file means it is gone; another disk in that place means its own disk
  // is away.
  return librarydisks::sameDisk(held, folder) ? FileReach::Gone : FileReach::Away;
}
}  // namespace

FileReach fileReach(const QString& path) { return reachOf(path, nullptr); }

FileReach fileReach(const QString& path, const librarydisks::KnownDisk& lastDisk) { return reachOf(path, &lastDisk); }

QString Get_FileName(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  // The path needs a "/": a bare "song.mp3" gives empty text, not the name.
  return slash < 0 ? QString() : path.mid(slash + 1);
}

QString Get_FolderPath(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? QString() : path.left(slash + 1);
}

QString Get_LastFolderName(const QString& path) {
  if (path.size() < 2) return {};
  // Searching from the last character but one skips a final "/": "/music/rock/" gives "rock". A
  // path without the final "/" gives its last part, even if that is a file.
  const qsizetype slash = path.lastIndexOf(u'/', path.size() - 2);
  if (slash < 0) return {};
  QString last = path.mid(slash + 1);
  last.remove(u'/');
  return last;
}

QString GetDrive(const QString& path) {
  try {
    if (path.isEmpty()) return {};
    // The path may not exist yet, so the walk goes up to the nearest entry that does and asks for
    // the volume of that one.
    QString probe = QFileInfo(path).absoluteFilePath();
    while (!QFileInfo::exists(probe) && probe.size() > 1) probe = QFileInfo(probe).absolutePath();
    const QStorageInfo volume(probe);
    QString root = volume.isValid() ? volume.rootPath() : QStringLiteral("/");
    if (!root.endsWith(u'/')) root += u'/';
    return root;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("GetDrive"), kModule);
    return {};
  }
}

QString Remove_LastBackSlash(const QString& path) {
  try {
    // Empty text counts as a wrong call: it is reported by the catch below, and the caller gets
    // empty text back.
    if (path.isEmpty()) vb::raise(vb::ErrIllegalCall);
    if (path == QLatin1String("/") || !path.endsWith(u'/')) return path;
    return path.left(path.size() - 1);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Remove_LastBackSlash"), kModule);
    return {};
  }
}

QString Get_FileExt(const QString& path) {
  const qsizetype start = nameStart(path);
  const qsizetype dot = path.lastIndexOf(u'.');
  // A dot before the name belongs to a folder, so "/a.b/song" has no extension. No dot at all
  // gives -1, which is below any start.
  if (dot < start) return {};
  return path.mid(dot + 1).toLower();
}

// Counts from 1, with 0 for no dot, and takes the first dot of the name, whereas Get_FileExt takes
// the last. "/m/a.b.mp3" gives 5.
int Get_DotPosition(const QString& name) {
  const qsizetype dot = name.indexOf(u'.', nameStart(name));
  return dot < 0 ? 0 : static_cast<int>(dot + 1);
}

QString Remove_FileExt(const QString& name) {
  const int dot = Get_DotPosition(name);
  // "/m/a.b.mp3" becomes "/m/a", cut at the first dot. A name without a dot gives empty text, not
  // the name itself.
  return dot == 0 ? QString() : name.left(dot - 1);
}

QString Set_File_Ext(QString& name, const QString& extension) {
  // The added dot stays in the caller's text, while the extension appears only in the result. The
  // extension is given without its dot: "/m/a" with "wav" returns "/m/a.wav".
  if (Get_DotPosition(name) == 0) name += u'.';
  return name.left(Get_DotPosition(name)) + extension;
}

namespace {

// Whether the path names an entry as written (a link by what it points to); the plain system
// call, as a row click asks this several times.
bool existsAsWritten(const QString& path) { return ::access(QFile::encodeName(path).constData(), F_OK) == 0; }

// findIgnoringCase for a path already known not to exist as written.
QString findMissingIgnoringCase(const QString& path) {
  // A final "/" is taken off for the search and put back on the result, so folder paths keep their
  // form through the recursion.
  const bool trailing = path.endsWith(u'/') && path.size() > 1;
  const QString bare = trailing ? path.left(path.size() - 1) : path;
  const qsizetype slash = bare.lastIndexOf(u'/');
  const QString name = bare.mid(slash + 1);
  // The root has no name to look for; this also ends the recursion.
  if (name.isEmpty()) return {};
  QString folder = slash < 0 ? QString() : bare.left(slash + 1);
  // Names only, unsorted and straight from the directory: a look-up must not cost a look at
  // every file of a large folder (a row click asks for several). The listing's own look at the
  // folder tells whether it is there as written; only a folder that is not is looked for
  // ignoring case.
  auto entries = listFolder(folder.isEmpty() ? QStringLiteral(".") : folder);
  // A folder that exists but cannot be listed is not searched for under another spelling.
  if (!entries && !folder.isEmpty() && !existsAsWritten(folder)) {
    // Each level corrects its parent first: "/music/rock/a.mp3" asks for "/music/rock/", which
    // asks for "/music/", and the stored spellings come back from the top down.
    folder = findMissingIgnoringCase(folder);
    if (folder.isEmpty()) return {};
    if (!folder.endsWith(u'/')) folder += u'/';
    entries = listFolder(folder);
  }
  // Of two entries that differ only in case, the first by name wins, as in a sorted listing.
  QString found;
  if (entries)
    for (const FolderEntry& entry : *entries)
      if (entry.name.compare(name, Qt::CaseInsensitive) == 0 && (found.isEmpty() || entry.name < found))
        found = entry.name;
  if (found.isEmpty()) return {};
  return folder + found + (trailing ? QStringLiteral("/") : QString());
}

}  // namespace

namespace {

// A directory's entries with the marks that show whether they still hold: device and inode for the
// same folder, both times for unchanged content.
struct Listing {
  QString folder;
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{}, changed{};
  QVector<FolderEntry> entries;
};

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

std::optional<QVector<FolderEntry>> listFolder(const QString& folder) {
  // A few folders per thread, the oldest replaced first.
  thread_local Listing kept[4];
  // The slot to fill next. Like the listings it belongs to one thread, so no lock is needed.
  thread_local int next = 0;
  const QByteArray native = QFile::encodeName(folder);
  struct stat info {};
  // The times are taken before the entries are read. A change during the reading then shows as
  // different times at the next call, and the stale listing is not used.
  if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  for (const Listing& listing : kept)
    if (!listing.folder.isEmpty() && listing.folder == folder && listing.device == info.st_dev &&
        listing.inode == info.st_ino && sameTime(listing.modified, info.st_mtim) && sameTime(listing.changed, info.st_ctim))
      return listing.entries;
  DIR* dir = ::opendir(native.constData());
  if (!dir) return std::nullopt;
  QVector<FolderEntry> entries;
  while (const dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    bool isFolder = e->d_type == DT_DIR;
    // The entry type is the link's own for a link and may be unknown on some file systems. The
    // look-up follows links, so a link to a folder counts as a folder and a broken one does not.
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat target {};
      isFolder = ::fstatat(::dirfd(dir), e->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
    }
    entries.push_back({QFile::decodeName(e->d_name), isFolder});
  }
  ::closedir(dir);
  // Kept only when the folder's times were two seconds old at the look: a change within the file
  // system's time steps (two seconds on FAT) could otherwise leave them as they were.
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  if (info.st_mtim.tv_sec + 2 <= now.tv_sec && info.st_ctim.tv_sec + 2 <= now.tv_sec) {
    Listing& slot = kept[next];
    // Runs 0, 1, 2, 3 and back to 0, so the slot filled longest ago is replaced.
    next = (next + 1) % 4;
    slot = {folder, info.st_dev, info.st_ino, info.st_mtim, info.st_ctim, entries};
  }
  return entries;
}

QString findIgnoringCase(const QString& path) {
  if (path.isEmpty()) return {};
  if (existsAsWritten(path)) return path;
  return findMissingIgnoringCase(path);
}

QString Get_FileSize2(double bytes) {
  try {
    // The bounds are inclusive and meet for whole numbers of bytes; a negative size fits no unit
    // and gives empty text.
    struct Unit {
      double low, high, divisor;
      const char* text;
    };
    static const Unit units[] = {
        {0, 1023, 1, "  Bytes "},
        {1024, 1048575, 1024, " KB "},
        {1048576, 1073741823, 1048576, " MB"},
        {1073741824, 1e300, 1073741824, " GB"},
    };
    for (const Unit& unit : units) {
      if (bytes < unit.low || bytes > unit.high) continue;
      // Two decimals are kept: 1536 bytes / 1024 * 100 is 150, which divided by 100 shows as 1.5
      // in the KB unit.
      const double shown = vb::roundHalfEven(bytes / unit.divisor * 100.0) / 100.0;
      QString number = vb::numberText(shown);
      number.replace(u'.', QLocale::system().decimalPoint());
      return number + QLatin1String(unit.text);
    }
    return {};
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Get_FileSize2"), kModule);
    return {};
  }
}

QString GetFileSize(const QString& path) {
  try {
    const QFileInfo info(path);
    if (!info.isFile()) vb::raise(vb::ErrFileNotFound);
    return Get_FileSize2(static_cast<double>(info.size()));
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("GetFileSize"), kModule);
    return {};
  }
}

double Get_FileSizeArray(const QStringList& paths) {
  double total = 0;
  // Entry 0 is skipped, because these lists count from 1, as those of Read_FileToArray do.
  for (qsizetype i = 1; i < paths.size(); ++i) {
    const QFileInfo info(paths[i]);
    if (!paths[i].isEmpty() && info.isFile()) total += static_cast<double>(info.size());
  }
  return total;
}

QString Get_DirList(const QString& folder) {
  try {
    QStringList found;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
      it.next();
      // The folder must come with its final "/", since the names are put straight behind it. The
      // result reads like "/m/a/|/m/b/".
      found.append(folder + it.fileName() + u'/');
    }
    return found.join(u'|');
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Get_DirList"), kModule);
    return {};
  }
}

void ExecuteFile(const QString& target) {
  // A web address or a local path; never through a shell.
  const QUrl url = QUrl::fromUserInput(target, QDir::currentPath(), QUrl::AssumeLocalFile);
  if (!url.isValid() || !QDesktopServices::openUrl(url)) {
    // The shared error object holds the failure only for the report and is cleared again, so later
    // code does not take it for its own.
    vb::Err().Number = vb::ErrFileNotFound;
    vb::Err().Description = QStringLiteral("Cannot open ") + target;
    modGeneral::Report_Error(vb::Err().Description);
    vb::Err().Clear();
  }
}

bool ExecuteFileinApp(const QString& programPath, const QString& filePath) {
  return ExecuteFileinApp(programPath, filePath, QString());
}

bool ExecuteFileinApp(const QString& programPath, const QString& filePath, const QString& leadingSwitch) {
  try {
    // FileExists also turns away a program file that is hidden or empty.
    if (programPath.isEmpty() || !FileExists(programPath)) {
      ui::msgBox(QStringLiteral("Cannot Run the Application ") + QStringLiteral("\r\n") + programPath,
                 modGeneral::ProgramTitle(), ui::Icon::Warning);
      return false;
    }
    // Each argument is handed over separately, so a path with blanks needs no quotes.
    const QStringList arguments = leadingSwitch.isEmpty() ? QStringList{filePath} : QStringList{leadingSwitch, filePath};
    if (!QProcess::startDetached(programPath, arguments)) vb::raise(vb::ErrFileNotFound);
    return true;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("ExecuteFileinApp"), kModule);
    return false;
  }
}

QString startRefusal(const QString& programPath) {
  if (programPath.isEmpty()) return {};
  if (::access(QFile::encodeName(programPath).constData(), X_OK) != 0) return base::errnoText(errno);
  // Execute permission on a folder means it may be entered, so a folder passes the test above and
  // has to be refused here.
  if (QFileInfo(programPath).isDir()) return base::errnoText(EISDIR);
  return {};
}

void AppendToFile(const QString& file, const QString& line) {
  try {
    if (!textfile::appendLine(file, line)) vb::raise(vb::ErrPathNotFound);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("AppendToFile"), kModule);
  }
}

// Blank lines are dropped, so an index in FileLines need not match the line's place in the file.
// After a failed read the list is empty.
bool Read_FileLines(const QString& file) {
  FileLines.clear();
  QStringList lines;
  if (!textfile::readLines(file, lines)) return false;
  for (const QString& line : lines)
    if (!line.isEmpty()) FileLines.append(line);
  return true;
}

bool Read_FileText(const QString& file) {
  FileText.clear();
  QStringList lines;
  if (!textfile::readLines(file, lines)) return false;
  // The lines are joined with nothing between them, so the line breaks are lost.
  FileText = lines.join(QString());
  return true;
}

bool Read_FileToArray(const QString& file, QStringList& lines) {
  lines.clear();
  QStringList read;
  if (!textfile::readLines(file, read)) return false;
  // An empty entry takes index 0 so that the lines start at 1: a file with "a" and "b" gives three
  // entries. After a failed read even this entry is absent.
  lines.append(QString());
  for (const QString& line : read)
    if (!line.isEmpty()) lines.append(line);
  return true;
}

bool Write_FileLines(const QString& file, const QStringList& lines, QString* reason) {
  QStringList kept;
  for (const QString& line : lines)
    if (!line.isEmpty()) kept.append(line);
  return textfile::writeLines(file, kept, reason);
}

void RemoveLineFromFile(const QString& file, const QString& line, const QString& replacement) {
  try {
    if (!Read_FileLines(file)) return;
    const qsizetype at = FileLines.indexOf(line);
    // Only the first line equal to the whole text is replaced. An empty replacement deletes it, as
    // Write_FileLines leaves empty lines out.
    if (at >= 0) FileLines[at] = replacement;
    // The file is rewritten even when the line was not found, which also drops its blank lines.
    if (!Write_FileLines(file, FileLines)) vb::raise(vb::ErrPathFileAccess);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("RemoveLineFromFile"), kModule);
  }
}

int writeError(const QString& path) {
  if (path.isEmpty()) return ENOENT;
  const QFileInfo info(path);
  // A file not yet made can be written as long as its folder is there.
  if (!info.exists()) return QFileInfo(info.absolutePath()).isDir() ? 0 : ENOENT;
  if (info.isDir()) return EISDIR;
  if (!info.isFile()) return EINVAL;
  // Opened without O_CREAT or O_TRUNC, so the test neither makes the file nor changes its content.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;  // read-only file or medium, no permission, a program running from it
  int error = 0;
  // Asks without waiting; a lock that is granted is given back at once, as only the answer
  // matters.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = EWOULDBLOCK;
  } else {
    ::flock(fd, LOCK_UN);
    // Record locks are a separate kind that flock does not show on Linux. F_GETLK takes no lock:
    // it sets l_type to F_UNLCK when nothing stands in the way, and the zero length covers the
    // whole file.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) error = EWOULDBLOCK;
  }
  ::close(fd);
  return error;
}

bool IsFileInUse(const QString& path) { return writeError(path) != 0; }

// Returns an error number only when it explains why nothing can be made here; 0 also stands for an
// empty or missing folder.
int folderWriteError(const QString& folder) {
  if (folder.isEmpty()) return 0;
  if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
    const int err = errno;
    return err == ENOENT || err == ENOTDIR ? 0 : err;
  }
  // Permission bits alone do not prove that a file can be made, so one is. The process number
  // keeps two running programs from meeting at the same name, and O_EXCL keeps an existing file
  // untouched.
  const QByteArray scratch =
      QFile::encodeName(folder + QStringLiteral("/.vexo-write-check-") + QString::number(::getpid()));
  const int fd = ::open(scratch.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    ::unlink(scratch.constData());
    return 0;
  }
  // A check that met its own leftover gives no reason.
  return errno == EEXIST || errno == ENOENT || errno == ENOTDIR ? 0 : errno;
}

void setFolderTagSource(FolderTagSource source) { tagSource() = std::move(source); }

QString safeName(const QString& text, bool strictNames) {
  QString name = text;
  for (QChar& c : name) {
    // These two cannot stand in a Linux file name, so they are replaced even without strict names:
    // "A/B" becomes "A_B".
    if (c == u'/' || c.unicode() == 0) c = u'_';
    else if (strictNames && (c.unicode() < 32 || QStringView(u"<>:\"\\|?*").contains(c))) c = u'_';
  }
  // Final dots and blanks go after the replacing, so "What?.." becomes "What_".
  if (strictNames) {
    while (!name.isEmpty() && (name.endsWith(u'.') || name.endsWith(u' '))) name.chop(1);
  }
  // "." and ".." would name the folder itself or its parent; empty text tells the caller there is
  // no usable name.
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return {};
  return name;
}

bool needsStrictNames(const QString& folder) {
  // The folder may still have to be made, so the nearest existing one above it decides: "/a/b/" is
  // followed by "/a/". A relative path can run out, which gives false.
  QString probe = folder;
  while (!probe.isEmpty() && !QFileInfo::exists(probe)) probe = Get_FolderPath(Remove_LastBackSlash(probe));
  if (probe.isEmpty()) return false;
  // File systems of Windows origin refuse characters that Linux allows; "fuseblk" is the type that
  // NTFS shows when mounted through FUSE.
  const QByteArray type = QStorageInfo(probe).fileSystemType().toLower();
  return type == "vfat" || type == "msdos" || type == "exfat" || type == "ntfs" || type == "ntfs3" ||
         type == "fuseblk";
}

// Returns the folder with its final "/", or empty text when no usable value is found or the folder
// cannot be made. The destination must end with "/" and exist, as only one level is made.
QString Create_Artist_Folders(const QString& mp3File, const QString& destination, int mode) {
  try {
    // Modes 1 to 4 choose artist, artist with album, year and genre; any other mode gives empty
    // text and so no folder.
    auto pick = [mode](const FolderTagValues& v, bool fromTag) -> QString {
      switch (mode) {
        case 1: return modGeneral::Clean_FileName(v.artist);
        case 2: {
          const QString artist = modGeneral::Clean_FileName(v.artist);
          const QString album = modGeneral::Clean_FileName(v.album);
          // Values parsed from the file name give the album alone in mode 2; the artist is put in
          // front only for values from the tag.
          if (!fromTag) return album;
          return (!album.isEmpty() && !artist.isEmpty()) ? artist + QStringLiteral(" -  ") + album : artist;
        }
        case 3: return modGeneral::Clean_FileName(v.year);
        case 4: return modGeneral::Clean_FileName(v.genre);
        default: return {};
      }
    };
    const FolderTagSource& source = tagSource();
    QString value;
    FolderTagValues values;
    if (source.readTag && source.readTag(mp3File, values)) value = pick(values, true);
    // The file name is asked only when the tag is unreadable or its value is empty or unknown.
    if (isUnknown(value) && source.parseFileName) value = pick(source.parseFileName(mp3File), false);
    value = modGeneral::Clean_FileName(value);
    if (isUnknown(value)) return {};

    const QString name = safeName(value, needsStrictNames(destination));
    if (name.isEmpty()) return {};
    const QString folder = destination + name + u'/';
    if (!FolderExists(folder)) {
      if (!QDir().mkdir(Remove_LastBackSlash(folder))) {
        // mkdir gives only true or false, so the reason is sought afterwards; if none is found,
        // ENOENT stands in for it.
        const int error = folderWriteError(destination);
        vb::raise(vb::ErrPathNotFound, folder + QStringLiteral(": ") + base::errnoText(error != 0 ? error : ENOENT), folder);
      }
      base::madeFile(Remove_LastBackSlash(folder));
    }
    return folder;
  } catch (...) {
    // Moves the exception into the shared error object, from which the report text is then built;
    // the file's name is added to tell which one failed.
    vb::captureCurrentException();
    modGeneral::Report_Error(vb::errorText(QStringLiteral("Create_Artist_Folders"), kModule) + QStringLiteral("\r\n") +
                             mp3File);
    vb::Err().Clear();
    return {};
  }
}

}  // namespace modFileFunctions

namespace mdlArray {

int Find_StringIndex(const QStringList& list, const QString& text) {
  for (qsizetype i = 0; i < list.size(); ++i)
    if (!list[i].isEmpty() && list[i].contains(text)) return static_cast<int>(i);
  return -1;
}

// A Shell sort in place: entries a gap apart are put in order, with the gap shrinking to 1.
// Comparison is by character code, so "Z" comes before "a".
void Sort_StringArray(QStringList& list, bool descending) {
  const qsizetype n = list.size();
  if (n < 2) return;
  qsizetype h = 1;
  while (h <= n) h = 3 * h + 1;
  do {
    // The gaps follow 1, 4, 13: for ten entries h has grown to 13, and the passes use 4 and then
    // 1. The last pass, with gap 1, completes the order.
    h /= 3;
    for (qsizetype i = h; i < n; ++i) {
      // The entry is lifted out, and larger ones (smaller when descending) move up by h until its
      // place is free.
      QString t = std::move(list[i]);
      qsizetype j = i;
      while (true) {
        const bool greater = QString::compare(list[j - h], t, Qt::CaseSensitive) > 0;
        if (greater == descending) break;
        list[j] = std::move(list[j - h]);
        j -= h;
        // Stops at the front of the chain, before the next comparison would read below index 0.
        if (j - h < 0) break;
      }
      list[j] = std::move(t);
    }
  } while (h > 1);
}

}  // namespace mdlArray
