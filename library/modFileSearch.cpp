#include "library/modFileSearch.h"

#include "core/AppGlobals.h"
#include "core/LibraryDisks.h"
#include "core/DataFolder.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "core/modLog.h"
#include "platform/db/BatchWrites.h"
#include "platform/db/RowCursor.h"
#include "library/ScanProgress.h"
#include "library/ValueListCaches.h"
#include "core/cDirEx.h"
#include "library/modDB.h"
#include "library/modDB_Caches.h"
#include "library/modDB_Disks.h"
#include "library/modDB_Moods.h"
#include "library/modDB_Scan.h"
#include "library/modDB_Tracks.h"
#include "library/RowStandings.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"
#include "tags/clsID3.h"
#include "tags/modID3v2Tags.h"
#include "tags/modMp3.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QDateTime>
#include <QLocale>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QTime>

#include <climits>

namespace modFileSearch {

QStringList FoundFiles{QString()};
int FoundCount = 0;
int SkippedCount = 0;
int SkippedNotUtf8 = 0;
int SkippedTooLong = 0;
int NotAddedCount = 0;
QString NotAddedReason;

namespace {

// Says when a loop over many files should next show progress or let window events run: at its
// first question, then once the interval has passed. Each such round costs far more than a
// file of a scan that finds nothing to do.
class Pacer {
public:
  explicit Pacer(qint64 intervalMs) : intervalMs_(intervalMs) {}
  bool due() {
    if (since_.isValid() && since_.elapsed() < intervalMs_) return false;
    since_.start();
    return true;
  }

private:
  qint64 intervalMs_;
  QElapsedTimer since_;
};

// Files that cannot be opened by their paths, by the folder that holds them, since the tallies
// were emptied: names that are not valid UTF-8, and paths longer than the system's limit.
QMap<QString, int> unreadableByFolder;
QMap<QString, int> tooLongByFolder;

QStringList startupNotices;

// The highest row id this program has listed, from its start-up scan or its last Check For
// NewFiles; rows above it were added by another program since (another user's vexo2 on a shared
// library, disctally). -1 before the first.
qint64 listedUpToId = -1;

qint64 highestRowId() {
  db::Recordset rs = modDB::MusicDB.openRecordset(QStringLiteral("select max(id) from mytable"));
  return rs.eof() || rs.value(0).isNull() ? 0 : rs.value(0).toLongLong();
}

int rowsAbove(qint64 id) {
  db::Recordset rs = modDB::MusicDB.openRecordset(QStringLiteral("select count(*) from mytable where id > ") +
                                                  QString::number(id));
  return rs.eof() ? 0 : rs.value(0).toInt();
}

// A notice of the scan for the user: the status bar and a line of the log.
void tellScanNotice(const QString& text) {
  if (app::MainWindowLoaded) {
    modGeneral::Set_StatusText(text);
  } else {
    startupNotices.append(text);
  }
  modGeneral::logError(text);
}

QString filesText(int n) { return QString::number(n) + (n == 1 ? QStringLiteral(" file") : QStringLiteral(" files")); }

// A line of the log for each folder with its count of files.
void logByFolder(const QMap<QString, int>& byFolder) {
  for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it)
    modLog::Write_ErrorLog(QStringLiteral("  ") + QString::number(it.value()) + QStringLiteral(" in ") + it.key());
}

// Tells how many files of the music folder were skipped for one reason, with the folders that
// hold them in the log; adds them to tally.
void tellSkipped(const QMap<QString, int>& byFolder, const QString& musicFolder, const QString& reason, int& tally) {
  int total = 0;
  for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) total += it.value();
  if (total == 0) return;
  SkippedCount += total;
  tally += total;
  tellScanNotice(filesText(total) + QStringLiteral(" skipped in ") + musicFolder + reason);
  logByFolder(byFolder);
}

// Why a file was skipped: its path is ..., its name is ...
QString pathLimitText() {
  return QStringLiteral("longer than the system allows (") + QString::number(PATH_MAX - 1) + QStringLiteral(" bytes)");
}
QString notUtf8Text() { return QStringLiteral("not valid UTF-8"); }

