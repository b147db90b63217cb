// Finding the portable player among the removable drives by the serial stored in the options.

#include "core/modGeneralDevices.h"
#include "core/modIni.h"
#include "tests/dialogs/FakeDrives.h"
#include "tests/support/TempRoot.h"

#include <QDir>

namespace {

class Mp3DeviceTest : public testing_support::RootTest {
protected:
  void SetUp() override { modGeneral::DeviceIsPSP = false; }
  QString driveOf(int i) const { return modGeneral::RemovableDrives.at(i).Drive; }
};

TEST_F(Mp3DeviceTest, TheDrivesUpToThePlayerAreListedInMountPointOrder) {
  testing_support::FakeDrives drives;
  // Plugged in as H, E, G: listed as E, G, H.
  const QString h = drives.add({"H", "3333-4444", 4096, 1024});
  const QString e = drives.add({"E", "1111-2222", 2048, 1024});
  const QString g = drives.add({"G", "ABCD-1234", 4096, 1024});

  EXPECT_EQ(modGeneral::Get_Mp3DeviceLetter(), "");  // no player stored: every drive, none found
  ASSERT_EQ(modGeneral::RemovableDrives.size(), 4);
  EXPECT_EQ(QStringList({driveOf(1), driveOf(2), driveOf(3)}), QStringList({e, g, h}));
  EXPECT_EQ(modGeneral::RemovableDrives[1].VolumeName, "E");
  EXPECT_EQ(modGeneral::RemovableDrives[1].SerialText, "11112222");
  EXPECT_EQ(modGeneral::RemovableDrives[1].FreeText, "1 KB ");
  EXPECT_EQ(modGeneral::RemovableDrives[1].SizeText, "2 KB ");
  EXPECT_EQ(modIni::GetINI("options", "mp3devicedriveletter"), "");

  modIni::WriteINI("options", "mp3deviceserialnumber", "ABCD1234");
  EXPECT_EQ(modGeneral::Get_Mp3DeviceLetter(), g);
  ASSERT_EQ(modGeneral::RemovableDrives.size(), 3);  // the walk stops at the player
  EXPECT_EQ(driveOf(2), g);
  EXPECT_EQ(modGeneral::RemovableDrives[2].Serial, static_cast<int32_t>(0xABCD1234u));
  EXPECT_EQ(modIni::GetINI("options", "mp3devicedriveletter"), g);
}

TEST_F(Mp3DeviceTest, ThePlayerIsFoundWhereverItMountsAndNeverOnAFixedDisk) {
  modIni::WriteINI("options", "mp3deviceserialnumber", "ABCD1234");
  QString before;
  {
    testing_support::FakeDrives drives;
    before = drives.add({"PLAYER", "ABCD-1234", 4096, 1024, true, "sdb1"});
    EXPECT_EQ(modGeneral::Get_Mp3DeviceLetter(), before);
  }
  testing_support::FakeDrives drives;
  // A fixed disk whose serial reads the same (an NTFS volume ending in ABCD1234) comes first
  // and is passed over.
  drives.add({"DATA", "01D2C3B4ABCD1234", 4096, 1024, false, "a-disk"});
  const QString after = drives.add({"PLAYER", "ABCD-1234", 4096, 1024, true, "sdc1"});
  ASSERT_NE(before, after);
  EXPECT_EQ(modGeneral::Get_Mp3DeviceLetter(), after);
  EXPECT_EQ(modIni::GetINI("options", "mp3devicedriveletter"), after);
  EXPECT_EQ(modGeneral::RemovableDrives.size(), 2);

  // Unplugged: not found, and the stored drive stays the last one seen.
  testing_support::FakeDrives empty;
  EXPECT_EQ(modGeneral::Get_Mp3DeviceLetter(), "");
  EXPECT_EQ(modIni::GetINI("options", "mp3devicedriveletter"), after);
}

TEST_F(Mp3DeviceTest, APspFolderInThePlayersRootIsSeenAtEverySearch) {
  modIni::WriteINI("options", "mp3deviceserialnumber", "ABCD1234");
  testing_support::FakeDrives drives;
  const QString player = drives.add({"PLAYER", "ABCD-1234", 4096, 1024});
  QDir().mkpath(player + "Psp/MUSIC");  // the case of the name does not matter
  modGeneral::Get_Mp3DeviceLetter();
  EXPECT_TRUE(modGeneral::DeviceIsPSP);

  QDir(player + "Psp").removeRecursively();
  modGeneral::Get_Mp3DeviceLetter();
  EXPECT_FALSE(modGeneral::DeviceIsPSP);
}

TEST_F(Mp3DeviceTest, WithoutRemovableDrivesTheListIsEmpty) {
  testing_support::FakeDrives drives;
  modGeneral::RemovableDrives.resize(3);  // what an earlier walk left
  modIni::WriteINI("options", "mp3deviceserialnumber", "ABCD1234");
  EXPECT_EQ(modGeneral::Get_Mp3DeviceLetter(), "");
  EXPECT_EQ(modGeneral::RemovableDrives.size(), 1);
}

}  // namespace
