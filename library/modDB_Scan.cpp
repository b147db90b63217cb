#include "library/modDB_Scan.h"

#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "platform/base/VbError.h"
#include "library/BatchWrites.h"
#include "library/modCRC.h"
#include "library/modDB.h"
#include "library/modDB_Tracks.h"

#include <QCoreApplication>

namespace modDB {

QStringList offlineMusicFolders() {
  QStringList offline;
  for (int i = 0; i <= 5; ++i) {
    QString folder = modIni::GetINI(QStringLiteral("Musicfolders"), QStringLiteral("folder ") + QString::number(i));
    if (folder.isEmpty() || modFileFunctions::FolderExists(folder)) continue;
    if (!folder.endsWith(u'/')) folder += u'/';
    offline << folder;
  }
  return offline;
}

bool isUnderFolder(const QString& file, const QStringList& folders) {
  for (const QString& folder : folders)
    if (file.startsWith(folder)) return true;
  return false;
}

void CleanUp_Database() {
  db::Recordset rs = MusicDB.openRecordset(QStringLiteral("select * from mytable"), db::RecordsetType::Dynaset);
  if (rs.eof()) return;
  rs.moveLast();
  rs.moveFirst();
  const int n = rs.recordCount();
  const int cFile = rs.fieldIndex(QStringLiteral("file"));
  const int cId = rs.fieldIndex(QStringLiteral("id"));
  const int cCrc = rs.fieldIndex(QStringLiteral("CRC"));
  // A music folder whose disk is not mounted looks like a folder of vanished files; its rows
  // (with the user's ratings and play counts) stay until the folder is back or unconfigured.
  const QStringList offline = offlineMusicFolders();
  library::BatchWrites batch(MusicDB, QStringLiteral("CleanUp_Database"), QStringLiteral("modDB"));

  for (int i = 1; i <= n; ++i) {
    const QVariant& fileValue = rs.value(cFile);
    const QString file = fileValue.isValid() ? fileValue.toString() : QString();
    const int id = rs.field(cId).toInt();
    if (modFileFunctions::FileExists(file)) {
      if (!rs.value(cCrc).isValid() && app::settings.UseCRCEnabled) {
        QString crc;
        try {
          crc = modCRC::fileCRCText(file);
        } catch (...) {
          vb::Err().Clear();  // a file that cannot be read gets its CRC another time
        }
        if (!crc.isEmpty()) {
          batch.beforeRow();
          Update_Record(id, QStringLiteral("crc"), crc);
          modGeneral::Set_SplashStatus(QStringLiteral("Please Wait, Writing CRC Data ") + QString::number(i) +
                                       u'/' + QString::number(n));
          QCoreApplication::processEvents();
        }
      }
    } else if (!isUnderFolder(file, offline)) {
      batch.beforeRow();
      Delete_Record(id);
    }
    const QString progress = QStringLiteral("Checking Files ") + QString::number(i) + QStringLiteral(" of ") +
                             QString::number(n);
    if (app::MainWindowLoaded) {
      modGeneral::Set_StatusText(progress);
    } else if (modGeneral::Get_RandomNumber(60, 1) == 33) {
      modGeneral::Set_SplashStatus(progress);
    }
    rs.moveNext();
  }
}

}  // namespace modDB
