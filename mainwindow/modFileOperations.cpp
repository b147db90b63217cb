/*
 * Copies the selected tracks into a folder that the caller names or the user picks.
 * File_Operation_CopyFiles settles the target, asks for confirmation and then goes one of two
 * ways: the whole list is handed to the shell's copy in one call after a free-space test, or
 * copyPerArtist takes the files one at a time. Both start from modListview::SelectedFiles, whose
 * tracks are counted from 1. The per-artist way lets events run between files, so busy_ keeps a
 * second run from starting inside the first.
 */
#include "mainwindow/modFileOperations.h"

#include "browser/modListview.h"
#include "core/APIFile.h"
#include "core/AppGlobals.h"
#include "core/EscWatch.h"
#include "platform/system/clsDiskInfo.h"
#include "core/modBrowseFolder2Xp.h"
#include "core/modFileCopy.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "mainwindow/frmTransfer.h"
#include "platform/base/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace modFileOperations {

// Emptied once a run has found a selection and filled only after the confirmation, so a cancelled
// run leaves it empty.
QString CopyList;

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Borrowed, not owned: an object handed in must stay alive until it is replaced or set back to
// null.
clsDiskInfo* diskInfo_ = nullptr;
// Each way out of File_Operation_CopyFiles has to clear this, or later copies return at once
// without a message.
bool busy_ = false;

clsDiskInfo& diskInfo() { return diskInfo_ ? *diskInfo_ : clsDiskInfo::shared(); }

APIFile& shellCopy() {
  static APIFile api;
  return api;
}

void copyPerArtist(const QString& toDir, int n, int mode, frmTransfer* transfer) {
  const QStringList& files = modListview::SelectedFiles;
  app::EscWatch esc;
  for (int i = 1; i <= n; ++i) {
    // Tested before file i is started, so a stop seen at i = 4 of 10 reports 3 of 10.
    if (esc.stopped()) {
      modGeneral::Set_StatusText(QStringLiteral("Copy Stopped After ") + QString::number(i - 1) +
                                 QStringLiteral(" of ") + QString::number(n));
      return;
    }
    const QString src = files.value(i);
    QString folder = modFileFunctions::Create_Artist_Folders(src, toDir, 1);
    // Folder and name are joined without a separator, so folder has to end in "/", as toDir does.
    if (folder.isEmpty()) folder = toDir;
    const QString name = modFileFunctions::Get_FileName(src);
    const QString target = folder + name;
    modGeneral::Set_StatusText(QStringLiteral("Copying ") + QString::number(i) + QStringLiteral(" of ") +
                               QString::number(n));
    // A file already at the target is left as it is, and the count simply moves on.
    if (!modFileFunctions::FileExists(target)) {
      switch (mode) {
        case 1: QFile::copy(src, target); break;
        case 2: shellCopy().CopyFile(src, folder); break;
        case 3:
          if (transfer) {
            transfer->lblFileTransfer->setText(QStringLiteral("Transfering ") + src + QStringLiteral(" to ") + target);
            const QString progress = QString::number(i) + QStringLiteral(" of ") + QString::number(n);
            transfer->setWindowTitle(QStringLiteral("Please Wait...Transfering ") + progress);
            transfer->lblStatus->setText(QStringLiteral("Transfering ") + progress);
            // The maximum is set first because QProgressBar ignores a value above it: with the
            // default of 100, file 101 would not show.
            transfer->ProgressBar1->setMaximum(n);
            transfer->ProgressBar1->setValue(i);
          }
          modFileCopy::Copy_FileChunked(src, target);
          break;
        default: break;
      }
      // When the copy failed there is no file at target, and this call returns without renaming.
      StripFolderNameFromFileName(target);
    }
    app::handlePendingEvents();
  }
  modGeneral::Set_StatusText(QStringLiteral("Copied ") + QString::number(n) + QStringLiteral(" of ") +
                             QString::number(n));
}

}  // namespace

void setDiskInfo(clsDiskInfo* info) { diskInfo_ = info; }

QString Get_SelectedFileList() {
  QString list;
  // Entry 0 is not a track, so the last index is also the number of tracks; an empty list gives -1
  // and the loop does not run.
  const int n = modListview::SelectedFiles.size() - 1;
  for (int i = 1; i <= n; ++i) {
    const QString& file = modListview::SelectedFiles[i];
    if (!modFileFunctions::IsFileInUse(file)) list += file + QChar(0);
  }
  return list;
}

