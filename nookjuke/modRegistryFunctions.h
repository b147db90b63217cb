#pragma once
// nookjuke's two registry routines over the suite's registry store (platform/system/clsREg.h). The value
// that starts a program with the session (the current user's "...\CurrentVersion\Run") is the
// desktop's autostart entry instead (platform/system/Autostart.h), so it really starts nookjuke.

#include <QString>

#include <cstdint>

namespace nookjuke::modRegistryFunctions {

extern const QString RunKeyPath;  // "Software\Microsoft\windows\CurrentVersion"
extern const QString RunSubkey;   // "Run"
extern const QString RunValue;    // nookjuke's value under it: "nookjukeTrayApp"

// The value as text; empty when it is missing or empty; "Error!" when the key cannot be read.
// For the Run key: the program the autostart entry starts, empty when the entry is off or missing.
QString ReadRegistryValue(int32_t root, const QString& keyPath, const QString& subkey, const QString& valueName);
// Writes the value as text into the existing key (never created). For the Run key a non-empty
// value switches the autostart entry on with that program, the empty text switches it off.
// False, with error set, when nothing was written.
bool WriteRegistryValue(int32_t root, const QString& keyPath, const QString& subkey, const QString& valueName,
                        const QString& value, QString* error = nullptr);

}  // namespace nookjuke::modRegistryFunctions
