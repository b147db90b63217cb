// The built vexo2 started as its own process by a normal user (setpriv), with its boxes written
// to a file (VEXO_DIALOG_LOG) instead of shown: a login name that begins with a digit, a uid with
// no name at all, a library that cannot be written or whose "-wal" and "-shm" another user left,
// a library on a full disk, one of a newer version, one named on another folder (also one that
// is not there, or named relative to the data folder), one of another user, and a data folder
// copied or moved.

#include "tests/e2e/ProgramAsUser.h"
#include "platform/db/LibrarySchema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <pwd.h>
#include <string>
#include <sqlite3.h>
#include <unistd.h>

using testing_support::fileText;
using testing_support::libraryCount;

namespace {

using testing_support::ProgramAsUser;
using testing_support::kNobody;
using testing_support::kTracks;
using Outcome = testing_support::UserOutcome;
const QString kListed = QStringLiteral("vexo2: %1 files listed").arg(kTracks);

// Marks a library as written by a vexo2 one version newer than this one.
std::string newerVersionSql() { return "PRAGMA user_version = " + std::to_string(db::kLibraryVersion + 1); }

// The state of a library every program has closed: its log written back, no "-wal" or "-shm"
// beside it.
void closeCleanly(const QString& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
}

// A uid the system has no name for: the login name then comes from the environment.
int unnamedUid() {
  for (int uid = 4242; uid < 5000; ++uid)
    if (!::getpwuid(uid)) return uid;
  return -1;
}

}  // namespace

TEST_F(ProgramAsUser, ALoginNameBeginningWithADigitGetsAWorkingStatisticsTable) {
  const int uid = unnamedUid();
  ASSERT_GT(uid, 0);
  giveTo(uid, base + QStringLiteral("data"));
  for (const char* which : {"first start", "second start"}) {
    const Outcome run = start(uid, QStringLiteral("1abc"));
    ASSERT_TRUE(run.finished) << which << qPrintable(run.output);
    EXPECT_EQ(run.exitCode, 0) << which << qPrintable(run.output) << qPrintable(run.boxes);
    EXPECT_TRUE(run.output.contains(kListed)) << which << ": \"All\" lists every track\n" << qPrintable(run.output);
    EXPECT_EQ(run.boxes, QString()) << which;
  }
  // The tables take "_" in front of the name; the user's files and folders keep the name.
  EXPECT_EQ(libraryCount(library(), "select count(*) from [_1abc_statstable]"), kTracks);
  EXPECT_TRUE(QFileInfo(base + QStringLiteral("data/playlists/1abc")).isDir());
  EXPECT_EQ(fileText(base + QStringLiteral("data/logs/errorlog.txt")), QString());
}

// A container run with an arbitrary uid: no passwd entry and no USER. The uid gives the name.
TEST_F(ProgramAsUser, AUidWithNoNameAndNoUserGetsANameFromTheUidAndAWorkingLibrary) {
  const int uid = unnamedUid();
  ASSERT_GT(uid, 0);
  giveTo(uid, data);
  const QString name = QStringLiteral("user%1").arg(uid);
  for (const char* which : {"first start", "second start"}) {
    const Outcome run = start(uid);
    ASSERT_TRUE(run.finished) << which << qPrintable(run.output);
    EXPECT_EQ(run.exitCode, 0) << which << qPrintable(run.output) << qPrintable(run.boxes);
    EXPECT_TRUE(run.output.contains(kListed)) << which << ": \"All\" lists every track\n" << qPrintable(run.output);
    EXPECT_EQ(run.boxes, QString()) << which;
  }
  EXPECT_EQ(libraryCount(library(), qPrintable(QStringLiteral("select count(*) from [%1_statstable]").arg(name))), kTracks);
  EXPECT_TRUE(QFileInfo(data + QStringLiteral("/playlists/") + name + QStringLiteral("/myplaylist")).isDir());
  EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/playlists/myplaylist"))) << "the user's folders at the top";
  EXPECT_EQ(fileText(data + QStringLiteral("/logs/errorlog.txt")), QString());
}

