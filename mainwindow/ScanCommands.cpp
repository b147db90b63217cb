/*
 * Runs library upkeep commands: each puts its question or result to the user in a message box
 * where it has one, and leaves the work itself to the library modules. The tag rescans share one
 * path and differ only in mode and wording. Commands made of several steps catch whatever a step
 * throws and report it under their own name, which skips the steps after it. Removing kept tracks
 * changes the rows first, then the value caches, then the list on display.
 */
#include "mainwindow/ScanCommands.h"

#include "browser/modListview.h"
#include "core/modGeneral.h"
#include "library/ScanProgress.h"
#include "library/modCRC.h"
#include "library/modDB_Moods.h"
#include "library/modDB_Rescan.h"
#include "library/modDB.h"
#include "library/modDB_Scan.h"
#include "library/modDB_Tracks.h"
#include "library/modFileSearch.h"
#include "mainwindow/SettingsLoader.h"
#include "platform/base/Dialogs.h"

#include <QCoreApplication>

namespace scancommands {

namespace {

const QString kForm = QStringLiteral("frmMain");

// The rescans' question: the paragraph, a blank line, then the question.
void askAndRescan(int mode, const QString& paragraph) {
  // The mode decides which tag is reread: despite its name, set_FileTrackNumbers also serves the
  // genre and year rescans. Any answer but yes leaves the library as it is.
  if (ui::askYesNo(paragraph + QStringLiteral("\r\n\r\nDo you want to continue?"), modGeneral::ProgramTitle()))
    modDB::set_FileTrackNumbers(mode);
}

}  // namespace

void mnuCheckForNewFiles_Click() {
  try {
    // Init_Dat is handed over as a function, not called here: deleting the value-list caches is
    // left to the check.
    modFileSearch::Check_ForNewFiles(settingsloader::Init_Dat);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuCheckForNewFiles_Click"), kForm, true);
  }
}

void mnuRemoveKeptTracks_Click() {
  try {
    // The ids are read once, before the question, and the same list is counted, shown and removed,
    // so the user agrees to exactly the rows that go.
    const modDB::KeptRows kept = modDB::Get_KeptRows();
    const QString title = QStringLiteral("Remove Kept Tracks");
    if (kept.ids.isEmpty()) {
      ui::msgBox(QStringLiteral("The library keeps no tracks whose files are missing."), title, ui::Icon::Information);
      return;
    }
    // Caps the places listed so that the question stays readable. With 13 places, ten get a line
    // with their track count and the text ends in "... and 3 more."; with exactly ten there is no
    // such line.
    constexpr int kShown = 10;
    QString places;
    int shown = 0;
    for (auto it = kept.byPlace.cbegin(); it != kept.byPlace.cend() && shown < kShown; ++it, ++shown)
      places += QStringLiteral("\r\n") + it.key() + QStringLiteral(": ") + QString::number(it.value());
    if (kept.byPlace.size() > kShown)
      places += QStringLiteral("\r\n... and ") + QString::number(kept.byPlace.size() - kShown) + QStringLiteral(" more.");
    const QString n = QString::number(kept.ids.size());
    if (!ui::askYesNo(n + QStringLiteral(" tracks of the library are kept though their files are not there (their disk "
                                          "is not mounted, cannot be told from the one mounted in its place or is "
                                          "not known, or they are out of reach):") +
                          places +
                          QStringLiteral("\r\n\r\nRemove them from the library? Their ratings, moods and play counts "
                                         "go with them."),
                      title))
      return;
    // The rows must go before the caches and the view are refreshed, or both would be rebuilt with
    // the removed tracks still in them.
    modDB::Remove_Rows(kept.ids);
    modFileSearch::Refresh_ValueCaches(kept.ids.size(), settingsloader::Init_Dat);
    // The view on display no longer lists the tracks that went, down to none at all.
    if (!modDB::CurrentViewSQL.isEmpty()) modDB::Reload_DisplayedFiles();
    modGeneral::Set_StatusText(n + QStringLiteral(" Kept Tracks Removed"));
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuRemoveKeptTracks_Click"), kForm, true);
  }
}

void mnuReScanid3TrackNumber_Click() {
  askAndRescan(modDB::RescanTrackNumbers,
               QStringLiteral("This will Read the TrackNumber of each file in the Database and Update the Tracknumber in "
                              "the Music Library.  Keeping Vexo's Genre settings updated if the files Tracknumber has "
                              "changed out of Vexo."));
}

void mnuRescanMp3Genres_Click() {
  askAndRescan(modDB::RescanGenres,
               QStringLiteral("This will Read the Genre of each file in the Database and Update the Genre in the Music "
                              "Library.  Keeping Vexo's Genre settings updated if the files genre has changed out of "
                              "Vexo."));
}

void mnuRescanId3TagYears_Click() {
  askAndRescan(modDB::RescanYears,
               QStringLiteral("This will Read the Year of each file in the Database and Update the Year in the Music "
                              "Library.  Keeping Vexo's Year settings updated if the files Year has changed out of Vexo."));
}

void mnuGetLyricedFiles_Click() { modDB::Set_lyricFile(); }

void mnuGenerateMoods_Click() {
  if (ui::askYesNo(QStringLiteral("This will use info on each file in your music Library to automatically create the "
                                  "mood of each Song. Do you want to continue?"),
                   modGeneral::ProgramTitle()))
    modDB::Set_MoodByGenre(false);
}

void mnuGenerateMoodsonSelectedFiles_Click() {
  try {
    const int n = modListview::selectedFilesOrSayNone();
    // An empty selection ends the command before the question.
    if (n == 0) return;
    if (!ui::askYesNo(QStringLiteral("This will use info on each Selected file to create the mood. Do you want to "
                                     "continue?"),
                      modGeneral::ProgramTitle()))
      return;
    // Checked before the progress bar starts, so without a mood list no track is touched.
    if (!modDB::MoodGenreListFound()) return;
    const QStringList moodGenres = modDB::MoodGenreValues();  // one read of the settings for the run
    library::ProgressJob job(library::scanBars().mainBar);
    // SelectedIDs is read from 1 to n, not from 0, and i doubles as the number of tracks done:
    // after the third of 12 the bar is given 3 and 12.
    for (int i = 1; i <= n; ++i) {
      modDB::Set_MoodByGenreSelected(modListview::SelectedIDs.at(i), true, moodGenres);
      // Handles waiting events between tracks, so the window keeps painting during a long run.
      QCoreApplication::processEvents();
      job.show(i, n);
    }
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuGenerateMoodsonSelectedFiles_Click"), kForm, true);
  }
}

void mnuFindDuplicates_Click() {
  try {
    // The checksums are brought up to date before the search that follows, and the count of
    // unreadable files is kept for the closing message.
    const int unread = modCRC::Update_CRCs();
    const int found = modDB::Find_Duplicates();
    // A file that could not be read is compared with nothing: the command ends on what it found
    // among the others, and on the file it could not read and why.
    modGeneral::UserCommand* command = modGeneral::currentUserCommand();
    // This ending needs a running command that has recorded a failure, since the sentence closes
    // with its reason; otherwise the plain ending below applies, even with unread files.
    if (unread > 0 && command && command->failed()) {
      // With 4 found and 2 unread it says: "Found 4 files that have a copy in the library among
      // the files that could be read. 2 files were not compared, as they could not be read; the
      // first: ", then the reason and a full stop.
      command->account((found > 0 ? QStringLiteral("Found %1 files that have a copy in the library").arg(found)
                                  : QStringLiteral("No duplicate files found")) +
                       QStringLiteral(" among the files that could be read. ") +
                       (unread == 1 ? QStringLiteral("Not compared, as it could not be read: ")
                                    : QStringLiteral("%1 files were not compared, as they could not be read; the first: ")
                                          .arg(unread)) +
                       command->reason() + u'.');
      return;
    }
    // Only an empty result is told in a box; when copies were found, nothing more is said here.
    if (found <= 0)
      ui::msgBox(QStringLiteral("No Duplicate Files in Database."), QStringLiteral("No Duplicates"), ui::Icon::Information);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuFindDuplicates_Click"), kForm, true);
  }
}

}  // namespace scancommands
