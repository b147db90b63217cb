#include "core/LibraryDisks.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modLog.h"
#include "platform/base/VbError.h"
#include "tests/support/ReachableCopy.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace modFileFunctions;
using testing_support::RootTest;
using testing_support::ScriptedDialogs;

namespace {

struct PathCase {
  const char* path;
  const char* fileName;
  const char* folderPath;
  const char* lastFolder;
  const char* ext;
};

}  // namespace

TEST(PathHelpers, SplitAtSlash) {
  const PathCase cases[] = {
      {"song.mp3", "", "", "", "mp3"},
      {"/a/", "", "/a/", "a", ""},
      {"/a/b.mp3", "b.mp3", "/a/", "b.mp3", "mp3"},
      {"/music/abba/", "", "/music/abba/", "abba", ""},
      {"/music/abba", "abba", "/music/", "abba", ""},
      {"/x.y/name", "name", "/x.y/", "name", ""},
      {"/a/Song.MP3", "Song.MP3", "/a/", "Song.MP3", "mp3"},
      {"/a/.hidden", ".hidden", "/a/", ".hidden", "hidden"},
      {"abba/", "", "abba/", "", ""},
      {"", "", "", "", ""},
  };
  for (const PathCase& c : cases) {
    const QString path = QString::fromUtf8(c.path);
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Get_FileName(path), QString::fromUtf8(c.fileName));
    EXPECT_EQ(Get_FolderPath(path), QString::fromUtf8(c.folderPath));
    EXPECT_EQ(Get_LastFolderName(path), QString::fromUtf8(c.lastFolder));
    EXPECT_EQ(Get_FileExt(path), QString::fromUtf8(c.ext));
  }
}

TEST(PathHelpers, ExtensionRulesStayInTheFileName) {
  // A dot in a folder name never moves a side file out of its folder.
  QString song = QStringLiteral("/x.y/song.mp3");
  EXPECT_EQ(Set_File_Ext(song, QStringLiteral("lrc")), QStringLiteral("/x.y/song.lrc"));
  QString noDot = QStringLiteral("/x.y/song");
  EXPECT_EQ(Set_File_Ext(noDot, QStringLiteral("ini")), QStringLiteral("/x.y/song.ini"));
  EXPECT_EQ(noDot, QStringLiteral("/x.y/song."));  // the caller's text keeps the added dot
  // The first dot of the name counts.
  QString twoDots = QStringLiteral("/m/a.b.mp3");
  EXPECT_EQ(Set_File_Ext(twoDots, QStringLiteral("lrc")), QStringLiteral("/m/a.lrc"));

  EXPECT_EQ(Remove_FileExt(QStringLiteral("song")), QString());
  EXPECT_EQ(Remove_FileExt(QString()), QString());
  EXPECT_EQ(Remove_FileExt(QStringLiteral("song.remix.mp3")), QStringLiteral("song"));
  EXPECT_EQ(Remove_FileExt(QStringLiteral("/x.y/song")), QString());
  EXPECT_EQ(Remove_FileExt(QStringLiteral("/x.y/song.mp3")), QStringLiteral("/x.y/song"));
  EXPECT_EQ(Get_DotPosition(QStringLiteral("ab.c")), 3);
  EXPECT_EQ(Get_DotPosition(QStringLiteral("abc")), 0);
  EXPECT_EQ(Get_DotPosition(QStringLiteral("/x.y/ab.c")), 8);
}

TEST(PathHelpers, TrailingSlashAndDrive) {
  EXPECT_EQ(Remove_LastBackSlash(QStringLiteral("/music/")), QStringLiteral("/music"));
  EXPECT_EQ(Remove_LastBackSlash(QStringLiteral("/music")), QStringLiteral("/music"));
  EXPECT_EQ(Remove_LastBackSlash(QStringLiteral("/")), QStringLiteral("/"));
  EXPECT_EQ(GetDrive(QStringLiteral("/")), QStringLiteral("/"));
  EXPECT_TRUE(GetDrive(QDir::tempPath() + QStringLiteral("/not/there/x.mp3")).endsWith(u'/'));
  EXPECT_EQ(GetDrive(QString()), QString());
}