void tellUnopenableFiles(const QString& musicFolder) {
  tellSkipped(unreadableByFolder, musicFolder,
              QStringLiteral(": the name is ") + notUtf8Text() + QStringLiteral(" and cannot be opened"), SkippedNotUtf8);
  tellSkipped(tooLongByFolder, musicFolder,
              QStringLiteral(": the path is ") + pathLimitText() + QStringLiteral(" and cannot be opened"), SkippedTooLong);
}

QString offlineText(const QStringList& folders) {
  return (folders.size() == 1 ? QStringLiteral("Music folder looks offline, its tracks are kept: ")
                              : QStringLiteral("Music folders look offline, their tracks are kept: ")) +
         folders.join(QStringLiteral(", "));
}

QString awayText(int n) {
  return filesText(n) + (n == 1 ? QStringLiteral(" of the library is on a disk that is not mounted, its track is kept")
                                : QStringLiteral(" of the library are on a disk that is not mounted, their tracks are kept"));
}

// Kept files whose disk cannot be told from the one mounted where it was: that disk may be the
// one, so it is not said to be away.
QString untoldText(int n) {
  return filesText(n) + (n == 1 ? QStringLiteral(" of the library is missing from a disk that cannot be told from the one that held it, its track is kept")
                                : QStringLiteral(" of the library are missing from a disk that cannot be told from the one that held them, their tracks are kept"));
}

QString unknownDiskText(int n) {
  return filesText(n) + (n == 1 ? QStringLiteral(" of the library is missing and the disk that held it is not known, its track is kept")
                                : QStringLiteral(" of the library are missing and the disk that held them is not known, their tracks are kept"));
}

// The new files a scan found and could not store: the count and the reason.
QString notAddedText(int n, const QString& why) {
  return QString::number(n) + (n == 1 ? QStringLiteral(" new file was") : QStringLiteral(" new files were")) +
         QStringLiteral(" not added to the library: ") + why + u'.';
}

// Where the kept tracks are, with their counts, and how to let them go: "(at /mnt/usb/: 20)".
QString placesText(const QMap<QString, int>& byPlace, const QString& lead) {
  if (byPlace.isEmpty()) return {};
  constexpr int kShown = 3;
  QStringList places;
  for (auto it = byPlace.cbegin(); it != byPlace.cend() && places.size() < kShown; ++it)
    places << it.key() + QStringLiteral(": ") + QString::number(it.value());
  if (byPlace.size() > kShown) places << QStringLiteral("and ") + QString::number(byPlace.size() - kShown) + QStringLiteral(" more");
  return QStringLiteral(" (") + lead + places.join(QStringLiteral(", ")) +
         QStringLiteral("; Tools > Remove Kept Tracks lets them go)");
}

// The kept files of disks that are away, told by what stands where each disk was last mounted:
// nothing, or a disk told by its name to be another (the disk is not mounted), or a disk that
// cannot be told from it. The texts for n such files (those not among files are told as on a disk
// that is not mounted), and every place with its count of files for the log.
struct AwayTold {
  QStringList texts;
  QMap<QString, int> byPlace;
};
AwayTold awayTold(int n, const QStringList& files) {
  QMap<QString, int> notMounted, untold;
  QHash<QString, librarydisks::AtPlace> judged;  // by identity and place
  int untoldCount = 0;
  AwayTold told;
  for (const QString& file : files) {
    const modDB::KnownDisk disk = modDB::Get_FileDisk(file);
    const QString key = disk.identity + u'\n' + disk.mountPoint;
    auto at = judged.constFind(key);
    if (at == judged.cend()) at = judged.insert(key, librarydisks::atPlace(disk));
    const bool cannotTell = *at == librarydisks::AtPlace::Untold;
    ++(cannotTell ? untold : notMounted)[disk.mountPoint];
    if (cannotTell) ++untoldCount;
    ++told.byPlace[disk.mountPoint];
  }
  if (n > untoldCount) told.texts << awayText(n - untoldCount) + placesText(notMounted, QStringLiteral("last mounted at "));
  if (untoldCount > 0) told.texts << untoldText(untoldCount) + placesText(untold, QStringLiteral("mounted at "));
  return told;
}
// The folders of the files whose disk is not known, with their counts of files.
QMap<QString, int> folderPlaces(const QStringList& files) {
  QMap<QString, int> byFolder;
  for (const QString& file : files) ++byFolder[modFileFunctions::Get_FolderPath(file)];
  return byFolder;
}
QString unknownDiskWhere(const QStringList& files) { return placesText(folderPlaces(files), QStringLiteral("in ")); }

