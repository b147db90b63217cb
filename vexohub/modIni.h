#pragma once
// vexohub's settings: "vexover.ini", which the start center only reads.

#include <QString>

namespace vexohub::modIni {

// The suite's version: [vexo] version of RootFolder's "vexover.ini", or of the one in
// programFolder when RootFolder's has none (a data folder named by VEXO_ROOT).
QString Get_Version(const QString& programFolder);

}  // namespace vexohub::modIni
