#pragma once
// Joining music files end to end into one file, and splitting such a file back into its parts.
// The joined file is the plain concatenation of the parts; a side file in the settings format
// (the joined file's name with the extension "ini") records the parts' count, lengths and names:
//   [vexojoinedfile]  total=n, then 1=<length>, 1_filename=<name>, 2=..., 2_filename=...

#include "core/UiHooks.h"

#include <QString>
#include <QStringList>

namespace modFileJoin {

constexpr qint64 DefaultBlockSize = 4194304;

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
// Asks before an existing file is replaced: true when the user agreed and it was deleted.
bool OverWrite_File(const QString& path);
// The sum of the lengths of files[1] to files[last]; a missing file raises 53.
qint64 Get_TotalSize(const QStringList& files);
// Writes every part of the joined file into folder (ending with "/"), asking before an existing
// file is replaced; the number of parts (also when some were skipped), or 0 when the side file
// or the joined file is missing, the side file's values are not usable or the joined file is
// shorter than its parts (then nothing is written).
int Split_JoinedFiles(const QString& joinedFile, const QString& folder, app::ProgressTarget* bar = nullptr);

}  // namespace modFileJoin