QString unreachableText(int n) {
  return filesText(n) + (n == 1 ? QStringLiteral(" of the library could not be reached, its track is kept")
                                : QStringLiteral(" of the library could not be reached, their tracks are kept"));
}

// What the scan found out about the library's files besides the new ones: the status bar and
// the log.
void tellLibraryNotices(const ScanDifference& difference) {
  if (!difference.offlineFolders.isEmpty()) tellScanNotice(offlineText(difference.offlineFolders));
  if (difference.away > 0) {
    const AwayTold away = awayTold(difference.away, difference.awayFiles);
    for (const QString& text : away.texts) tellScanNotice(text);
    // The log names each disk that is away (where it was last mounted) with its count of files.
    logByFolder(away.byPlace);
  }
  if (difference.unknownDisk > 0) {
    tellScanNotice(unknownDiskText(difference.unknownDisk) + unknownDiskWhere(difference.unknownDiskFiles));
    logByFolder(folderPlaces(difference.unknownDiskFiles));
  }
  if (difference.unreachable == 0) return;
  tellScanNotice(unreachableText(difference.unreachable));
  QMap<QString, int> byFolder;
  for (const QString& file : difference.unreachableFiles) ++byFolder[modFileFunctions::Get_FolderPath(file)];
  logByFolder(byFolder);
}

void emptyFoundFiles() {
  FoundFiles = QStringList{QString()};
  FoundCount = 0;
}

// "hh:mm:ss" of a duration's time of day; whole days are dropped.
QString estimateText(qint64 milliseconds) {
  const qint64 secondsOfDay = (milliseconds / 1000) % 86400;
  return QTime(0, 0).addSecs(static_cast<int>(secondsOfDay)).toString(QStringLiteral("hh:mm:ss"));
}


// The file column of every row, one call each.
template <class Visit>
void forEachLibraryFile(Visit visit) {
  // Stepped, each path read straight from the statement: no copy of the column is made first.
  db::RowCursor rs = modDB::MusicDB.readRows(QStringLiteral("select file from mytable"));
  while (rs.next()) visit(rs.isNull(0) ? QString() : rs.text(0));
}

// Whether the library has a row for exactly this path.
bool rowOfFile(const QString& file) {
  try {
    db::RowCursor row = modDB::MusicDB.readRows(QStringLiteral("select id from mytable where file = ?1"), {file});
    return row.next();
  } catch (...) {
    vb::Err().Clear();
    return false;
  }
}

QSet<QString> libraryFiles() {
  QSet<QString> files;
  files.reserve(modDB::Get_RecordCount());
  forEachLibraryFile([&files](QString file) { files.insert(std::move(file)); });
  return files;
}

}  // namespace

cDirEx& DirEx() {
  // Lives until the program ends, like the main window that owns it.
  static cDirEx* walker = [] {
    auto* w = new cDirEx;
    QObject::connect(w, &cDirEx::CurrentFolder, &DirEx_CurrentFolder);
    QObject::connect(w, &cDirEx::CurrentFile, &DirEx_CurrentFile);
    QObject::connect(w, &cDirEx::Finished, &DirEx_Finished);
    QObject::connect(w, &cDirEx::UnreadableName, [](const QString& folder, const QByteArray&) {
      ++unreadableByFolder[folder];
    });
    QObject::connect(w, &cDirEx::PathTooLong, [](const QString& folder, const QByteArray&) { ++tooLongByFolder[folder]; });
    return w;
  }();
  return *walker;
}

