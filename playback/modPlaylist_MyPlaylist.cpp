/*
 * Keeps the user's named track lists as text files with one "id|crc" line per track, and shows
 * them from the library. Creating a list records its file under the user's settings section and
 * adds a tree node; Get_SelectedPlayList goes the other way, from the node to the file. Adding and
 * removing read the lines, change them in memory and rewrite the file whole. Display_MyPlaylist
 * turns the lines back into library rows and passes them on through modDB::ResultRecords and
 * modDB::ResultFiles.
 */
#include "playback/modPlaylist_MyPlaylist.h"

#include "platform/ui/CategoryTree.h"
#include "browser/modListview.h"
#include "browser/modTreeview.h"
#include "core/AppGlobals.h"
#include "core/ToldFailures.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "library/BrowserHooks.h"
#include "library/modCRC.h"
#include "library/modDB.h"
#include "library/modDB_Categories.h"
#include "library/modDB_Records.h"
#include "library/modDB_Tracks.h"
#include "platform/base/Dialogs.h"
#include "platform/base/FileWrite.h"
#include "platform/base/TextFile.h"
#include "platform/base/VbError.h"
#include "platform/db/SqlQuote.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace modPlaylist {

namespace {

const QString kModule = QStringLiteral("modPlaylist");
// One backslash once compiled. Create_New_PlayList builds node keys with it and playListNameOfKey
// cuts it off again, so both depend on the same text.
const QString kNodePrefix = QStringLiteral("MyPlaylist\\");
// Values looked up in one statement.
constexpr int kLookupChunk = 500;

// One line of a list file. id is 0 when the id part is not a number.
struct Entry {
  int id = 0;
  QString crc;
};

// The line's parts; false for a line that names no track (neither a CRC nor a numeric id).
bool parseEntry(const QString& line, Entry& e) {
  // "12|ABCD|x" gives id 12 and CRC "ABCD", with the rest ignored; "12" gives the id alone; "x|"
  // gives neither and returns false. Without a bar e.crc is not touched, so the caller has to pass
  // a fresh Entry.
  const qsizetype bar = line.indexOf(u'|');
  const QString idPart = (bar < 0 ? line : line.left(bar)).trimmed();
  if (bar >= 0) {
    const qsizetype next = line.indexOf(u'|', bar + 1);
    e.crc = (next < 0 ? line.mid(bar + 1) : line.mid(bar + 1, next - bar - 1)).trimmed();
  }
  bool ok = false;
  const int id = idPart.toInt(&ok);
  // Zero and negative numbers are turned into 0, so 0 can stand for "no id" everywhere else.
  e.id = ok && id > 0 ? id : 0;
  return !e.crc.isEmpty() || e.id != 0;
}

// The non-empty lines of the file; false when it cannot be read.
bool readEntries(const QString& file, QStringList& lines) {
  // On a failed read lines is left as it was. Lines are kept untrimmed, but blank ones are dropped
  // and so vanish from the file at its next rewrite.
  QStringList raw;
  if (file.isEmpty() || !textfile::readLines(file, raw)) return false;
  lines.clear();
  for (const QString& line : raw)
    if (!line.trimmed().isEmpty()) lines << line;
  return true;
}

// The rows of the query in library order, by the key the caller takes from each.
template <typename Key>
void collectRows(const QString& condition, QHash<QString, RecordInfo>& into, Key key) {
  // The rows count from 1. As they come ordered by ID, the one kept for a key is the one with the
  // lowest ID in this query. The table is not cleared here, so the chunks of a long list add up in
  // it.
  QVector<RecordInfo> rows;
  QVector<QString> files;
  const int n = modDB::readRecords(modDB::ViewHead() + QStringLiteral(" where ") + condition +
                                       QStringLiteral(" ORDER BY mytable.ID"),
                                   rows, files);
  for (int i = 1; i <= n; ++i) {
    const QString k = key(rows[i]);
    // Several rows with one CRC: the first one is shown.
    if (!into.contains(k)) into.insert(k, rows[i]);
  }
}

// Both sides of a CRC comparison go through this, so case and surrounding blanks make no
// difference between a list line and a library row.
QString crcKey(const QString& crc) { return crc.trimmed().toUpper(); }

// Rewrites the list file whole; a file that cannot be written raises, and the old one stays.
void writeList(const QString& file, const QStringList& lines) {
  if (!textfile::writeLines(file, lines))
    vb::raise(vb::ErrPathFileAccess, QStringLiteral("the playlist file could not be written"), file);
}

}  // namespace