TEST_F(ProgramAsUser, ALibraryThatCannotBeWrittenIsRefusedWithWhatToDoAndLeavesNothingBehind) {
  buildLibrary(kNobody);
  const QString db = base + QStringLiteral("data/db");
  const QFile::Permissions writable = QFile::permissions(library());
  const QFile::Permissions folderWritable = QFile::permissions(db);
  const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
  const struct {
    const char* name;
    QString path;
    QFile::Permissions restore;
    const char* said;
  } rows[] = {
      {"library file read-only", library(), writable, "vexodb.mdb is read-only"},
      {"library folder read-only", db, folderWritable, "that holds the library is read-only"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const QStringList companions = libraryCompanions();
    ASSERT_TRUE(QFile::setPermissions(r.path, r.path == db ? readOnly | QFile::ExeOwner | QFile::ExeOther : readOnly));
    const Outcome refused = start(kNobody);
    ASSERT_TRUE(refused.finished) << qPrintable(refused.output);
    EXPECT_NE(refused.exitCode, 0) << "an empty window was shown for a library of " << kTracks << " tracks";
    EXPECT_FALSE(refused.output.contains(QStringLiteral("files listed")));
    EXPECT_TRUE(refused.boxes.contains(QString::fromUtf8(r.said))) << qPrintable(refused.boxes);
    EXPECT_TRUE(refused.boxes.contains(QStringLiteral("cannot be written"))) << qPrintable(refused.boxes);
    EXPECT_TRUE(refused.boxes.contains(QStringLiteral("chmod u+w"))) << qPrintable(refused.boxes);
    EXPECT_FALSE(refused.boxes.contains(QStringLiteral("move it aside"))) << qPrintable(refused.boxes);
    EXPECT_EQ(libraryCompanions(), companions) << "files made beside the library";
    for (const QString& c : libraryCompanions())
      EXPECT_TRUE(QFile::permissions(db + u'/' + c) & QFile::WriteOwner) << qPrintable(c);
    EXPECT_EQ(libraryCount(library()), kTracks);

    // Once the user has made it writable again, the next start shows the library.
    ASSERT_TRUE(QFile::setPermissions(r.path, r.restore));
    const Outcome fixed = start(kNobody);
    EXPECT_EQ(fixed.exitCode, 0) << qPrintable(fixed.output) << qPrintable(fixed.boxes);
    EXPECT_TRUE(fixed.output.contains(kListed)) << qPrintable(fixed.output);
  }

  // Companions left read-only by an older start no longer keep the library empty.
  for (const char* suffix : {"-wal", "-shm"}) {
    QFile f(library() + QLatin1String(suffix));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  giveTo(kNobody, db);
  for (const char* suffix : {"-wal", "-shm"}) QFile::setPermissions(library() + QLatin1String(suffix), readOnly);
  const Outcome later = start(kNobody);
  EXPECT_EQ(later.exitCode, 0) << qPrintable(later.output) << qPrintable(later.boxes);
  EXPECT_TRUE(later.output.contains(kListed)) << qPrintable(later.output);
  EXPECT_EQ(later.boxes, QString());
}

// The data folder is a small tmpfs of its own (in a mount namespace of the test's own), filled
// to the last byte before vexo2 starts as a normal user.
TEST_F(ProgramAsUser, AFullDiskIsToldAsSuchAndTheLibraryIsLeftAlone) {
  if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
    GTEST_SKIP() << "cannot make a mount namespace here (unshare -m)";
  buildLibrary(kNobody);
  closeCleanly(library());
  const QString prepared = base + QStringLiteral("prepared");
  ASSERT_TRUE(QDir().rename(base + QStringLiteral("data"), prepared));
  ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("data")));
  const QString script = QStringLiteral(R"sh(
data=$1; prepared=$2; out=$3; shift 3
mount -t tmpfs -o size=4m,mode=0755 tmpfs "$data" || exit 90
cp -a "$prepared"/. "$data"/ || exit 91
chown -R %1:%1 "$data"
dd if=/dev/zero of="$data/filler" bs=4096 2>/dev/null
[ "$(df --output=avail "$data" | tail -1)" -eq 0 ] || exit 92
"$@"; rc=$?
cp "$data/db/vexodb.mdb" "$out/after.mdb"
exit $rc
)sh").arg(kNobody);
  const Outcome run = start(kNobody, {},
                        {QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("--"), QStringLiteral("sh"),
                         QStringLiteral("-c"), script, QStringLiteral("sh"), base + QStringLiteral("data"), prepared,
                         base});
  ASSERT_TRUE(run.finished) << qPrintable(run.output);
  ASSERT_LT(run.exitCode, 90) << "the full disk could not be made: " << run.exitCode << qPrintable(run.output);
  EXPECT_NE(run.exitCode, 0) << "vexo2 showed a window on a library it could not open";
  EXPECT_TRUE(run.boxes.contains(QStringLiteral("Not enough space on disk"))) << qPrintable(run.boxes);
  EXPECT_TRUE(run.boxes.contains(QStringLiteral("Free some space"))) << qPrintable(run.boxes);
  EXPECT_FALSE(run.boxes.contains(QStringLiteral("move it aside"))) << qPrintable(run.boxes);
  EXPECT_FALSE(run.boxes.contains(QStringLiteral("disk I/O error"))) << qPrintable(run.boxes);
  // The log is on the full disk too: the box says the error is not recorded there.
  EXPECT_TRUE(run.boxes.contains(QStringLiteral("could not be written to the error log"))) << qPrintable(run.boxes);
  EXPECT_FALSE(run.boxes.contains(QStringLiteral("The error is recorded in"))) << qPrintable(run.boxes);
  EXPECT_EQ(libraryCount(base + QStringLiteral("after.mdb")), kTracks);
}

