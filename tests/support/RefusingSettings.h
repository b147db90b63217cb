#pragma once
// A folder of settings files that refuse every write, in one of the ways a user's machine
// refuses them: the disk turned read-only (as a normal user: the folder and files lose their
// write permission), the disk full (every write into the folder fails with ENOSPC), or another
// program of the suite that hangs while it holds a settings file's lock. refuse() starts it; the
// end of the object ends it (a read-only disk stays so, a fresh folder is needed for the next).

#include "platform/base/FileWrite.h"
#include "tests/support/CommandRoadWalk.h"
#include "tests/support/HungLockHolder.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <memory>
#include <optional>
#include <unistd.h>

namespace testing_support {

enum class SettingsWorld { ReadOnly, Full, Locked };

inline const char* nameOf(SettingsWorld world) {
  switch (world) {
    case SettingsWorld::ReadOnly: return "read-only settings";
    case SettingsWorld::Full: return "settings on a full disk";
    case SettingsWorld::Locked: return "settings locked by another program";
  }
  return "";
}

// How a walk closes its windows once it is done in a world.
enum class Closing { Exit, Esc, CloseBox };

// The worlds a walk of settings commands goes through, each with its way of closing the windows.
struct WorldAndClosing {
  SettingsWorld world;
  Closing closing;
};
inline constexpr WorldAndClosing kSettingsWorlds[] = {{SettingsWorld::ReadOnly, Closing::Exit},
                                                      {SettingsWorld::Full, Closing::Esc},
                                                      {SettingsWorld::Locked, Closing::CloseBox}};

class RefusingSettings {
public:
  // folder: where the settings files lie (made here); logs: a folder off it for the program's
  // error log, which "logs" in folder links to (but on a disk of the test's own, as root).
  RefusingSettings(SettingsWorld world, const QString& folder, const QString& logs)
      : world_(world), folder_(QDir::cleanPath(folder)) {
    if (world == SettingsWorld::ReadOnly) {
      readOnly_ = std::make_unique<RefusingFolder>(folder_, logs);
      whyNot_ = readOnly_->whyNot();
    } else if (!QDir().mkpath(folder_) || !QDir().mkpath(logs) ||
               !QFile::link(logs, folder_ + QStringLiteral("/logs"))) {
      whyNot_ = QStringLiteral("the folder could not be made");
    }
  }
  ~RefusingSettings() {
    if (world_ == SettingsWorld::Full) base::setWriteFunctionForTests({});
    holders_.clear();
  }
  RefusingSettings(const RefusingSettings&) = delete;
  RefusingSettings& operator=(const RefusingSettings&) = delete;

  // Empty when the folder is there.
  const QString& whyNot() const { return whyNot_; }

  // From now on no write of the files given (settings files in the folder, each locked in the
  // locked world) is stored, nor anything made in the folders given below the folder. True when
  // it holds.
  bool refuse(const QStringList& files, const QStringList& folders = {}) {
    switch (world_) {
      case SettingsWorld::ReadOnly: return readOnly_->refuse(files, folders);
      case SettingsWorld::Full: {
        const QString folder = QFileInfo(folder_).canonicalFilePath() + u'/';
        base::setWriteFunctionForTests([folder](int fd, const char* data, qint64 size) -> qint64 {
          const QString link = QStringLiteral("/proc/self/fd/%1").arg(fd);
          if (QFile::symLinkTarget(link).startsWith(folder)) {
            errno = ENOSPC;
            return -1;
          }
          return ::write(fd, data, size_t(size));
        });
        return true;
      }
      case SettingsWorld::Locked:
        for (const QString& file : files) {
          holders_.push_back(std::make_unique<HungLockHolder>(file));
          if (!holders_.back()->holds()) return false;
        }
        return true;
    }
    return false;
  }

private:
  SettingsWorld world_;
  QString folder_, whyNot_;
  std::unique_ptr<RefusingFolder> readOnly_;
  std::vector<std::unique_ptr<HungLockHolder>> holders_;
};

// Runs body(world, folder, refusing) once in each world of kSettingsWorlds, folder being a new
// folder under base named prefix and the world's number (its error log's folder beside it); a
// world this machine cannot make is a failure of the test.
template <class Body>
void inEachSettingsWorld(const QString& base, const QString& prefix, Body body) {
  int index = 0;
  for (const WorldAndClosing& world : kSettingsWorlds) {
    SCOPED_TRACE(nameOf(world.world));
    const QString folder = base + prefix + QString::number(index);
    RefusingSettings refusing(world.world, folder, base + QStringLiteral("logs") + QString::number(index));
    ++index;
    if (!refusing.whyNot().isEmpty()) {
      ADD_FAILURE() << "no " << nameOf(world.world) << " here: " << refusing.whyNot().toStdString();
      continue;
    }
    body(world, folder, refusing);
  }
}

}  // namespace testing_support
