#pragma once
// The presets of the search and random-pick windows live in "vexo.ini" as a list section of
// name=name lines plus one section named by each preset. A typed name therefore becomes a key
// and a section name, and must never reach another part of the settings.

#include "core/modIni.h"

#include <QString>

namespace presets {

// The list section of the find presets and of the randomize presets.
QString findListSection();
QString randomizeListSection();

// Why the name cannot be a preset whose names are listed in ownList, or empty text when it
// can: it must not hold "[", "]", "=" or control characters, start with ";" or be blank, and
// must not name a section of the settings file other than a preset of the same kind.
QString refusal(const QString& name, const QString& ownList);

// Truth values as presets store them ("True", "False"), and read back: a text that is neither
// (nor a number) raises 13 (type mismatch), as the conversion of a damaged preset does.
QString truthText(bool on);
bool truthValue(const QString& text);
// The truth value of key in the preset's section of the settings file; a value that is none
// raises a failure that names the file, the preset's section, the key and the value.
bool storedTruth(const QString& preset, const QString& key);

// Asks the user for the name of a preset to save, proposed first: the trimmed name, or empty text
// when the user gave none or the name is refused (the box then says why).
QString askName(const QString& proposed, const QString& ownList);
// Stores the preset named key: its own section's keys (none: no section), then its entry in the
// list, so a list never names a preset whose keys were not stored. Raises, naming the settings
// file and the reason, when either is not stored.
void store(const QString& key, const QVector<modIni::IniKeyValue>& keys, const QString& ownList);

// The keys of a list section whose value is not empty, in file order.
QStringList listedNames(const QString& listSection);

}  // namespace presets
