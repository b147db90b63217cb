#pragma once
// Keeping the library in step with the music folders: the walker's collecting handlers, the
// scan of every music folder, the add pass for new files, and the start-up's choice between
// clean-up and add pass.

#include <QString>
#include <QStringList>
#include <functional>

class cDirEx;
struct RecordInfo;

namespace modFileSearch {

// The paths the walker reported, in slots 1..FoundCount (slot 0 stays empty). Kept from one
// search to the next: a music-folder scan or a search with appendMode empties them first.
extern QStringList FoundFiles;
extern int FoundCount;
// The MP3 files the last music-folder scan skipped because their names are not valid UTF-8 or
// their paths are longer than the system's limit (no program can open them by their paths);
// each music folder with such files is told in the status bar and the log, with the folders
// that hold them.
extern int SkippedCount;
// The same files by reason: names that are not valid UTF-8, paths longer than the limit.
extern int SkippedNotUtf8;
extern int SkippedTooLong;

// Notices of a scan that ran before the main window was loaded (folders offline, names skipped):
// the status bar cannot show them yet, so the start-up shows them once the window is up, with
// more notices of its own after them.
void Show_StartupNotices(const QStringList& more = {});

// The main window's walker, created on first use with its events connected to the handlers
// below (CaseSensitive stays false).
cDirEx& DirEx();

// Collects the files of folder that match pattern ("*.mp3"), sub-folders included unless
// recursive is false. With appendMode the list is emptied first; without it the paths are
// added after those already collected. Answers FoundCount.
int SearchForFiles(const QString& folder, const QString& pattern, bool appendMode = false, bool recursive = true);

// The walker's events. A file that exists and is not empty is collected (the splash shows it
// while the start-up runs); a missing path or a failed walk is told in a message box.
void DirEx_CurrentFile(const QString& FolderPath, const QString& FileName, qint32 FileAttribute);
void DirEx_CurrentFolder(const QString& FolderPath);
void DirEx_Finished(qint32 FileCount, qint32 Result);

// Collects the MP3 files of every folder, one after the other; answers FoundCount, 0 (reported)
// on failure.
int Get_ExistingFiles(const QStringList& folders);

// The new files the last add pass found and could not store in the library (its disk full or
// read-only), and why, in the words of the first failure; 0 and empty when each one was stored.
extern int NotAddedCount;
extern QString NotAddedReason;

// Adds every collected file that is not in the library yet, with the fields of its tag; rows is
// the row count taken before the scan (for the estimate lines). Answers the number added.
// The library's paths are read once for the whole pass and the rows are written in batches;
// the splash bar moves and window events run every 25 ms.
// A database failure ends it and reaches the caller (rows added so far stay); nothing in a tag
// does. A batch whose COMMIT fails is reported and its files are not counted as added: the
// files that did not reach the library are counted in NotAddedCount.
int Add_NewFiles(int rows);

// Fills the record's file and tag fields (album, artist, comment, genre, title, track number,
// year) from SharedTag as the add pass stores them; the other fields are left as they are.
void Fill_RecordFromTag(RecordInfo& record, const QString& file);

// The fields of the record the add pass makes from SharedTag. The year: the tag's year without
// blanks when it is 4 characters that read as a whole number the record can hold, else the
// current year; the track number: the tag's number, 0 when it is empty or does not convert.
int yearOfTag(const QString& yearText, int currentYear);
int trackNumberOfTag(const QString& trackText);

// How the collected files differ from the library: files not in it, and rows whose file was
// not collected and is known to be gone, leaving out rows under a music folder that looks
// offline (missing, empty, or none of its library files collected: an unmounted disk). Those
// folders are listed, and so are the files not collected that cannot be reached, whose disk is
// away or whose disk is not known (their rows stay, see modFileFunctions::fileReach). The disks
// that hold the files found are remembered in the library (modDB_Disks).
struct ScanDifference {
  int newFiles = 0;
  int goneRows = 0;
  QStringList offlineFolders;
  int unreachable = 0;
  QStringList unreachableFiles;
  int away = 0;  // files whose disk is away (modDB_Disks): their rows stay
  QStringList awayFiles;
  int unknownDisk = 0;  // missing files whose disk is not known: their rows stay
  QStringList unknownDiskFiles;
};
ScanDifference Compare_WithLibrary();

// What a scan tells at its end, and the text: "Adding n New Files" when the add pass ran and
// stored files or had none it could not store, how many new files were not added and why, how
// many tracks another program added meanwhile (now listed), how
// many files the walk passed over and why, how many library files could not be reached, the
// music folders that look offline, and how many library files are on a disk that is not
// mounted, joined by " | ". Empty when there is nothing to tell.
struct ScanReport {
  bool addPassRan = false;
  int added = 0;
  int notAdded = 0;
  QString notAddedWhy;
  int addedElsewhere = 0;  // rows another program (another user's vexo2, disctally) added meanwhile
  int notUtf8 = 0;
  int tooLong = 0;
  int unreachable = 0;
  QStringList offlineFolders;
  int away = 0;
  QStringList awayFiles;  // where they are is told with their count
  int unknownDisk = 0;
  QStringList unknownDiskFiles;
};
QString Scan_EndMessage(const ScanReport& report);

// What the scan does, from the counts and the differences: the counts decide as they always
// did, and new or vanished files are not hidden when as many came as went.
struct ScanDecision {
  bool cleanUp = false;
  bool addNew = false;
};
ScanDecision Decide_ScanSteps(int found, int rows, const ScanDifference& difference, bool checkForNewFiles);

// The start-up scan: row count (written to "lasttotal"), music folders, folder walk, clean-up or
// add pass, value-list caches, artist-to-genre file, with the splash texts. The main window
// passes its own steps: setupMusicFolders fills app::MusicFolders, deleteValueCaches removes the
// cache files before their rebuild. A music folder that looks offline, and library files that
// cannot be reached, are told in the status bar and the log; their rows stay. Failures reach the
// caller (the start-up's failure block).
struct StartupScanSteps {
  std::function<void()> setupMusicFolders;
  std::function<void()> deleteValueCaches;
};
struct StartupScanResult {
  int rows = 0;
  int found = 0;
  int added = 0;
  bool cachesRebuilt = false;
};
StartupScanResult Run_StartupScan(const StartupScanSteps& steps = {});

// Stops the start-up scan that runs (library::requestScanStop): the walk ends at its next poll,
// a walk cut short removes no rows, and the add pass and the clean-up end after the row they are
// at, keeping what they wrote. Run_StartupScan then returns, asking for the value lists to be
// rebuilt at the next start when files were added.
void Stop_Scan();

// The value lists after a scan, as a start leaves them: when files were added or the artist list
// is missing or empty, deleteValueCaches (when given) removes the lists and Get_TreeviewData
// builds them from the library; otherwise they stay. Splash texts tell which. True when rebuilt.
bool Refresh_ValueCaches(int added, const std::function<void()>& deleteValueCaches);

// The menu command "Check For NewFiles" without its failure block: clean-up, scan of
// app::MusicFolders, clean-up again or add pass, the value lists brought up to date as a start
// does (Refresh_ValueCaches), with status texts (a music folder that looks offline among them)
// and Scan_EndMessage last. The rows added by this pass or by another program since this one
// last listed the library (noteListedRows) are listed: the view on display is shown again.
// Answers the files added.
int Check_ForNewFiles(const std::function<void()>& deleteValueCaches = {});

// Notes the rows the library holds now as listed by this program (the start-up scan and Check
// For NewFiles call it), so that the next Check For NewFiles knows the rows added after them.
void noteListedRows();

}  // namespace modFileSearch
