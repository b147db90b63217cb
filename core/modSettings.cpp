/*
 * Maps application, section and key to a registry path under the current user; reading and writing
 * both build it with keyOf, so they meet at the same place.
 */
#include "core/modSettings.h"

#include "platform/system/clsREg.h"

namespace modSettings {

namespace {
clsREg keyOf(const QString& appName, const QString& section) {
  clsREg reg;
  reg.setHkey(HKEY_CURRENT_USER);
  reg.setKeyRoot(QStringLiteral("Software\\VB and VBA Program Settings\\") + appName);
  reg.setSubkey(section);
  return reg;
}
}  // namespace

QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& defaultValue) {
  const QVariant value = keyOf(appName, section).GetRegistryValue(key, defaultValue);
  return value.isValid() ? value.toString() : defaultValue;
}

bool SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value) {
  const clsREg reg = keyOf(appName, section);
  // The key has to exist before its value is set; an empty answer counts as failure and nothing is
  // written.
  if (reg.CreateKey().isEmpty()) return false;
  return reg.SetRegistryValue(key, value, REG_SZ);
}

}  // namespace modSettings
