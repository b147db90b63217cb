/*
 * Writes lists of paths out as M3U or PLS files and later replaces outdated paths inside existing
 * .m3u files. Save_Listed and Save_Selected refresh the lists held by modListview. Save_Listed
 * picks a writer by extension, and for "m3u" and "pls" that writer ends in Write_PlayList, as
 * Save_Selected does directly. Write_PlayList filters and shortens the entries in memory first and
 * touches the disk once, at its end. Renames gather in RenamedFiles until Update_PlayLists applies
 * them and drops the ones it has dealt with. The path lists count from 1, with slot 0 unused.
 */
#include "playback/modPlaylist.h"

#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modMRU.h"
#include "library/ScanProgress.h"
#include "library/modDB.h"
#include "library/modDB_Tracks.h"
#include "library/modFileSearch.h"
#include "platform/base/Dialogs.h"
#include "platform/base/TextFile.h"
#include "platform/base/VbError.h"

#include <cerrno>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <sqlite3.h>

namespace modPlaylist {

// Add_RenamedFile appends at the end and Update_PlayLists removes from the front, so position
// alone tells the records a run has seen from those added while it ran.
QVector<RenamedFile> RenamedFiles;

namespace {

const QString kModule = QStringLiteral("modPlaylist");
const QByteArray kCrLf = QByteArrayLiteral("\r\n");
constexpr int kRatingAwful = 1;

// Built on first use, so it is ready even for a caller that runs during static initialisation.
// While it holds no function, StripDrive falls back to GetDrive.
std::function<QString(const QString&)>& driveResolver() {
  static std::function<QString(const QString&)> resolver;
  return resolver;
}

// Keyed by the extension in lower case. setListWriter and listWriter both lower what they are
// given, so "HTM" and "htm" meet in one entry.
QHash<QString, ListWriter>& listWriters() {
  static QHash<QString, ListWriter> writers;
  return writers;
}

// Set while Update_PlayLists runs. Its loop handles pending events, and through one of those a
// second call could arrive before the first has finished.
bool updateRunning = false;

// The filter's one question per path: is it exactly one library row, and what is its rating?
// One prepared statement serves every path of a write.
class RatingLookup {
public:
  // Does not throw when the library is closed or the statement cannot be prepared: stmt_ stays
  // null and failure_ holds the reason. Every keeps() then answers false, so the caller has to
  // look at failure() before it takes a false as a verdict on the track.
  RatingLookup() {
    sqlite3* h = modDB::MusicDB.isOpen() ? modDB::MusicDB.handle() : nullptr;
    if (!h) {
      failure_ = QStringLiteral("the library is not open");
      return;
    }
    // The LEFT JOIN keeps a track that has no statistics row; its rating comes back as NULL. LIMIT
    // 2 is enough to tell one row from several. The table name is built into the text because
    // SQLite binds values, not identifiers.
    const QByteArray sql = QByteArrayLiteral("SELECT s.rating FROM mytable m LEFT JOIN \"") +
                           (modDB::userTableStem(app::UserName) + QStringLiteral("_statstable")).toUtf8() +
                           QByteArrayLiteral("\" s ON s.id = m.ID WHERE m.File = ?1 LIMIT 2");
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
      failure_ = QString::fromUtf8(sqlite3_errmsg(h));
      sqlite3_finalize(stmt_);
      stmt_ = nullptr;
    }
  }
  // sqlite3_finalize accepts null, so an object that never got its statement needs no test here.
  // Copying is ruled out below because two owners would finalize the same statement twice.
  ~RatingLookup() { sqlite3_finalize(stmt_); }
  RatingLookup(const RatingLookup&) = delete;
  RatingLookup& operator=(const RatingLookup&) = delete;

