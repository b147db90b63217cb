// The main window's batch jobs on the selected tracks: copy, move, delete, rename, the tag
// fields set on all of them, and the hidden move-folder command. The library and the
// playlists' fix-up list follow the disk: a file that stayed where it was keeps its row.

#include "browser/TrackPopupMenu.h"
#include "browser/modListview.h"
#include "core/APIFile.h"
#include "core/AppGlobals.h"
#include "core/modBrowseFolder.h"
#include "core/modBrowseFolder2Xp.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "platform/db/BatchWrites.h"
#include "library/ValueListCaches.h"
#include "library/modDB.h"
#include "library/modDB_Tracks.h"
#include "library/modGeneralLibrary.h"
#include "mainwindow/frmMain.h"
#include "platform/base/Dialogs.h"
#include "platform/db/SqlQuote.h"
#include "playback/modPlaylist.h"
#include "tags/GenreTable.h"
#include "tags/clsID3.h"
#include "tags/modGeneralTags.h"
#include "tags/modID3v2Tags.h"
#include "tags/modMp3.h"
#include "platform/system/ShellFileOperation.h"
#include "core/modFileJoin.h"
#include "core/modIni.h"
#include "core/modMp3Decode.h"
#include "core/EscWatch.h"
#include "platform/base/VbError.h"
#include "platform/ui/ProgressBarTarget.h"
#include <QDir>
#include <QMenuBar>
#include "mainwindow/modFileOperations.h"

#include <QApplication>
#include <QFileInfo>
#include <QSet>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <cerrno>
#include <functional>
#include <optional>
#include <tuple>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// A file the batch jobs may touch: not held by another program, present and not empty. One they
// may not is told, with the system's reason, and the job goes on with the others.
bool usableFile(const QString& file) {
  const int error = modFileFunctions::writeError(file);
  if (error == 0 && modFileFunctions::FileExists(file)) return true;
  // A file that is there but empty holds no music to work on.
  const int why = error != 0 ? error : QFileInfo::exists(file) ? ENODATA : ENOENT;
  modGeneral::Report_Refusal(QStringLiteral("File_Operations"), file, why);
  return false;
}

bool isWholeNumber(const QString& text, int& value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  for (QChar c : t)
    if (!c.isDigit() || c.unicode() > 127) return false;
  bool ok = false;
  value = t.toInt(&ok);
  return ok;
}

// The name code 11 proposes for a tag: artist - title - album, without dots, with ".mp3".
QString nameFromTag(const clsID3& tag, const QString& folder) {
  QString name;
  if (!tag.Artist().isEmpty()) name = tag.Artist().trimmed();
  if (!tag.Title().isEmpty()) name += QStringLiteral(" - ") + tag.Title().trimmed();
  if (!tag.Album().isEmpty()) name += QStringLiteral(" - ") + tag.Album().trimmed();
  name = name.trimmed();
  name.remove(QStringLiteral(".mp3"));
  name = name.trimmed();
  name.remove(u'.');
  name += QStringLiteral(".mp3");
  return modFileFunctions::safeName(modGeneral::Clean_FileName(name), modFileFunctions::needsStrictNames(folder));
}

// Renames the track's file in its folder (the library row follows it there) and, when the
// file really took the new name, records the old path for the playlists; the path box above the
// tag panel, when it showed the file, shows its new path. A name already taken leaves file and
// row as they were. False when the rename failed (the status bar says why).
bool renameTrack(const QString& file, const QString& name, int id, QLineEdit& pathBox) {
  // Every reason a rename fails is told in the status bar, with the file and the new name.
  const modGeneral::UserCommand command(QStringLiteral("Could not rename ") + file + QStringLiteral(" to ") + name);
  if (!modGeneral::Rename_Mp3File(file, name, id)) return false;
  const QString now = modDB::Get_FileFromID(id);
  if (now.isEmpty() || now == file) return !command.failed();
  modPlaylist::Add_RenamedFile(id, file);
  if (pathBox.text() == file) pathBox.setText(now);
  return true;
}

