#pragma once
// vexohub's settings reader: "vexover.ini", which the start center only reads.

#include <QString>

namespace vexohub::modIni {

// The key's value, whole; the empty text when the file, section or key is missing. The file
// is RootFolder + "vexover.ini" unless another is named.
QString GetINI(const QString& section, const QString& key, const QString& file = QString());

// The suite's version: [vexo] version of RootFolder's "vexover.ini", or of the one in
// programFolder when RootFolder's has none (a data folder named by VEXO_ROOT).
QString Get_Version(const QString& programFolder);

}  // namespace vexohub::modIni