  // True when the path is one library row whose rating is not "Awfull"; a track without
  // statistics, or not yet rated, stays. A failed look-up leaves the entry out and is kept in
  // failure(): the entry was not judged.
  bool keeps(const QString& path) {
    if (!stmt_) return false;
    const QByteArray utf8 = path.toUtf8();
    // SQLITE_STATIC means SQLite does not copy the bytes, so utf8 has to outlive the stepping. The
    // bindings are cleared before it goes out of scope.
    sqlite3_bind_text(stmt_, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
    int rows = 0;
    bool awful = false;
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
      ++rows;
      awful = sqlite3_column_type(stmt_, 0) != SQLITE_NULL && sqlite3_column_int(stmt_, 0) == kRatingAwful;
    }
    // Only the first failure is kept. Its message is fetched before the reset, while it still
    // belongs to the failed step.
    if (rc != SQLITE_DONE && failure_.isEmpty()) failure_ = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt_)));
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    // No row (a path outside the library) and two rows (a path listed twice) both answer false
    // without setting failure_. With two rows awful holds just the last rating, which does not
    // matter because the row count has already decided.
    return rc == SQLITE_DONE && rows == 1 && !awful;
  }

  // Why the look-up failed (the library's own words); empty while every look-up answered.
  const QString& failure() const { return failure_; }

private:
  sqlite3_stmt* stmt_ = nullptr;
  QString failure_;
};

}  // namespace

// The root is expected to end in "/". For /media/u/STICK/Music/a.mp3 the root /media/u/STICK/ has
// 15 characters, so mid(14) starts at its last "/" and gives /Music/a.mp3. A root of one
// character, an empty one, or one the path does not start with leaves the path as it is.
QString StripDrive(const QString& path) {
  const auto& resolve = driveResolver();
  const QString root = resolve ? resolve(path) : modFileFunctions::GetDrive(path);
  if (root.size() <= 1 || !path.startsWith(root)) return path;
  return path.mid(root.size() - 1);  // the root's final "/" stays as the leading one
}

void setDriveResolver(std::function<QString(const QString&)> resolver) { driveResolver() = std::move(resolver); }

