#pragma once
// Rewriting an MP3 file without ever leaving it half-written.
//
// The new content goes into a new file, created exclusively in the file's own folder, written
// whole and flushed to disk; it takes the old file's permissions, owner (where the system allows
// it) and access and modification times, and is then renamed over the old file in one step. A
// symbolic link is followed: its target is rewritten and the link stays. On any failure the old
// file is left as it was and the new file is removed.

#include "tags/ByteSource.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace tagfile {

// The new file: bytes of its own, then a range of the old file copied unchanged, then more bytes.
struct Layout {
  QByteArray head;
  qint64 from = 0;  // 0-based range [from, to) of the old file
  qint64 to = 0;
  QByteArray tail;
};

// Rewrites the file with the layout that plan makes from the old file's bytes. Raises
// vb::VbError: 53 the file is missing, 70 it (or its folder) may not be written, 61 the disk is
// full, 75 any other failure to read or write; whatever plan raises passes through. The old file
// is unchanged after any of them.
void rewrite(const QString& path, const std::function<Layout(ByteSource&)>& plan);

// The bytes the layout makes of the old file's bytes, in memory (the range clipped to them as the
// rewrite clips it).
QByteArray assemble(ByteSource& old, const Layout& layout);

// The steps of a rewrite that a test can make fail.
enum class Step {
  CheckWritable,  // the file may be written
  CreateFile,     // the new file in the folder
  Write,          // each write into the new file
  Flush,          // the new file reaches the disk
  Rename,         // the new file replaces the old one
};

// Test seam: called before each step with the bytes written so far; a result other than 0 is
// taken as that errno from the system call of the step.
using FaultHook = std::function<int(Step step, qint64 written)>;
void setFaultHook(FaultHook hook);

}  // namespace tagfile
