// The portable player from the main window: copying the selected tracks onto it.

#include "browser/TrackPopupMenu.h"
#include "browser/modListview.h"
#include "platform/system/clsDiskInfo.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modGeneralDevices.h"
#include "core/modIni.h"
#include "mainwindow/frmMain.h"
#include "platform/base/Dialogs.h"
#include "platform/base/ShownText.h"

#include <QAction>
#include <QEvent>
#include <QPushButton>

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString option(const QString& key) { return modIni::GetINI(QStringLiteral("options"), key); }

QString withSlash(const QString& path) { return path.isEmpty() || path.endsWith(u'/') ? path : path + u'/'; }

// The PSP's music folder on the drive, in the case its folders are written in.
QString pspMusicFolder(const QString& root) {
  const QString wanted = root + QStringLiteral("PSP/MUSIC/");
  const QString found = modFileFunctions::findIgnoringCase(wanted);
  return found.isEmpty() ? wanted : withSlash(found);
}

// Calls the window's handler while the mouse is over the button.
class MouseMoveWatch : public QObject {
public:
  MouseMoveWatch(QWidget* watched, frmMain* window) : QObject(watched), window_(window) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) window_->cmdTransfertoDevice_MouseMove();
    return false;
  }

private:
  frmMain* window_;
};

}  // namespace

void frmMain::createDeviceControls() {
  cmdTransfertoDevice = new QPushButton(QStringLiteral("Device Transfer"), this);
  cmdTransfertoDevice->setObjectName(QStringLiteral("cmdTransfertoDevice"));
  cmdTransfertoDevice->setToolTip(QStringLiteral("Transfer Files to Portable Device such as an Mp3 Player."));
  cmdTransfertoDevice->setVisible(false);
  new MouseMoveWatch(cmdTransfertoDevice, this);

  QPointer<QPushButton> button = cmdTransfertoDevice;
  modGeneral::setPlayerFoundHandler([button](const RemovableDrive& player) {
    if (button) button->setText(QStringLiteral("Device Transfer : ") + ui::literalCaption(player.VolumeName));
  });
  connect(this, &QObject::destroyed, [] { modGeneral::setPlayerFoundHandler(nullptr); });
}

void frmMain::cmdTransfertoDevice_Click() {
  try {
    // The player is looked for again: it may have been plugged in, or mounted elsewhere.
    const bool connected = !modGeneral::Get_Mp3DeviceLetter().isEmpty();
    QString target = withSlash(option(QStringLiteral("mp3devicedriveletter")));
    if (modGeneral::DeviceIsPSP && !target.isEmpty()) target = pspMusicFolder(target);
    const QString folder = option(QStringLiteral("mp3devicefolder"));
    if (!folder.isEmpty()) target = withSlash(folder);

    // A mount point left behind by a player that is gone is a folder of the local disk: the
    // copy goes nowhere unless the player itself was found.
    if (!connected || target.isEmpty() || !modFileFunctions::FolderExists(target)) {
      ui::msgBox(QStringLiteral("Portable Device is not Connected on drive ") + target,
                 QStringLiteral("Drive Not Connected"), ui::Icon::Warning);
      return;
    }

    const int n = modListview::Get_SelectedFiles();
    if (n == 0) return;  // nothing chosen: the arrays still hold an earlier selection
    const double size = modFileFunctions::Get_FileSizeArray(modListview::SelectedFiles.mid(0, n + 1));

    // The volume that holds the target, which may be a folder below the player's root.
    clsDiskInfo& info = clsDiskInfo::shared();
    info.GetAllDriveInfo(target);
    const double free = static_cast<double>(info.cDiskFree());
    if (free > size) {
      File_Operations(FileOp::Copy, target);
      return;
    }
    using modFileFunctions::Get_FileSize2;
    ui::msgBox(QStringLiteral("Error: Not Enough disk space for requested Operation.") + CRLF + CRLF +
                   QStringLiteral("You need to free up at least ") + Get_FileSize2(size - free) + CRLF +
                   QStringLiteral("There is only ") + Get_FileSize2(free) + QStringLiteral(" space available.") +
                   CRLF + QStringLiteral("You require ") + Get_FileSize2(size) + QStringLiteral(" for this Transfer."),
               QStringLiteral("Error: Not Enough Space"), ui::Icon::Warning);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdTransfertoDevice_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::mnuTransferToDevice_Click() {
  try {
    cmdTransfertoDevice_Click();
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuTransferToDevice_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::cmdTransfertoDevice_MouseMove() {
  modGeneral::Set_StatusText(QStringLiteral("Transfer Selected Files to Mp3 Device/USB Drive"));
}