// A library written by a newer vexo2 (a higher "user_version") is refused: the box says what
// happened and what to do, the program ends without a window, and the file stays byte for byte
// as it was, with nothing made beside it.
TEST_F(ProgramAsUser, ALibraryOfANewerVersionIsRefusedAndLeftByteForByte) {
  buildLibrary(kNobody);
  closeCleanly(library());
  EXPECT_EQ(libraryCount(library(), "PRAGMA user_version"), db::kLibraryVersion);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(library().toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, newerVersionSql().c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  ASSERT_EQ(libraryCompanions(), QStringList());
  QFile file(library());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();

  const Outcome refused = start(kNobody);
  ASSERT_TRUE(refused.finished) << qPrintable(refused.output);
  EXPECT_EQ(refused.exitCode, 1) << qPrintable(refused.output);
  EXPECT_FALSE(refused.output.contains(QStringLiteral("files listed")));
  const QStringList saids{QStringLiteral("is version %1, written by a newer version").arg(db::kLibraryVersion + 1),
                          QStringLiteral("up to version %1").arg(db::kLibraryVersion), QStringLiteral("Nothing was changed"),
                          QStringLiteral("Use the newer vexo2"), QStringLiteral("vexodb.mdb aside")};
  for (const QString& said : saids)
    EXPECT_TRUE(refused.boxes.contains(said)) << qPrintable(said) << "\n" << qPrintable(refused.boxes);
  EXPECT_FALSE(refused.boxes.contains(QStringLiteral("damaged"))) << qPrintable(refused.boxes);
  EXPECT_EQ(libraryCompanions(), QStringList()) << "files made beside the library";
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll() == before) << "the library was changed";
}

// The statistics table a start under the user name `user` (vexo2's first argument) made in
// file: a mark of which library that start opened (-1: none, the start did not open file).
int statsRows(const QString& file, const QString& user) {
  return libraryCount(file, qPrintable(QStringLiteral("select count(*) from [%1_statstable]").arg(user)));
}

// A copy of a library every program has closed, given to the user who runs vexo2.
void copyLibrary(const QString& from, const QString& to) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(to).absolutePath()));
  ASSERT_TRUE(QFile::copy(from, to));
  ASSERT_EQ(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%1").arg(kNobody),
                                                        QFileInfo(to).absolutePath()}),
            0);
}

// A user who keeps the library on another folder on purpose, while the data folder holds the one
// its first start made.
TEST_F(ProgramAsUser, ALibraryNamedOnAnotherFolderIsTheOneOpened) {
  buildLibrary(kNobody);
  closeCleanly(library());
  const QString other = base + QStringLiteral("other disk/music.mdb");
  copyLibrary(library(), other);
  nameLibrary(other);
  const Outcome run = start(kNobody, {}, {}, {}, {}, {QStringLiteral("named")});
  ASSERT_TRUE(run.finished) << qPrintable(run.output);
  EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output) << qPrintable(run.boxes);
  EXPECT_TRUE(run.output.contains(kListed)) << qPrintable(run.output);
  EXPECT_EQ(statsRows(other, QStringLiteral("named")), kTracks) << "the named library was not opened";
  EXPECT_EQ(statsRows(library(), QStringLiteral("named")), -1) << "the data folder's own was opened";
  EXPECT_EQ(ini::read(data + QStringLiteral("/vexo.ini"), QStringLiteral("options"), QStringLiteral("database")), other);
}