// Points the rows of the files an operation really moved at their new places and records the
// old paths for the playlists; rows of files that stayed (refused, cancelled, failed) are left.
// ids and paths go together. shown(id, from, to) follows each moved row on the screen. Answers
// the rows moved.
int followMoves(const QList<fileops::Done>& done, const QVector<int>& ids, const QStringList& paths,
                const std::function<void(int, const QString&, const QString&)>& shown) {
  QHash<QString, QString> movedTo;
  for (const fileops::Done& d : done)
    if (!d.to.isEmpty()) movedTo.insert(d.from, d.to);
  int moved = 0;
  for (int i = 0; i < ids.size() && i < paths.size(); ++i) {
    const auto to = movedTo.constFind(paths[i]);
    if (to == movedTo.constEnd()) continue;
    modDB::Update_Record(ids[i], QStringLiteral("file"), *to);
    modPlaylist::Add_RenamedFile(ids[i], paths[i]);
    shown(ids[i], paths[i], *to);
    ++moved;
  }
  return moved;
}

}  // namespace

void frmMain::createFileOperationControls() {
  mnuLowerCaseFilenames = mnuFileProcessing->addAction(QStringLiteral("Upper Case Filenames to Lower"));
  mnuLowerCaseFilenames->setObjectName(QStringLiteral("mnuLowerCaseFilenames"));
  mnuLowerCaseFilenames->setVisible(false);

  mnuJoinSelectedFiles = new QAction(QStringLiteral("Join Selected Files"), mnuJoinSplit);
  mnuJoinSelectedFiles->setObjectName(QStringLiteral("mnuJoinSelectedFiles"));
  mnuJoinSplit->insertAction(mnuSplitFromJoinedFile, mnuJoinSelectedFiles);

  QMenu* file = nullptr;
  for (QMenu* menu : menuBar()->findChildren<QMenu*>(QStringLiteral("mnuFile"))) file = menu;
  if (file) {
    mnuImport = new QMenu(QStringLiteral("Import"), file);
    mnuImport->setObjectName(QStringLiteral("mnuImport"));
    file->insertMenu(file->actions().value(0), mnuImport);
    mnuImport->menuAction()->setVisible(modGeneral::IsInIDE());
    mnuImportTxtFileToRename = mnuImport->addAction(QStringLiteral("Import TextFile To Rename Files"));
    mnuImportTxtFileToRename->setObjectName(QStringLiteral("mnuImportTxtFileToRename"));
  }

  createGameMenus();

  cmdMoveFolder = new QPushButton(QStringLiteral("Move Folder"), this);
  cmdMoveFolder->setObjectName(QStringLiteral("cmdMoveFolder"));
  cmdMoveFolder->setToolTip(QStringLiteral("MoveFolder"));
  cmdMoveFolder->setVisible(false);
}

namespace {

// What a batch job that fails did not do, as the status bar tells it.
QString operationFailure(frmMain::FileOp op) {
  using Op = frmMain::FileOp;
  switch (op) {
    case Op::Copy: return QStringLiteral("Could not copy the selected files");
    case Op::Move: return QStringLiteral("Could not move the selected files");
    case Op::Delete: return QStringLiteral("Could not delete the selected files");
    case Op::RemoveFromLibrary: return QStringLiteral("Could not remove the selected tracks from the library");
    case Op::SetArtist: return QStringLiteral("Could not set the artist of the selected tracks");
    case Op::SetAlbum: return QStringLiteral("Could not set the album of the selected tracks");
    case Op::SetYear: return QStringLiteral("Could not set the year of the selected tracks");
    case Op::SetGenre: return QStringLiteral("Could not set the genre of the selected tracks");
    case Op::RowsFromFileNames: return QStringLiteral("Could not take the tags of the selected tracks from their names");
    case Op::FileNamesFromTags: return QStringLiteral("Could not rename the selected files after their tags");
  }
  return QStringLiteral("Could not finish the file operation");
}

}  // namespace

