#pragma once
// disctally's shared routines: the error box, the status text and progress bar of the main
// window, the version text, the drives of the machine and what indexing derives from them
// (disc id, label, folder on the volume, extension).

#include "platform/system/clsDiskInfo.h"

#include <QString>
#include <QStringList>

#include <memory>

class QProgressBar;

namespace ui {
class StatusPanels;
}

namespace disctally::modGeneral {

// The program's version: 0.6.48.
constexpr int kVersionMajor = 0;
constexpr int kVersionMinor = 6;
constexpr int kVersionRevision = 48;

// The error box: shown only while a failure is pending; critical, titled "disctally", the text,
// a line break and the failure's description. No log, no count. Installed as core's reporter.
void Report_Error(const QString& text);
void installReporter();

// The status bar the status texts go to (the main window's); none: they go nowhere.
void setStatusBar(ui::StatusPanels* bar);
void Set_StatusText(const QString& text, int panel = 1);
// The bar shows done / total in percent (halves to even); pending window events run.
void Progress_Bar(qint64 done, qint64 total, QProgressBar* bar);

// " BUILD :  0.6.48", then " Build Date: " and the program file's date with withDate.
QString Get_VersionString(bool withDate = true);

// The machine's volumes; tests hand in a tree of their own. Every drive routine reads it anew.
void setSystemTree(std::shared_ptr<const diskinfo::SystemTree> tree);
std::shared_ptr<const diskinfo::SystemTree> systemTree();

// Every mounted volume except the system volume "/", in mount-table order: DriveList(i) is its
// root (with a trailing "/"), DriveIDList(i) the root, "|" and its disc id. Position 0 unused.
extern QStringList DriveList;
extern QStringList DriveIDList;
void Scan_Drives();

// The root of the drive that holds the disc, from the last Scan_Drives: the drive whose id is
// the disc id, or its serial for a second disc of that serial ("1A2B3C4D_002"). Empty when no
// drive holds it; "0" (an unreadable volume) is never held.
QString Get_DiscDrive(const QString& cdid);
// The drive root that holds the path ("/" for the system volume); empty when there is none.
QString Get_DriveRoot(const QString& path);
// The volume's serial as upper-case hex ("0" when it cannot be read).
QString Get_DriveSerial(const QString& drive);
// The volume's label: empty without one, "Unable To retrieve information" when unreadable.
QString Get_DriveLabel(const QString& drive);
// The folder relative to the volume's root with "/" before and after: "/" for the root,
// "/Pics/Summer/" for root + "Pics/Summer/". Empty when the folder is not on that volume.
QString StripDriveLetter(const QString& folder, const QString& root);
// The file's CRC-32 as upper-case hex without leading zeros; "0" for an empty file, empty when
// the file is not there or cannot be read.
QString Get_FileCRC(const QString& path);
// The lower-case extension of the file name (not of the folders); empty when it has none.
QString Get_Extension(const QString& path);

}  // namespace disctally::modGeneral