int SearchForFiles(const QString& folder, const QString& pattern, bool appendMode, bool recursive) {
  if (appendMode) emptyFoundFiles();
  modGeneral::Set_StatusText(QStringLiteral("Searching..."));
  QString start = folder;
  if (!start.isEmpty() && !start.endsWith(u'/')) start += u'/';
  cDirEx& walker = DirEx();
  walker.RecursiveSearch(recursive);
  walker.SearchFile(start + pattern);
  return FoundCount;
}

void DirEx_CurrentFile(const QString& FolderPath, const QString& FileName, qint32 FileAttribute) {
  // Made at its full length at once: one allocation per file found.
  QString path;
  path.reserve(FolderPath.size() + FileName.size());
  path.append(FolderPath).append(FileName);
  try {
    // The walker's own look at the entry answers the file test (a regular file, not hidden, not
    // empty) without a second look at the disk; anything but a regular file is asked the usual way.
    const qint64 size = DirEx().CurrentFileSize();
    const bool exists = size >= 0 ? size > 0 && (FileAttribute & cDirEx::AttrHidden) == 0
                                  : modFileFunctions::FileExists(path);
    if (exists) {
      // Every splash text lets window events run: the latest file found is shown every 50 ms,
      // not once per file, so a walk of thousands of files costs the walk.
      static Pacer splashPacer(50);
      if (!app::MainWindowLoaded && splashPacer.due()) modGeneral::Set_SplashStatus(QStringLiteral("Found : ") + path);
      ++FoundCount;
      FoundFiles.append(path);
    }
  } catch (...) {
    vb::captureCurrentException();
    modGeneral::Report_Error(QStringLiteral("DirEx_CurrentFile() ") + vb::Err().Description);
    vb::Err().Clear();
  }
}

void DirEx_CurrentFolder(const QString& /*FolderPath*/) {}

void DirEx_Finished(qint32 /*FileCount*/, qint32 Result) {
  if (Result == cDirEx::StatusPathMissing) {
    ui::msgBox(QStringLiteral("Path name does not exist."), modGeneral::ProgramTitle());
  } else if (Result == cDirEx::StatusError) {
    ui::msgBox(QStringLiteral("Search did not finish due to error."), modGeneral::ProgramTitle());
  }
}

int Get_ExistingFiles(const QStringList& folders) {
  try {
    emptyFoundFiles();
    SkippedCount = SkippedNotUtf8 = SkippedTooLong = 0;
    for (const QString& folder : folders) {
      if (library::scanStopRequested()) break;
      unreadableByFolder.clear();
      tooLongByFolder.clear();
      SearchForFiles(folder, QStringLiteral("*.mp3"));
      tellUnopenableFiles(folder);
      if (modGeneral::Get_RandomNumber(20, 1) == 2) {
        modGeneral::Set_SplashStatus(QStringLiteral("Searching Music Folder(s) ") + folder + QStringLiteral("  Found: ") +
                                     QString::number(FoundCount));
      }
    }
    return FoundCount;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Get_ExistingFiles"), QStringLiteral("modFileSearch"));
    return 0;
  }
}

namespace {
// A text of 1 to 4 ASCII digits, as nearly every tag writes its year and track number: its value,
// which the general number conversion gives too, at a fraction of its cost. -1 for anything else.
int plainDigits(QStringView text) {
  if (text.isEmpty() || text.size() > 4) return -1;
  int value = 0;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}
}  // namespace

int yearOfTag(const QString& yearText, int currentYear) {
  if (yearText.size() == 4) {
    if (const int year = plainDigits(yearText); year >= 0) return year;
  }
  QString y = yearText;
  y.remove(u' ');
  if (y.size() != 4 || !vb::IsNumeric(y)) return currentYear;
  try {
    return vb::CInt(y);
  } catch (const vb::VbError&) {
    // "1e10" and the like read as numbers a year cannot hold.
    return currentYear;
  }
}