void frmMain::File_Operations(FileOp op, const QString& folder) {
  // Each of these jobs writes the library as well as the files: a failure names it when it is
  // the library the system refuses to write.
  const modGeneral::UserCommand command(operationFailure(op), op == FileOp::Copy ? QString() : modDB::DatabasePath);
  try {
    const int n = modListview::selectedFilesOrSayNone();
    if (n == 0) return;  // every operation here works on the selection
    const QStringList& files = modListview::SelectedFiles;
    const QVector<int>& ids = modListview::SelectedIDs;
    const QString listText = modListview::Get_ListviewSelectedFilesList();
    auto fileAt = [&](int i) { return i < files.size() ? files[i] : QString(); };
    auto idAt = [&](int i) { return i < ids.size() ? ids[i] : 0; };

    switch (op) {
      case FileOp::Copy: {
        modFileOperations::File_Operation_CopyFiles(folder, 2);
        break;
      }
      case FileOp::Move: {
        const QString dest = modBrowseFolder2Xp::BrowseForFolder(QStringLiteral("Select Folder to Move File(s) to."), 0);
        if (dest.isEmpty()) return;
        modBrowseFolder2Xp::BrowseStartFolder = dest;
        if (ui::dialogs().message(QStringLiteral("Are you sure you want to Move the following files to the folder") +
                                      CRLF + dest + CRLF + CRLF + listText,
                                  QStringLiteral("Copy ") + QString::number(n), ui::Buttons::YesNo,
                                  ui::Icon::Information) != ui::Answer::Yes)
          return;
        QVector<int> movingIds;
        QStringList moving;
        QString list;
        for (int i = 1; i <= n; ++i) {
          const QString src = fileAt(i);
          const QString target = dest + modFileFunctions::Get_FileName(src);
          if (!QFileInfo::exists(src)) {
            // Gone since it was listed, or out of reach: nothing to move; the others still are.
            ui::dialogs().message(modFileFunctions::outOfReach(modFileFunctions::fileReach(src))
                                      ? QStringLiteral("File Cannot Be Reached (a folder on its path cannot be read, "
                                                       "or its disk is away); ") +
                                            CRLF + src
                                      : QStringLiteral("File Not Found; ") + CRLF + src,
                                  QString(), ui::Buttons::OK, ui::Icon::Warning);
            continue;
          }
          // A file the system will not let go (a read-only disk, another program holding it) is
          // told with its reason; the others still move.
          if (const int error = modFileFunctions::writeError(src); error != 0) {
            modGeneral::Report_Refusal(QStringLiteral("File_Operations"), src, error);
            continue;
          }
          if (modFileFunctions::FileExists(target) || QFileInfo::exists(target)) {
            ui::dialogs().message(QStringLiteral("File Already Exists in Folder; ") + CRLF + dest, QString(),
                                  ui::Buttons::OK, ui::Icon::Warning);
            continue;
          }
          movingIds << idAt(i);
          moving << src;
          list += src + QChar(0);
        }
        if (moving.isEmpty()) return;
        // One operation for them all: one progress view, and a disk that fills up is told once.
        FileOperations().MoveFile(list, dest);
        // Each row follows its file to where it really went (a name taken meanwhile gives it
        // another); a file that stayed keeps its row.
        const int moved = followMoves(FileOperations().Done(), movingIds, moving,
                                      [this](int id, const QString& from, const QString& to) {
                                        showMovedFile(id, from, to);
                                      });
        modGeneral::Set_StatusText(QStringLiteral("Moved ") + QString::number(moved) + QStringLiteral(" Of ") +
                                   QString::number(n) + QStringLiteral(" Files"));
        break;
      }
      case FileOp::Delete: {
        if (n < 1) return;
        QString list;
        QSet<QString> sent;
        int unreachable = 0;
        for (int i = 1; i <= n; ++i) {
          // A file at its path is there to be deleted or refused, whatever its disk; only one that
          // cannot be looked at, or whose disk may be away, is out of reach.
          if (!QFileInfo::exists(fileAt(i)) && modFileFunctions::outOfReach(modFileFunctions::fileReach(fileAt(i)))) {
            ++unreachable;
          } else if (usableFile(fileAt(i))) {  // one refused is told with its reason
            list += fileAt(i) + QChar(0);
            sent.insert(fileAt(i));
          }
        }
        if (list.isEmpty()) {
          if (unreachable > 0)
            modGeneral::Set_StatusText(QStringLiteral("No File To Delete: ") + QString::number(unreachable) +
                                       QStringLiteral(" of ") + QString::number(n) +
                                       QStringLiteral(" selected files cannot be reached (a folder on the path "
                                                      "cannot be read, or the disk is away)."));
          return;
        }
        FileOperations().DeleteFile(list);
        // A row goes only with a file known to be gone (one this Delete sent away, or one its
        // folder shows gone): one out of reach keeps its statistics, and so does a track whose
        // file is where the library has it now, whatever the row said.
        for (int i = 1; i <= n; ++i) {
          if (idAt(i) == 0 || QFileInfo::exists(fileAt(i))) continue;
          if (!sent.contains(fileAt(i)) &&
              modFileFunctions::fileReach(fileAt(i)) != modFileFunctions::FileReach::Gone)
            continue;
          const QString now = modDB::Get_FileFromID(idAt(i));
          if (!now.isEmpty() && now != fileAt(i) && modFileFunctions::fileReach(now) != modFileFunctions::FileReach::Gone)
            continue;
          modDB::Delete_Record(idAt(i));
        }
        modDB::Get_SQLResults(modDB::CurrentViewSQL);
        modListview::Display_SQLResults();
        break;
      }
      case FileOp::RemoveFromLibrary: {
        if (!ui::askYesNo(QStringLiteral("Remove ") + QString::number(n) + QStringLiteral(" From Database?"),
                          QStringLiteral("Remove"), ui::Icon::Question))
          return;
        for (int i = 1; i <= n; ++i) {
          modDB::Delete_Record(idAt(i));
          if (command.failed()) break;  // the list keeps the rows the library keeps
          modGeneral::Set_StatusText(QStringLiteral("File Removed From Database."));
          modDB::Reload_DisplayedFiles();
        }
        break;
      }
      case FileOp::SetArtist:
      case FileOp::SetAlbum:
      case FileOp::SetYear:
      case FileOp::SetGenre: {
        // The value is checked before any file changes, so a bad one changes nothing.
        QString tagValue = SetAllValue;
        QString rowValue = SetAllValue;
        int number = 0;
        if (op == FileOp::SetYear && !isWholeNumber(SetAllValue, number)) {
          ui::msgBox(QStringLiteral("The Year must be a whole number: ") + SetAllValue, QStringLiteral("Set Year"),
                     ui::Icon::Warning);
          return;
        }
        if (op == FileOp::SetYear) tagValue = rowValue = QString::number(number);
        if (op == FileOp::SetGenre) {
          if (!isWholeNumber(SetAllValue, number) || (number >= genres::GenreCount && number != genres::GenreUnknown)) {
            ui::msgBox(QStringLiteral("The Genre must be a number from 0 to 147, or 255: ") + SetAllValue,
                       QStringLiteral("Set Genre"), ui::Icon::Warning);
            return;
          }
          if (number == genres::GenreUnknown) {
            tagValue.clear();  // no genre in the tag
            rowValue = genres::GenreName(genres::GenreUnknown);
          } else {
            tagValue = QString::number(number);
            rowValue = genres::GenreList().split(u'|').value(number);
          }
        }
        static const char* const columns[] = {"artist", "album", "year", "genre"};
        const int kind = static_cast<int>(op) - static_cast<int>(FileOp::SetArtist) + 1;
        const QString column = QString::fromLatin1(columns[kind - 1]);
        library::BatchWrites batch(modDB::MusicDB, QStringLiteral("File_Operations"), QStringLiteral("frmMain"));
        bool stored = false;
        for (int i = 1; i <= n; ++i) {
          const QString file = fileAt(i);
          if (!usableFile(file)) continue;
          if (!modMp3::Set_Id3Field(kind, file, tagValue)) continue;
          batch.beforeRow();
          modDB::Update_Record(idAt(i), column, rowValue);
          stored = true;
          if (op == FileOp::SetYear)
            modGeneral::Set_StatusText(QStringLiteral("Processing File ") + QString::number(i) + QStringLiteral(" of ") +
                                       QString::number(n));
        }
        batch.commit();
        static const char* const lists[] = {"Artist", "Album", "Year", "genre"};
        if (stored) modDB::Add_ToValueList(QString::fromLatin1(lists[kind - 1]), rowValue);
        if (op == FileOp::SetYear) {
          modGeneral::Set_StatusText(QStringLiteral("Done Setting Year To All Selcted Files."));
          QApplication::beep();
        }
        break;
      }
      case FileOp::RowsFromFileNames: {
        if (ui::dialogs().message(QStringLiteral("This will read the Filenames of all ") + QString::number(n) +
                                      QStringLiteral(" selected Files and use the filename format to make up the Id3 Tag."),
                                  QStringLiteral("Parse FileNames to Id3 Tag"), ui::Buttons::YesNo,
                                  ui::Icon::Warning) != ui::Answer::Yes)
          return;
        library::BatchWrites batch(modDB::MusicDB, QStringLiteral("File_Operations"), QStringLiteral("frmMain"));
        for (int i = 1; i <= n; ++i) {
          const QString file = fileAt(i);
          if (!usableFile(file) || !modFileFunctions::Get_FileName(file).contains(u'-')) continue;
          if (!modGeneral::Parse_FileNameToTag(file)) continue;
          const clsID3& tag = SharedTag();
          batch.beforeRow();
          modDB::MusicDB.execute(QStringLiteral("update mytable set artist=") + db::sqlQuote(tag.Artist().trimmed()) +
                                 QStringLiteral(", album=") + db::sqlQuote(tag.Album().trimmed()) +
                                 QStringLiteral(", track=") + db::sqlQuote(tag.Title().trimmed()) +
                                 QStringLiteral(" where id= ") + QString::number(idAt(i)));
        }
        batch.commit();
        modDB::Reload_DisplayedFiles();
        break;
      }
      case FileOp::FileNamesFromTags: {
        if (ui::dialogs().message(QStringLiteral("This will read the Filenames of all ") + QString::number(n) +
                                      QStringLiteral(" selected Files and use the ID3 Tag to make up the Filename."),
                                  QStringLiteral("Parse Filenames Using Id3 Tag"), ui::Buttons::YesNo,
                                  ui::Icon::Information) != ui::Answer::Yes)
          return;
        for (int i = 1; i <= n; ++i) {
          const QString file = fileAt(i);
          const int id = idAt(i);
          const bool ok = modID3v2Tags::Read_ID3TagInfo(file);
          if (!usableFile(file) || !ok) continue;
          const QString folder = modFileFunctions::Get_FolderPath(file);
          const QString name = nameFromTag(SharedTag(), folder);
          if (name.isEmpty()) continue;
          if (ui::dialogs().message(QStringLiteral("Do you want to rename the file; ") + CRLF + CRLF + file + CRLF +
                                        CRLF + QStringLiteral("to") + CRLF + CRLF + name,
                                    QStringLiteral("Rename File(s)"), ui::Buttons::YesNo,
                                    ui::Icon::Question) != ui::Answer::Yes)
            continue;
          renameTrack(file, name, id, *txtFilePath);
        }
        break;
      }
      default: break;
    }
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("File_Operations"), QStringLiteral("frmMain"), true);
  }
}

