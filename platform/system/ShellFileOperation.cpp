#include "platform/system/ShellFileOperation.h"

#include "platform/base/Dialogs.h"
#include "platform/base/FileWrite.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileops {

namespace {

ProgressFactory& progressFactory() {
  static ProgressFactory factory;
  return factory;
}

// Why a folder could not be made: the system's refusal to make it in the nearest folder there is.
int folderRefusal(const QString& folder) {
  QString existing = QDir::cleanPath(folder);
  while (!existing.isEmpty() && !QFileInfo::exists(existing) && existing != QFileInfo(existing).path())
    existing = QFileInfo(existing).path();
  if (::access(QFile::encodeName(existing).constData(), W_OK) != 0) return errno;
  // A disk turned read-only under a folder that still says it may be written.
  const QByteArray probe = QFile::encodeName(QDir::cleanPath(folder));
  if (::mkdir(probe.constData(), 0700) != 0) return errno == EEXIST ? EACCES : errno;
  ::rmdir(probe.constData());
  return EACCES;
}

FailureListener& failureListener() {
  static FailureListener listener;
  return listener;
}

int systemRename(const QString& from, const QString& to) {
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

RenameFunction& renameFunction() {
  static RenameFunction rename = systemRename;
  return rename;
}

int systemRemove(const QString& path) {
  return std::remove(QFile::encodeName(path).constData()) == 0 ? 0 : errno;
}

RemoveFunction& removeFunction() {
  static RemoveFunction remove = systemRemove;
  return remove;
}

QString crlf() { return QStringLiteral("\r\n"); }

// Gives dest the access and modification times of source, to the nanosecond.
void copyTimes(const QString& source, const QString& dest) {
  struct stat st {};
  if (::stat(QFile::encodeName(source).constData(), &st) != 0) return;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::utimensat(AT_FDCWD, QFile::encodeName(dest).constData(), times, 0);
}

// A progress view that shows nothing, for Silent operations and programs without one.
class NoProgress : public Progress {
public:
  void start(const QString&, qint64) override {}
  void setFile(const QString&, const QString&) override {}
  void setDone(qint64) override {}
  bool cancelled() override { return false; }
  void finish() override {}
};

qint64 treeSize(const QString& path) {
  const QFileInfo info(path);
  if (!info.isDir() || info.isSymLink()) return info.size();
  qint64 total = 0;
  QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    total += it.fileInfo().size();
  }
  return total;
}

// "name (2).ext", "name (3).ext"...: the first free name in the folder.
QString freeName(const QString& path) {
  const QFileInfo info(path);
  const QString folder = info.absolutePath() + u'/';
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString stem = dot > 0 ? name.left(dot) : name;
  const QString ext = dot > 0 ? name.mid(dot) : QString();
  for (int n = 2;; ++n) {
    const QString candidate = folder + stem + QStringLiteral(" (%1)").arg(n) + ext;
    if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) return candidate;
  }
}

class Operation {
public:
  Operation(Func func, int flags, QList<Done>* done) : func_(func), flags_(flags), done_(done) {}