int trackNumberOfTag(const QString& trackText) {
  if (trackText.isEmpty()) return 0;
  if (const int number = plainDigits(trackText); number >= 0) return number;
  try {
    return vb::CInt(trackText);
  } catch (const vb::VbError&) {
    return 0;
  }
}

void Fill_RecordFromTag(RecordInfo& record, const QString& file) {
  const clsID3& tag = SharedTag();
  record.album = tag.Album();
  record.artist = tag.Artist();
  record.comment = tag.Comments();
  // A genre written as a plain name ("Pop", as most taggers write ID3v2.4) has no number; the
  // name itself is the genre then, not "Unknown".
  const QString genreText = tag.Genre().trimmed();
  record.genre = tag.GenreID() == 255 && !genreText.isEmpty() ? genreText : clsID3::GenreName(tag.GenreID());
  record.track = tag.Title();
  record.file = file;
  record.TrackNumber = trackNumberOfTag(tag.TrackNumber());
  record.year = yearOfTag(tag.Year(), QDate::currentDate().year());
}

int Add_NewFiles(int rows) {
  const int expected = FoundCount - rows;
  const QDateTime start = QDateTime::currentDateTime();
  int added = 0;
  NotAddedCount = 0;
  NotAddedReason.clear();
  // A library that refuses the rows (its disk full or read-only) is heard here: the first
  // failure's reason is the one the user is told, with the count of files it cost.
  modGeneral::UserCommand storing(QStringLiteral("New files were not added to the library"), app::libraryPath());
  QStringList tried;
  library::ProgressJob job(app::MainWindowLoaded ? nullptr : library::scanBars().splashBar);
  library::BatchWrites batch(modDB::MusicDB, QStringLiteral("Add_NewFiles"), QStringLiteral("modFileSearch"));
  Pacer pacer(25);
  // The library's paths are read once: one query for the whole pass instead of one per file.
  QSet<QString> inLibrary = libraryFiles();
  for (int j = 1; j <= FoundCount && !library::scanStopRequested(); ++j) {
    const QString& p = FoundFiles.at(j);
    if (inLibrary.contains(p) || !modFileFunctions::FileExists(p)) continue;
    batch.beforeRow();
    // Another program scanning the same library (vexo2 started twice) may have added the file
    // since the paths were read: asked again inside the batch's transaction, which holds the
    // library's write lock, so no program adds it between the question and the row.
    if (rowOfFile(p)) {
      inLibrary.insert(p);
      continue;
    }
    if ((added + 1) % 100 == 0) {
      const qint64 elapsed = start.msecsTo(QDateTime::currentDateTime());
      const qint64 remaining = elapsed * (FoundCount - (added + 1)) / (added + 1);
      modGeneral::Set_SplashStatus(QStringLiteral("Adding File ") + QString::number(added) + u'/' +
                                   QString::number(expected) + QStringLiteral(" | Estimated time remaining : ") +
                                   estimateText(remaining));
    }
    ++added;
    tried << p;
    // The bar moves and window events run every 25 ms, not once per file.
    const bool showNow = pacer.due();
    if (showNow) job.show(j, FoundCount);

    RecordInfo& record = modDB::NewFileRecord;
    try {
      if (!modID3v2Tags::Read_ID3TagInfo(p)) modMp3::Set_UnknownId3Fields();
      Fill_RecordFromTag(record, p);
    } catch (...) {
      // A tag that cannot be taken apart must not stop the scan: the file is added as unknown.
      vb::Err().Clear();
      modMp3::Set_UnknownId3Fields();
      Fill_RecordFromTag(record, p);
    }
    if (modDB::Add_File(record) != 0) inLibrary.insert(p);
    if (showNow) QCoreApplication::processEvents();
  }
  // The rows of a batch whose COMMIT failed are not in the library: they were not added.
  batch.commit();
  int stored = added - batch.lostRows();
  if (storing.failed() || batch.lostRows() > 0) {
    // A failed write may have taken a whole batch with it, or none: the library itself says
    // which of the files reached it.
    stored = 0;
    try {
      const QSet<QString> now = libraryFiles();
      for (const QString& p : tried) stored += now.contains(p) ? 1 : 0;
    } catch (...) {
      vb::Err().Clear();
    }
    NotAddedCount = added - stored;
    NotAddedReason = storing.reason().isEmpty() ? QStringLiteral("the library did not keep them") : storing.reason();
  }
  // Every user of a shared library lists the new tracks at once, not after a start of their own.
  if (stored > 0) modDB::Init_EveryUserTable();
  if (added > 0) job.show(FoundCount, FoundCount);
  return stored;
}

