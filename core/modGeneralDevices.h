#pragma once
// The removable drives of the machine and the portable player among them, found again by the
// volume serial number stored in the options.

#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>

struct RemovableDrive {
  QString Drive;       // the drive root: its mount point with a trailing "/"
  QString SerialText;  // the serial as clsDiskInfo::sSerial gives it
  QString VolumeName;
  int32_t Serial = 0;
  QString FreeText;  // free bytes as modFileFunctions::Get_FileSize2 writes them
  QString SizeText;
};

namespace modGeneral {

// The removable drives of the last Get_Mp3DeviceLetter, 1-based (slot 0 stays empty).
extern QVector<RemovableDrive> RemovableDrives;
// True when the player found by the last successful Get_Mp3DeviceLetter has a "PSP" folder in
// its root: its music then goes into PSP/MUSIC/.
extern bool DeviceIsPSP;

// Rebuilds RemovableDrives from the machine's drives in mount-point order (the order drive
// letters had). When a drive's serial text equals the stored [options] mp3deviceserialnumber
// (not empty), that drive is the player: its root is written as mp3devicedriveletter and
// returned, and the drives after it are not examined. The empty text when the player is not
// connected; mp3devicedriveletter then keeps what it held. Failures are reported.
QString Get_Mp3DeviceLetter();

// Told about the player each time Get_Mp3DeviceLetter finds it (the main window names it on
// its transfer button). Null for none.
void setPlayerFoundHandler(std::function<void(const RemovableDrive&)> handler);

}  // namespace modGeneral