TEST(PathHelpers, CleanFileNameAndUBound) {
  EXPECT_EQ(modGeneral::Clean_FileName(QStringLiteral("  blink 182 - 1 ") + QChar(0) + QChar(0)),
            QStringLiteral("blink 182 - 1"));
  EXPECT_EQ(modGeneral::Clean_FileName(QStringLiteral("\ta ")), QStringLiteral("\ta"));
  EXPECT_EQ(modTreeview::Get_UBound(QStringList{}), -1);
  EXPECT_EQ(modTreeview::Get_UBound(QStringList{"a", "b"}), 1);
  EXPECT_EQ(modTreeview::Get_UBoundOrZero(QList<int>{}), 0);
  // A library of more than 32,767 entries keeps its real bound.
  EXPECT_EQ(modTreeview::Get_UBound(QStringList(40000)), 39999);
}

TEST(SizeText, Ranges) {
  const struct {
    double bytes;
    const char* text;
  } cases[] = {
      {0, "0  Bytes "},
      {1023, "1023  Bytes "},
      {1024, "1 KB "},
      {1536, "1.5 KB "},
      {1048575, "1024 KB "},
      {1048576, "1 MB"},
      {1152, "1.12 KB "},  // 1.125: halves go to the even neighbour
      {1408, "1.38 KB "},  // 1.375
      {1572864, "1.5 MB"},
      {3.0 * 1073741824, "3 GB"},
      {-1, ""},
      {1023.5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Get_FileSize2(c.bytes), QString::fromUtf8(c.text));
  }
}

TEST_F(RootTest, FileSizesAreSixtyFourBit) {
  const QString big = root.file("big.bin");
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(3LL * 1073741824));  // sparse: no disk space used
  }
  EXPECT_EQ(GetFileSize(big), QStringLiteral("3 GB"));
  const QString small = root.write("small.mp3", QByteArray(1536, 'x'));
  EXPECT_EQ(GetFileSize(small), QStringLiteral("1.5 KB "));
  EXPECT_EQ(GetFileSize(root.file("gone.mp3")), QString());
  // Position 0 is not counted; a missing file counts 0 instead of spoiling the sum.
  EXPECT_EQ(Get_FileSizeArray({big, small, root.file("gone.mp3"), big}), 1536.0 + 3.0 * 1073741824);
  EXPECT_EQ(Get_FileSizeArray({}), 0.0);
}

TEST_F(RootTest, ExistenceTests) {
  const QString full = root.write("a.mp3", "x");
  const QString empty = root.write("empty.mp3", "");
  const QString dotFile = root.write(".hidden.mp3", "x");
  QDir().mkpath(root.file("folder"));
  EXPECT_TRUE(FileExists(full));
  EXPECT_FALSE(FileExists(empty));
  EXPECT_FALSE(FileExists(dotFile));
  EXPECT_FALSE(FileExists(root.file("folder")));
  EXPECT_FALSE(FileExists(QString()));
  EXPECT_TRUE(FolderExists(root.file("folder")));
  EXPECT_TRUE(FolderExists(root.file("folder/")));
  EXPECT_TRUE(FolderExists(full));
  EXPECT_FALSE(FolderExists(root.file("nothing/")));
  EXPECT_FALSE(FolderExists(QString()));
}

