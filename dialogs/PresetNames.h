#pragma once
// The presets of the search and random-pick windows live in "vexo.ini" as a list section of
// name=name lines plus one section named by each preset. A typed name therefore becomes a key
// and a section name, and must never reach another part of the settings.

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

// The keys of a list section whose value is not empty, in file order.
QStringList listedNames(const QString& listSection);

}  // namespace presets