// The steps run in a fixed order: ask, filter, build the bytes, write. result.file is set only
// after the write succeeded, so every earlier return reports that nothing was written, and failed
// tells an error from a declined question or an empty list.
PlaylistWrite Write_PlayList(const QStringList& paths, const QString& file, const PlaylistWriteOptions& options) {
  PlaylistWrite result;
  if (options.askOverwrite && modFileFunctions::FileExists(file)) {
    const ui::Answer answer = ui::dialogs().message(
        QStringLiteral("File Exists.\r\n") + file + QStringLiteral("\r\nOverwrite Existing file?"),
        QStringLiteral("Overwrite"), ui::Buttons::YesNo, ui::Icon::Warning);
    if (answer != ui::Answer::Yes) return result;
  }
  // Exactly 0, a list with slot 0 and nothing else, ends here. The later tests for n > 0 keep a
  // negative bound from opening the look-up or from counting as "all left out".
  const int n = modTreeview::Get_UBound(paths);
  if (n == 0) return result;

  const bool filter = app::settings.PlayNonRatedSongsEnabled;
  // Filled only when the filter is on and there are entries. The loop uses it behind the filter
  // test and runs only for n of 1 or more, so it always holds a value where it is dereferenced.
  std::optional<RatingLookup> lookup;
  if (filter && n > 0) lookup.emplace();
  // Paths of one folder share a volume: ask for each folder's root once.
  QHash<QString, QString> strippedFolders;
  // Strips the folder and puts the rest of the path back behind it, so a thousand tracks in one
  // folder resolve their volume once. This needs the folder to be the literal beginning of the
  // path, or the cut would fall in the wrong place.
  auto strip = [&](const QString& path) {
    const QString folder = modFileFunctions::Get_FolderPath(path);
    auto it = strippedFolders.constFind(folder);
    if (it == strippedFolders.constEnd()) it = strippedFolders.insert(folder, StripDrive(folder));
    return *it + path.mid(folder.size());
  };

  QStringList written;
  written.reserve(n);
  for (int i = 1; i <= n; ++i) {
    const QString& path = paths.at(i);
    // Tested before the filter, so such a path counts as broken and never as leftOut, whatever its
    // rating.
    if (path.contains(u'\n') || path.contains(u'\r')) {
      ++result.broken;
      continue;
    }
    // With the filter on, an empty path is left out without a query. With it off, the path stays
    // and becomes an entry without a name.
    if (filter && (path.isEmpty() || !lookup->keeps(path))) {
      if (!lookup->failure().isEmpty()) {
        // A track whose rating could not be read was not left out by the filter: nothing is
        // written, and the reason is told.
        result.failed = true;
        result.ratingsUnread = true;
        result.reason = QStringLiteral("the ratings could not be read from the library: ") + lookup->failure();
        if (options.tellFailure) modGeneral::tellWriteFailure(file, result.reason);
        return result;
      }
      ++result.leftOut;
      continue;
    }
    written.append(options.stripDrive && !path.isEmpty() ? strip(path) : path);
  }
  // Counted before the write, so the number is there even when the write is skipped or fails.
  // Whether a file exists is told by result.file, not by this.
  result.entries = int(written.size());
  if (options.skipWhenAllLeftOut && n > 0 && written.isEmpty()) return result;

  QByteArray bytes;
  if (options.format == PlaylistFormat::Pls) {
    bytes = QByteArrayLiteral("[playlist]") + kCrLf;
    // Numbers follow the entries that were kept, not their slots: if the second of three is left
    // out, the file holds File1 and File2, and NumberOfEntries is 2.
    for (int i = 0; i < written.size(); ++i)
      bytes += "File" + QByteArray::number(i + 1) + '=' + written.at(i).toUtf8() + kCrLf;
    bytes += "NumberOfEntries=" + QByteArray::number(written.size()) + kCrLf;
    bytes += QByteArrayLiteral("Version=2") + kCrLf;
  } else {
    qsizetype size = 11;
    for (const QString& line : std::as_const(written)) size += line.size() + 2;
    bytes.reserve(size + size / 4);
    bytes = QByteArrayLiteral("#EXTM3U# ") + kCrLf;
    for (const QString& line : std::as_const(written)) {
      bytes += line.toUtf8();
      bytes += kCrLf;
    }
  }
  if (!(options.remakeable ? textfile::writeRemakeable(file, bytes, &result.reason)
                            : textfile::writeAtomic(file, bytes, &result.reason))) {
    result.failed = true;
    if (options.tellFailure) modGeneral::tellWriteFailure(file, result.reason);
    return result;
  }
  result.file = file;
  return result;
}

// The short form for M3U files, with failures not told to the user. The empty text it returns may
// mean a declined question, an empty list or a failed write; a caller that must tell these apart
// needs Write_PlayList.
QString Save_PlayList(const QStringList& paths, const QString& file, bool askOverwrite, bool stripDrive) {
  PlaylistWriteOptions options;
  options.askOverwrite = askOverwrite;
  options.stripDrive = stripDrive;
  return Write_PlayList(paths, file, options).file;
}

void Add_RenamedFile(int id, const QString& oldPath) { RenamedFiles.append({oldPath, id}); }