ScanDifference Compare_WithLibrary() {
  ScanDifference difference;
  // Each library file with whether the walk found it: one set for both directions.
  QHash<QString, bool> inLibrary;
  inLibrary.reserve(FoundCount);
  forEachLibraryFile([&inLibrary](QString file) { inLibrary.insert(std::move(file), false); });
  for (int j = 1; j <= FoundCount; ++j) {
    const auto at = inLibrary.find(FoundFiles.at(j));
    if (at == inLibrary.end()) ++difference.newFiles;
    else *at = true;
  }
  // What the library knows of its disks: the files without a row are forgotten, the mount
  // points an older version kept in the settings are taken in, and the disks that hold the files
  // found now are remembered, so that their tracks are known to be away, not gone, on a day
  // their disk is not mounted.
  modDB::Forget_FileDisksWithoutRows();
  modDB::Take_SettingsDisks();
  modDB::Remember_FileDisks(FoundFiles.mid(1, FoundCount));
  modDB::RowStandings standings(inLibrary.keys());
  // Only the files the walk did not find are looked at again, each against what is mounted as
  // it is looked at: is it gone, or out of reach?
  std::vector<int> missing;
  for (int i = 0; i < standings.size(); ++i) {
    if (inLibrary.value(standings.file(i))) standings.notePresent(i);
    else missing.push_back(i);
  }
  QStringList presentElsewhere;
  for (const int i : missing) {
    const QString& file = standings.file(i);
    switch (standings.reach(i)) {
      case modFileFunctions::FileReach::Gone:
        if (standings.standing(i) == modDB::RowStandings::Standing::Gone) ++difference.goneRows;
        break;
      case modFileFunctions::FileReach::Unreachable:
        if (standings.inOfflineFolder(i)) break;  // told with its folder
        ++difference.unreachable;
        difference.unreachableFiles << file;
        break;
      case modFileFunctions::FileReach::Away:
        ++difference.away;
        difference.awayFiles << file;
        break;
      case modFileFunctions::FileReach::UnknownDisk:
        ++difference.unknownDisk;
        difference.unknownDiskFiles << file;
        break;
      case modFileFunctions::FileReach::Present:
        presentElsewhere << file;  // outside the music folders
        break;
    }
  }
  modDB::Remember_FileDisks(presentElsewhere);
  difference.offlineFolders = standings.offlineFolders();
  return difference;
}

QString Scan_EndMessage(const ScanReport& report) {
  QStringList parts;
  if (report.addPassRan && (report.added > 0 || report.notAdded == 0))
    parts << QStringLiteral("Adding ") + QString::number(report.added) + QStringLiteral(" New Files");
  if (report.notAdded > 0) parts << notAddedText(report.notAdded, report.notAddedWhy);
  QStringList passedOver;
  if (report.tooLong > 0) passedOver << filesText(report.tooLong) + QStringLiteral(" whose path is ") + pathLimitText();
  if (report.notUtf8 > 0) passedOver << filesText(report.notUtf8) + QStringLiteral(" whose name is ") + notUtf8Text();
  if (!passedOver.isEmpty()) parts << QStringLiteral("Passed over: ") + passedOver.join(QStringLiteral(", "));
  if (report.addedElsewhere > 0)
    parts << QString::number(report.addedElsewhere) +
                 (report.addedElsewhere == 1 ? QStringLiteral(" track another program added is listed")
                                             : QStringLiteral(" tracks another program added are listed"));
  if (report.unreachable > 0) parts << unreachableText(report.unreachable);
  if (!report.offlineFolders.isEmpty()) parts << offlineText(report.offlineFolders);
  if (report.away > 0) parts << awayTold(report.away, report.awayFiles).texts;
  if (report.unknownDisk > 0) parts << unknownDiskText(report.unknownDisk) + unknownDiskWhere(report.unknownDiskFiles);
  return parts.join(QStringLiteral(" | "));
}

