#pragma once
// File and path helpers shared by the suite's programs.

#include <QString>

namespace modFileFunctions {

// True only for a regular, visible file with a name and a length above 0: an empty file,
// a hidden file and a folder count as missing.
bool FileExists(const QString& path);
// True when the path names an existing folder (or file).
bool FolderExists(const QString& path);

}  // namespace modFileFunctions