// The box of a library of a newer version advises naming another library by "database"; a user
// who does so gets that library, and the newer one stays as it was.
TEST_F(ProgramAsUser, TheNewerLibraryBoxsAdviceToNameAnotherLibraryWorks) {
  buildLibrary(kNobody);
  closeCleanly(library());
  const QString older = base + QStringLiteral("older/vexodb.mdb");
  copyLibrary(library(), older);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(library().toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, newerVersionSql().c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  auto bytes = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QByteArray newer = bytes(library());
  const Outcome refused = start(kNobody);
  ASSERT_TRUE(refused.finished) << qPrintable(refused.output);
  ASSERT_EQ(refused.exitCode, 1) << qPrintable(refused.output);
  ASSERT_TRUE(refused.boxes.contains(QStringLiteral("name another library by \"database\" under [options] in")))
      << qPrintable(refused.boxes);

  nameLibrary(older);
  const Outcome run = start(kNobody, {}, {}, {}, {}, {QStringLiteral("advised")});
  ASSERT_TRUE(run.finished) << qPrintable(run.output);
  EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output) << qPrintable(run.boxes);
  EXPECT_TRUE(run.output.contains(kListed)) << qPrintable(run.output);
  EXPECT_EQ(run.boxes, QString()) << "the newer library was refused again";
  EXPECT_EQ(statsRows(older, QStringLiteral("advised")), kTracks);
  EXPECT_TRUE(bytes(library()) == newer) << "the newer library was changed";
}

// A data folder copied or moved elsewhere keeps naming its old place; it opens the library it
// holds itself, whether its settings name it relative to the data folder or by the old folder's
// absolute path with that folder stored beside it.
TEST_F(ProgramAsUser, ACopiedOrMovedDataFolderStillFindsItsOwnLibrary) {
  buildLibrary(kNobody);
  closeCleanly(library());
  const QString built = data;
  const struct {
    const char* name;
    bool copied;
    bool absolute;
  } rows[] = {
      {"copied", true, false},
      {"copied, absolute", true, true},
      {"moved", false, false},
      {"moved, absolute", false, true},
  };
  int i = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const QString from = base + QStringLiteral("from%1").arg(i);
    const QString to = base + QStringLiteral("to%1").arg(i);
    const QString user = QStringLiteral("row%1").arg(i++);
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), built, from}), 0);
    const QString settings = from + QStringLiteral("/vexo.ini");
    if (r.absolute) {
      ASSERT_TRUE(ini::write(settings, QStringLiteral("options"), QStringLiteral("database"), from + QStringLiteral("/db/vexodb.mdb")));
      ASSERT_TRUE(ini::write(settings, QStringLiteral("options"), QStringLiteral("datafolder"), from + u'/'));
    } else {
      ASSERT_EQ(ini::read(settings, QStringLiteral("options"), QStringLiteral("database")), QStringLiteral("db/vexodb.mdb"));
    }
    if (r.copied)
      ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), from, to}), 0);
    else
      ASSERT_TRUE(QDir().rename(from, to));
    data = to;
    giveTo(kNobody, data);
    const Outcome run = start(kNobody, {}, {}, {}, {}, {user});
    ASSERT_TRUE(run.finished) << qPrintable(run.output);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output) << qPrintable(run.boxes);
    EXPECT_TRUE(run.output.contains(kListed)) << qPrintable(run.output);
    EXPECT_EQ(statsRows(to + QStringLiteral("/db/vexodb.mdb"), user), kTracks) << "its own library was not opened";
    if (r.copied) {
      EXPECT_EQ(statsRows(from + QStringLiteral("/db/vexodb.mdb"), user), -1) << "the old folder's was opened";
    }
  }
}

