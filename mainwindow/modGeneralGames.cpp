/*
 * Links the program's tracks to games that play their own music. The folder look-ups read the
 * registry and turn an exception into a report and an empty string, while the menu set-ups give
 * station names to existing actions. ExportToCS copies tracks into the game's folder first and
 * gathers the matching key lines in memory, writing them at the end or, after a failure, from its
 * handler. Write_UT2004Playlist instead rebuilds one section of an ini file and tells its caller
 * of a failure by the return value. Both exports join names straight onto the game folder, so it
 * must end in "/".
 */
#include "mainwindow/modGeneralGames.h"

#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "platform/system/clsREg.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "library/modGeneralLibrary.h"
#include "platform/base/Dialogs.h"
#include "platform/base/TextFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace modGeneral {

namespace {

// The hive and key have to be set before the value is read; a fresh clsREg for each call carries
// no key over from an earlier look-up.
QString machineValue(const QString& key, const QString& value) {
  clsREg reg;
  reg.setHkey(HKEY_LOCAL_MACHINE);
  reg.setKeyRoot(key);
  return reg.GetRegistryValue(value).toString();
}

// An empty folder stays empty: with a slash added, a game that is not installed would seem to live
// in the root folder "/".
QString withSlash(const QString& folder) { return folder.isEmpty() ? QString() : folder + u'/'; }

// Pairs items and names by position and stops at the shorter of the two, so surplus items keep
// their caption and data.
void setupStations(const QVector<QAction*>& items, const QString& names) {
  const QStringList list = names.split(u'|');
  for (int i = 0; i < items.size() && i < list.size(); ++i) {
    items[i]->setText(list[i]);
    items[i]->setData(list[i].toLower());
  }
}

// A track name safe inside the quoted alias command: a quote or ";" would end the command or
// start another one.
QString consoleSafe(QString name) {
  QString out;
  // Control characters go too, since a line break in a name would split the config line. For
  // example, Rock "Live"; Part 1 becomes Rock Live Part 1.
  for (QChar c : name)
    if (c != u'"' && c != u';' && c.unicode() >= 32 && c.unicode() != 127) out += c;
  return out;
}

// Why a copy of src to target failed: the target and the system's reason when it refuses to be
// written, else the source that could not be read.
QString copyRefusal(const QString& src, const QString& target) {
  const QString why = writeRefusal(target);
  if (!why.isEmpty()) return target + QStringLiteral(": ") + why;
  return QStringLiteral("Could not copy ") + src + QStringLiteral(": the file ") + Missing_FileReason(src);
}

}  // namespace

QString Get_UT2004Dir() {
  try {
    return withSlash(machineValue(QStringLiteral("Software\\Unreal Technology\\Installed Apps\\UT2004"),
                                  QStringLiteral("folder")));
  } catch (...) {
    Report_Failure(QStringLiteral("Get_UT2004Dir"), QStringLiteral("modGeneral"));
    return QString();
  }
}

QString Get_BFVietnamDir() {
  try {
    return withSlash(machineValue(QStringLiteral("Software\\EA Games\\BattleField Vietnam"), QStringLiteral("GAMEDIR")));
  } catch (...) {
    Report_Failure(QStringLiteral("Get_BFVietnamDir"), QStringLiteral("modGeneral"));
    return QString();
  }
}

QString Get_SimCity4Dir() {
  try {
    // Returned as stored, without the final "/" that the two look-ups above add.
    return machineValue(QStringLiteral("Software\\Maxis\\SimCity 4"), QStringLiteral("Install Dir"));
  } catch (...) {
    Report_Failure(QStringLiteral("Get_SimCity4Dir"), QStringLiteral("modGeneral"));
    return QString();
  }
}

QString Get_TheSimsDir() {
  try {
    return machineValue(QStringLiteral("Software\\Maxis\\The Sims"), QStringLiteral("InstallPath"));
  } catch (...) {
    Report_Failure(QStringLiteral("Get_TheSimsDir"), QStringLiteral("modGeneral"));
    return QString();
  }
}

void Setup_SimsMenu(const QVector<QAction*>& items) {
  // The first name goes to the first action passed in, so this order must match the caller's;
  // CountryD, for instance, gets the data countryd.
  setupStations(items, QStringLiteral("Beach|Classica|Country|CountryD|Disco|Ez|EzExp|Latin|Rap|Rave|Rock"));
}

void Setup_Sims2Menu(const QVector<QAction*>& items) {
  setupStations(items, QStringLiteral("Build|Cas|Metal|Pop|Salsa|Buy|HipHop|Nhood|Rnb|Techno"));
}