void Update_PlayLists(const QString& folder) {
  if (updateRunning) return;
  updateRunning = true;
  // Clears the flag on every way out, early returns and exceptions included. It is declared after
  // the re-entry test, so a call that was turned away does not clear the flag of the run still
  // under way.
  struct Release {
    ~Release() { updateRunning = false; }
  } release;
  try {
    if (RenamedFiles.isEmpty()) {
      modGeneral::Set_StatusText(QStringLiteral("No file was renamed or moved: no playlist to update."));
      return;
    }
    // Each old path once, with the path its file has now; the first record of a path counts.
    QHash<QString, QString> newPaths;
    // The current path comes from the library, not from the records, and is asked once per id. If
    // file 7 went from a to b to c, the records hold a and b, and both map straight to c, so one
    // pass over a playlist is enough.
    QHash<int, QString> currentOfId;
    for (const RenamedFile& record : std::as_const(RenamedFiles)) {
      if (record.OldPath.isEmpty() || newPaths.contains(record.OldPath)) continue;
      auto it = currentOfId.constFind(record.ID);
      if (it == currentOfId.constEnd()) it = currentOfId.insert(record.ID, modDB::Get_FileFromID(record.ID));
      newPaths.insert(record.OldPath, *it);
    }
    // Remembers how many records this run has seen; only that many are removed at the end.
    const int recorded = int(RenamedFiles.size());

    const int count = modFileSearch::SearchForFiles(folder, QStringLiteral("*.m3u"), true);
    // The records are kept on this way out, since no playlist has been updated from them yet.
    if (count <= 0) {
      modGeneral::Set_StatusText(QStringLiteral("No playlist found in ") + folder);
      return;
    }
    // A copy, because FoundFiles is shared and the events handled in the loop could start another
    // search. Its names begin at slot 1, hence the two bounds of the loop.
    const QStringList found = modFileSearch::FoundFiles;
    QStringList updated, failed;
    library::ProgressJob job(library::scanBars().mainBar);
    for (int j = 1; j <= count && j < found.size(); ++j) {
      const QString& playlist = found.at(j);
      // Lines left alone keep their bytes (an old playlist's Latin-1 paths).
      textfile::LineFile file;
      if (!file.read(playlist)) continue;
      QStringList& lines = file.lines;
      bool changed = false;
      bool matched = false;
      for (QString& line : lines) {
        const auto it = newPaths.constFind(line);
        if (it == newPaths.constEnd()) continue;
        matched = true;
        // An empty path means the library gave no file for the id, so the old line stays. An equal
        // one means the file was renamed away and back. Both count as matched but do not cause a
        // rewrite.
        if (it->isEmpty() || *it == line) continue;
        line = *it;
        changed = true;
      }
      if (changed) {
        // Qt treats a null string as equal to an empty one, so this drops the blank lines. It
        // happens only in playlists that are rewritten anyway.
        lines.removeAll(QString());
        // One playlist that cannot be written (read-only) does not keep the others from being
        // updated; the summary names it.
        if (file.write(playlist)) updated.append(playlist);
        else failed.append(playlist);
      }
      if (matched) {
        modGeneral::Set_StatusText(QStringLiteral("Processing Playlist ") + QString::number(j));
        job.show(j, count);
        app::handlePendingEvents();
      }
    }
    // Changes recorded while the run let events run were not seen: they stay for the next run.
    // So do all of them when a playlist could not be written, so that a later run can still
    // update it.
    if (failed.isEmpty()) RenamedFiles.remove(0, qMin(recorded, int(RenamedFiles.size())));

    QString text = QStringLiteral("Updated ") + QString::number(updated.size()) + QStringLiteral(" Playlists\r\n\r\n");
    for (const QString& playlist : std::as_const(updated)) text += playlist + QStringLiteral("\r\n");
    if (!failed.isEmpty()) {
      text += QStringLiteral("\r\nCould not update ") + QString::number(failed.size()) +
              QStringLiteral(" Playlists (read-only or not writable):\r\n\r\n");
      for (const QString& playlist : std::as_const(failed)) text += playlist + QStringLiteral("\r\n");
    }
    ui::msgBox(text, modGeneral::ProgramTitle(), failed.isEmpty() ? ui::Icon::Information : ui::Icon::Warning);
    // The first that could not be written is told with its reason, and logged.
    if (!failed.isEmpty()) {
      const QString why = modGeneral::writeRefusal(failed.first());
      modGeneral::Report_Refusal(QStringLiteral("Update_PlayLists"),
                                 failed.first() + QStringLiteral(": ") + (why.isEmpty() ? QStringLiteral("not writable") : why),
                                 EACCES, failed.first());
    }
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Update_PlayLists"), kModule);
  }
}