namespace {

// A start refused over files another user owns: the box says `said` (the files, their owner, a
// chown), never chmod, which cannot help, nor to move the library aside. Its command, run as it
// stands (the test runs as root), lets the next start show the library.
void givenBackAsAdvised(const std::function<Outcome()>& start, const QStringList& said) {
  const Outcome refused = start();
  ASSERT_TRUE(refused.finished) << qPrintable(refused.output);
  EXPECT_NE(refused.exitCode, 0) << qPrintable(refused.output);
  for (const QString& text : said)
    EXPECT_TRUE(refused.boxes.contains(text)) << qPrintable(text) << "\n" << qPrintable(refused.boxes);
  EXPECT_FALSE(refused.boxes.contains(QStringLiteral("chmod"))) << qPrintable(refused.boxes);
  EXPECT_FALSE(refused.boxes.contains(QStringLiteral("move it aside"))) << qPrintable(refused.boxes);

  const qsizetype from = refused.boxes.indexOf(QStringLiteral("sudo "));
  ASSERT_GE(from, 0);
  const QString command = refused.boxes.mid(from + 5, refused.boxes.indexOf(u')', from) - from - 5);
  ASSERT_EQ(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}), 0) << qPrintable(command);
  const Outcome given = start();
  EXPECT_EQ(given.exitCode, 0) << qPrintable(given.output) << qPrintable(given.boxes);
  EXPECT_TRUE(given.output.contains(kListed)) << qPrintable(given.output);
}

}  // namespace

