/*
 * Finds which mounted volume holds a catalogued disc, and puts errors, status text and progress in
 * front of the user. Scan_Drives reads the volumes into two lists that run in step. Get_DiscDrive
 * searches only those lists, so a scan has to come first, and again whenever a disc is changed.
 * The other drive routines ask the shared system tree at each call and do without the lists.
 */
#include "disctally/modGeneral.h"

#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/clsCRC.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"
#include "platform/ui/StatusPanels.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>

#include <cmath>

namespace disctally::modGeneral {

QStringList DriveList;
QStringList DriveIDList;

namespace {
const QString kModule = QStringLiteral("modGeneral");
// Turns null by itself when the bar is destroyed, so a status text that comes later is dropped.
QPointer<ui::StatusPanels> statusBar;
std::shared_ptr<const diskinfo::SystemTree> tree;
}  // namespace

void Report_Error(const QString& text) {
  if (vb::Err().Number == 0) return;
  // A text that is the description itself ("Cannot open ...") is not followed by it again.
  // A command the user started says it in one sentence with the file and the reason.
  const QString& description = vb::Err().Description;
  const QString sentence = ::modGeneral::failedCommandSentence();
  const QString shown =
      !sentence.isEmpty() ? sentence : text == description ? text : text + QStringLiteral("\r\n") + description;
  ui::dialogs().message(shown, QStringLiteral("disctally"), ui::Buttons::OK, ui::Icon::Critical);
}

void installReporter() {
  ::modGeneral::setErrorReporter([](const QString& text, bool) { Report_Error(text); });
}

void setStatusBar(ui::StatusPanels* bar) { statusBar = bar; }

void Set_StatusText(const QString& text, int panel) {
  if (statusBar) statusBar->setPanelText(panel, text);
}

void Progress_Bar(qint64 done, qint64 total, QProgressBar* bar) {
  try {
    // A total of 0 would divide by zero below, so the bar is left as it stands.
    if (total <= 0 || !bar) return;
    bar->setMaximum(100);
    // Halves go to the even number: 1 of 200 is 0.5 and gives 0, 3 of 200 is 1.5 and gives 2. A
    // result of 0 or above 100 does not move the bar.
    const double p = vb::roundHalfEven(static_cast<double>(done) / static_cast<double>(total) * 100.0);
    if (p > 0 && p <= 100) bar->setValue(static_cast<int>(p));
    // Lets the bar repaint during a long job, but user input is handled here too, so a caller must
    // be ready for other commands to start in the middle of its loop.
    QCoreApplication::processEvents();
  } catch (...) {
    ::modGeneral::Report_Failure(QStringLiteral("Progress_Bar"), kModule);
  }
}

QString Get_VersionString(bool withDate) {
  QString text = QStringLiteral(" BUILD :  %1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
  if (withDate) {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    text += QStringLiteral(" Build Date: ") + QLocale::system().toString(program.lastModified(), QLocale::ShortFormat);
  }
  return text;
}

void setSystemTree(std::shared_ptr<const diskinfo::SystemTree> value) { tree = std::move(value); }

std::shared_ptr<const diskinfo::SystemTree> systemTree() {
  // Made at first use, unless setSystemTree came before; handing in null there brings a new
  // default tree at the next call.
  if (!tree) tree = std::make_shared<diskinfo::SystemTree>();
  return tree;
}

void Scan_Drives() {
  const clsDiskInfo info(systemTree());
  DriveList = QStringList{QString()};
  DriveIDList = QStringList{QString()};
  for (const QString& root : info.Drives()) {
    if (root == QLatin1String("/")) continue;
    DriveList.append(root);
    DriveIDList.append(root + u'|' + Get_DriveSerial(root));
  }
}

QString Get_DiscDrive(const QString& cdid) {
  // Drops the counter of a further disc with the same serial: "1A2B3C4D_002" is looked up as
  // "1A2B3C4D".
  const QString serial = cdid.section(u'_', 0, 0);
  if (serial.isEmpty() || serial == QLatin1String("0")) return {};
  for (int i = 1; i < DriveIDList.size(); ++i) {
    // The last bar is the one Scan_Drives put in; a mount path may contain one of its own. When
    // two drives have the same serial, the first in the list is answered.
    const qsizetype bar = DriveIDList[i].lastIndexOf(u'|');
    if (DriveIDList[i].mid(bar + 1).compare(serial, Qt::CaseInsensitive) == 0) return DriveIDList[i].left(bar);
  }
  return {};
}

QString Get_DriveRoot(const QString& path) {
  if (!path.startsWith(u'/')) return {};
  return clsDiskInfo(systemTree()).DriveOf(path);
}

namespace {
// One answer of the volume that holds drive; empty, after the report, when it cannot be read.
QString driveInfo(const QString& drive, const QString& procedure, QString (clsDiskInfo::*answer)() const) {
  try {
    clsDiskInfo info(systemTree());
    info.GetAllDriveInfo(drive);
    return (info.*answer)();
  } catch (...) {
    ::modGeneral::Report_Failure(procedure, kModule);
    return {};
  }
}
}  // namespace

QString Get_DriveSerial(const QString& drive) {
  return driveInfo(drive, QStringLiteral("Get_DriveSerial"), &clsDiskInfo::sSerial);
}

QString Get_DriveLabel(const QString& drive) {
  return driveInfo(drive, QStringLiteral("Get_DriveLabel"), &clsDiskInfo::sVolume);
}

QString StripDriveLetter(const QString& folder, const QString& root) {
  // Both sides get a closing slash, so "/media/ab" is not taken for a folder on "/media/a". With
  // that root, "/media/a/Pics" becomes "/media/a/Pics/", the 9 characters of "/media/a/" are cut
  // and "/Pics/" is answered.
  const QString base = root.endsWith(u'/') ? root : root + u'/';
  const QString path = folder.endsWith(u'/') ? folder : folder + u'/';
  if (!path.startsWith(base)) return {};
  return u'/' + path.mid(base.size());
}

QString Get_FileCRC(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile()) return {};
  // The CRC-32 of no bytes is 0, so nothing need be read; the text still differs from the empty
  // one that stands for a missing file.
  if (info.size() == 0) return QStringLiteral("0");
  return modCRC::fileCRCText(path);
}

QString Get_Extension(const QString& path) { return modFileFunctions::Get_FileExt(path); }

}  // namespace disctally::modGeneral