// A file is gone only when a folder on its path that can be read shows it is not there; a file
// that cannot be looked at, or whose disk may just be away, is out of reach. Root reads and
// enters every folder whatever its mode, so as root the test runs itself again as a normal user
// (from a copy that user can reach), where the folders it may not read are what they are.
TEST_F(RootTest, AFileIsGoneOnlyWhenAReadableFolderShowsItIsNotThere) {
  if (::geteuid() == 0) {
    if (!testing_support::runThisTestAsNormalUser()) GTEST_SKIP() << "setpriv is not installed: no normal user to run as";
    return;
  }
  using R = FileReach;
  const QString present = root.write("music/a.mp3", "x");
  root.write("music/empty.mp3", "");
  QDir().mkpath(root.file("music/locked"));
  QDir().mkpath(root.file("music/enter-only"));
  ASSERT_TRUE(QFile::link(root.file("music/loop"), root.file("music/loop")));
  ASSERT_EQ(::chmod(QFile::encodeName(root.file("music/locked")).constData(), 0), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(root.file("music/enter-only")).constData(), 0111), 0);
  struct Case {
    const char* name;
    QString path;
    R reach;
  } cases[] = {
      {"there", present, R::Present},
      {"empty", root.file("music/empty.mp3"), R::Gone},
      {"missing from its folder", root.file("music/gone.mp3"), R::Gone},
      {"its folder gone too, the one above readable", root.file("music/Album/Disc 1/gone.mp3"), R::Gone},
      {"a file where a folder was", present + QStringLiteral("/gone.mp3"), R::Gone},
      {"no folder to look in", QStringLiteral("music/gone.mp3"), R::Gone},
      {"through a link loop", root.file("music/loop/a.mp3"), R::Unreachable},
      {"longer than the system allows", root.file(QString(5000, u'n') + QStringLiteral(".mp3")), R::Unreachable},
      {"a missing folder of /", QStringLiteral("/vexo-no-such-disk-7f3a/Music/a.mp3"), R::Unreachable},
      {"a missing disk under /mnt", QStringLiteral("/mnt/vexo-no-such-disk-7f3a/Music/a.mp3"), R::Unreachable},
      {"in a folder this user may not enter", root.file("music/locked/a.mp3"), R::Unreachable},
      // The folder may be entered, so the system answers "no such file" for its missing album;
      // only the folder's own listing could tell, and this user may not read it.
      {"below a folder this user may not list", root.file("music/enter-only/Album/a.mp3"), R::Unreachable},
  };
  // The library knows the files were on the disk that holds the music folder, which tells its name.
  const librarydisks::Disk disk = librarydisks::diskOf(root.file("music"));
  ASSERT_FALSE(disk.identity.isEmpty());
  if (!disk.named()) GTEST_SKIP() << "the test's folder is on a disk that tells this user no name (" << disk.fsType.toStdString() << ")";
  const librarydisks::KnownDisk held{disk.identity, disk.mountPoint};
  for (const Case& c : cases) EXPECT_EQ(fileReach(c.path, held), c.reach) << c.name;
  ::chmod(QFile::encodeName(root.file("music/locked")).constData(), 0755);
  ::chmod(QFile::encodeName(root.file("music/enter-only")).constData(), 0755);
}