QStringList CounterStrikeKeys() {
  // Fifteen names, as many as ExportToCS exports at most; raising that limit without adding a key
  // here would index past the end. Slot 1 is on KP_END, the keypad's 1, and KP_ENTER is absent
  // because it stops the music.
  return QStringLiteral(
             "KP_END|KP_DOWNARROW|KP_PGDN|KP_LEFTARROW|KP_5|KP_RIGHTARROW|KP_HOME|KP_UPARROW|KP_PGUP|KP_SLASH|*|"
             "KP_MINUS|KP_PLUS|KP_INS|KP_DEL")
      .split(u'|');
}

void ExportToCS(const QString& folder, bool renameFiles, bool sayInChat) {
  QStringList cfg;
  QString report;
  // Worked out before the try block because the handler needs the path as well. An existing folder
  // is used in whatever case it is spelled, else the plain name is assumed.
  const QString cfgFile = [&] {
    const QString found = modFileFunctions::findIgnoringCase(folder + QStringLiteral("cstrike"));
    return (found.isEmpty() ? folder + QStringLiteral("cstrike") : found) + QStringLiteral("/userconfig.cfg");
  }();
  try {
    const int selected = modListview::selectedFilesOrSayNone();
    if (selected == 0) return;
    const QString valve = modFileFunctions::findIgnoringCase(folder + QStringLiteral("valve"));
    // The valve folder must already exist; only mymp3 inside it is created when missing.
    if (valve.isEmpty()) vb::raise(vb::ErrPathNotFound, QStringLiteral("Path not found: ") + folder + QStringLiteral("valve"));
    QString music = modFileFunctions::findIgnoringCase(valve + QStringLiteral("/mymp3"));
    if (music.isEmpty()) {
      music = valve + QStringLiteral("/mymp3");
      if (!QDir().mkdir(music)) {
        const QString why = writeRefusal(music);
        vb::raise(why.isEmpty() ? vb::ErrPathNotFound : vb::ErrPathFileAccess,
                  music + QStringLiteral(": ") + (why.isEmpty() ? QStringLiteral("Path not found") : why));
      }
    }
    music += u'/';
    const QStringList keys = CounterStrikeKeys();
    const int count = std::min(selected, 15);
    const QStringList files = modListview::SelectedFiles;
    for (int i = 1; i <= count; ++i) {
      Set_StatusText(QStringLiteral("Making Counter Strike Mp3 ") + QString::number(i) + QStringLiteral(" of ") +
                     QString::number(count));
      const QString src = files.value(i);
      const QString fileName = modFileFunctions::Get_FileName(src);
      if (!renameFiles) {
        // Without renaming, a file of the same name already there counts as exported and is not
        // replaced.
        if (!modFileFunctions::FileExists(music + fileName) && !QFile::copy(src, music + fileName))
          vb::raise(vb::ErrPathFileAccess, copyRefusal(src, music + fileName));
        continue;
      }
      // Slot i always gets the selected file: copied under a temporary name, then renamed over
      // the slot's old file.
      const QString slot = music + QString::number(i) + QStringLiteral(".mp3");
      const QString partial = music + QStringLiteral(".export-") + QString::number(i) + QStringLiteral(".mp3");
      // QFile::copy does not overwrite, so a temporary file left by an interrupted export would
      // make the copy fail.
      QFile::remove(partial);
      if (!QFile::copy(src, partial)) vb::raise(vb::ErrPathFileAccess, copyRefusal(src, partial));
      // QFile::rename does not overwrite either. The slot's old track is removed only now, when
      // the new copy is complete.
      QFile::remove(slot);
      if (!QFile::rename(partial, slot)) {
        // The reason is fetched before the temporary file is removed, because copyRefusal may have
        // to examine that file as the source.
        const QString why = copyRefusal(partial, slot);
        QFile::remove(partial);
        vb::raise(vb::ErrPathFileAccess, why);
      }
      const QString name = modFileFunctions::Remove_FileExt(fileName);
      // For slot 1 without chat this gives: alias playsong1 "mp3 play mymp3\1;echo Playing Mp3
      // file: <name>". The lines are added only after the rename, so cfg names no slot that was
      // not filled.
      cfg << QStringLiteral("alias playsong") + QString::number(i) + QStringLiteral(" \"mp3 play mymp3\\") +
                 QString::number(i) + u';' + (sayInChat ? QStringLiteral("say") : QStringLiteral("echo")) +
                 QStringLiteral(" Playing Mp3 file: ") + consoleSafe(name) + u'"';
      cfg << QStringLiteral("bind \"") + keys[i - 1] + QStringLiteral("\" \"playsong") + QString::number(i) + u'"';
      // Each new line goes in front, so the report lists the highest slot first.
      report = QStringLiteral("Key: ") + keys[i - 1] + QStringLiteral(" will play ") + name + QStringLiteral("\r\n") +
               report;
    }
    cfg << QStringLiteral("bind \"KP_ENTER\" \"mp3 stop \"");
    if (!textfile::writeLines(cfgFile, cfg)) vb::raise(vb::ErrPathFileAccess, QStringLiteral("Could not write ") + cfgFile);
    Set_StatusText(QStringLiteral("Done Making Counter Strike Mp3's "));
    ui::msgBox(QStringLiteral("Below are they keys that play each Mp3 ong you selected") + QStringLiteral("\r\n") + report,
               QStringLiteral("CS 1.6"), ui::Icon::Information);
    const QString reportFile = app::RootFolder + QStringLiteral("csreport.txt");
    if (!textfile::writeAtomic(reportFile, (report + QStringLiteral("\r\n")).toUtf8()))
      vb::raise(vb::ErrPathFileAccess, QStringLiteral("Could not write ") + reportFile);
  } catch (...) {
    // What was exported so far stays playable.
    if (!cfg.isEmpty()) {
      // After a failure at slot 4, cfg holds the lines of slots 1 to 3, and the stop key is added
      // to them here.
      cfg << QStringLiteral("bind \"KP_ENTER\" \"mp3 stop \"");
      textfile::writeLines(cfgFile, cfg);
    }
    Report_Failure(QStringLiteral("ExportToCS"), QStringLiteral("modGeneral"));
  }
}