// A program run as root left the library's "-wal" and "-shm" behind, with a change committed
// only to the "-wal". The box names both files and their owner and says how to give them back,
// never to delete them; done as it says, the next start shows the library with that change.
TEST_F(ProgramAsUser, AnotherUsersWalAndShmAreNamedWithTheirOwnerAndGivenBack) {
  buildLibrary(kNobody);
  closeCleanly(library());
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(library().toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "update mytable set track = 'Committed by root' where id = 1", nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  const QString wal = library() + QStringLiteral("-wal");
  const QString shm = library() + QStringLiteral("-shm");
  ASSERT_EQ(libraryCompanions(), (QStringList{QStringLiteral("vexodb.mdb-shm"), QStringLiteral("vexodb.mdb-wal")}));
  // SQLite run as root gives the files the library's owner; other programs (a copy, a restore,
  // another SQLite) leave them root's.
  ASSERT_EQ(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("0:0"), wal, shm}), 0);
  ASSERT_TRUE(QFile::setPermissions(wal, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
  ASSERT_TRUE(QFile::setPermissions(shm, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

  givenBackAsAdvised([&] { return start(kNobody); }, {wal, shm, QStringLiteral("belong to root"),
                                                      QStringLiteral("do not delete them"), QStringLiteral("chown nobody:")});
  EXPECT_EQ(libraryCount(library(), "select count(*) from mytable where track = 'Committed by root'"), 1);
}

namespace {

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList folderEntries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

}  // namespace

// A library named on a disk that is not plugged in: the library file missing from a folder that
// is there (the library at the top of an empty mount point), or the folder missing too (the
// library in a folder of the disk). vexo2 and disctally name it in a box and change nothing; vexo2
// offers a new library only where one could be made. Once the disk is back, its library opens.
TEST_F(ProgramAsUser, ANamedLibraryThatIsNotThereIsNeverReplacedAndOpensOnceItsDiskIsBack) {
  buildLibrary(kNobody);
  closeCleanly(library());
  const QString mount = base + QStringLiteral("mnt");
  ASSERT_TRUE(QDir().mkpath(mount));
  giveTo(kNobody, mount);
  const struct {
    const char* name;
    QString named;
    bool folderThere;
  } rows[] = {
      {"the file missing, its folder there", mount + QStringLiteral("/vexodb.mdb"), true},
      {"an empty mount point: the folder missing", mount + QStringLiteral("/music/vexodb.mdb"), false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    nameLibrary(r.named);
    const QString settings = data + QStringLiteral("/vexo.ini");
    const QByteArray settingsBefore = fileBytes(settings);
    const QByteArray ownBefore = fileBytes(library());
    const QStringList dbBefore = folderEntries(data + QStringLiteral("/db"));

    const Outcome refused = start(kNobody, {}, {}, {}, {}, {QStringLiteral("away")});
    ASSERT_TRUE(refused.finished) << qPrintable(refused.output);
    EXPECT_EQ(refused.exitCode, 1) << qPrintable(refused.output);
    EXPECT_FALSE(refused.output.contains(QStringLiteral("files listed"))) << "a window on another library";
    for (const QString& said : {r.named, QStringLiteral("is not there"), QStringLiteral("not plugged in")})
      EXPECT_TRUE(refused.boxes.contains(said)) << qPrintable(said) << "\n" << qPrintable(refused.boxes);
    EXPECT_EQ(refused.boxes.contains(QStringLiteral("Make a New Library")), r.folderThere) << qPrintable(refused.boxes);
    EXPECT_FALSE(refused.boxes.contains(QStringLiteral("Critical Error"))) << qPrintable(refused.boxes);

    const Outcome tally = startProgram(QStringLiteral(DISCTALLY_PROGRAM), kNobody);
    ASSERT_TRUE(tally.finished) << qPrintable(tally.output);
    for (const QString& said : {r.named, QStringLiteral("is not there")})
      EXPECT_TRUE(tally.boxes.contains(said)) << qPrintable(said) << "\n" << qPrintable(tally.boxes);
    EXPECT_FALSE(tally.boxes.contains(QStringLiteral("Please Run Vexo 2"))) << qPrintable(tally.boxes);

    EXPECT_TRUE(fileBytes(settings) == settingsBefore) << "the settings were changed:\n"
                                                       << fileBytes(settings).constData();
    EXPECT_EQ(folderEntries(mount), QStringList()) << "something was made in the disk's place";
    EXPECT_EQ(folderEntries(data + QStringLiteral("/db")), dbBefore) << "something was made in the data folder";
    EXPECT_TRUE(fileBytes(library()) == ownBefore) << "the data folder's own library was changed";
  }

  // The disk is back: its library is the one opened, and the data folder's own stays unopened.
  const QString named = rows[1].named;
  copyLibrary(library(), named);
  const Outcome back = start(kNobody, {}, {}, {}, {}, {QStringLiteral("back")});
  ASSERT_TRUE(back.finished) << qPrintable(back.output);
  EXPECT_EQ(back.exitCode, 0) << qPrintable(back.output) << qPrintable(back.boxes);
  EXPECT_TRUE(back.output.contains(kListed)) << qPrintable(back.output);
  EXPECT_EQ(back.boxes, QString());
  EXPECT_EQ(statsRows(named, QStringLiteral("back")), kTracks) << "the disk's library was not opened";
  EXPECT_EQ(statsRows(library(), QStringLiteral("back")), -1) << "the data folder's own was opened";
  EXPECT_EQ(ini::read(data + QStringLiteral("/vexo.ini"), QStringLiteral("options"), QStringLiteral("database")), named);
}

// The box's other answer: a new, empty library at the named place, filled from the music folders
// as a first start fills one; the settings keep naming it as the user wrote it.
TEST_F(ProgramAsUser, TheAnswerToMakeANewLibraryMakesItWhereTheSettingsNameIt) {
  buildLibrary(kNobody);
  closeCleanly(library());
  const QString folder = base + QStringLiteral("new disk");
  ASSERT_TRUE(QDir().mkpath(folder));
  giveTo(kNobody, folder);
  const QString named = folder + QStringLiteral("/music.mdb");
  nameLibrary(named);
  const QByteArray ownBefore = fileBytes(library());
  const Outcome run = start(kNobody, {}, {}, {}, {QStringLiteral("Make a New Library")}, {QStringLiteral("fresh")});
  ASSERT_TRUE(run.finished) << qPrintable(run.output);
  EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output) << qPrintable(run.boxes);
  EXPECT_TRUE(run.output.contains(kListed)) << qPrintable(run.output);
  EXPECT_TRUE(run.boxes.contains(QStringLiteral("Make a New Library"))) << qPrintable(run.boxes);
  EXPECT_EQ(libraryCount(named), kTracks);
  EXPECT_EQ(statsRows(named, QStringLiteral("fresh")), kTracks);
  EXPECT_TRUE(fileBytes(library()) == ownBefore) << "the data folder's own library was changed";
  EXPECT_EQ(ini::read(data + QStringLiteral("/vexo.ini"), QStringLiteral("options"), QStringLiteral("database")), named);
  EXPECT_EQ(folderEntries(folder).filter(QStringLiteral(".new")), QStringList()) << "the copy of the template was left";
}

// A library named relative to the data folder stays so in the settings, so the data folder moved
// together with the library's folder still opens that library.
TEST_F(ProgramAsUser, ARelativeLibraryStaysRelativeAndFollowsAMoveOfBothFolders) {
  buildLibrary(kNobody);
  closeCleanly(library());
  copyLibrary(library(), base + QStringLiteral("rel/lib.mdb"));
  const QString relative = QStringLiteral("../rel/lib.mdb");
  nameLibrary(relative);
  auto stored = [&] {
    return ini::read(data + QStringLiteral("/vexo.ini"), QStringLiteral("options"), QStringLiteral("database"));
  };
  const Outcome first = start(kNobody, {}, {}, {}, {}, {QStringLiteral("kept")});
  ASSERT_TRUE(first.finished) << qPrintable(first.output);
  EXPECT_EQ(first.exitCode, 0) << qPrintable(first.output) << qPrintable(first.boxes);
  EXPECT_EQ(statsRows(base + QStringLiteral("rel/lib.mdb"), QStringLiteral("kept")), kTracks);
  EXPECT_EQ(stored(), relative);

  const QString moved = base + QStringLiteral("moved/");
  ASSERT_TRUE(QDir().mkpath(moved));
  ASSERT_TRUE(QDir().rename(data, moved + QStringLiteral("data")));
  ASSERT_TRUE(QDir().rename(base + QStringLiteral("rel"), moved + QStringLiteral("rel")));
  data = moved + QStringLiteral("data");
  const Outcome after = start(kNobody, {}, {}, {}, {}, {QStringLiteral("after")});
  ASSERT_TRUE(after.finished) << qPrintable(after.output);
  EXPECT_EQ(after.exitCode, 0) << qPrintable(after.output) << qPrintable(after.boxes);
  EXPECT_TRUE(after.output.contains(kListed)) << qPrintable(after.output);
  EXPECT_EQ(after.boxes, QString());
  EXPECT_EQ(statsRows(moved + QStringLiteral("rel/lib.mdb"), QStringLiteral("after")), kTracks)
      << "the moved library was not opened";
  EXPECT_EQ(statsRows(data + QStringLiteral("/db/vexodb.mdb"), QStringLiteral("after")), -1);
  EXPECT_EQ(stored(), relative);
}

// The library file, or the folder that holds it, given to root (a copy or a restore run as root):
// chmod cannot help the user there, so the box names the owner and a chown that works.
TEST_F(ProgramAsUser, ALibraryFileOrFolderOfAnotherUserIsNamedWithItsOwnerAndGivenBack) {
  buildLibrary(kNobody);
  closeCleanly(library());
  const QString db = data + QStringLiteral("/db");
  const QString rows[] = {library(), db};
  for (const QString& path : rows) {
    SCOPED_TRACE(path.toStdString());
    ASSERT_EQ(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("0:0"), path}), 0);
    ASSERT_TRUE(QFile::setPermissions(path, QFile::permissions(path) & ~(QFile::WriteGroup | QFile::WriteOther)));
    givenBackAsAdvised([&] { return start(kNobody); },
                       {u'"' + path + u'"', QStringLiteral("belongs to root"), QStringLiteral("sudo chown nobody:")});
    closeCleanly(library());
  }
}

// A library file at the data folder's own place that holds no library: empty, not a database, or
// a database without the track table. vexo2 says so, keeps the file beside it under another name
// with its bytes, makes a new library and scans the music into it; the next start says nothing.
// disctally, started on the empty file, says what is there rather than to run vexo2.
TEST_F(ProgramAsUser, ALibraryFileThatHoldsNoLibraryIsKeptAsideAndToldWhenANewOneIsMade) {
  QByteArray noTrackTable;
  {
    QTemporaryDir scratch;
    const QString file = scratch.filePath(QStringLiteral("other.db"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "create table notes (id integer)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    noTrackTable = fileBytes(file);
  }
  const struct {
    const char* name;
    QByteArray bytes;
    const char* said;
    const char* keptAs;
  } rows[] = {
      {"empty", QByteArray(), "was empty (0 bytes)", "vexodb.mdb.empty-"},
      {"not a database", QByteArray(4096, 'x'), "could not be read as a library", "vexodb.mdb.unreadable-"},
      {"no track table", noTrackTable, "could not be read as a library", "vexodb.mdb.unreadable-"},
  };
  const QString db = data + QStringLiteral("/db");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    QDir(db).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(db));
    {
      QFile f(library());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(r.bytes);
    }
    giveTo(kNobody, data);
    if (r.bytes.isEmpty()) {
      const Outcome tally = startProgram(QStringLiteral(DISCTALLY_PROGRAM), kNobody);
      ASSERT_TRUE(tally.finished) << qPrintable(tally.output);
      EXPECT_TRUE(tally.boxes.contains(QStringLiteral("is empty (0 bytes)"))) << qPrintable(tally.boxes);
      EXPECT_FALSE(tally.boxes.contains(QStringLiteral("Please Run Vexo 2"))) << qPrintable(tally.boxes);
      EXPECT_EQ(folderEntries(db), QStringList{QStringLiteral("vexodb.mdb")});
    }

    const Outcome run = start(kNobody);
    ASSERT_TRUE(run.finished) << qPrintable(run.output);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output) << qPrintable(run.boxes);
    EXPECT_TRUE(run.output.contains(kListed)) << qPrintable(run.output);
    QStringList kept = QDir(db).entryList({QLatin1String(r.keptAs) + u'*'}, QDir::Files);
    kept.removeIf([](const QString& name) { return name.endsWith(QLatin1String("-wal")); });  // kept along with it
    ASSERT_EQ(kept.size(), 1) << qPrintable(folderEntries(db).join(u' '));
    // A database is kept as a database with its tables (the opening that found no track table
    // may have switched its journal); the others byte for byte.
    if (r.bytes == noTrackTable) {
      EXPECT_EQ(libraryCount(db + u'/' + kept[0], "select count(*) from notes"), 0) << "the old database was not kept";
    } else {
      EXPECT_TRUE(fileBytes(db + u'/' + kept[0]) == r.bytes) << "the old file was not kept as it was";
    }
    for (const QString& said : {library(), QString::fromUtf8(r.said), QStringLiteral("made a new, empty library"),
                                QStringLiteral("kept as ") + db + u'/' + kept[0], QStringLiteral("backfill")})
      EXPECT_TRUE(run.boxes.contains(said)) << qPrintable(said) << "\n" << qPrintable(run.boxes);
    EXPECT_EQ(libraryCount(library()), kTracks);

    const Outcome next = start(kNobody);
    EXPECT_EQ(next.exitCode, 0) << qPrintable(next.output) << qPrintable(next.boxes);
    EXPECT_EQ(next.boxes, QString());
    for (const QString& name : QDir(db).entryList({QStringLiteral("vexodb.mdb.*")}, QDir::Files))
      EXPECT_TRUE(name.startsWith(kept[0])) << "another file kept aside: " << qPrintable(name);
  }
}