QString PlayListSection() { return app::UserName + QStringLiteral("_PlayLists"); }

// The name becomes both a file name and a settings key. A "/" would point into another folder, a
// "=" would end the key early, and a leading "[" or ";" would read as a section or a comment. The
// trimmed name is judged because that is the one Create_New_PlayList uses. Empty text means the
// name will do.
QString playListNameProblem(const QString& name) {
  const QString t = name.trimmed();
  if (t.isEmpty() || t == QLatin1String(".") || t == QLatin1String("..") || t.contains(u'/') || t.contains(QChar(0)) ||
      t.contains(u'=') || t.startsWith(u'[') || t.startsWith(u';'))
    return QStringLiteral("A playlist cannot be called \"") + QString(name).remove(QChar(0)) +
           QStringLiteral("\".\r\nIts name may not hold \"/\" or \"=\", start with \"[\" or \";\", or be \".\" or \"..\".");
  return {};
}

// Works in the order folder, settings, tree node, so a failure leaves no node behind. The list
// file itself is not made here; it comes into being when addToMyPlaylist first writes to it.
bool Create_New_PlayList(const QString& name) {
  try {
    if (const QString problem = playListNameProblem(name); !problem.isEmpty()) {
      ui::msgBox(problem, modGeneral::ProgramTitle(), ui::Icon::Warning);
      return false;
    }
    const QString listName = name.trimmed();
    const QString folder = app::UserPlaylistFolder + QStringLiteral("myplaylist/");
    const QString listFile = folder + listName + QStringLiteral(".txt");
    // A list whose folder cannot be made could never take a track: told with the folder and why.
    if (!base::makeFolder(folder)) {
      // Climbs to the nearest folder that exists, since that is where the making had to start. If
      // only /home/u exists of /home/u/lists/myplaylist, the reason is asked for /home/u.
      QString existing = QDir::cleanPath(folder);
      while (!existing.isEmpty() && !QFileInfo::exists(existing)) existing = QFileInfo(existing).path();
      const QString refusal = modGeneral::writeRefusal(existing);
      vb::raise(vb::ErrPathFileAccess,
                folder + QStringLiteral(": ") + (refusal.isEmpty() ? QStringLiteral("the folder could not be made") : refusal),
                folder);
    }
    // A list the settings do not hold gets no node: it would be gone at the next start.
    if (!modIni::WriteINI(PlayListSection(), listName, listFile))
      vb::raise(vb::ErrPathFileAccess, modIni::LastWriteError(), modIni::IniFile);
    // The name goes into the key through keySegment, and playListNameOfKey undoes that with
    // segmentValue; the two have to change together.
    modTreeview::Add_Child(QStringLiteral("MyPlaylist"), kNodePrefix + modTreeview::keySegment(listName), listName, 58);
    return true;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Create_New_PlayList"), kModule);
    return false;
  }
}

// Makes the "id|crc" line for one track. A CRC the library lacks is computed from the file and
// stored there, so the next call finds it. If the file cannot be read, the line is "12|" for id
// 12, which Display_MyPlaylist later looks up by id.
QString playListEntry(int id, QStringList* unread) {
  const QString idText = QString::number(id);
  QString crc = modCRC::Get_CRC(idText);
  if (crc.isEmpty()) {
    const QString file = modDB::Get_FileFromID(id);
    try {
      crc = modCRC::fileCRCText(file);
    } catch (...) {
      vb::captureCurrentException();
      const vb::ErrObject& err = vb::Err();
      const QString reason = err.Description.isEmpty() ? vb::standardDescription(err.Number) : err.Description;
      // The file name is put in front only when the reason does not mention it already. The error
      // is then cleared, because it has been dealt with here and must not be taken for a later
      // one.
      if (unread) *unread << (reason.contains(file) ? reason : file + QStringLiteral(": ") + reason);
      vb::Err().Clear();
      return idText + u'|';
    }
    modDB::Update_Record(id, QStringLiteral("crc"), crc);
    // Read back instead of using the computed text, so the line carries the CRC as the library now
    // returns it.
    crc = modCRC::Get_CRC(idText);
  }
  return idText + u'|' + crc;
}