// A disk that is not mounted leaves its mount point as an ordinary folder, and another disk may
// be mounted in its place: a missing file is gone only when its folder is on the disk that held
// it, known by what it says of itself (read here from a mount table the test writes, where only a
// share tells a name: its type and source), whatever the path that leads to it. A disk that tells
// no name is never the one, whatever files of the library are found on it. A disk the library
// knows only by its slot, and a file of which it knows no disk, are never proved gone by what is
// found where they were: a named disk of the same type, a folder of the file's folder's name or
// something at the file's own name is what another disk or a plain folder carries as well.
TEST_F(RootTest, AFileIsGoneOnlyWhenItsFolderIsOnTheDiskThatHeldIt) {
  using R = FileReach;
  using librarydisks::KnownDisk;
  const QString usb = root.file("music/usb/");  // a disk inside the music folder
  ASSERT_TRUE(QDir().mkpath(usb + "Album"));
  ASSERT_TRUE(QFile::link(root.file("music"), root.file("linked")));  // the music folder through a link
  const QString savedMeanwhile = root.write("music/usb/new.mp3", "x");
  root.write("music/usb/empty.mp3", "");
  const QString resolvedUsb = QFileInfo(usb).canonicalFilePath() + u'/';
  // The disk that holds the music folder tells its name, unless asked otherwise.
  bool namedRoot = true;
  // What is mounted at usb: "major:minor type source" and the folder of it that is mounted.
  const auto mountTable = [&](const QByteArray& atUsb, const QByteArray& folder = "/") {
    QByteArray text = namedRoot ? "20 1 0:40 / / rw - nfs srv:/root rw\n" : "20 1 8:1 / / rw - ext4 /dev/root rw\n";
    // Escaped as the kernel writes it, the mount point resolved.
    if (!atUsb.isEmpty()) text += "30 20 " + atUsb.left(atUsb.indexOf(' ')) + ' ' + folder + ' ' +
                                  QFile::encodeName(resolvedUsb).replace(' ', "\\040") + " rw - " + atUsb.mid(atUsb.indexOf(' ') + 1) + " rw\n";
    root.write("mountinfo", text);
  };
  librarydisks::setMountTableFile(root.file("mountinfo"));
  const auto systemTable = qScopeGuard([] { librarydisks::setMountTableFile(QString()); });
  const QByteArray share = "0:60 nfs srv:/stick";  // a disk that tells its name
  const QByteArray stick = "8:17 vfat /dev/sdb1";  // one that tells none
  // A file the library remembers on the disk is there while it is mounted: it proves nothing.
  const auto mounted = [&](const QByteArray& atUsb, const QByteArray& folder = "/") {
    mountTable(atUsb, folder);
    if (!atUsb.isEmpty()) root.write("music/usb/Album/kept.mp3", "x");
    else QFile::remove(usb + "Album/kept.mp3");
  };
  mounted(share);
  const KnownDisk onShare{librarydisks::diskOf(usb).identity, resolvedUsb};
  mounted(stick);
  const KnownDisk onStick{librarydisks::diskOf(usb).identity, resolvedUsb};
  const KnownDisk onSystem{librarydisks::diskOf(root.file("music")).identity, QStringLiteral("/")};
  ASSERT_TRUE(librarydisks::namedIdentity(onShare.identity)) << qPrintable(onShare.identity);
  ASSERT_FALSE(librarydisks::namedIdentity(onStick.identity)) << qPrintable(onStick.identity);
  ASSERT_NE(onShare.identity, onSystem.identity);
  EXPECT_EQ(librarydisks::diskOf(root.file("linked/usb/Album")).identity, onStick.identity) << "through the link";
  EXPECT_EQ(librarydisks::diskOf(usb).mountPoint, resolvedUsb);
  // Disks an older version knew by their slot, last mounted at usb.
  const KnownDisk slotOfShare{QStringLiteral("device 0:55 nfs srv:/stick /"), resolvedUsb};
  const KnownDisk slotMarked{QStringLiteral("device 0:55 nfs srv:/stick / #2"), resolvedUsb};
  const KnownDisk slotElsewhere{QStringLiteral("device 0:55 nfs srv:/stick /"), root.file("elsewhere/")};

  struct Case {
    const char* name;
    QByteArray atUsb;  // what is mounted at the disk's place: "" for nothing
    QString path;
    KnownDisk held;
    R reach;
    QByteArray folder = "/";  // the folder of the file system mounted there
    bool namedRoot = true;
  } cases[] = {
      {"missing from the disk that is mounted", share, usb + "a.mp3", onShare, R::Gone},
      {"its album gone from the disk that is mounted", share, usb + "Gone/a.mp3", onShare, R::Gone},
      {"the same, named through a link", share, root.file("linked/usb/a.mp3"), onShare, R::Gone},
      {"another folder of the disk mounted in its place", share, usb + "a.mp3", onShare, R::Away, "/other"},
      {"the disk pulled", "", usb + "a.mp3", onShare, R::Away},
      {"the disk pulled, named through a link", "", root.file("linked/usb/Album/a.mp3"), onShare, R::Away},
      {"the disk pulled, an empty file in its place", "", usb + "empty.mp3", onShare, R::Away},
      {"another disk at its place", "0:61 nfs srv:/other", usb + "a.mp3", onShare, R::Away},
      {"a disk that tells no name at its place", stick, usb + "a.mp3", onShare, R::Away},
      {"a file saved into the empty mount point, its disk back", share, usb + "saved.mp3", onSystem, R::Away},
      {"saved into the empty mount point", "", savedMeanwhile, onShare, R::Present},
      {"missing beside the disk", "", root.file("music/gone.mp3"), onSystem, R::Gone},
      {"a folder that only starts like the disk's", "", root.file("music/usb2/a.mp3"), onSystem, R::Gone},
      // A disk that tells no name, one of whose remembered files is there.
      {"missing from a disk that tells no name", stick, usb + "a.mp3", onStick, R::Away},
      {"its album gone from a disk that tells no name", stick, usb + "Album/a.mp3", onStick, R::Away},
      {"another such disk at its place", "8:33 vfat /dev/sdc1", usb + "a.mp3", onStick, R::Away},
      {"a disk that tells its name at its place", share, usb + "a.mp3", onStick, R::Away},
      // A disk known by its slot.
      {"a slot's named disk of its type holds the file's folder", share, usb + "Album/a.mp3", slotOfShare, R::Away},
      {"the same, the slot told apart from another", share, usb + "Album/a.mp3", slotMarked, R::Away},
      {"a slot's file in the folder its disk is mounted at", share, usb + "a.mp3", slotOfShare, R::Away},
      {"a slot's file whose folder is gone", share, usb + "Gone/a.mp3", slotOfShare, R::Away},
      {"another folder of the slot's disk's type mounted there", share, usb + "Album/a.mp3", slotOfShare, R::Away, "/other"},
      {"a disk of another type at the slot's place", "0:62 cifs //srv/stick", usb + "Album/a.mp3", slotOfShare, R::Away},
      {"a disk that tells no name at the slot's place", stick, usb + "Album/a.mp3", slotOfShare, R::Away},
      {"nothing at the slot's place", "", usb + "Album/a.mp3", slotOfShare, R::Away},
      {"the slot last mounted elsewhere", share, usb + "Album/a.mp3", slotElsewhere, R::Away},
      {"its disk not known", share, usb + "a.mp3", KnownDisk(), R::UnknownDisk},
      {"its disk not known, the disk pulled", "", usb + "a.mp3", KnownDisk(), R::UnknownDisk, "/", false},
      {"its disk not known, files saved where it was", "", usb + "a.mp3", KnownDisk(), R::UnknownDisk},
      {"its disk not known, an empty file at its name", "", usb + "empty.mp3", KnownDisk(), R::UnknownDisk},
      {"its disk not known, its album's folder on a named disk", share, usb + "Album/a.mp3", KnownDisk(), R::UnknownDisk},
      {"its disk not known, beside the library's own files", "", root.file("music/gone.mp3"), KnownDisk(), R::UnknownDisk},
  };
  for (const Case& c : cases) {
    namedRoot = c.namedRoot;
    mounted(c.atUsb, c.folder);
    EXPECT_EQ(fileReach(c.path, c.held), c.reach) << c.name;
  }

  // Asked without a disk, the library's answer counts.
  namedRoot = true;
  mounted("");
  librarydisks::setKnownDiskLookup([&](const QString&) { return onShare; });
  const auto noLookup = qScopeGuard([] { librarydisks::setKnownDiskLookup({}); });
  EXPECT_EQ(fileReach(usb + "a.mp3"), R::Away);
  mounted(share);
  EXPECT_EQ(fileReach(usb + "a.mp3"), R::Gone);
}