// A folder where the library file should be, at the data folder's own place or where the settings
// name it: vexo2 and disctally say that a folder stands there, change nothing and make nothing.
TEST_F(ProgramAsUser, AFolderWhereTheLibraryFileShouldBeIsNamedAndLeftAlone) {
  const QString elsewhere = base + QStringLiteral("disk/music.mdb");
  const struct {
    const char* name;
    QString place;
  } rows[] = {
      {"the data folder's own place", library()},
      {"a place the settings name", elsewhere},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(QDir().mkpath(r.place + QStringLiteral("/inside")));
    if (r.place != library()) nameLibrary(r.place);
    giveTo(kNobody, data);
    giveTo(kNobody, QFileInfo(r.place).absolutePath());
    const QStringList before = folderEntries(QFileInfo(r.place).absolutePath());
    for (const QString& program : {QStringLiteral(VEXO2_PROGRAM), QStringLiteral(DISCTALLY_PROGRAM)}) {
      SCOPED_TRACE(program.toStdString());
      const Outcome run = startProgram(program, kNobody);
      ASSERT_TRUE(run.finished) << qPrintable(run.output);
      EXPECT_FALSE(run.output.contains(QStringLiteral("files listed")));
      for (const QString& said : {r.place, QStringLiteral("there is a folder, not a library file"),
                                  QStringLiteral("Nothing was changed")})
        EXPECT_TRUE(run.boxes.contains(said)) << qPrintable(said) << "\n" << qPrintable(run.boxes);
      for (const char* wrong : {"Could not find file", "close that program", "Please Run Vexo 2", "Make a New Library"})
        EXPECT_FALSE(run.boxes.contains(QLatin1String(wrong))) << wrong << "\n" << qPrintable(run.boxes);
      EXPECT_EQ(folderEntries(QFileInfo(r.place).absolutePath()), before) << "something was made beside the folder";
      EXPECT_EQ(folderEntries(r.place), QStringList{QStringLiteral("inside")});
    }
  }
}
