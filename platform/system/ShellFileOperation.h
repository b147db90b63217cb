#pragma once
// The suite's own file-operation engine: copies, moves, deletes and renames one file or a list
// of files the way a desktop shell does it, with its questions (through ui::dialogs()), a
// progress view that can stop the job, the trash for deletions, and no half-written files.
// No widgets here: the program installs the progress view (platform/ui).

#include "platform/base/FileOpProgress.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace fileops {

enum class Func { Move = 1, Copy = 2, Delete = 3, Rename = 4 };

// Flags of an operation; the values are the classic shell ones.
enum Flag : int {
  Silent = 0x4,             // no progress view
  RenameOnCollision = 0x8,  // a name taken at the target gets " (2)", " (3)"... before its extension
  NoConfirmation = 0x10,    // no questions: replace, delete, create folders
  AllowUndo = 0x40,         // deletions go to the trash (without it they are final)
  SimpleProgress = 0x100,   // progress without file names
  NoConfirmMkDir = 0x200,   // accepted; missing target folders are always made without a question
};

// Results: 0 done, Cancelled when the user stopped the job or answered Cancel, another value
// when a file failed (the errno of the first failure, or Failed).
constexpr int Cancelled = 1223;
constexpr int Failed = -1;

// The progress view of one operation (the window is in platform/ui).
using Progress = ui::FileOpProgress;
using ProgressFactory = std::function<std::unique_ptr<Progress>()>;
// Installs the progress view (none until a program installs one); returns the previous one.
ProgressFactory setProgressFactory(ProgressFactory factory);

// Hears every failure an operation shows in its box (the box's text, the errno), so the program
// can log it and tell the command that ran it; none until a program installs one.
using FailureListener = std::function<void(const QString& text, int code)>;
void setFailureListener(FailureListener listener);

// One file an operation really copied, moved or renamed (from, to), or deleted (to empty).
// A folder moved or renamed whole is told as each file inside it; a folder deleted whole as the
// folder's own path.
struct Done {
  QString from;
  QString to;
};

// Runs one operation. Sources are files or folders. The target of a copy or move is a folder
// when it exists as one, ends with "/" or there are several sources (missing folders are
// made); otherwise it is the full new path of the one source. A rename's target without "/"
// is a new name in the source's folder. Missing sources are reported in a box and skipped.
// With done, every file that was handled is added to it, so a caller can follow an operation
// that was stopped, cancelled or partly refused (a "No" to a replace question).
int run(Func func, const QStringList& sources, const QString& target, int flags, QList<Done>* done = nullptr);

// Splits a shell source list: paths each followed by one NUL (a single path needs none).
QStringList splitSourceList(const QString& list);

// For tests: the system rename (answers 0 or an errno), to simulate a move across file systems.
using RenameFunction = std::function<int(const QString& from, const QString& to)>;
RenameFunction setRenameFunctionForTests(RenameFunction rename);
// For tests: the system removal of a file or an empty folder that a move across file systems
// copied (answers 0 or an errno), to simulate a source that cannot be removed.
using RemoveFunction = std::function<int(const QString& path)>;
RemoveFunction setRemoveFunctionForTests(RemoveFunction remove);

}  // namespace fileops