ScanDecision Decide_ScanSteps(int found, int rows, const ScanDifference& difference, bool checkForNewFiles) {
  ScanDecision decision;
  if (!checkForNewFiles) return decision;
  decision.addNew = found > rows || difference.newFiles > 0;
  decision.cleanUp = found < rows || difference.goneRows > 0 || (decision.addNew && rows != 0);
  return decision;
}

StartupScanResult Run_StartupScan(const StartupScanSteps& steps) {
  StartupScanResult result;
  startupNotices.clear();  // the notices of this scan only
  auto splash = [](const QString& text) { modGeneral::Set_SplashStatus(text); };
  library::ScanBars& bars = library::scanBars();

  result.rows = modDB::Get_RecordCount();
  // Written only when it changed: a settings write (lock, temporary file, rename) costs more
  // than the rest of a start on which nothing changed.
  const QString total = QString::number(result.rows);
  if (modIni::GetINI(QStringLiteral("filecount"), QStringLiteral("lasttotal")) != total)
    modIni::WriteINI(QStringLiteral("filecount"), QStringLiteral("lasttotal"), total);

  splash(QStringLiteral("Getting Music Folders"));
  if (steps.setupMusicFolders) steps.setupMusicFolders();

  splash(QStringLiteral("Checking For New Files"));
  result.found = Get_ExistingFiles(app::MusicFolders);
  // A walk that was stopped found only some of the files: nothing may be removed for it.
  if (library::scanStopRequested()) return result;
  splash(QString::number(result.found) + QStringLiteral(" Music Files Found"));

  if (app::settings.CheckForNewFilesEnabled) {
    const ScanDifference difference = Compare_WithLibrary();
    tellLibraryNotices(difference);
    const ScanDecision decision =
        Decide_ScanSteps(result.found, result.rows, difference, app::settings.CheckForNewFilesEnabled);
    if (decision.cleanUp && !decision.addNew) {
      splash(QStringLiteral("Cleaning Up Database."));
      if (bars.splashBar) bars.splashBar->setVisible(false);
      modDB::CleanUp_Database();
    } else if (decision.addNew) {
      if (decision.cleanUp) {
        splash(QStringLiteral("Cleaning Up Music Library."));
        modDB::CleanUp_Database();
        splash(QStringLiteral("Cleaning Up Music Library, Done."));
      }
      splash(result.rows <= 6000 ? QStringLiteral("Adding New Files, Please Wait")
                                 : QStringLiteral("Adding New Files, Please Wait..This make take some time."));
      if (bars.splashBar) bars.splashBar->setVisible(true);
      result.added = Add_NewFiles(result.rows);
      if (result.added > 0) splash(QStringLiteral("Adding ") + QString::number(result.added) + QStringLiteral(" New Files"));
      if (NotAddedCount > 0) tellScanNotice(notAddedText(NotAddedCount, NotAddedReason));
    }
  }
  if (library::scanStopRequested()) {
    // The rows added so far stay; the value lists are rebuilt at the next start.
    if (result.added != 0 && steps.deleteValueCaches) steps.deleteValueCaches();
    return result;
  }
  splash(QStringLiteral("Done Checking Files"));

  result.cachesRebuilt = Refresh_ValueCaches(result.added, steps.deleteValueCaches);

  if (!modGeneral::IsInIDE() && result.rows != 0) {
    splash(QStringLiteral("Generating Artist Genre Info"));
    modDB::Generate_ArtistGenreInfo();
  }
  noteListedRows();
  return result;
}