TEST_F(RootTest, FindsNamesWhateverTheirCase) {
  const QString real = root.write("Music/ABBA/Waterloo.MP3", "x");
  EXPECT_EQ(findIgnoringCase(real), real);
  EXPECT_EQ(findIgnoringCase(root.file("music/abba/waterloo.mp3")), real);
  EXPECT_EQ(findIgnoringCase(root.file("MUSIC/abba/")), root.file("Music/ABBA/"));
  EXPECT_EQ(findIgnoringCase(root.file("music/abba/other.mp3")), QString());
  EXPECT_EQ(findIgnoringCase(real + QStringLiteral("/inside.lrc")), QString());  // a file is no folder
  EXPECT_EQ(findIgnoringCase(root.file("music/ABBA/")), root.file("Music/ABBA/"));
  EXPECT_EQ(findIgnoringCase(QString()), QString());
}

// Listings are kept for folders that have not changed; every change is still seen, also one
// made while the folder's times are old enough for its listing to be kept, and one whose
// modification time is then put back.
TEST_F(RootTest, FolderListingsFollowEveryChange) {
  const auto names = [&](const QString& folder) {
    QStringList list;
    if (const auto entries = listFolder(root.file(folder)))
      for (const FolderEntry& entry : *entries) list << entry.name + (entry.isFolder ? "/" : "");
    list.sort();
    return list;
  };
  root.write("f/a.mp3", "x");
  QDir().mkpath(root.file("f/Sub"));
  EXPECT_EQ(names("f"), (QStringList{"Sub/", "a.mp3"}));
  root.write("f/Cover.jpg", "x");  // a change within the second of the listing
  EXPECT_EQ(names("f"), (QStringList{"Cover.jpg", "Sub/", "a.mp3"}));
  EXPECT_EQ(listFolder(root.file("f/a.mp3")), std::nullopt);
  EXPECT_EQ(listFolder(root.file("none")), std::nullopt);

  QThread::msleep(2100);  // the folder's times are now old enough for its listing to be kept
  EXPECT_EQ(names("f"), (QStringList{"Cover.jpg", "Sub/", "a.mp3"}));
  EXPECT_EQ(findIgnoringCase(root.file("f/b.LRC")), QString());
  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(root.file("f")).constData(), &before), 0);
  root.write("f/b.lrc", "x");
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(root.file("f")).constData(), times, 0), 0);
  EXPECT_EQ(findIgnoringCase(root.file("f/b.LRC")), root.file("f/b.lrc"));
  EXPECT_EQ(names("f"), (QStringList{"Cover.jpg", "Sub/", "a.mp3", "b.lrc"}));
  QFile::remove(root.file("f/b.lrc"));
  EXPECT_EQ(names("f"), (QStringList{"Cover.jpg", "Sub/", "a.mp3"}));
}