// Registering an extension again replaces its writer, and an empty function removes it. An entry
// for "m3u" or "pls" would have no effect, because listWriter answers those two before it looks
// here.
void setListWriter(const QString& extension, ListWriter writer) {
  if (writer)
    listWriters().insert(extension.toLower(), std::move(writer));
  else
    listWriters().remove(extension.toLower());
}

// An extension nobody registered gives an empty function, which must be tested before it is
// called.
ListWriter listWriter(const QString& extension) {
  const QString ext = extension.toLower();
  if (ext == QLatin1String("m3u") || ext == QLatin1String("pls")) {
    const PlaylistFormat format = ext == QLatin1String("pls") ? PlaylistFormat::Pls : PlaylistFormat::M3u;
    // Only the format is fixed when the writer is handed out. The drive setting and the displayed
    // files are read when it is called, so it writes the list as it stands then.
    return [format](const QString& file, int& brokenLines) {
      PlaylistWriteOptions options;
      options.askOverwrite = false;  // the save dialog has asked already
      options.stripDrive = app::settings.StripDriveLetterEnabled;
      options.format = format;
      options.tellFailure = true;
      const PlaylistWrite written = Write_PlayList(modListview::DisplayedFiles, file, options);
      brokenLines += written.broken;
      return !written.file.isEmpty();
    };
  }
  return listWriters().value(ext);
}

QString SavedText() { return QStringLiteral("Saved Files To Playlist."); }

QString BrokenLinesText(int n) {
  return QString::number(n) + (n == 1 ? QStringLiteral(" track") : QStringLiteral(" tracks")) +
         QStringLiteral(" left out: a line break in the file name would split the entry.");
}

QString AllLeftOutText() {
  return QStringLiteral("Nothing to play: the listed tracks are not in the library or are rated Awfull.");
}

namespace {
// "Could not write <file>", with the system's reason for it where it gives one.
QString notWrittenText(const QString& file) {
  const QString why = modGeneral::writeRefusal(file);
  return QStringLiteral("Could not write ") + file + (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
}
}  // namespace

// Finds the writer first, so an unsupported extension ends before the displayed list is gathered
// or any file is touched.
bool Save_Listed(const QString& file) {
  if (file.isEmpty()) return false;
  const QString ext = modFileFunctions::Get_FileExt(file);
  const ListWriter writer = listWriter(ext);
  if (!writer) {
    modGeneral::Set_StatusText(QStringLiteral("Cannot save a list as .") + ext +
                               QStringLiteral(" here: nothing was saved."));
    return false;
  }
  // The writers take their tracks from modListview::DisplayedFiles and not from a parameter.
  // Without this refresh they would write whatever the last call had left there.
  modListview::Get_DisplayedFiles();
  int broken = 0;
  if (!writer(file, broken)) {
    modGeneral::Set_StatusText(notWrittenText(file));
    return false;
  }
  if (ext != QLatin1String("htm")) {
    modMRU::Add_FileMRU2(file);
    modGeneral::Set_StatusText(broken > 0 ? SavedText() + u' ' + BrokenLinesText(broken) : SavedText());
  }
  return true;
}

// Writes full paths: unlike the writers from listWriter, it does not follow the drive setting. If
// the rating filter leaves out every selected track, a playlist without entries is still written,
// because skipWhenAllLeftOut is off.
bool Save_Selected(const QString& file) {
  if (file.isEmpty()) return false;
  // The call both fills modListview::SelectedFiles, used below, and returns the count, so it has
  // to come before the write.
  if (modListview::Get_SelectedFiles() == 0) return false;
  PlaylistWriteOptions options;
  options.askOverwrite = false;
  options.tellFailure = true;
  if (modFileFunctions::Get_FileExt(file) == QLatin1String("pls")) options.format = PlaylistFormat::Pls;
  if (Write_PlayList(modListview::SelectedFiles, file, options).file.isEmpty()) {
    modGeneral::Set_StatusText(notWrittenText(file));
    return false;
  }
  modMRU::Add_FileMRU2(file);
  return true;
}

}  // namespace modPlaylist
