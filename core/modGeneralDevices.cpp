#include "core/modGeneralDevices.h"

#include "core/clsDiskInfo.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modIni.h"

namespace modGeneral {

QVector<RemovableDrive> RemovableDrives(1);

QString Get_Mp3DeviceLetter() {
  try {
    const QString serial = modIni::GetINI(QStringLiteral("options"), QStringLiteral("mp3deviceserialnumber"));
    clsDiskInfo& info = clsDiskInfo::shared();
    // The drive list is read afresh: a stick plugged in since the last call counts.
    const QStringList roots = clsDiskInfo(clsDiskInfo::sharedTree()).Drives();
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
        return root;
      }
    }
  } catch (...) {
    Report_Failure(QStringLiteral("Get_Mp3DeviceLetter"), QStringLiteral("modGeneral"));
  }
  return {};
}

}  // namespace modGeneral