void StripFolderNameFromFileName(const QString& path) {
  const QString folder = modFileFunctions::Get_FolderPath(path);
  const QString f = modFileFunctions::Get_LastFolderName(folder);
  if (f.isEmpty() || !modFileFunctions::FileExists(path) || f.size() <= 3) return;
  const QString name = modFileFunctions::Get_FileName(path);
  const QString prefix = f + QStringLiteral(" - ");
  if (!name.startsWith(prefix, Qt::CaseInsensitive)) return;
  // For the folder Queen the prefix is 8 characters long; the rest, extension included, becomes
  // the new name.
  const QString shorter = name.mid(prefix.size()).trimmed();
  if (shorter.isEmpty() || QFile::exists(folder + shorter)) return;
  QFile::rename(path, folder + shorter);
}

void File_Operation_CopyFiles(const QString& destFolder, int mode) {
  if (busy_) return;
  busy_ = true;
  QPointer<frmTransfer> transfer;
  try {
    const int n = modListview::selectedFilesOrSayNone();
    if (n == 0) {
      busy_ = false;
      return;
    }
    // Entry 0 is kept along with the n tracks, so this copy is counted from 1 like the original
    // list.
    QStringList selected = modListview::SelectedFiles.mid(0, n + 1);
    const double size = modFileFunctions::Get_FileSizeArray(selected);
    CopyList.clear();
    if (modGeneral::IsInIDE()) ui::msgBox(QStringLiteral("Bugs here"), QString());
    QString toDir = destFolder;
    if (toDir.isEmpty()) toDir = modBrowseFolder2Xp::BrowseForFolder(QStringLiteral("Select Folder to Copy File(s) to."), 64);
    if (toDir.isEmpty()) {
      busy_ = false;
      return;
    }
    if (!toDir.endsWith(u'/')) toDir += u'/';
    modBrowseFolder2Xp::BrowseStartFolder = toDir;
    diskInfo().GetAllDriveInfo(modFileFunctions::GetDrive(toDir));
    if (ui::dialogs().message(QStringLiteral("Are you sure you want to Copy these to the folder") + CRLF + toDir + CRLF +
                                  CRLF,
                              QStringLiteral("Copy ") + QString::number(n) + QStringLiteral(" Music Files"),
                              ui::Buttons::YesNo, ui::Icon::Information) != ui::Answer::Yes) {
      busy_ = false;
      return;
    }
    // Built after the Yes, so the in-use test is made just before copying. The per-artist way
    // reads the selection itself and does not use this list.
    CopyList = Get_SelectedFileList();
    if (mode == 3) {
      transfer = new frmTransfer(qApp->activeWindow());
      transfer->setAttribute(Qt::WA_DeleteOnClose);
      transfer->show();
    }
    if (ui::dialogs().message(QStringLiteral("Do you want to create folders on the destination device for each "
                                             "artist?  This will help organize your music based on each artist."),
                              QStringLiteral("Create Artist Folders"), ui::Buttons::YesNo,
                              ui::Icon::Question) == ui::Answer::Yes) {
      copyPerArtist(toDir, n, mode, transfer);
      if (transfer) {
        transfer->lblStatus->setText(QStringLiteral("Done Transferring "));
        transfer->close();
      }
    } else {
      const qint64 free = diskInfo().cDiskFree();
      // A selection exactly as large as the free space is refused too. The size covers the whole
      // selection, including files left out of CopyList as in use.
      if (double(free) > size) {
        shellCopy().CopyFile(CopyList, toDir);
      } else {
        ui::msgBox(QStringLiteral("Error: Not Enough disk space for requested Operation.") + CRLF + CRLF +
                       QStringLiteral("You need to free up at least ") +
                       modFileFunctions::Get_FileSize2(size - double(free)),
                   QStringLiteral("Error: Not Enough Space"), ui::Icon::Warning);
      }
    }
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("File_Operation_CopyFiles"), QStringLiteral("modFileOperations"));
  }
  // Also reached after an exception, so the transfer window does not stay open.
  if (transfer) transfer->close();
  busy_ = false;
}

}  // namespace modFileOperations
