// The built vexo2, run by a normal user, with its data folder on a disk of its own (an ext4 image
// mounted in a mount namespace of the test's own) that cannot take what a scan finds: full to
// 64 KB, or turned read-only under the open window. The start and Tools > Check For NewFiles tell
// how many of the new files were not added and why, never "Adding 0 New Files" or "No New Files
// Found."; the count told is judged against the rows the library really holds, read with the
// test's own SQL.

#include "tests/e2e/ProgramAsUser.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/OwnMountNamespace.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <optional>
#include <sys/statvfs.h>

namespace {

using testing_support::fileText;
using testing_support::kNobody;
using testing_support::kTracks;
using Outcome = testing_support::UserOutcome;

constexpr int kNewTracks = 400;

class FullDataDisk : public testing_support::ProgramAsUser {
protected:
  void SetUp() override {
    ProgramAsUser::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (const QString why = testing_support::enterOwnMountNamespace(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    const QByteArray settings = fileText(data + QStringLiteral("/vexo.ini")).toUtf8();
    disk.emplace(data, 16);
    if (!disk->whyNot().isEmpty()) GTEST_SKIP() << disk->whyNot().toStdString();
    QFile ini(data + QStringLiteral("/vexo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(settings);
    ini.close();
    buildLibrary(kNobody);
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("new")));
    for (int i = kTracks + 1; i <= kTracks + kNewTracks; ++i) {
      testing_support::Mp3Tags tags;
      tags.title = QStringLiteral("New %1").arg(i);
      tags.artist = QStringLiteral("Artist %1").arg(i % 7);
      QFile f(base + QStringLiteral("new/new%1.mp3").arg(i));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(testing_support::makeMp3(tags));
    }
  }

  // Fills the disk (as root, with a file of its own) until a normal user has `left` bytes.
  void fillLeaving(qint64 left) {
    struct statvfs st {};
    ASSERT_EQ(::statvfs(QFile::encodeName(data).constData(), &st), 0);
    const qint64 available = qint64(st.f_bavail) * qint64(st.f_frsize);
    ASSERT_GT(available, left);
    QFile filler(data + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray chunk(1 << 20, 'f');
    for (qint64 rest = available - left; rest > 0; rest -= chunk.size())
      ASSERT_GT(filler.write(chunk.constData(), std::min<qint64>(rest, chunk.size())), 0);
    filler.close();
    ::sync();
    ASSERT_EQ(::statvfs(QFile::encodeName(data).constData(), &st), 0);
    ASSERT_LE(qint64(st.f_bavail) * qint64(st.f_frsize), left + 4096);
  }

  // The status texts of a start, through a wrapper that names the file for them.
  Outcome startTold(const QString& commands = QString()) {
    const QString log = base + QStringLiteral("status.txt");
    QFile::remove(log);
    QFile file(log);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.setPermissions(QFile::permissions(log) | QFile::WriteOther | QFile::ReadOther);
    file.close();
    Outcome run = start(kNobody, {}, {QStringLiteral("env"), QStringLiteral("VEXO_STATUS_LOG=") + log}, commands);
    statuses = fileText(log);
    return run;
  }

  // The new files come into the music folder.
  void bringNewTracks() {
    for (const QString& name : QDir(base + QStringLiteral("new")).entryList(QDir::Files))
      ASSERT_TRUE(QFile::rename(base + QStringLiteral("new/") + name, base + QStringLiteral("music/") + name));
  }

  // The library's rows, read from a copy: a read-only disk keeps SQLite from reading it in place.
  int rows() { return testing_support::libraryValueFromCopy(library(), QStringLiteral("select count(*) from mytable")).toInt(); }

  std::optional<testing_support::FailingDisk> disk;
  QString statuses;
};

// The count a text tells: "<n> new files were not added to the library: <why>."; -1 without one.
int toldNotAdded(const QString& text, QString* why = nullptr) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("(\\d+) new files? (?:was|were) not added to the library: ([^|\\n]*)")).match(text);
  if (!m.hasMatch()) return -1;
  if (why) *why = m.captured(2).trimmed();
  return m.captured(1).toInt();
}

TEST_F(FullDataDisk, AStartAndCheckForNewFilesOnAFullDiskTellHowManyWereNotAddedAndWhy) {
  fillLeaving(64 * 1024);
  bringNewTracks();

  // The start: it may store some of the new files; those it did not store are counted and told.
  // Nothing runs, and the status bar the start leaves is read.
  const Outcome first = startTold(QStringLiteral("readStatus"));
  ASSERT_TRUE(first.finished) << qPrintable(first.output);
  const int stored = rows() - kTracks;
  ASSERT_LT(stored, kNewTracks) << "the disk took every new file: nothing to tell";
  QString why;
  EXPECT_EQ(toldNotAdded(statuses, &why), kNewTracks - stored) << qPrintable(statuses) << qPrintable(first.boxes);
  EXPECT_TRUE(why.contains(QStringLiteral("space"), Qt::CaseInsensitive) ||
              why.contains(QStringLiteral("full"), Qt::CaseInsensitive))
      << qPrintable(why);

  // Check For NewFiles on the disk still full: the rest again, never "Adding 0 New Files".
  const Outcome check = startTold(QStringLiteral("mnuCheckForNewFiles"));
  ASSERT_TRUE(check.finished) << qPrintable(check.output);
  const QRegularExpressionMatch said =
      QRegularExpression(QStringLiteral("^mnuCheckForNewFiles status: (.*)$"), QRegularExpression::MultilineOption)
          .match(check.output);
  ASSERT_TRUE(said.hasMatch()) << qPrintable(check.output);
  const QString status = said.captured(1);
  EXPECT_FALSE(status.contains(QStringLiteral("Adding 0 New Files"))) << qPrintable(status);
  EXPECT_FALSE(status.contains(QStringLiteral("No New Files Found."))) << qPrintable(status);
  const int left = kNewTracks - (rows() - kTracks);
  ASSERT_GT(left, 0);
  EXPECT_EQ(toldNotAdded(status), left) << qPrintable(status);
}

TEST_F(FullDataDisk, CheckForNewFilesOnADiskTurnedReadOnlyTellsHowManyWereNotAddedAndWhy) {
  const QString log = base + QStringLiteral("status.txt");
  const QString go = base + QStringLiteral("go");
  const QString boxes = base + QStringLiteral("boxes.txt");
  for (const QString& file : {log, boxes}) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.setPermissions(QFile::permissions(file) | QFile::WriteOther | QFile::ReadOther);
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("VEXO_ROOT"), data);
  env.insert(QStringLiteral("VEXO_DIALOG_LOG"), boxes);
  env.insert(QStringLiteral("VEXO_STATUS_LOG"), log);
  env.insert(QStringLiteral("VEXO_TEST_COMMANDS"), QStringLiteral("mnuCheckForNewFiles"));
  env.insert(QStringLiteral("VEXO_TEST_COMMANDS_AFTER"), go);
  env.insert(QStringLiteral("HOME"), base + QStringLiteral("home"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base + QStringLiteral("home"));
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "USER", "LOGNAME"})
    env.remove(QString::fromLatin1(name));
  giveTo(kNobody, base + QStringLiteral("home"));

