/*
 * Puts programs and files where a user without privileges can reach them, and reruns the current
 * test as such a user. runThisTestAsNormalUser gets the test program from reachableCopy, which
 * builds each copy once in a temporary folder through copyTree and copyFile, then starts it
 * through setpriv with a filter naming just this test. The child's result is turned into
 * expectations of the calling test. The copies live in a static map that owns their folders, so
 * the returned paths hold until the program exits.
 */
#include "tests/support/ReachableCopy.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

namespace {

constexpr QFile::Permissions kEveryoneEnters = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// from as to: a hard link when every user may read the file already, else a copy they may read
// (and run, where its owner may).
bool copyFile(const QString& from, const QString& to) {
  struct stat st {};
  const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
  if (::stat(source.constData(), &st) != 0) return false;
  // A link saves copying but shares the file itself, so writing to it or changing its mode would
  // change the source too. Linking fails across file systems, and the copy below then takes over.
  // AT_SYMLINK_FOLLOW links what a symbolic link points to, not the link.
  if ((st.st_mode & S_IROTH) &&
      ::linkat(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0)
    return true;
  if (!QFile::copy(from, to)) return false;
  // A source with mode 0700 gives a copy with 0755, and one with 0600 gives 0644.
  QFile::Permissions permissions = QFile::permissions(from) | QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
  if (permissions & QFile::ExeOwner) permissions |= QFile::ExeGroup | QFile::ExeOther;
  return QFile::setPermissions(to, permissions);
}

bool copyTree(const QString& from, const QString& to) {
  if (!QFileInfo(from).isDir()) return copyFile(from, to);
  if (!QDir().mkpath(to) || !QFile::setPermissions(to, kEveryoneEnters)) return false;
  QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString entry = it.next();
    // The rest of the entry keeps its leading slash, so from must not end with one: with from
    // /b/app and to /tmp/t/app, /b/app/lib/x goes to /tmp/t/app/lib/x.
    const QString copy = to + entry.mid(from.size());
    const bool copied = it.fileInfo().isDir() ? QDir().mkpath(copy) && QFile::setPermissions(copy, kEveryoneEnters)
                                              : copyFile(entry, copy);
    if (!copied) return false;
  }
  return true;
}

}  // namespace

QString reachableCopy(const QString& path) {
  // One copy of each path for the whole test program, removed when it ends.
  static std::map<QString, std::pair<std::unique_ptr<QTemporaryDir>, QString>> copies;
  const QString from = QFileInfo(path).absoluteFilePath();
  if (const auto known = copies.find(from); known != copies.end()) return known->second.second;

  auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vexo-install-XXXXXX"));
  const QString copy = folder->path() + u'/' + QFileInfo(from).fileName();
  // QTemporaryDir makes its folder for the owner alone, so it has to be opened to the others. A
  // failed copy is not remembered: its folder goes on return, and the next call tries again.
  if (!folder->isValid() || !QFile::setPermissions(folder->path(), kEveryoneEnters) || !copyTree(from, copy)) {
    ADD_FAILURE() << "could not copy " << from.toStdString() << " where every user may reach it ("
                  << QDir::tempPath().toStdString() << ")";
    return {};
  }
  copies.emplace(from, std::make_pair(std::move(folder), copy));
  return copy;
}

QString reachableProgram(const QString& program) {
  const QFileInfo info(program);
  // The program's whole folder is copied, so the files beside it are still beside the copy.
  const QString folder = reachableCopy(info.absolutePath());
  return folder.isEmpty() ? QString() : folder + u'/' + info.fileName();
}

bool runThisTestAsNormalUser(const QProcessEnvironment& environment) {
  // False means nothing was run; true means the child ran or a failure was added. The child runs
  // the same test from its start and the current user is not checked here, so the test must make
  // this call only while it is still privileged.
  const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
  if (setpriv.isEmpty()) return false;
  const QString program = reachableCopy(QCoreApplication::applicationFilePath());
  if (program.isEmpty()) return true;  // the failure is added
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString name = QString::fromUtf8(test->test_suite_name()) + u'.' + QString::fromUtf8(test->name());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The library template the build made lies in the build, which that user may not enter: the
  // tests that make a library read a copy the user can reach unless the caller named one.
  if (!environment.contains(QStringLiteral("VEXO_TEST_DB_TEMPLATE")) && QFileInfo::exists(QStringLiteral(VEXO_DB_TEMPLATE)))
    env.insert(QStringLiteral("VEXO_TEST_DB_TEMPLATE"), reachableCopy(QStringLiteral(VEXO_DB_TEMPLATE)));
  // Inserted last, so the caller's values win over the inherited ones.
  for (const QString& key : environment.keys()) env.insert(key, environment.value(key));
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                        program, QStringLiteral("--gtest_filter=") + name});
  EXPECT_TRUE(child.waitForFinished(120000)) << name.toStdString() << " did not end as a normal user";
  const QString output = QString::fromUtf8(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  // An exit code of 0 is not enough: a test that was skipped, or a filter that matched nothing,
  // also ends with 0 but reports 0 tests passed.
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
  return true;
}

}  // namespace testing_support