namespace {

// The menu commands that run a batch job on the selection: the job, and the procedure name its
// failure is reported under.
struct MenuFileOp {
  void (frmMain::*command)();
  frmMain::FileOp op;
  const char* reportedAs;
};

const MenuFileOp kMenuFileOps[] = {
    {&frmMain::mnuCopySelectedFiles_Click, frmMain::FileOp::Copy, "mnuCopyFilesTo_Click"},
    {&frmMain::mnuMoveSelectedFiles_Click, frmMain::FileOp::Move, "mnumove_Click"},
    {&frmMain::mnuDeleteFile_Click, frmMain::FileOp::Delete, "mnuDeleteFile_Click"},
    {&frmMain::mnuRemoveFromDb_Click, frmMain::FileOp::RemoveFromLibrary, "mnuRemoveFromDb_Click"},
    {&frmMain::mnuParseFielnamestoId3_Click, frmMain::FileOp::RowsFromFileNames, "mnuParseFielnamestoId3_Click"},
    {&frmMain::mnuParseID3toFilenames_Click, frmMain::FileOp::FileNamesFromTags, "mnuParseID3toFilenames_Click"},
};

}  // namespace

void frmMain::runMenuFileOp(void (frmMain::*command)()) {
  for (const MenuFileOp& entry : kMenuFileOps) {
    if (entry.command != command) continue;
    try {
      File_Operations(entry.op);
    } catch (...) {
      modGeneral::Report_Failure(QString::fromLatin1(entry.reportedAs), QStringLiteral("frmMain"), true);
    }
    return;
  }
}