TEST_F(RootTest, DirListSkipsFilesAndHiddenFolders) {
  QDir().mkpath(root.file("m/a"));
  QDir().mkpath(root.file("m/b"));
  QDir().mkpath(root.file("m/.cache"));
  root.write("m/file.mp3", "x");
  QStringList dirs = Get_DirList(root.file("m/")).split(u'|');
  dirs.sort();
  EXPECT_EQ(dirs, (QStringList{root.file("m/a/"), root.file("m/b/")}));
  EXPECT_EQ(Get_DirList(root.file("m/a/")), QString());
}

TEST(ArrayHelpers, SearchAndSort) {
  EXPECT_EQ(mdlArray::Find_StringIndex({"rock", "pop"}, "o"), 0);
  EXPECT_EQ(mdlArray::Find_StringIndex({"rock", "pop"}, "p"), 1);
  EXPECT_EQ(mdlArray::Find_StringIndex({"rock", "pop"}, "O"), -1);  // exact case
  EXPECT_EQ(mdlArray::Find_StringIndex({}, "o"), -1);
  // A 1-based list with its empty slot 0 finds from slot 1; the empty slot never matches.
  EXPECT_EQ(mdlArray::Find_StringIndex({"", "a"}, ""), 1);
  EXPECT_EQ(mdlArray::Find_VariantIndex(QList<int>{3, 5, 5}, 5), 1);
  EXPECT_EQ(mdlArray::Find_VariantIndex(QStringList{"a"}, QStringLiteral("b")), -1);

  QStringList list{"b", "B", "a"};
  mdlArray::Sort_StringArray(list, false);
  EXPECT_EQ(list, (QStringList{"B", "a", "b"}));
  mdlArray::Sort_StringArray(list, true);
  EXPECT_EQ(list, (QStringList{"b", "a", "B"}));

  QStringList many;
  for (int i = 0; i < 200; ++i) many.append(QString::number((i * 7919) % 200).rightJustified(3, u'0'));
  QStringList expected = many;
  std::sort(expected.begin(), expected.end());
  mdlArray::Sort_StringArray(many, false);
  EXPECT_EQ(many, expected);
  QStringList one{"x"};
  mdlArray::Sort_StringArray(one, true);
  EXPECT_EQ(one, QStringList{"x"});
}