  int run(const QStringList& sources, const QString& target) {
    QStringList present;
    for (const QString& source : sources) {
      if (QFileInfo::exists(source) || QFileInfo(source).isSymLink()) present.append(source);
      else fail(QStringLiteral("Cannot find '") + source + QStringLiteral("'. Make sure the path is correct."), ENOENT);
    }
    if (present.isEmpty()) return result_;
    switch (func_) {
      case Func::Delete: deleteAll(present); break;
      case Func::Rename: renameOne(present.first(), target); break;
      case Func::Copy:
      case Func::Move: transferAll(present, target); break;
    }
    tellNoRoom();
    if (progress_) progress_->finish();
    return result_;
  }

private:
  bool has(int flag) const { return (flags_ & flag) != 0; }
  // The progress view comes into being when the work starts, after the questions asked before
  // it, so no view (nor its timer) exists while the user answers them.
  Progress& progress() {
    if (!progress_ && !has(Silent) && progressFactory()) progress_ = progressFactory()();
    if (!progress_) progress_ = std::make_unique<NoProgress>();
    return *progress_;
  }
  // Every question and message of a running operation goes through here: the progress view
  // steps aside, so the box can be answered with the mouse and the keyboard.
  void askingUser() {
    if (progress_) progress_->pause();
  }
  bool stopped() {
    if (result_ != Cancelled && progress().cancelled()) result_ = Cancelled;
    return result_ == Cancelled;
  }
  void fail(const QString& text, int code) {
    if (result_ == 0) result_ = code ? code : Failed;
    askingUser();
    ui::msgBox(text, title(), ui::Icon::Warning);
    if (failureListener()) failureListener()(text, code);
  }
  QString title() const {
    switch (func_) {
      case Func::Copy: return QStringLiteral("Error Copying File or Folder");
      case Func::Move: return QStringLiteral("Error Moving File or Folder");
      case Func::Delete: return QStringLiteral("Error Deleting File or Folder");
      case Func::Rename: return QStringLiteral("Error Renaming File or Folder");
    }
    return {};
  }
  void showFile(const QString& from, const QString& to) {
    if (has(SimpleProgress) || from == shownFile_) return;
    shownFile_ = from;
    progress().setFile(from, to);
  }
  void advance(qint64 by) {
    bytesDone_ += by;
    progress().setDone(bytesDone_);
  }
  void record(const QString& from, const QString& to) {
    if (done_) done_->append({from, to});
  }
  // A file or folder that now stands at dest as a whole: each file inside it counts.
  void recordTree(const QString& source, const QString& dest) {
    if (!done_) return;
    const QFileInfo info(dest);
    if (!info.isDir() || info.isSymLink()) {
      record(source, dest);
      return;
    }
    QDirIterator it(dest, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString to = it.next();
      record(source + to.mid(dest.size()), to);
    }
  }

  // Files that did not fit on the target are told once, with their count: a disk that filled
  // up part-way through a folder gives one box, not one per file.
  void tellNoRoom() {
    if (noRoom_.isEmpty()) return;
    const qsizetype n = noRoom_.size();
    QString text = QString::number(n) + (n == 1 ? QStringLiteral(" file") : QStringLiteral(" files")) +
                   QStringLiteral(" did not fit into '") + noRoomFolder_ + QStringLiteral("': ") +
                   base::errnoText(noRoomError_) + QStringLiteral(" (the first: '") + noRoom_.first() +
                   QStringLiteral("'). ");
    text += func_ == Func::Move ? (n == 1 ? QStringLiteral("It stays where it was.")
                                          : QStringLiteral("They stay where they were."))
                                : (n == 1 ? QStringLiteral("It was not copied.") : QStringLiteral("They were not copied."));
    fail(text, noRoomError_);
  }

  // --- copy and move --------------------------------------------------------------------------

  void transferAll(const QStringList& sources, const QString& target) {
    const bool intoFolder = sources.size() > 1 || target.endsWith(u'/') || QFileInfo(target).isDir();
    QString folder = intoFolder ? target : QFileInfo(target).absolutePath();
    if (!folder.endsWith(u'/')) folder += u'/';
    if (!QFileInfo(folder).isDir() && !base::makeFolder(folder)) {
      const int err = folderRefusal(folder);
      fail(QStringLiteral("Cannot create the folder '") + folder + QStringLiteral("': ") + base::errnoText(err), err);
      return;
    }
    qint64 total = 0;
    for (const QString& s : sources) total += treeSize(s);
    progress().start(func_ == Func::Copy ? QStringLiteral("Copying...") : QStringLiteral("Moving..."), total);
    const QString folderInside = QFileInfo(folder).canonicalFilePath() + u'/';
    for (const QString& source : sources) {
      if (stopped()) return;
      const QFileInfo info(source);
      if (info.isDir() && !info.isSymLink() && folderInside.startsWith(info.canonicalFilePath() + u'/')) {
        // A folder into itself would never end.
        fail(QStringLiteral("Cannot ") + (func_ == Func::Copy ? QStringLiteral("copy") : QStringLiteral("move")) +
                 QStringLiteral(" '") + info.fileName() +
                 QStringLiteral("': the destination folder is the source folder or inside it."),
             EINVAL);
        continue;
      }
      const QString dest = intoFolder ? folder + info.fileName() : target;
      transferOne(source, dest);
    }
  }