// Turns the list that counts from 1 into a plain vector that starts at 0. The second bound guards
// against a count larger than the list.
QVector<int> selectedTrackIds() {
  const int count = modListview::Get_SelectedFiles();
  QVector<int> ids;
  for (int i = 1; i <= count && i < modListview::SelectedIDs.size(); ++i) ids << modListview::SelectedIDs[i];
  return ids;
}

QStringList playListEntries(const QVector<int>& ids, QStringList* unread) {
  QStringList entries;
  for (const int id : ids) entries << playListEntry(id, unread);
  return entries;
}

// Belongs after addToMyPlaylist: both set the status text, and in the other order "File Added to
// Playlist." would replace the names of the unread files.
void tellUnreadEntries(const QStringList& unread) {
  if (unread.isEmpty()) return;
  const QString text =
      (unread.size() == 1 ? QStringLiteral("File Added to Playlist, but this file could not be read: ")
                          : QStringLiteral("Files Added to Playlist, but %1 files could not be read: ").arg(unread.size())) +
      unread.join(QStringLiteral("; ")) +
      (unread.size() == 1 ? QStringLiteral(". Its entry was made all the same: the list finds the track by its row in the "
                                           "library, not by the file's content.")
                          : QStringLiteral(". Their entries were made all the same: the list finds those tracks by their "
                                           "rows in the library, not by the files' content."));
  modGeneral::Set_StatusText(text);
  modGeneral::logError(text);
}

bool addToMyPlaylist(const QStringList& entries, const QString& listFile) {
  try {
    QStringList lines;
    readEntries(listFile, lines);  // no file yet: the entries start it
    const qsizetype before = lines.size();
    // Compares whole lines, so "12|" and "12|ABCD" count as different entries. As lines grows
    // during the loop, a repeat within entries is caught too.
    for (const QString& entry : entries)
      if (!entry.isEmpty() && !lines.contains(entry)) lines << entry;
    // Nothing new is still a success: the file is not rewritten and the status bar stays as it
    // was.
    if (lines.size() == before) return true;
    writeList(listFile, lines);
    modGeneral::Set_StatusText(QStringLiteral("File Added to Playlist."));
    return true;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("AddtomyPlaylist"), kModule);
    return false;
  }
}

bool AddtomyPlaylist(const QString& entry, const QString& listFile) { return addToMyPlaylist({entry}, listFile); }

// Each id takes out at most one line, the first that matches by id or CRC. The file is written
// once after all ids, so a failed write loses none of the old list.
void removeFromMyPlaylist(const QVector<int>& ids, const QString& listFile) {
  bool read = false;
  try {
    QStringList lines;
    if (!readEntries(listFile, lines)) return;
    // Display_MyPlaylist empties the view when it cannot read the list, so it is called below only
    // if the file could be read here.
    read = true;
    bool removed = false;
    for (const int id : ids) {
      // A track listed under another id (found by its content) is matched by its CRC.
      const QString rowCrc = crcKey(modCRC::Get_CRC(QString::number(id)));
      for (qsizetype i = 0; i < lines.size(); ++i) {
        Entry e;
        parseEntry(lines[i], e);
        // Row 40 with CRC "ABCD" also removes the line "12|abcd". The test for an empty rowCrc
        // matters: without it, a track that has no CRC would match every line that has none.
        if (e.id == id || (!rowCrc.isEmpty() && crcKey(e.crc) == rowCrc)) {
          lines.removeAt(i);
          removed = true;
          break;
        }
      }
    }
    if (removed) {
      writeList(listFile, lines);
      library::browserHooks().beep();
      modGeneral::Set_StatusText(QStringLiteral("File Removed From Playlist."));
    }
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("RemoveFromnyplaylist"), kModule);
  }
  // The list shows what the file holds, whether the removal was written or not.
  if (read) Display_MyPlaylist(listFile);
}