TEST_F(RootTest, LineFilesReadEveryEndingAndSkipEmptyLines) {
  const struct {
    const char* name;
    QByteArray bytes;
  } files[] = {
      {"crlf.txt", "one\r\n\r\ntw\xC3\xB6\r\n"},
      {"lf.txt", "one\n\ntw\xC3\xB6"},
      {"cp1252.txt", "one\r\ntw\xF6\r\n\r\n"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const QString path = root.write(f.name, f.bytes);
    ASSERT_TRUE(Read_FileLines(path));
    EXPECT_EQ(FileLines, (QStringList{"one", QStringLiteral("twö")}));
    ASSERT_TRUE(Read_FileText(path));
    EXPECT_EQ(FileText, QStringLiteral("onetwö"));
    QStringList lines{"stale"};
    ASSERT_TRUE(Read_FileToArray(path, lines));
    EXPECT_EQ(lines, (QStringList{"", "one", QStringLiteral("twö")}));
  }
  FileLines = QStringList{"stale"};
  EXPECT_FALSE(Read_FileLines(root.file("missing.txt")));
  EXPECT_TRUE(FileLines.isEmpty());
  QStringList lines{"stale"};
  EXPECT_FALSE(Read_FileToArray(root.file("missing.txt"), lines));
  EXPECT_TRUE(lines.isEmpty());
}

TEST_F(RootTest, WriteAndRemoveLines) {
  const QString path = root.file("list.txt");
  ASSERT_TRUE(Write_FileLines(path, {"a", "", "b"}));
  EXPECT_EQ(root.read("list.txt"), QByteArray("a\r\nb\r\n"));
  ASSERT_TRUE(Write_FileLines(path, {}));
  EXPECT_EQ(root.read("list.txt"), QByteArray());
  EXPECT_FALSE(Write_FileLines(root.file("no/folder/list.txt"), {"a"}));

  root.write("list.txt", "x\r\n\r\nb\r\nx\r\n");
  RemoveLineFromFile(path, "x", "y");
  EXPECT_EQ(root.read("list.txt"), QByteArray("y\r\nb\r\nx\r\n"));
  RemoveLineFromFile(path, "nothing");
  EXPECT_EQ(root.read("list.txt"), QByteArray("y\r\nb\r\nx\r\n"));
  root.write("one.txt", "only\r\n");
  RemoveLineFromFile(root.file("one.txt"), "only");
  EXPECT_EQ(root.read("one.txt"), QByteArray());
  // No stray temporary files beside the rewritten file.
  EXPECT_EQ(QDir(root.path()).entryList({"list.txt*"}, QDir::Files | QDir::Hidden), QStringList{"list.txt"});

  AppendToFile(path, "z");
  EXPECT_EQ(root.read("list.txt"), QByteArray("y\r\nb\r\nx\r\nz\r\n"));
}

TEST_F(RootTest, AppendFailureGoesToTheReporter) {
  QDir().mkpath(root.file("logs"));
  modLog::OpenErrorLogFile();
  app::settings.ShowErrorsEnabled = true;
  ScriptedDialogs dialogs;
  AppendToFile(root.file("no/folder/x.txt"), "z");
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text,
            QStringLiteral("Error 76 (Path not found) in procedure AppendToFile of Module modFileFunctions"));
  EXPECT_EQ(vb::Err().Number, 0);
}

TEST_F(RootTest, FileInUseNeverCreatesTheFile) {
  const QString missing = root.file("new.mp3");
  EXPECT_FALSE(IsFileInUse(missing));
  EXPECT_FALSE(QFileInfo::exists(missing));
  EXPECT_TRUE(IsFileInUse(root.file("no/folder/new.mp3")));

  const QString file = root.write("song.mp3", "x");
  EXPECT_FALSE(IsFileInUse(file));
  // Another holder of an exclusive lock (its own open file description).
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_TRUE(IsFileInUse(file));
  ::close(fd);
  EXPECT_FALSE(IsFileInUse(file));

  if (::geteuid() != 0) {  // root writes read-only files anyway
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    EXPECT_TRUE(IsFileInUse(file));
  }
}