bool Write_UT2004Playlist(const QString& gameFolder, const QString& name, const QStringList& paths, QString* why) {
  QString file = modFileFunctions::findIgnoringCase(gameFolder + QStringLiteral("system/uplaylists.ini"));
  if (file.isEmpty()) {
    const QString system = modFileFunctions::findIgnoringCase(gameFolder + QStringLiteral("system"));
    file = (system.isEmpty() ? gameFolder + QStringLiteral("system") : system) + QStringLiteral("/uplaylists.ini");
  }
  QStringList lines;
  const auto refused = [&](const QString& reason) {
    if (why) *why = file + QStringLiteral(": ") + (reason.isEmpty() ? QStringLiteral("could not be written") : reason);
    return false;
  };
  // A missing file is fine and starts out empty, but one that exists and cannot be read ends the
  // call: writing on would replace all its other sections with this playlist alone.
  if (QFileInfo::exists(file) && !textfile::readLines(file, lines)) return refused(QStringLiteral("could not be read"));
  const QString section = name + QStringLiteral(" StreamPlaylist");
  const auto isSection = [](const QString& line) {
    const QString t = line.trimmed();
    return t.startsWith(u'[') && t.endsWith(u']');
  };
  QStringList body{QStringLiteral("Current=0"), QStringLiteral("bNeedSave=false")};
  for (const QString& p : paths) body << QStringLiteral("Playlist=") + p;
  int start = -1;
  // Brackets, outer spaces and case are ignored, so for the name Rock the header "[ rock
  // streamplaylist ]" matches. The first match is taken.
  for (int i = 0; i < lines.size(); ++i)
    if (isSection(lines[i]) && lines[i].trimmed().mid(1).chopped(1).trimmed().compare(section, Qt::CaseInsensitive) == 0) {
      start = i;
      break;
    }
  if (start < 0) {
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    lines << u'[' + section + u']';
    lines << body;
  } else {
    // After the loop below, end is the next section's header, or the number of lines when this
    // section is the last.
    int end = start + 1;
    while (end < lines.size() && !isSection(lines[end])) ++end;
    // The section's other keys stay; its three keys and its list are replaced.
    QStringList kept;
    for (int i = start + 1; i < end; ++i) {
      // The key is the text before the first "="; a line without one counts whole as its key and
      // is therefore kept.
      const QString key = lines[i].section(u'=', 0, 0).trimmed();
      if (key.compare(QStringLiteral("Playlist"), Qt::CaseInsensitive) == 0 ||
          key.compare(QStringLiteral("Current"), Qt::CaseInsensitive) == 0 ||
          key.compare(QStringLiteral("bNeedSave"), Qt::CaseInsensitive) == 0)
        continue;
      // Blank lines are dropped here and a single one is put back before the next section, so
      // repeated exports do not pile them up.
      if (lines[i].trimmed().isEmpty()) continue;
      kept << lines[i];
    }
    QStringList rebuilt = lines.mid(0, start + 1);
    rebuilt << body << kept;
    if (end < lines.size()) rebuilt << QString();
    rebuilt << lines.mid(end);
    lines = rebuilt;
  }
  return textfile::writeLines(file, lines) || refused(writeRefusal(file));
}

}  // namespace modGeneral
