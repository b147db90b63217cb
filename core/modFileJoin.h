#pragma once
// Joining music files end to end into one file, and splitting such a file back into its parts.
// The joined file is the plain concatenation of the parts; a side file in the settings format
// (the joined file's name with the extension "ini") records the parts' count, lengths and names:
//   [vexojoinedfile]  total=n, then 1=<length>, 1_filename=<name>, 2=..., 2_filename=...

#include "core/UiHooks.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace modFileJoin {

constexpr qint64 DefaultBlockSize = 4194304;

// How a join went when it raised no failure.
enum class JoinOutcome { Written, PartIsTarget, Declined };

// What a caller of Join_Parts adds to the plain copy. Every hook may be left empty.
struct JoinSteps {
  qint64 blockSize = 0;  // 0: the default
  // Further paths that neither the target nor any part may be (a side file...).
  QStringList guarded;
  // Asked when the target exists, after the parts were checked: false keeps it and writes nothing.
  std::function<bool()> replaceExisting;
  // Once the sizes are known, before anything is written (a missing part raises 53 first).
  std::function<void(qint64 totalBytes)> beforeCopy;
  // Before part i (1-based) of length bytes is copied.
  std::function<void(int part, qint64 length)> startPart;
  // After each whole block; without it, pending window events run.
  std::function<void(qint64 copied, qint64 total)> afterBlock;
};

// Copies files[1] to files[last] (position 0 is not used) one after another into target in
// blocks, through a temporary file that replaces the target only when complete: a failure
// raises and leaves any old target as it was. A target that is one of the parts (or of the
// guarded paths) is refused before anything is asked or written.
JoinOutcome Join_Parts(const QStringList& files, const QString& target, const JoinSteps& steps);
// Two names of one file (links resolved when the file exists).
bool SameFile(const QString& a, const QString& b);

// The side file of a joined file.
QString SideFile(const QString& joinedFile);

// Joins files[1] to files[last] (position 0 is not used) into target, copying in blocks of
// blockSize bytes (0: the default) and letting window events run after each. With a bar the
// progress of the whole blocks is shown on it, and as "n %" in the main window's percentage
// label. With confirm an existing target is replaced only after the user agreed; without, it is
// replaced whole. A target (or side file) that is one of the parts is refused. The joined file
// appears only when complete; failures are reported and leave any old target as it was.
void Join_File(const QStringList& files, const QString& target, qint64 blockSize = 0,
               app::ProgressTarget* bar = nullptr, bool confirm = true);
// Asks before an existing file is replaced: true when the user agreed and it was deleted. A file
// that cannot be deleted is reported with the system's reason (false).
bool OverWrite_File(const QString& path);
// The sum of the lengths of files[1] to files[last]; a missing file raises 53.
qint64 Get_TotalSize(const QStringList& files);
// Writes every part of the joined file into folder (ending with "/"), asking before an existing
// file is replaced; the number of parts (also when some were skipped), or 0 when the side file
// or the joined file is missing, the side file's values are not usable or the joined file is
// shorter than its parts (then nothing is written).
int Split_JoinedFiles(const QString& joinedFile, const QString& folder, app::ProgressTarget* bar = nullptr);

}  // namespace modFileJoin