void RemoveFromnyplaylist(int id, const QString& listFile) { removeFromMyPlaylist({id}, listFile); }

void Display_MyPlaylist(const QString& listFile) {
  try {
    QStringList lines;
    if (!readEntries(listFile, lines) || lines.isEmpty()) {
      library::browserHooks().clearListItems();
      modGeneral::Set_StatusText(QStringLiteral("No Files in myPlaylist."));
      return;
    }
    QVector<Entry> entries;
    QStringList crcs;
    QStringList ids;
    for (const QString& line : lines) {
      Entry e;
      if (!parseEntry(line, e)) continue;
      entries << e;
      // A CRC decides alone when the line has one, so a track that got a new id is still found.
      // The id is used only for lines without a CRC.
      if (!e.crc.isEmpty())
        crcs << db::sqlQuote(e.crc);
      else
        ids << QString::number(e.id);
    }
    // Repeats are dropped from the queries only. entries keeps them, so a track listed twice is
    // shown twice.
    crcs.removeDuplicates();
    ids.removeDuplicates();
    QHash<QString, RecordInfo> byCrc;
    QHash<QString, RecordInfo> byId;
    // Long lists are asked for in slices: 1200 CRCs make three queries, of 500, 500 and 200, since
    // mid stops at the end of the list.
    for (qsizetype i = 0; i < crcs.size(); i += kLookupChunk)
      collectRows(QStringLiteral("mytable.crc in (") + crcs.mid(i, kLookupChunk).join(u',') + u')', byCrc,
                  [](const RecordInfo& r) { return crcKey(r.crc); });
    for (qsizetype i = 0; i < ids.size(); i += kLookupChunk)
      collectRows(QStringLiteral("mytable.id in (") + ids.mid(i, kLookupChunk).join(u',') + u')', byId,
                  [](const RecordInfo& r) { return QString::number(r.id); });

    // Starts with one empty record because the results count from 1.
    QVector<RecordInfo> records(1);
    // Walking the entries, not the query rows, keeps the order of the list file. Entries the
    // library does not know are left out of the view but stay in the file.
    for (const Entry& e : entries) {
      const auto& table = e.crc.isEmpty() ? byId : byCrc;
      const auto found = table.constFind(e.crc.isEmpty() ? QString::number(e.id) : crcKey(e.crc));
      if (found != table.constEnd()) records << *found;
    }
    // Both lists must be filled, and in step with each other, before displaySQLResults, which is
    // given no arguments.
    modDB::ResultRecords = records;
    modDB::ResultFiles = QVector<QString>(records.size());
    for (qsizetype i = 1; i < records.size(); ++i) modDB::ResultFiles[i] = records[i].file;
    library::browserHooks().displaySQLResults();
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Display_MyPlaylist"), kModule);
  }
}

// Empty text means that the key does not belong to a list, such as the parent node "MyPlaylist",
// which lacks the backslash.
QString playListNameOfKey(const QString& key) {
  if (!key.startsWith(kNodePrefix)) return {};
  return modTreeview::segmentValue(key.mid(kNodePrefix.size()));
}

QString Get_SelectedPlayList() {
  try {
    browser::CategoryTree* tree = modTreeview::treeView();
    const QTreeWidgetItem* node = tree ? tree->selectedNode() : nullptr;
    if (!node) modGeneral::nothingSelected(modGeneral::noViewShown());
    const QString name = playListNameOfKey(browser::CategoryTree::keyOf(node));
    // A node that is not a list gives empty text, and so does a failure, so the caller has to test
    // for it before using the result as a file name.
    return name.isEmpty() ? QString() : modIni::GetINI(PlayListSection(), name);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Get_SelectedPlayList"), kModule);
    return {};
  }
}

}  // namespace modPlaylist
