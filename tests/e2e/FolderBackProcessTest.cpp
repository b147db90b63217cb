// The built vexo2 started while its music folder is away (the disk that holds it not plugged in,
// or the folder renamed away), the folder back while the window is up, then Tools > Check For
// NewFiles: the command sees the folders as they are when it runs, not as the start found them.
// The folder's kept tracks are found again with their statistics, a file that came with it is
// added, and after Tools > Remove Kept Tracks emptied the library every file is added again.
// Judged by the library's rows and statistics read with SQL from outside the program, and by the
// status text the command leaves; vexo2 runs as a normal user (uid 65534) and as root.

#include "tests/e2e/DiskWorld.h"

#include <QFile>
#include <QMap>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using testing_support::DiskWorld;
using testing_support::kNobody;
using testing_support::kTracks;
using Outcome = testing_support::UserOutcome;
using Files = QList<QPair<QString, int>>;

enum class Away { DiskPulled, FolderRenamed };

struct Shape {
  const char* name;
  Away away;
  bool newFile;     // a file that was not there before comes back with the folder
  bool removeKept;  // Remove Kept Tracks emptied the library while the folder was away
};

struct Case {
  Shape shape;
  int runner;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.shape.name << (c.runner == 0 ? ", as root" : ", as a normal user"); }

class FolderBack : public DiskWorld, public ::testing::WithParamInterface<Case> {
protected:
  // Starts vexo2 with the folder away; once its window is up, brings the folder back (with a new
  // file when asked) and lets Check For NewFiles run. Answers the start.
  Outcome checkOnceBack(const std::function<void()>& bringBack) {
    const QString go = base + QStringLiteral("home/go");
    QFile::remove(go);
    QFile::remove(go + QStringLiteral(".waiting"));
    moreEnvironment = {{QStringLiteral("VEXO_TEST_COMMANDS_AFTER"), go}};
    std::atomic<bool> broughtBack{false};
    std::thread world([&] {
      for (int i = 0; i < 6000 && !QFile::exists(go + QStringLiteral(".waiting")); ++i) QThread::msleep(10);
      if (!QFile::exists(go + QStringLiteral(".waiting"))) return;  // the start failed: told below
      bringBack();
      broughtBack = true;
      QFile(go).open(QIODevice::WriteOnly);
    });
    const Outcome run = startAsRunner(QStringLiteral("mnuCheckForNewFiles"));
    world.join();
    moreEnvironment.clear();
    EXPECT_TRUE(broughtBack) << "vexo2 never waited for the folder: " << qPrintable(run.output);
    return run;
  }
};

TEST_P(FolderBack, CheckForNewFilesSeesTheFolderAsItIsWhenItRuns) {
  const Case& c = GetParam();
  runner = c.runner;
  // Where the music lives and how it goes away and comes back.
  QString music;
  std::function<void()> goAway, comeBack;
  if (c.shape.away == Away::DiskPulled) {
    // The folder is on a USB disk: with the disk away its mount point is an empty folder, and the
    // music folder is not there at all.
    const QString point = at("mnt/usb/");
    Files files;
    for (int i = 1; i <= kTracks; ++i) files.append({QStringLiteral("music/") + name(i), i});
    const TestDisk disk = newDisk(QStringLiteral("U"), QStringLiteral("ext4"), files);
    if (HasFailure()) return;
    takeOut(1, kTracks);
    plugDisk(disk, point);
    music = point + QStringLiteral("music/");
    goAway = [this, point] { pull(point); };
    comeBack = [this, disk, point] { plugDisk(disk, point); };
  } else {
    music = at("music/");
    const QString aside = at("music.away");
    goAway = [music, aside] { ASSERT_TRUE(QDir().rename(music, aside)); };
    comeBack = [music, aside] { ASSERT_TRUE(QDir().rename(aside, music)); };
  }
  musicFolders({music});
  build();
  if (HasFatalFailure()) return;
  rateEveryTrack();
  const QMap<QString, int> before = ids();
  ASSERT_EQ(before.size(), kTracks);
  ASSERT_TRUE(before.firstKey().startsWith(music));

  goAway();
  if (HasFatalFailure()) return;
  ASSERT_FALSE(QFileInfo::exists(music)) << "the music folder is away";
  if (c.shape.removeKept) {
    const Outcome removed = startAsRunner(QStringLiteral("mnuRemoveKeptTracks"), {QStringLiteral("Yes")});
    ASSERT_TRUE(removed.finished) << qPrintable(removed.output);
    ASSERT_TRUE(removed.boxes.contains(QString::number(kTracks) + QStringLiteral(" tracks of the library are kept")))
        << qPrintable(removed.boxes);
    ASSERT_EQ(rows(), 0);
  }

  const QString newFile = music + QStringLiteral("new.mp3");
  const Outcome run = checkOnceBack([&] {
    comeBack();
    if (c.shape.newFile) copyTrack(1, newFile);
  });
  ASSERT_TRUE(run.finished) << qPrintable(run.output);
  EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output) << qPrintable(run.boxes);

  // The status the command left, and the library as read from outside.
  const int added = (c.shape.removeKept ? kTracks : 0) + (c.shape.newFile ? 1 : 0);
  const QString said = QStringLiteral("mnuCheckForNewFiles status: ") +
                       (added > 0 ? QStringLiteral("Adding %1 New Files").arg(added) : QStringLiteral("No New Files Found."));
  EXPECT_TRUE(run.output.contains(said)) << "not told: " << qPrintable(said) << "\n" << qPrintable(run.output);
  EXPECT_FALSE(run.output.contains(QStringLiteral("mnuCheckForNewFiles status: Music folder looks offline")))
      << qPrintable(run.output);
  const QMap<QString, int> now = ids();
  EXPECT_EQ(now.size(), kTracks + (c.shape.newFile ? 1 : 0));
  EXPECT_EQ(now.contains(newFile), c.shape.newFile);
  for (auto it = before.cbegin(); it != before.cend(); ++it) {
    EXPECT_TRUE(now.contains(it.key())) << qPrintable(it.key());
    // Kept rows are found again as they were, with the user's statistics.
    if (!c.shape.removeKept) EXPECT_EQ(now.value(it.key()), it.value()) << qPrintable(it.key());
  }
  EXPECT_EQ(statsKept(), c.shape.removeKept ? 0 : kTracks);
  EXPECT_EQ(twice(), 0);
}

const Shape kShapes[] = {
    {"the disk plugged in after the start", Away::DiskPulled, false, false},
    {"the disk plugged in after the start, with a new file", Away::DiskPulled, true, false},
    {"the disk plugged in after Remove Kept Tracks emptied the library", Away::DiskPulled, false, true},
    {"the same, with a new file", Away::DiskPulled, true, true},
    {"the folder renamed back after the start", Away::FolderRenamed, false, false},
    {"the folder renamed back after the start, with a new file", Away::FolderRenamed, true, false},
    {"the folder renamed back after Remove Kept Tracks emptied the library", Away::FolderRenamed, false, true},
    {"the same, with a new file", Away::FolderRenamed, true, true},
};

std::vector<Case> cases() {
  std::vector<Case> all;
  for (const Shape& shape : kShapes)
    for (const int runner : {kNobody, 0}) all.push_back({shape, runner});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Shapes, FolderBack, ::testing::ValuesIn(cases()), [](const auto& info) {
  return std::to_string(info.index / 2) + (info.param.runner == 0 ? "_root" : "_nobody");
});

}  // namespace
