/*
 * Writes lists of tracks to playlist files: the displayed list under a path built from the
 * selected tree node, one playlist per artist, album, year and genre, and a random draw from the
 * current results. The lists of displayed files, result records and grouped tracks are counted
 * from 1, with slot 0 unused. Each function catches its own exceptions: two of them report the
 * failure, while the category run drops the failing category and goes on with the next.
 */
#include "playback/modDB_Playlists.h"
#include "platform/base/FileWrite.h"

#include "platform/ui/CategoryTree.h"
#include "browser/modListview.h"
#include "browser/modTreeview.h"
#include "core/AppGlobals.h"
#include "core/RandomPicks.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "library/BrowserHooks.h"
#include "library/modDB.h"
#include "library/modDB_Categories.h"
#include "library/modDB_Records.h"
#include "library/modDB_Stats.h"
#include "platform/base/TextFile.h"
#include "platform/base/VbError.h"
#include "playback/modPlaylist.h"

#include <QDir>
#include <QHash>
#include <QSet>

namespace modDB {

namespace {

const QString kModule = QStringLiteral("modDB");

// A node text or value as one name inside folder; raises when nothing usable is left.
QString nameIn(const QString& folder, const QString& text) {
  const QString name = modFileFunctions::safeName(text, modFileFunctions::needsStrictNames(folder));
  if (name.isEmpty()) vb::raise(vb::ErrBadFileNameOrNumber);
  return name;
}

// The key under which the library finds a value equal to this one: texts without regard to
// case, years as numbers. Empty for a year that is not a number.
QString groupKey(const QString& value, bool isYear) {
  if (!isYear) return value.toCaseFolded();
  bool ok = false;
  // Going through a number makes different spellings of a year meet: " 1999" and "01999" both give
  // "1999".
  const int year = value.trimmed().toInt(&ok);
  return ok ? QString::number(year) : QString();
}

}  // namespace

void AutoCreatePlayLists() {
  // Declared outside the try so that the report in the catch can show the last folder attempted.
  QString built;
  try {
    if (!app::settings.AutoSavePlaylistsEnabled) return;
    browser::CategoryTree* tree = modTreeview::treeView();
    const QTreeWidgetItem* node = tree ? tree->selectedNode() : nullptr;
    if (!node) return;
    QStringList texts;
    // Walking up from the node and prepending puts the root's text first.
    for (const QTreeWidgetItem* n = node; n; n = n->parent()) texts.prepend(n->text(0));
    QString folder = app::UserPlaylistFolder + QStringLiteral("auto/");
    // The last text is left out because it names the file: nodes A, B and C give auto/A/B/C.m3u.
    for (int i = 0; i + 1 < texts.size(); ++i) {
      folder += nameIn(folder, texts[i]) + u'/';
      // Set before the folder is made, so a folder that cannot be made is the one reported.
      built = folder;
      if (!base::makeFolder(folder)) vb::raise(vb::ErrPathFileAccess);
    }
    // For a top-level node the loop above does not run, and this call is what makes the auto
    // folder itself.
    base::makeFolder(folder);
    modPlaylist::Save_PlayList(modListview::DisplayedFiles, folder + nameIn(folder, texts.last()) + QStringLiteral(".m3u"),
                               false);
  } catch (...) {
    vb::captureCurrentException();
    const vb::ErrObject& err = vb::Err();
    modGeneral::Report_Error(QStringLiteral("Error ") + QString::number(err.Number) + QStringLiteral(" (") +
                             err.Description + QStringLiteral(") in procedure AutoCreatePlayLists of Module modDB ") +
                             QStringLiteral("\r\n\r\n") + built);
    vb::Err().Clear();
  }
}

CategoryPlaylistsRun Create_CategoryPlayLists(const QString& folder, ui::ProgressTarget* bar,
                                              const std::function<bool()>& stop) {
  CategoryPlaylistsRun run;
  const bool strict = modFileFunctions::needsStrictNames(folder);
  // The inner join on this user's table leaves out tracks that have no row in it.
  const QString stats = modDB::userTableStem(app::UserName) + QStringLiteral("_StatsTable");
  // The tracks in library order, with the columns of the four categories, read once for all.
  QVector<RecordInfo> rows;
  QVector<QString> rawFiles;
  int n = 0;
  bool read = false;
  auto readTracks = [&] {
    if (read) return;
    // Set before the query, so a query that raises is not repeated for each category. n then stays
    // 0, and the later categories find no slots and write nothing.
    read = true;
    n = readRecords(QStringLiteral("select mytable.ID, mytable.File, mytable.artist, mytable.album, mytable.year, "
                                   "mytable.genre from mytable INNER JOIN ") +
                        stats + QStringLiteral(" ON mytable.id = ") + stats + QStringLiteral(".ID ORDER BY mytable.ID"),
                    rows, rawFiles);
  };
  // Generated playlists can be made again at any time: each replaces its file whole, but none
  // waits for the disk.
  modPlaylist::PlaylistWriteOptions options;
  options.askOverwrite = false;
  options.remakeable = true;
  // Only folders that were made are remembered, so one that failed is tried again for the next
  // value that needs it.
  QSet<QString> madeFolders;
  for (const QString& cat : {QStringLiteral("artist"), QStringLiteral("album"), QStringLiteral("year"),
                             QStringLiteral("genre")}) {
    try {
      const QString cache =
          modFileFunctions::findIgnoringCase(app::RootFolder + QStringLiteral("dat/") + cat + QStringLiteral(".dat"));
      QStringList values;
      // The cache file lists the values to write playlists for. A category without a readable one
      // is skipped before the tracks are queried.
      if (cache.isEmpty() || !textfile::readLines(cache, values)) continue;
      // Blank lines go before the count is taken, so they do not swell the total shown in the
      // progress.
      values.removeAll(QString());
      const bool isYear = cat == QLatin1String("year");
      const bool byLetter = cat == QLatin1String("artist") || cat == QLatin1String("album");

      // The category's tracks in library order, grouped by value as the library compares them.
      readTracks();
      // Each value read is folded into its key once, not once per track.
      std::vector<QStringList> lists;  // slot 0 of each is never written
      QHash<QString, int> slotOfKey;
      // Maps each exact spelling to its slot, while slotOfKey maps the folded one. "Abba" and
      // "ABBA" get two entries here but share one slot, and a spelling seen before is not folded
      // again.
      QHash<QString, int> slotOfValue;
      QHash<int, int> slotOfYear;
      // Gives the list number for a key, starting a new list with its unused slot 0 when the key
      // is new.
      auto slotOf = [&](const QString& key) {
        auto it = slotOfKey.constFind(key);
        if (it == slotOfKey.constEnd()) {
          it = slotOfKey.insert(key, int(lists.size()));
          lists.emplace_back(QStringList{QString()});
        }
        return *it;
      };
      for (int i = 1; i <= n; ++i) {
        const RecordInfo& r = rows[i];
        int slot;
        if (isYear) {
          auto it = slotOfYear.constFind(r.year);
          if (it == slotOfYear.constEnd()) it = slotOfYear.insert(r.year, slotOf(groupKey(QString::number(r.year), true)));
          slot = *it;
        } else {
          const QString& value = cat == QLatin1String("artist") ? r.artist
                                 : cat == QLatin1String("album") ? r.album
                                                                 : r.genre;
          auto it = slotOfValue.constFind(value);
          if (it == slotOfValue.constEnd()) it = slotOfValue.insert(value, slotOf(groupKey(value, false)));
          slot = *it;
        }
        lists[size_t(slot)].append(r.file);
      }

      const int total = static_cast<int>(values.size());
      for (int k = 1; k <= total; ++k) {
        const QString v = values[k - 1].trimmed();
        if (v.isEmpty() || v == QLatin1String("<Unknown>")) continue;
        const QString key = groupKey(v, isYear);
        // -1 stands both for a year that is not a number and for a value that no track read has.
        const int slot = key.isEmpty() ? -1 : slotOfKey.value(key, -1);
        // The slot must be tested before it is used as an index. A size below 2 would mean a list
        // with nothing but its unused slot 0.
        if (slot < 0 || lists[size_t(slot)].size() < 2) continue;
        QString name = v;
        // A slash in a value must not open a subfolder, and dots are dropped: "AC/DC" becomes
        // "AC-DC" and "R.E.M." becomes "REM". As an artist, the first goes to artist/A/AC-DC.m3u
        // when safeName leaves it as it is.
        name.replace(u'\\', u'-').replace(u'/', u'-').remove(u'.');
        QString target = folder + cat + u'/';
        name = modFileFunctions::safeName(name, strict);
        // A value with no usable characters left gets no file, but still moves the progress on.
        if (!name.isEmpty()) {
          if (byLetter) target += modFileFunctions::safeName(name.left(1).toUpper(), strict) + u'/';
          bool made = madeFolders.contains(target);
          if (!made && base::makeFolder(target)) {
            madeFolders.insert(target);
            made = true;
          }
          // A playlist counts as written only when Write_PlayList gives back a file name.
          if (made && !modPlaylist::Write_PlayList(lists[size_t(slot)], target + name + QStringLiteral(".m3u"), options).file.isEmpty())
            ++run.written;
        }
        modGeneral::Set_StatusText(QStringLiteral("Saving ") + cat + QStringLiteral(" Playlist ") + QString::number(k) +
                                   QStringLiteral(" of ") + QString::number(total));
        if (bar) modGeneral::Progress_Bar(k, total, *bar);
        // Asked after the value's playlist is dealt with, so a stopped run keeps, and has counted,
        // what it wrote so far.
        if (stop && stop()) {
          run.stopped = true;
          return run;
        }
      }
    } catch (...) {
      vb::Err().Clear();  // a category that fails leaves the others to do
    }
  }
  return run;
}

QString Get_RandomTracks(int n, bool display) {
  try {
    if (ResultRecords.isEmpty()) vb::raise(vb::ErrSubscript);
    if (n < 0) vb::raise(vb::ErrSubscript);
    // Record 0 is not a track, so the number of tracks is one less than the size. The check for an
    // empty list above keeps this from becoming -1.
    const int rows = static_cast<int>(ResultRecords.size()) - 1;
    QVector<int> picks;
    // Asking for as many tracks as there are, or more, takes them all in order without a draw:
    // with 5 tracks, n = 9 becomes 5 and the picks are 1 to 5.
    if (n < rows) {
      const auto drawn = modGeneral::Get_RandomPicks(rows, 1, n, true);
      if (!drawn) vb::raise(vb::ErrSubscript);
      picks = *drawn;
    } else {
      n = rows;
      for (int i = 1; i <= rows; ++i) picks << i;
    }
    QStringList files;
    modListview::DisplayedFiles = QStringList();
    // Slot i takes pick i, so one more slot than n is needed. picks and files count from 0, hence
    // the i - 1 below.
    modListview::DisplayedFiles.resize(n + 1);
    if (display) library::browserHooks().clearListItems();
    for (int i = 1; i <= n; ++i) {
      const RecordInfo& r = ResultRecords[picks[i - 1]];
      files << r.file;
      if (display) {
        library::browserHooks().addListViewItem(r, false);
        modListview::DisplayedFiles[i] = r.file;
      }
    }
    const QString temp = app::RootFolder + QStringLiteral("temp/");
    base::makeFolder(temp);
    const QString name = modGeneral::Get_randomFile(temp, QStringLiteral("m3u"), QString());
    // No file name means an empty result without a report, while a failed write below raises and
    // is reported.
    if (name.isEmpty()) return {};
    if (!modFileFunctions::Write_FileLines(name, files)) vb::raise(vb::ErrPathFileAccess);
    return name;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Get_RandomTracks"), kModule);
    return {};
  }
}

}  // namespace modDB
