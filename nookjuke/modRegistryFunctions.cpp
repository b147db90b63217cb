/*
 * Reads and writes text values in the registry store, except for the current user's Run key, which
 * is diverted to the desktop's autostart entry. Both routines make that choice through isRunKey,
 * so a value written by one is looked for in the same place by the other.
 */
#include "nookjuke/modRegistryFunctions.h"

#include "core/AppGlobals.h"
#include "platform/system/clsREg.h"
#include "platform/system/Autostart.h"

#include <QFileInfo>

namespace nookjuke::modRegistryFunctions {

const QString RunKeyPath = QStringLiteral("Software\\Microsoft\\windows\\CurrentVersion");
const QString RunSubkey = QStringLiteral("Run");
const QString RunValue = QStringLiteral("nookjukeTrayApp");

namespace {
// Key names are compared without case, but the root must be the current user's: the same path
// under another root goes to the ordinary store.
bool isRunKey(int32_t root, const QString& keyPath, const QString& subkey) {
  return root == HKEY_CURRENT_USER && keyPath.compare(RunKeyPath, Qt::CaseInsensitive) == 0 &&
         subkey.compare(RunSubkey, Qt::CaseInsensitive) == 0;
}
}  // namespace

QString ReadRegistryValue(int32_t root, const QString& keyPath, const QString& subkey, const QString& valueName) {
  if (isRunKey(root, keyPath, subkey)) {
    const QFileInfo entry(sys::autostart::entryPath(valueName));
    // Tells an entry that cannot be read from one that is missing.
    if (entry.exists() && !entry.isReadable()) return QStringLiteral("Error!");
    return sys::autostart::read(valueName);
  }
  clsREg reg;
  reg.setHkey(root);
  reg.setKeyRoot(keyPath);
  reg.setSubkey(subkey);
  if (!reg.KeyExists()) return QStringLiteral("Error!");
  return reg.GetRegistryValue(valueName).toString();
}

bool WriteRegistryValue(int32_t root, const QString& keyPath, const QString& subkey, const QString& valueName,
                        const QString& value, QString* error) {
  if (isRunKey(root, keyPath, subkey)) {
    // Started by the session, the program must find the data folder it was set up with.
    QStringList environment;
    // The variable only decides whether a folder is passed on; the folder itself is the one in
    // use, app::RootFolder.
    if (!qEnvironmentVariableIsEmpty("VEXO_ROOT")) environment << QStringLiteral("VEXO_ROOT=") + app::RootFolder;
    return sys::autostart::write(valueName, QStringLiteral("nookjuke"), value, !value.isEmpty(), error, environment);
  }
  clsREg reg;
  reg.setHkey(root);
  reg.setKeyRoot(keyPath);
  reg.setSubkey(subkey);
  if (reg.SetRegistryValue(valueName, value, REG_SZ)) return true;
  if (error) *error = QStringLiteral("The key cannot be written: ") + keyPath + u'\\' + subkey;
  return false;
}

}  // namespace nookjuke::modRegistryFunctions
