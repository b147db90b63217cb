#pragma once
// A plain file copy in blocks that lets window events run between blocks, and the two tests
// it makes first.

#include <QString>

namespace modFileCopy {

// The block size of Copy_FileChunked.
constexpr qint64 ChunkSize = 502400;

// Copies source to destination in blocks of ChunkSize bytes, letting window events run before
// each block of a longer file. False when the destination's folder is not writable, the source
// is missing or empty, or the copy fails. The copy goes to a temporary file that replaces an
// old destination only once it is complete, so a failure keeps the old file.
bool Copy_FileChunked(const QString& source, const QString& destination);
// True when the file is there (an empty file counts).
bool Check_FileExists(const QString& path);
// True when a file can be made in the folder that would hold path (path itself when it is a
// folder); the probe file is removed again.
bool Check_DriveWritable(const QString& path);

}  // namespace modFileCopy