TEST_F(RootTest, ProgramsStartWithoutAShell) {
  ScriptedDialogs dialogs;
  ExecuteFileinApp(root.file("no-such-player"), root.file("a b.mp3"));
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text, QStringLiteral("Cannot Run the Application \r\n") + root.file("no-such-player"));
  EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Warning);

  // The file name reaches the program as one argument, quotes and all.
  const QString script = root.write("echo.sh", "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.out\"\n");
  QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QString odd = root.file("it's \"odd\"; $(x).mp3");
  ExecuteFileinApp(script, odd);
  for (int i = 0; i < 200 && !QFileInfo::exists(script + ".out"); ++i) QThread::msleep(10);
  QThread::msleep(20);
  EXPECT_EQ(QString::fromUtf8(root.read("echo.sh.out")), odd);
  EXPECT_EQ(dialogs.prompts().size(), 1u);
}

TEST_F(RootTest, SafeNamesFromTagText) {
  EXPECT_EQ(safeName(QStringLiteral("AC/DC"), false), QStringLiteral("AC_DC"));
  EXPECT_EQ(safeName(QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false), QStringLiteral("a_b"));
  EXPECT_EQ(safeName(QStringLiteral("."), false), QString());
  EXPECT_EQ(safeName(QStringLiteral(".."), false), QString());
  EXPECT_EQ(safeName(QStringLiteral("What?: \"Live\" <1>*"), false), QStringLiteral("What?: \"Live\" <1>*"));
  EXPECT_EQ(safeName(QStringLiteral("What?: \"Live\" <1>*"), true), QStringLiteral("What__ _Live_ _1__"));
  EXPECT_EQ(safeName(QStringLiteral("Mr. "), true), QStringLiteral("Mr"));
  EXPECT_EQ(safeName(QStringLiteral(".."), true), QString());
  EXPECT_FALSE(needsStrictNames(root.path()));
}

TEST_F(RootTest, ArtistFoldersFromTagsOrFileName) {
  FolderTagValues tag{QStringLiteral(" AC/DC "), QStringLiteral("Back in Black"), QStringLiteral("1980"),
                      QStringLiteral("Rock")};
  bool tagReadable = true;
  setFolderTagSource({[&](const QString&, FolderTagValues& v) {
                        v = tag;
                        return tagReadable;
                      },
                      [](const QString&) {
                        return FolderTagValues{QStringLiteral("Name Artist"), QStringLiteral("Name Album"), {}, {}};
                      }});
  const QString dest = root.path();
  const QString mp3 = root.write("x.mp3", "x");
  EXPECT_EQ(Create_Artist_Folders(mp3, dest, 1), dest + QStringLiteral("AC_DC/"));
  EXPECT_TRUE(QFileInfo(dest + QStringLiteral("AC_DC")).isDir());
  EXPECT_EQ(Create_Artist_Folders(mp3, dest, 2), dest + QStringLiteral("AC_DC -  Back in Black/"));
  EXPECT_EQ(Create_Artist_Folders(mp3, dest, 3), dest + QStringLiteral("1980/"));
  EXPECT_EQ(Create_Artist_Folders(mp3, dest, 4), dest + QStringLiteral("Rock/"));
  EXPECT_EQ(Create_Artist_Folders(mp3, dest, 5), QString());
  tag.artist = QStringLiteral("<Unknown>");
  EXPECT_EQ(Create_Artist_Folders(mp3, dest, 1), dest + QStringLiteral("Name Artist/"));
  tagReadable = false;
  EXPECT_EQ(Create_Artist_Folders(mp3, dest, 2), dest + QStringLiteral("Name Album/"));
  EXPECT_EQ(Create_Artist_Folders(mp3, dest, 3), QString());  // the name gives no year
  tagReadable = true;
  tag.artist = QStringLiteral("..");
  EXPECT_EQ(Create_Artist_Folders(mp3, dest, 1), QString());
  EXPECT_EQ(Create_Artist_Folders(mp3, root.file("missing/"), 4), QString());  // reported, no crash
  setFolderTagSource({});
}
