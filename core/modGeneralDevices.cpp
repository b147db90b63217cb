#include "core/modGeneralDevices.h"

#include "platform/system/clsDiskInfo.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modIni.h"

#include <QFileInfo>

#include <algorithm>

namespace modGeneral {

QVector<RemovableDrive> RemovableDrives(1);
bool DeviceIsPSP = false;

namespace {

std::function<void(const RemovableDrive&)>& playerFoundHandler() {
  static std::function<void(const RemovableDrive&)> handler;
  return handler;
}

// A "PSP" folder in the drive's root, whatever the case of its name (not every file system
// the player may carry ignores case).
bool hasPspFolder(const QString& root) {
  const QString psp = modFileFunctions::findIgnoringCase(root + QStringLiteral("PSP"));
  return !psp.isEmpty() && QFileInfo(psp).isDir();
}

}  // namespace

void setPlayerFoundHandler(std::function<void(const RemovableDrive&)> handler) {
  playerFoundHandler() = std::move(handler);
}

QString Get_Mp3DeviceLetter() {
  try {
    const QString serial = modIni::GetINI(QStringLiteral("options"), QStringLiteral("mp3deviceserialnumber"));
    clsDiskInfo& info = clsDiskInfo::shared();
    // The drive list is read afresh: a stick plugged in since the last call counts. Sorted by
    // mount point, so the list does not depend on the order the drives were plugged in.
    QStringList roots = clsDiskInfo(clsDiskInfo::sharedTree()).Drives();
    std::sort(roots.begin(), roots.end());
    RemovableDrives.resize(1);
    for (const QString& root : roots) {
      info.GetAllDriveInfo(root);
      if (info.sDriveType() != QStringLiteral("Removable")) continue;
      RemovableDrive drive;
      drive.Drive = root;
      drive.SerialText = info.sSerial();
      drive.VolumeName = info.sVolume();
      drive.Serial = info.lSerial();
      drive.FreeText = modFileFunctions::Get_FileSize2(static_cast<double>(info.cDiskFree()));
      drive.SizeText = modFileFunctions::Get_FileSize2(static_cast<double>(info.cDiskSize()));
      RemovableDrives.append(drive);
      if (!serial.isEmpty() && serial == drive.SerialText) {
        modIni::WriteINI(QStringLiteral("options"), QStringLiteral("mp3devicedriveletter"), root);
        // Set either way: the player found now may be another one than the last time.
        DeviceIsPSP = hasPspFolder(root);
        if (playerFoundHandler()) playerFoundHandler()(drive);
        return root;
      }
    }
  } catch (...) {
    Report_Failure(QStringLiteral("Get_Mp3DeviceLetter"), QStringLiteral("modGeneral"));
  }
  return {};
}

}  // namespace modGeneral
