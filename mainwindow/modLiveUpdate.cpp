/*
 * Finds out whether the update server offers a newer version and, if the user agrees, downloads
 * and starts its installer. Check_ForUpdate runs the steps in order: Download_File puts the
 * version file into the temp folder, IsNewerVersion compares its number with the installed one,
 * and after a Yes the installer is fetched into the same folder. The downloaded version file is
 * then read again for the SHA-256 the installer must have. Malformed version numbers raise an
 * error, which Check_ForUpdate catches and reports.
 */
#include "mainwindow/modLiveUpdate.h"
#include "platform/base/FileWrite.h"

#include "core/AppGlobals.h"
#include "core/DataFolder.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "mainwindow/InternetTransfer.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>

namespace modLiveUpdate {

namespace {

const QString kVersionFile = QStringLiteral("vexover.ini");
const QString kInstaller = QStringLiteral("vexo2update.exe");

QString crlf() { return QStringLiteral("\r\n"); }

// Ends in "/" because file names are appended to it directly.
QString tempFolder() { return app::RootFolder + QStringLiteral("temp/"); }

QString versionOf(const QString& file) {
  return modIni::GetINI(QStringLiteral("vexo"), QStringLiteral("version"), file);
}

// The version this installation runs: RootFolder's version file, or the one beside the
// program when RootFolder is a separate data folder (VEXO_ROOT), as the start center reads it.
QString installedVersion() {
  const QString version = versionOf(app::RootFolder + kVersionFile);
  if (!version.isEmpty()) return version;
  // When neither file has a version the result is empty, and IsNewerVersion raises a type mismatch
  // on it.
  return versionOf(app::programFolder() + kVersionFile);
}

// One part of a version: its digits without leading zeros, so parts of any length compare by
// length, then by digit.
QString versionPart(const QString& part) {
  const QString digits = part.trimmed();
  if (digits.isEmpty()) vb::raise(vb::ErrTypeMismatch);
  for (const QChar c : digits)
    if (c < u'0' || c > u'9') vb::raise(vb::ErrTypeMismatch);
  // The last digit is left standing, so "007" becomes "7" and "000" becomes "0" rather than an
  // empty part.
  qsizetype first = 0;
  while (first < digits.size() - 1 && digits.at(first) == u'0') ++first;
  return digits.mid(first);
}

// Relies on versionPart having removed leading zeros: then the shorter number is the smaller one,
// as "9" is below "10". Nothing is converted to an integer, so long parts cannot overflow.
int comparePart(const QString& a, const QString& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

bool fileHasSha256(const QString& path, const QString& expected) {
  const QString wanted = expected.trimmed().toLower();
  // A version file without a hash therefore fails the check instead of passing it.
  if (wanted.isEmpty()) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return false;
  // toHex gives lower-case digits, which is why the expected value was lowered above.
  return QString::fromLatin1(hash.result().toHex()) == wanted;
}

void setLabel(QLabel* label, const QString& text) {
  if (label) label->setText(text);
}

}  // namespace

// Falls back from the updateserver option to the website option and then to the built-in address.
// Final slashes are cut because callers append paths that begin with one.
QString UpdateServer() {
  QString server = modIni::GetINI(QStringLiteral("options"), QStringLiteral("updateserver")).trimmed();
  if (server.isEmpty()) server = modIni::GetINI(QStringLiteral("options"), QStringLiteral("website")).trimmed();
  if (server.isEmpty()) server = modGeneral::DefaultWebsite();
  while (server.endsWith(u'/')) server.chop(1);
  return server;
}

bool Download_File(InternetTransfer& inet, const QString& address, const QString& folder) {
  // A transfer still under way ends the call without the message shown for a failed download.
  if (inet.StillExecuting()) return false;
  const std::optional<QByteArray> bytes = inet.OpenURL(address);
  // The name ends the address; a name that is not a plain file name would leave the folder.
  const QString name = QUrl(address).fileName();
  bool saved = false;
  if (bytes && !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")) {
    base::makeFolder(folder);
    // QSaveFile replaces the target only on commit, so a failed or short write leaves an earlier
    // file of that name untouched.
    QSaveFile file(QDir(folder).filePath(name));
    saved = file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size() && file.commit();
    if (saved) base::madeFile(file.fileName());
  }
  if (!saved)
    ui::msgBox(QStringLiteral("An error has occured in the file transfer or write.  Please try again later."),
               modGeneral::ProgramTitle(), ui::Icon::Information);
  return saved;
}

// True means that a newer version was offered, whether or not it was then installed; false means
// that there was none or that the check itself failed.
bool Check_ForUpdate(bool /*flag*/, InternetTransfer& inet, QLabel* label) {
  bool offeredUpdate = false;
  try {
    setLabel(label, QStringLiteral("Checking for updated version."));
    const QString server = UpdateServer();
    const QString temp = tempFolder();
    if (!Download_File(inet, server + QStringLiteral("/exe/") + kVersionFile, temp)) {
      ui::msgBox(QStringLiteral("Error Checking For Latest Version, Unable to Access the ") + QUrl(server).host() +
                     QStringLiteral(" Website."),
                 modGeneral::ProgramTitle(), ui::Icon::Critical);
      return false;
    }
    setLabel(label, QStringLiteral("Version check success."));

    const QString downloadedVersionFile = temp + kVersionFile;
    const QString offered = versionOf(downloadedVersionFile);
    if (!IsNewerVersion(installedVersion(), offered)) {
      setLabel(label, QStringLiteral("There is no update available you already have the latest version."));
      return false;
    }

    // Set before the question, so an exception from here on still returns true.
    offeredUpdate = true;
    const ui::Answer answer = ui::dialogs().message(
        QStringLiteral("There is an update available to version ") + offered + crlf() +
            QStringLiteral("Do you want to download and install the Update?") + crlf() + crlf() +
            QStringLiteral("New Updates Give new features and improve performance."),
        QStringLiteral("Vexo - Update Available"), ui::Buttons::YesNo, ui::Icon::Information);
    setLabel(label, QStringLiteral("There is an update available to version ") + offered);
    if (answer != ui::Answer::Yes) return true;

    if (!Download_File(inet, server + QStringLiteral("/exe/") + kInstaller, temp)) {
      ui::msgBox(QStringLiteral("Error: Unable to Download Update."), modGeneral::ProgramTitle(), ui::Icon::Critical);
      return true;
    }
    setLabel(label, QStringLiteral("Downloading Latest Update."));

    // Only the installer the version file vouches for is run: an empty, cut or replaced
    // download starts nothing.
    const QString installer = temp + kInstaller;
    // The hash belongs to one exact installer: if the server's installer changes without its
    // version file, the comparison below fails and nothing is started.
    const QString expected = modIni::GetINI(QStringLiteral("vexo"), QStringLiteral("sha256"), downloadedVersionFile);
    if (!modFileFunctions::FileExists(installer) || !fileHasSha256(installer, expected)) {
      ui::msgBox(QStringLiteral("The downloaded update could not be verified and was not installed.  Please try "
                                "again later."),
                 modGeneral::ProgramTitle(), ui::Icon::Critical);
      return true;
    }
    ui::msgBox(QStringLiteral("Installing Update, Please Close Vexo 2 if its running."), modGeneral::ProgramTitle(),
               ui::Icon::Information);
    modFileFunctions::ExecuteFile(installer);
    setLabel(label, QStringLiteral("Live Update Complete!"));
  } catch (...) {
    // Stored first so that the error is on record while it is reported; clearing it afterwards
    // keeps it from being taken for a later one.
    vb::captureCurrentException();
    modGeneral::Report_Error(
        QStringLiteral("Unable to Check for an Update, Please ensure you are connected to the internet."));
    vb::Err().Clear();
  }
  return offeredUpdate;
}

bool IsNewerVersion(const QString& installed, const QString& offered) {
  const QStringList have = installed.split(u'.');
  const QStringList want = offered.split(u'.');
  QStringList a, b;
  // All parts of both versions are checked before the first comparison, so a part such as "2b"
  // raises an error even where an earlier part would have decided.
  for (const QString& part : have) a << versionPart(part);
  for (const QString& part : want) b << versionPart(part);
  const qsizetype parts = std::max(a.size(), b.size());
  for (qsizetype i = 0; i < parts; ++i) {
    // A missing part counts as 0, so 1.2 and 1.2.0 are equal and offer no update. From 1.9 to 1.10
    // the second parts decide: 9 is below 10, so the offer is newer.
    const int order = comparePart(i < a.size() ? a.at(i) : QStringLiteral("0"), i < b.size() ? b.at(i) : QStringLiteral("0"));
    if (order != 0) return order < 0;
  }
  return false;
}

}  // namespace modLiveUpdate
