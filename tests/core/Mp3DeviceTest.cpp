// Finding the portable player among the removable drives by the serial stored in the options.

#include "core/modGeneralDevices.h"
#include "core/modIni.h"
#include "tests/dialogs/FakeDrives.h"
#include "tests/support/TempRoot.h"

namespace {

class Mp3DeviceTest : public testing_support::RootTest {
protected:
  testing_support::FakeDrives drives;
};

TEST_F(Mp3DeviceTest, TheDrivesUpToThePlayerAreListedAndItsRootStored) {
  const QString first = drives.add({"STICK", "1111-2222", 2048, 1024});
  const QString player = drives.add({"PLAYER", "ABCD-1234", 4096, 1024});
  drives.add({"LAST", "3333-4444", 4096, 1024});

  EXPECT_EQ(modGeneral::Get_Mp3DeviceLetter(), "");  // no player stored: every drive, none found
  ASSERT_EQ(modGeneral::RemovableDrives.size(), 4);
  EXPECT_EQ(modGeneral::RemovableDrives[1].Drive, first);
  EXPECT_EQ(modGeneral::RemovableDrives[1].VolumeName, "STICK");
  EXPECT_EQ(modGeneral::RemovableDrives[1].SerialText, "11112222");
  EXPECT_EQ(modGeneral::RemovableDrives[1].FreeText, "1 KB ");
  EXPECT_EQ(modGeneral::RemovableDrives[1].SizeText, "2 KB ");
  EXPECT_EQ(modIni::GetINI("options", "mp3devicedriveletter"), "");

  modIni::WriteINI("options", "mp3deviceserialnumber", "ABCD1234");
  EXPECT_EQ(modGeneral::Get_Mp3DeviceLetter(), player);
  ASSERT_EQ(modGeneral::RemovableDrives.size(), 3);  // the walk stops at the player
  EXPECT_EQ(modGeneral::RemovableDrives[2].Serial, static_cast<int32_t>(0xABCD1234u));
  EXPECT_EQ(modIni::GetINI("options", "mp3devicedriveletter"), player);
}

TEST_F(Mp3DeviceTest, WithoutRemovableDrivesTheListIsEmpty) {
  modGeneral::RemovableDrives.resize(3);  // what an earlier walk left
  modIni::WriteINI("options", "mp3deviceserialnumber", "ABCD1234");
  EXPECT_EQ(modGeneral::Get_Mp3DeviceLetter(), "");
  EXPECT_EQ(modGeneral::RemovableDrives.size(), 1);
}

}  // namespace
