#pragma once
// The per-user application settings (application, section, key), kept in the suite's registry
// store under the current user, where every program of the suite finds them.

#include <QString>

namespace modSettings {

// The stored text, or defaultValue when the setting is missing or empty.
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = QString());
// Creates the application's section when missing; false when the store could not be written.
bool SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value);

}  // namespace modSettings
