// Opening catalogued files whose disc is in a drive, and asking for the disc when it is not.

#include "platform/ui/PlainToolTip.h"
#include "platform/ui/ReportListView.h"
#include "core/APIFile.h"
#include "platform/system/clsDiskInfo.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "disctally/frmMain.h"
#include "disctally/modBrowseFolder.h"
#include "disctally/modDB.h"
#include "disctally/modGeneral.h"
#include "disctally/modThumbs.h"
#include "disctally/modTreeview.h"
#include "platform/base/Dialogs.h"
#include "platform/base/ScopedFlag.h"

#include <QFileInfo>
#include <QLabel>
#include <QPixmap>

namespace disctally {

namespace {
// The disc id and the catalogued path and name of a list key ("key=id|/path/name|fileid").
QStringList keyParts(const QString& key) { return key.mid(4).split(u'|'); }

// The file's path on the drive; empty for a path that would leave the drive (the catalogue is a
// shared file that any program can write).
QString onDrive(const QString& drive, const QString& catalogued) {
  if (drive.isEmpty() || !catalogued.startsWith(u'/')) return {};
  for (const QString& segment : catalogued.split(u'/'))
    if (segment == QLatin1String("..")) return {};
  return drive + catalogued.mid(1);
}

// The drive that holds the disc. The drive list is from the last scan and a stick may have been
// pulled out since: a drive no longer mounted, or mounted with another serial, has the drives
// read again, so the disc counts as absent (and is asked for) instead of its files seeming lost.
QString discDrive(const QString& cdid) {
  QString drive = modGeneral::Get_DiscDrive(cdid);
  if (drive.isEmpty()) return drive;
  const bool mounted = clsDiskInfo(modGeneral::systemTree()).Drives().contains(drive);
  if (!mounted || modGeneral::Get_DriveSerial(drive).compare(cdid.section(u'_', 0, 0), Qt::CaseInsensitive) != 0) {
    modGeneral::Scan_Drives();
    drive = modGeneral::Get_DiscDrive(cdid);
  }
  return drive;
}
}  // namespace

QString frmMain::Get_FileFullPath(const QString& key) {
  const QStringList parts = keyParts(key);
  if (parts.size() < 2) return {};
  const QString path = onDrive(discDrive(parts[0]), parts[1]);
  return modBrowseFolder::FileExists(path) ? path : QString();
}

QString frmMain::Run_File(bool open) {
  const int index = ListView1->selectedItem();
  if (index < 1) return {};
  const QStringList parts = keyParts(ListView1->item(index).key);
  if (parts.size() < 2) return {};
  const QString path = onDrive(discDrive(parts[0]), parts[1]);
  if (!path.isEmpty() && open && modBrowseFolder::FileExists(path)) modBrowseFolder::ExecuteFile(path);
  return path;
}

bool frmMain::askForDisc() {
  const int index = ListView1->selectedItem();
  if (index < 1) return false;
  const QStringList parts = keyParts(ListView1->item(index).key);
  if (parts.size() < 2 || !Get_CDinfo(parts[0])) return false;
  const ui::Answer answer =
      ui::dialogs().message(QStringLiteral("Please insert the Disc labeled:  ") + modDB::CurrentCD.label +
                                QStringLiteral("\r\nFile:  ") + parts[1],
                            QStringLiteral("Insert Disc"), ui::Buttons::RetryCancel, ui::Icon::Warning);
  if (answer != ui::Answer::Retry) return false;
  modDB::Load_CDs();
  modGeneral::Scan_Drives();
  return true;
}

void frmMain::ListView1_DblClick() {
  try {
    if (ListView1->selectedItem() < 1) return;
    if (Run_File().isEmpty() && askForDisc()) Run_File();
  } catch (...) {
    ::modGeneral::Report_Failure(QStringLiteral("ListView1_DblClick"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::mnuOpenFolder_Click() {
  try {
    if (ListView1->selectedItem() < 1) return;
    QString path = Run_File(false);
    if (path.isEmpty() && askForDisc()) path = Run_File(false);
    if (!path.isEmpty()) modBrowseFolder::ExecuteFile(modFileFunctions::Get_FolderPath(path));
  } catch (...) {
    ::modGeneral::Report_Failure(QStringLiteral("mnuOpenFolder_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::showThumbnail(const QString& key) {
  const QStringList parts = keyParts(key);
  if (parts.size() < 3 || busy_) return;
  const base::ScopedFlag busy(busy_);
  const QString drive = discDrive(parts[0]);
  if (!drive.isEmpty()) {
    const QString path = onDrive(drive, parts[1]);
    if (!modThumbs::isPicture(path) || !modBrowseFolder::FileExists(path)) return;
    QString why;
    const QString t = modThumbs::MakeThumb(path, parts[0], parts[2].toLongLong(),
                                           Picture2->palette().color(Picture2->backgroundRole()), &why);
    if (!showThumb(t)) {
      // An empty pane is never the only word: the status bar says why there is no thumbnail.
      modGeneral::Set_StatusText(QStringLiteral("No thumbnail of ") + path + QStringLiteral(": ") +
                                 (why.isEmpty() ? QStringLiteral("it could not be made") : why) + u'.');
      return;
    }
    Picture2Tag = path;
    Picture2->setToolTip(ui::plainToolTip(path));
    return;
  }
  const QString crc = modDB::Get_FileCRCFromDB(parts[2].toLongLong());
  if (showThumb(crc.isEmpty() ? QString() : modThumbs::thumbPath(parts[0], crc))) Picture2->setToolTip(QString());
}

bool frmMain::showThumb(const QString& thumb) {
  // A picture with no thumbnail (none could be made) leaves the pane empty, never showing the
  // picture selected before it.
  const QPixmap shown = thumb.isEmpty() || !modThumbs::thumbLoads(thumb) ? QPixmap() : QPixmap(thumb);
  if (shown.isNull()) {
    Picture2->clear();
    Picture2->setToolTip(QString());
    Picture2Tag.clear();
    return false;
  }
  Picture2->setPixmap(shown);
  return true;
}

void frmMain::Picture2_DblClick() {
  if (!Picture2Tag.isEmpty()) modBrowseFolder::ExecuteFile(Picture2Tag);
}

void frmMain::mnuCopy_Click() {
  if (busy_) return;
  const base::ScopedFlag busy(busy_);
  try {
    const QString target = modBrowseFolder::Browse_Folder(QStringLiteral("Folder to Copy Files to"));
    copyTarget_ = target;
    const int n = modListView::Get_SelectedID(*ListView1);
    if (target.isEmpty() || n < 1) return;
    // The files go in one operation, so a taken name's Yes to All and Cancel cover the rest.
    QString sources;
    for (int i = 1; i <= n; ++i) {
      modGeneral::Set_StatusText(QStringLiteral("Copying File %1 of %2").arg(i).arg(n));
      const QString source = Get_FileFullPath(modListView::SelectedKeys[i]);
      if (source.isEmpty()) {
        ui::dialogs().message(QStringLiteral("Disc is not available please insert disc."), QStringLiteral("disctally"),
                              ui::Buttons::OK, ui::Icon::Warning);
        continue;
      }
      modGeneral::Set_StatusText(QStringLiteral("Copying File ") + modFileFunctions::Get_FileName(source) +
                                 QStringLiteral(" to ") + target);
      sources += source + QChar(0);
    }
    if (!sources.isEmpty()) APIFile().CopyFile(sources, target);
    modGeneral::Set_StatusText(QStringLiteral("Done Copying Files"));
  } catch (...) {
    ::modGeneral::Report_Failure(QStringLiteral("mnuCopy_Click"), QStringLiteral("frmMain"), true);
  }
}

}  // namespace disctally
