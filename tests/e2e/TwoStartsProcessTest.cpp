// Two vexo2 started at once on one data folder (a double click on the icon): each file of the
// music folder gets one row, however the two scans interleave; and a setting another program
// changes while a start still holds its own writes is not overwritten when that start writes them.

#include "core/IniFile.h"
#include "tests/e2e/LibraryFile.h"
#include "tests/library/GeneratedMp3.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using testing_support::libraryCount;

constexpr int kFiles = 10000;
constexpr int kNewFiles = 2000;
constexpr int kTimeoutMs = 240000;

class TwoStartsProcess : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    base = temp.path() + u'/';
    data = base + QStringLiteral("data/");
    ASSERT_TRUE(QDir().mkpath(data));
    writeFiles(QStringLiteral("old"), kFiles);
    QFile ini(data + QStringLiteral("vexo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Musicfolders]\r\nfolder 0=%1music/\r\n[lastview]\r\ntreeviewnode=All\r\n").arg(base).toUtf8());
  }

  // A vexo2 started on the data folder that ends once its window is loaded.
  std::unique_ptr<QProcess> start() {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VEXO_ROOT"), data);
    env.insert(QStringLiteral("VEXO_QUIT_WHEN_LOADED"), QStringLiteral("1"));
    env.insert(QStringLiteral("VEXO_DIALOG_LOG"), base + QStringLiteral("boxes-%1.txt").arg(++started));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral(VEXO2_PROGRAM), {});
    return p;
  }

  static void finish(QProcess& p) {
    ASSERT_TRUE(p.waitForFinished(kTimeoutMs)) << "vexo2 did not end";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().constData();
  }

  // One small file written count times into music/<under>/, 100 to a folder.
  void writeFiles(const QString& under, int count) {
    const QByteArray mp3 = testing_support::makeMp3({});
    for (int i = 0; i < count; ++i) {
      const QString folder = base + QStringLiteral("music/%1/%2/").arg(under).arg(i / 100, 3, 10, QChar(u'0'));
      if (i % 100 == 0) {
        ASSERT_TRUE(QDir().mkpath(folder));
      }
      QFile f(folder + QStringLiteral("%1.mp3").arg(i, 5, 10, QChar(u'0')));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      ASSERT_EQ(f.write(mp3), mp3.size());
    }
  }

  QString library() const { return data + QStringLiteral("db/vexodb.mdb"); }

  QTemporaryDir temp;
  QString base, data;
  int started = 0;
};

TEST_F(TwoStartsProcess, EachFileGetsOneRowAndASettingChangedMeanwhileIsKept) {
  {
    auto first = start();
    auto second = start();
    ASSERT_TRUE(first->waitForStarted());
    ASSERT_TRUE(second->waitForStarted());
    finish(*first);
    finish(*second);
  }
  EXPECT_EQ(libraryCount(library()), kFiles);
  EXPECT_EQ(libraryCount(library(), "select count(distinct file) from mytable"), kFiles);

  // A start that adds new files, and another program of the suite that sets two options while
  // the start still holds its own writes, as its options window does: the start found both
  // missing and holds their defaults (and a third key's, which nobody else sets). The other
  // program holds the settings lock when the start comes to write what it held, makes its change
  // under the lock, and lets go: the start writes after it.
  const QString settings = data + QStringLiteral("vexo.ini");
  for (const char* key : {"showerrors", "UseGridLines", "MusicEditor"}) ASSERT_TRUE(ini::removeKey(settings, "options", key));
  writeFiles(QStringLiteral("new"), kNewFiles);
  {
    const QByteArray lockName = QFile::encodeName(settings + QStringLiteral(".lock"));
    const int lock = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const QByteArray holder = ini::holderLine();
    ASSERT_EQ(::write(lock, holder.constData(), size_t(holder.size())), holder.size());
    // The start's first look at the lock, seen as it happens: until then it wrote nothing.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(data).constData(), IN_OPEN), 0);
    auto later = start();
    ASSERT_TRUE(later->waitForStarted());
    bool looked = false;
    alignas(inotify_event) char buffer[8192];
    while (!looked) {
      pollfd p{watch, POLLIN, 0};
      if (::poll(&p, 1, kTimeoutMs) <= 0) break;
      const ssize_t n = ::read(watch, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && QByteArray(event->name) == "vexo.ini.lock") looked = true;
        at += ssize_t(sizeof(inotify_event)) + event->len;
      }
    }
    ::close(watch);
    // The change, as the other program writes it under the lock: a new file in the old one's place.
    QFile current(settings);
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    QByteArray text = current.readAll();
    current.close();
    const qsizetype options = text.toLower().indexOf("[options]\r\n");
    ASSERT_GE(options, 0) << text.constData();
    text.insert(options + qsizetype(strlen("[options]\r\n")), "showerrors=1\r\nUseGridLines=1\r\n");
    QFile changed(settings + QStringLiteral(".other"));
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    ASSERT_EQ(changed.write(text), text.size());
    changed.close();
    ASSERT_TRUE(::rename(QFile::encodeName(changed.fileName()).constData(), QFile::encodeName(settings).constData()) == 0);
    ::unlink(lockName.constData());
    ::close(lock);
    ASSERT_TRUE(looked) << "the start never looked at the lock";
    finish(*later);
  }
  EXPECT_TRUE(ini::contains(settings, "options", "MusicEditor")) << "the start did not write what it held";
  EXPECT_EQ(ini::read(settings, "options", "showerrors"), "1") << "the start overwrote a setting changed meanwhile";
  EXPECT_EQ(ini::read(settings, "options", "UseGridLines"), "1") << "the start overwrote a setting added meanwhile";
  EXPECT_EQ(libraryCount(library()), kFiles + kNewFiles);
  EXPECT_EQ(libraryCount(library(), "select count(distinct file) from mytable"), kFiles + kNewFiles);
}

}  // namespace