  QProcess vexo2;
  const QString program = testing_support::reachableProgram(QStringLiteral(VEXO2_PROGRAM));
  ASSERT_FALSE(program.isEmpty());
  ASSERT_TRUE(testing_support::startProcess(
      vexo2, QStringLiteral("setpriv"),
      {QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody), QStringLiteral("--clear-groups"),
       QStringLiteral("--"), program},
      env));
  QByteArray output;
  while (!output.contains("files listed") && vexo2.waitForReadyRead(kTimeoutMs)) output += vexo2.readAll();
  ASSERT_TRUE(output.contains("vexo2: 30 files listed")) << output.constData();

  // The new files come while the window is open, and the disk fails.
  bringNewTracks();
  ASSERT_TRUE(disk->turnReadOnly());
  QFile(go).open(QIODevice::WriteOnly);
  ASSERT_TRUE(vexo2.waitForFinished(kTimeoutMs));
  output += vexo2.readAll();

  const QRegularExpressionMatch said =
      QRegularExpression(QStringLiteral("^mnuCheckForNewFiles status: (.*)$"), QRegularExpression::MultilineOption)
          .match(QString::fromUtf8(output));
  ASSERT_TRUE(said.hasMatch()) << output.constData();
  const QString status = said.captured(1);
  EXPECT_FALSE(status.contains(QStringLiteral("Adding 0 New Files"))) << qPrintable(status);
  EXPECT_FALSE(status.contains(QStringLiteral("No New Files Found."))) << qPrintable(status);
  QString why;
  EXPECT_EQ(toldNotAdded(status, &why), kNewTracks - (rows() - kTracks)) << qPrintable(status);
  EXPECT_TRUE(why.contains(QStringLiteral("Read-only file system"))) << qPrintable(why);
  EXPECT_EQ(rows(), kTracks);
}

}  // namespace