bool Refresh_ValueCaches(int added, const std::function<void()>& deleteValueCaches) {
  if (modFileFunctions::FileExists(modDB::valueListCacheFile(QStringLiteral("artist"))) && added == 0) {
    modGeneral::Set_SplashStatus(QStringLiteral("Loading .dat Files"));
    return false;
  }
  modGeneral::Set_SplashStatus(QStringLiteral("Found New Files Adding ") + QString::number(added));
  if (deleteValueCaches) deleteValueCaches();
  modGeneral::Set_SplashStatus(QStringLiteral("Creating New .dat Files"));
  modDB::Get_TreeviewData();
  return true;
}

int Check_ForNewFiles(const std::function<void()>& deleteValueCaches) {
  const int rows = modDB::Get_RecordCount();
  // Rows another program added since this one last listed the library: their files are no new
  // files to this scan, yet this window has never shown them.
  int addedElsewhere = 0;
  try {
    if (listedUpToId >= 0) addedElsewhere = rowsAbove(listedUpToId);
  } catch (...) {
    vb::Err().Clear();
  }
  modDB::CleanUp_Database();
  // The folders as they are now, not as the start found them: a disk plugged in since is walked.
  app::MusicFolders = modDB::musicFoldersThere();
  const int found = Get_ExistingFiles(app::MusicFolders);
  if (found < rows) {
    modGeneral::Set_StatusText(QStringLiteral("Cleaning Up Database."));
    modDB::CleanUp_Database();
  }
  // Compared after the clean-up: a file that came while another went is still added.
  const ScanDifference difference = Compare_WithLibrary();
  tellLibraryNotices(difference);
  ScanReport report;
  report.notUtf8 = SkippedNotUtf8;
  report.tooLong = SkippedTooLong;
  report.unreachable = difference.unreachable;
  report.away = difference.away;
  report.awayFiles = difference.awayFiles;
  report.unknownDisk = difference.unknownDisk;
  report.unknownDiskFiles = difference.unknownDiskFiles;
  report.offlineFolders = difference.offlineFolders;
  if (rows < found || difference.newFiles > 0) {
    report.addPassRan = true;
    report.added = Add_NewFiles(rows);
    report.notAdded = NotAddedCount;
    report.notAddedWhy = NotAddedReason;
  }
  // Tracks another user's program added since this one started get this user's statistics
  // rows, without which this user's lists leave them out.
  modDB::Init_UserTable();
  report.addedElsewhere = addedElsewhere;
  // The lists the site, the count pages and the random picker read know the new files' values,
  // as after a start that added them.
  Refresh_ValueCaches(report.added + addedElsewhere, deleteValueCaches);
  noteListedRows();
  // The view on display lists the new rows, whoever added them.
  if (report.added + addedElsewhere > 0 && !modDB::CurrentViewSQL.isEmpty()) modDB::Reload_DisplayedFiles();
  // One closing text, so that no notice of the scan is overwritten before it is read.
  const QString end = Scan_EndMessage(report);
  modGeneral::Set_StatusText(end.isEmpty() ? QStringLiteral("No New Files Found.") : end);
  // The command that asked for the scan failed with the files it could not store: its closing
  // text says how many, not only why.
  if (report.notAdded > 0)
    if (modGeneral::UserCommand* command = modGeneral::currentUserCommand()) command->account(end);
  return report.added;
}

void noteListedRows() {
  try {
    listedUpToId = highestRowId();
  } catch (...) {
    vb::Err().Clear();
  }
}

void Stop_Scan() {
  library::requestScanStop();
  DirEx().StopSearch();
}

void Show_StartupNotices(const QStringList& more) {
  startupNotices << more;
  if (startupNotices.isEmpty()) return;
  modGeneral::Set_StatusText(startupNotices.join(QStringLiteral(" | ")));
  startupNotices.clear();
}

}  // namespace modFileSearch