  // Decides what happens when the target name is taken: the path to write, or empty to skip.
  QString resolveCollision(const QString& source, const QString& dest) {
    if (!QFileInfo::exists(dest) && !QFileInfo(dest).isSymLink()) return dest;
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(dest).canonicalFilePath()) {
      return func_ == Func::Copy ? freeName(dest) : QString();
    }
    if (func_ == Func::Move && has(RenameOnCollision)) return freeName(dest);
    if (QFileInfo(dest).isDir() != QFileInfo(source).isDir()) {
      fail(QStringLiteral("Cannot replace '") + dest + QStringLiteral("': a file and a folder have the same name."),
           EEXIST);
      return {};
    }
    if (has(NoConfirmation) || replaceAll_) return dest;
    askingUser();
    const QStringList buttons{QStringLiteral("Yes"), QStringLiteral("Yes to All"), QStringLiteral("No"),
                              QStringLiteral("Cancel")};
    const int answer = ui::dialogs().choose(
        QStringLiteral("This folder already contains a file named '") + QFileInfo(dest).fileName() +
            QStringLiteral("'.") + crlf() + crlf() +
            QStringLiteral("Would you like to replace the existing file with this one?"),
        QStringLiteral("Confirm File Replace"), buttons, ui::Icon::Question);
    switch (answer) {
      case 0: return dest;
      case 1: replaceAll_ = true; return dest;
      case 2: return {};
      default: result_ = Cancelled; return {};
    }
  }

  void transferOne(const QString& source, const QString& wanted) {
    showFile(source, wanted);
    const QString dest = resolveCollision(source, wanted);
    if (dest.isEmpty()) {
      advance(treeSize(source));
      return;
    }
    if (func_ == Func::Copy) {
      copyTree(source, dest);
      return;
    }
    moveTree(source, dest);
  }

  void moveTree(const QString& source, const QString& dest) {
    const qint64 size = treeSize(source);
    const bool replacing = QFileInfo::exists(dest);
    if (replacing && QFileInfo(dest).isDir()) {
      // Folders merge: each entry moves on its own.
      const QDir dir(source);
      for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (stopped()) return;
        transferOne(source + u'/' + entry, dest + u'/' + entry);
      }
      QDir().rmdir(source);
      return;
    }
    const int err = renameFunction()(source, dest);
    if (err == 0) {
      advance(size);
      recordTree(source, dest);
      return;
    }
    if (err != EXDEV) {
      fail(QStringLiteral("Cannot move '") + source + QStringLiteral("': ") + base::errnoText(err), err);
      return;
    }
    // Another file system: each file is copied with its times and then removed from the source,
    // so every file that left counts as moved whatever happens to the others; a file whose
    // source stays counts as copied.
    unremoved_.clear();
    changed_.clear();
    copyTree(source, dest);
    if (!changed_.isEmpty()) {
      QString text = QStringLiteral("Cannot move '") + changed_.first() +
                     QStringLiteral("': it was changed while it was being copied");
      if (changed_.size() > 1)
        text += QStringLiteral(" (and ") + QString::number(changed_.size() - 1) + QStringLiteral(" more)");
      fail(text + QStringLiteral(". It was not removed: the file stays as it is now, and the copy made before the "
                                 "change stays at the target."),
           EBUSY);
    }
    if (!unremoved_.isEmpty()) {
      const Unremoved& first = unremoved_.first();
      QString text = QStringLiteral("Cannot remove '") + first.path + QStringLiteral("' after copying it: ") +
                     base::errnoText(first.error);
      if (unremoved_.size() > 1)
        text += QStringLiteral(" (and ") + QString::number(unremoved_.size() - 1) + QStringLiteral(" more)");
      fail(text + QStringLiteral(". What could not be removed stays in both places."), first.error);
    }
  }

  // Takes the source of a file or symbolic link that now stands at dest away: the file counts
  // as moved once it is gone, else as copied (noted for the report). With began (the source as
  // its copy started), a source written or replaced since then stays, or its change would be
  // in neither file. The change time is compared too: a writer can put the modification time
  // back (a tag editor that keeps file times), but no writer can set the change time.
  bool removeMoved(const QString& source, const QString& dest, const struct stat* began = nullptr) {
    if (began) {
      struct stat now {};
      const auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
      if (::lstat(QFile::encodeName(source).constData(), &now) != 0 || now.st_dev != began->st_dev ||
          now.st_ino != began->st_ino || now.st_size != began->st_size || !same(now.st_mtim, began->st_mtim) ||
          !same(now.st_ctim, began->st_ctim)) {
        changed_.append(source);
        return false;
      }
    }
    if (const int err = removeFunction()(source); err != 0) {
      unremoved_.append({source, err});
      return false;
    }
    record(source, dest);
    return true;
  }

  bool copyTree(const QString& source, const QString& dest) {
    const QFileInfo info(source);
    if (info.isSymLink()) {
      QFile::remove(dest);
      const bool ok = QFile::link(info.symLinkTarget(), dest);
      if (!ok) fail(QStringLiteral("Cannot copy '") + source + QStringLiteral("'."), EACCES);
      else if (func_ == Func::Copy) record(source, dest);
      return ok && (func_ == Func::Copy || removeMoved(source, dest));
    }
    if (!info.isDir()) {
      struct stat began {};
      return copyFile(source, dest, &began) && (func_ == Func::Copy || removeMoved(source, dest, &began));
    }
    if (!QFileInfo(dest).isDir() && !base::makeFolder(dest)) {
      const int err = folderRefusal(dest);
      fail(QStringLiteral("Cannot create the folder '") + dest + QStringLiteral("': ") + base::errnoText(err), err);
      return false;
    }
    bool ok = true;
    const QDir dir(source);
    for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
      if (stopped()) return false;
      const QString from = source + u'/' + entry;
      QString to = dest + u'/' + entry;
      if (QFileInfo::exists(to) && !QFileInfo(to).isDir()) {
        to = resolveCollision(from, to);
        if (to.isEmpty()) {
          ok = false;
          continue;
        }
      }
      ok = copyTree(from, to) && ok;
    }
    copyTimes(source, dest);
    // A folder a move emptied goes too.
    if (func_ == Func::Move && ok) {
      if (const int err = removeFunction()(source); err != 0) {
        unremoved_.append({source, err});
        ok = false;
      }
    }
    return ok;
  }

  // Writes a temporary file beside the target and renames it over the target when complete,
  // so a stopped or failed copy never leaves half a file. Permissions and times go along.
  // began receives the source's state as the copy starts.
  bool copyFile(const QString& source, const QString& dest, struct stat* began) {
    showFile(source, dest);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
      fail(QStringLiteral("Cannot read '") + source + QStringLiteral("': ") + in.errorString(), EACCES);
      return false;
    }
    if (::fstat(in.handle(), began) != 0) {
      fail(QStringLiteral("Cannot read '") + source + QStringLiteral("': ") + base::errnoText(errno), errno);
      return false;
    }
    QSaveFile out(dest);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
      fail(QStringLiteral("Cannot write '") + dest + QStringLiteral("': ") + out.errorString(), EACCES);
      return false;
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (true) {
      const qint64 n = in.read(buffer.data(), buffer.size());
      if (n == 0) break;
      const int err = n < 0 ? EIO : base::writeAll(out, QByteArrayView(buffer.constData(), n));
      if (err != 0) {
        out.cancelWriting();
        out.commit();
        if (n > 0 && (err == ENOSPC || err == EDQUOT)) {
          noRoomError_ = err;
          if (noRoom_.isEmpty()) noRoomFolder_ = QFileInfo(dest).absolutePath();
          noRoom_.append(source);
          return false;
        }
        fail(QStringLiteral("Cannot copy '") + source + QStringLiteral("': ") +
                 (n < 0 ? in.errorString() : base::errnoText(err)),
             err);
        return false;
      }
      advance(n);
      if (stopped()) {
        out.cancelWriting();
        out.commit();
        return false;
      }
    }
    if (!out.commit()) {
      fail(QStringLiteral("Cannot copy '") + source + QStringLiteral("': ") + out.errorString(), EIO);
      return false;
    }
    QFile::setPermissions(dest, in.permissions());
    base::madeFile(dest);
    copyTimes(source, dest);
    // A move across file systems counts its files once their sources are gone.
    if (func_ == Func::Copy) record(source, dest);
    return true;
  }

  bool removeTree(const QString& path) {
    const QFileInfo info(path);
    const bool ok = (info.isDir() && !info.isSymLink()) ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!ok) fail(QStringLiteral("Cannot delete '") + path + QStringLiteral("'."), EACCES);
    return ok;
  }

  // --- delete ---------------------------------------------------------------------------------

  void deleteAll(const QStringList& sources) {
    const bool toTrash = has(AllowUndo);
    if (!has(NoConfirmation)) {
      const QString where = toTrash ? QStringLiteral("move") : QStringLiteral("permanently delete");
      const QString tail = toTrash ? QStringLiteral(" to the Trash?") : QStringLiteral("?");
      const bool yes =
          sources.size() == 1
              ? ui::askYesNo(QStringLiteral("Are you sure you want to ") + where + QStringLiteral(" '") +
                                 QFileInfo(sources.first()).fileName() + u'\'' + tail,
                             QStringLiteral("Confirm File Delete"))
              : ui::askYesNo(QStringLiteral("Are you sure you want to ") + where + QStringLiteral(" these ") +
                                 QString::number(sources.size()) + QStringLiteral(" items") + tail,
                             QStringLiteral("Confirm Multiple File Delete"));
      if (!yes) {
        result_ = Cancelled;
        return;
      }
    }
    progress().start(QStringLiteral("Deleting..."), sources.size());
    for (const QString& source : sources) {
      if (stopped()) return;
      showFile(source, QString());
      if (toTrash ? trash(source) : removeTree(source)) record(source, QString());
      advance(1);
    }
  }

  bool trash(const QString& path) {
    // Without the data folder Qt puts its "trash" into the current folder; make it first and
    // take a relative trash path as the failure it is.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QString inTrash;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const bool moved = QFile::moveToTrash(absolute, &inTrash);
    if (moved && QDir::isAbsolutePath(inTrash)) return true;
    if (moved) QFile::rename(QDir::current().absoluteFilePath(inTrash), absolute);
    fail(QStringLiteral("Cannot move '") + path + QStringLiteral("' to the Trash."), EACCES);
    return false;
  }

  // --- rename ---------------------------------------------------------------------------------

  void renameOne(const QString& source, const QString& newName) {
    if (newName.isEmpty()) {
      fail(QStringLiteral("Cannot rename '") + source + QStringLiteral("': no new name was given."), EINVAL);
      return;
    }
    QString dest = newName.contains(u'/') ? newName : QFileInfo(source).absolutePath() + u'/' + newName;
    progress().start(QStringLiteral("Renaming..."), 1);
    showFile(source, dest);
    if (QFileInfo::exists(dest) && QFileInfo(source).canonicalFilePath() != QFileInfo(dest).canonicalFilePath()) {
      if (!has(RenameOnCollision)) {
        fail(QStringLiteral("Cannot rename '") + QFileInfo(source).fileName() +
                 QStringLiteral("': a file with the name you specified already exists."),
             EEXIST);
        return;
      }
      dest = freeName(dest);
    }
    if (const int err = renameFunction()(source, dest); err != 0)
      fail(QStringLiteral("Cannot rename '") + source + QStringLiteral("': ") + base::errnoText(err), err);
    else
      recordTree(source, dest);
    advance(1);
  }

  Func func_;
  int flags_;
  std::unique_ptr<Progress> progress_;
  QList<Done>* done_;
  int result_ = 0;
  qint64 bytesDone_ = 0;
  bool replaceAll_ = false;
  QString shownFile_;
  // What a move across file systems copied but could not take from the source, and why.
  struct Unremoved {
    QString path;
    int error;
  };
  QList<Unremoved> unremoved_;
  // Sources of a move across file systems that changed while they were copied.
  QStringList changed_;
  // Files that found no room at the target, the folder the first was going to, and why.
  QStringList noRoom_;
  QString noRoomFolder_;
  int noRoomError_ = ENOSPC;
};

}  // namespace

void setFailureListener(FailureListener listener) { failureListener() = std::move(listener); }

ProgressFactory setProgressFactory(ProgressFactory factory) {
  ProgressFactory previous = std::move(progressFactory());
  progressFactory() = std::move(factory);
  return previous;
}

RenameFunction setRenameFunctionForTests(RenameFunction rename) {
  RenameFunction previous = renameFunction();
  renameFunction() = rename ? std::move(rename) : RenameFunction(systemRename);
  return previous;
}

RemoveFunction setRemoveFunctionForTests(RemoveFunction remove) {
  RemoveFunction previous = removeFunction();
  removeFunction() = remove ? std::move(remove) : RemoveFunction(systemRemove);
  return previous;
}

QStringList splitSourceList(const QString& list) {
  QStringList paths;
  for (const QString& part : list.split(QChar(0)))
    if (!part.isEmpty()) paths.append(part);
  return paths;
}

int run(Func func, const QStringList& sources, const QString& target, int flags, QList<Done>* done) {
  Operation op(func, flags, done);
  return op.run(sources, target);
}

}  // namespace fileops