void frmMain::mnuCopySelectedFiles_Click() { runMenuFileOp(&frmMain::mnuCopySelectedFiles_Click); }
void frmMain::mnuMoveSelectedFiles_Click() { runMenuFileOp(&frmMain::mnuMoveSelectedFiles_Click); }
void frmMain::mnuDeleteFile_Click() { runMenuFileOp(&frmMain::mnuDeleteFile_Click); }
void frmMain::mnuRemoveFromDb_Click() { runMenuFileOp(&frmMain::mnuRemoveFromDb_Click); }
void frmMain::mnuParseFielnamestoId3_Click() { runMenuFileOp(&frmMain::mnuParseFielnamestoId3_Click); }
void frmMain::mnuParseID3toFilenames_Click() { runMenuFileOp(&frmMain::mnuParseID3toFilenames_Click); }

void frmMain::mnuRename_Click() {
  try {
    const QString path = modListview::Get_SelectedFile();
    const int id = modListview::Get_SelectedID();
    if (path.isEmpty()) return;  // not exactly one row
    const QString name = modFileFunctions::Get_FileName(path);
    const QString answer =
        ui::dialogs().input(QStringLiteral("Rename File: ") + name, QStringLiteral("Rename File"), name);
    if (answer.isEmpty()) return;
    // A rename that failed changed nothing, and the status bar keeps saying why.
    if (renameTrack(path, answer, id, *txtFilePath)) modDB::Reload_DisplayedFiles();
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuRename_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::mnuLowerCaseFilenames_Click() {}

void frmMain::mnuImportTxtFileToRename_Click() {
  // A list that cannot be used is told with its file; each rename tells its own failure.
  std::optional<modGeneral::UserCommand> command;
  try {
    const QString list = modGeneral::CDOpen(QStringLiteral("Open TextFile."), QStringLiteral("Text Files (.txt)|*.txt"),
                                            QDir::homePath());
    if (list.isEmpty()) return;
    command.emplace(QStringLiteral("Could not rename the files listed in ") + list);
    const QString album = QStringLiteral("album");
    int count = 0;
    if (!isWholeNumber(modIni::GetINI(album, QStringLiteral("tracks"), list), count) || count < 1)
      vb::raise(vb::ErrTypeMismatch, QStringLiteral("its [album] section gives no number of tracks"));
    const QString artist = modIni::GetINI(album, QStringLiteral("artist"), list);
    const QString albumName = modIni::GetINI(album, QStringLiteral("album"), list);
    QStringList titles;
    for (int j = 1; j <= count; ++j) titles << modIni::GetINI(album, QString::number(j), list);
    const int n = modListview::Get_SelectedFiles();
    bool renamed = false, failed = false;
    if (n == 0) {
      ui::msgBox(QStringLiteral("Error Importing Files, Selected Tracks."), QString(), ui::Icon::Warning);
    } else {
      // More titles than files: the files there are get their names.
      for (int j = 1; j <= std::min(count, n); ++j) {
        const QString file = modListview::SelectedFiles.value(j);
        const QString folder = modFileFunctions::Get_FolderPath(file);
        const QString name = modFileFunctions::safeName(
            artist + QStringLiteral(" - ") + titles[j - 1] + QStringLiteral(" - ") + albumName + QStringLiteral(".mp3"),
            modFileFunctions::needsStrictNames(folder));
        if (name.isEmpty() || modFileFunctions::FileExists(folder + name)) continue;
        if (ui::dialogs().message(QStringLiteral("Rename File; ") + QString::number(j) + CRLF + file + CRLF + CRLF +
                                      QStringLiteral(" to ") + CRLF + CRLF + name,
                                  QStringLiteral("Rename Files"), ui::Buttons::YesNo,
                                  ui::Icon::Question) != ui::Answer::Yes)
          continue;
        // The first rename that fails ends the import: the status bar keeps why, and the files
        // after it keep their names.
        if (!renameTrack(file, name, modListview::SelectedIDs.value(j), *txtFilePath)) {
          failed = true;
          break;
        }
        renamed = true;
      }
    }
    // The list shows every file by the name it has on disk now.
    if (renamed) modDB::Reload_DisplayedFiles();
    if (!failed) ui::msgBox(QStringLiteral("Finished Renaming Files."), QString(), ui::Icon::Information);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuImportTxtFileToRename_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::mnuJoinSelectedFiles_Click() {
  try {
    // The same work as the toolbar's join button.
    JoinSelectedFiles();
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuJoinSelectedFiles_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::JoinSelectedFiles() {
  // Nothing to join is said before anything is asked: no name is chosen for a join of nothing.
  const int n = modListview::selectedFilesOrSayNone();
  if (n < 1) return;
  const QString target =
      modGeneral::CDSave(QStringLiteral("Save Joined Files As."), QStringLiteral("Mp3 Files (.mp3)|*.mp3"),
                         modBrowseFolder2Xp::BrowseStartFolder, QString());
  if (target.isEmpty()) return;
  // A join that fails is told with the joined file and the system's reason; no joined file
  // appears.
  const modGeneral::UserCommand command(QStringLiteral("Could not join the selected files"), target);
  ui::ProgressBarTarget bar(ProgressBar1);
  modFileJoin::Join_File(modListview::SelectedFiles.mid(0, n + 1), target, 0, &bar);
}

void frmMain::mnuMusicEditor_Click() {
  std::optional<modGeneral::UserCommand> command;
  try {
    const int n = modListview::selectedFilesOrSayNone();
    if (n == 0) return;
    const QString path = modListview::Get_SelectedFile(n);
    if (path.isEmpty()) {
      ui::msgBox(QStringLiteral("Error Cant open File ") + path, QString(), ui::Icon::Critical);
      return;
    }
    const QString editor = app::settings.MusicEditorPath;
    command.emplace(QStringLiteral("Could not open ") + path + QStringLiteral(" in the music editor"));
    // An editor set in the options that the system cannot start is told with its reason ("No
    // such file or directory"); with none set, the plain warning says so.
    if (const QString refusal = modFileFunctions::startRefusal(editor); !refusal.isEmpty())
      vb::raise(vb::ErrFileNotFound, editor + QStringLiteral(": ") + refusal, editor);
    modFileFunctions::ExecuteFileinApp(editor, path);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuMusicEditor_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::cmdMoveFolder_Click() { Folder_Operation(true, QStringLiteral("cmdMoveFolder_Click")); }

void frmMain::mnuMoveFolder_Click() { Folder_Operation(true, QStringLiteral("mnuMoveFolder_Click")); }

void frmMain::mnuCopyFolder_Click() { Folder_Operation(false, QStringLiteral("mnuCopyFolder_Click")); }

void frmMain::Folder_Operation(bool move, const QString& procedure) {
  try {
    if (modGeneral::IsInIDE()) ui::msgBox(QStringLiteral("feature not tested yet, move on"), QString());
    // No track chosen (an empty list) has no folder to take.
    const QString file = modListview::Get_SelectedFile();
    const QString src = file.isEmpty() ? QString()
                                       : modFileFunctions::Remove_LastBackSlash(modFileFunctions::Get_FolderPath(file));
    if (src.isEmpty() || !QFileInfo(src).isDir()) {
      // Asked before the folder picker: the command needs the one track whose folder it takes.
      modGeneral::Set_StatusText(QStringLiteral("Select One Track: its Folder is the one to Move or Copy."));
      return;
    }
    moveFolderDestination_ =
        modFileFunctions::Remove_LastBackSlash(modBrowseFolder::Browse_Folder(QStringLiteral("Select Folder to Move or Copy to")));
    const QString dst = moveFolderDestination_;
    if (dst.isEmpty() || !QFileInfo(dst).isDir()) return;
    if (ui::dialogs().message(QStringLiteral("You have chosen to move or copy the folder and contents of :") + CRLF + src +
                                  CRLF + CRLF + QStringLiteral("to the destination:") + CRLF + dst + CRLF + CRLF +
                                  QStringLiteral("Are you sure that you want to proceed with this action?"),
                              QStringLiteral("Warning"), ui::Buttons::YesNo, ui::Icon::Warning) != ui::Answer::Yes)
      return;
    if (!move) {
      // The copies are new files: the library keeps the tracks where they were.
      fileops::run(fileops::Func::Copy, {src}, dst + u'/', 0);
      return;
    }
    // The tracks in the folder and below it, found by its exact path prefix.
    const QString prefix = src + u'/';
    QVector<int> ids;
    QStringList paths;
    {
      db::Recordset rs = modDB::MusicDB.openRecordset(
          QStringLiteral("select id, file from mytable where file like ") +
              db::sqlQuote(db::sqlLikeLiteral(prefix) + u'*'),
          db::RecordsetType::Snapshot);
      while (!rs.eof()) {
        ids << rs.value(0).toInt();
        paths << rs.value(1).toString();
        rs.moveNext();
      }
    }
    if (ids.isEmpty()) return;
    // Whatever the move answers (a Cancel part-way, a "No" to a replace question), the rows
    // follow exactly the files it moved; the playlists follow them at their next update.
    QList<fileops::Done> done;
    PerformShellAction(src, dst, &done);
    if (done.isEmpty()) return;
    // The rows in one transaction; the list's rows, the path box and the panel follow the files
    // once it is in the library.
    QList<std::tuple<int, QString, QString>> shown;
    {
      library::BatchWrites batch(modDB::MusicDB, procedure, QStringLiteral("frmMain"));
      batch.beforeRow();
      followMoves(done, ids, paths, [&shown](int id, const QString& from, const QString& to) {
        shown.append({id, from, to});
      });
      batch.commit();
    }
    for (const auto& [id, from, to] : std::as_const(shown)) showMovedFile(id, from, to);
  } catch (...) {
    modGeneral::Report_Failure(procedure, QStringLiteral("frmMain"), true);
  }
}

void frmMain::showMovedFile(int id, const QString& from, const QString& to) {
  modListview::Follow_MovedFile(id, from, to);
  if (tagPanelFile_ == from) tagPanelFile_ = to;
  if (txtFilePath->text() == from) txtFilePath->setText(to);
}

int frmMain::PerformShellAction(const QString& source, const QString& destination, QList<fileops::Done>* done) {
  return fileops::run(fileops::Func::Move, {source}, destination + u'/', 0, done);
}

void frmMain::mnuDecodeToWav_Click() {
  if (decodeBusy_) return;
  decodeBusy_ = true;
  try {
    const int n = modListview::Get_SelectedFiles();
    const QStringList files = modListview::SelectedFiles.mid(0, n + 1);
    const QString folder = app::RootFolder + QStringLiteral("wav/");
    QStringList decoded{QString()};
    app::EscWatch esc;
    for (int i = 1; i <= n && !esc.stopped(); ++i) {
      modGeneral::Set_StatusText(QStringLiteral("Decoding ") + QString::number(i) + QStringLiteral(" of ") +
                                 QString::number(n));
      const QString wav = modMp3Decode::Decode_Mp3File(files.value(i), folder);
      if (!wav.isEmpty()) decoded << wav;
      app::handlePendingEvents();
    }
    if (decoded.size() > 1)
      modPlaylist::Save_PlayList(decoded, folder + QStringLiteral("testdecodewav.m3u"), false);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuDecodeToWav_Click"), QStringLiteral("frmMain"), true);
  }
  decodeBusy_ = false;
}
