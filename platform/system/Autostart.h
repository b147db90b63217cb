#pragma once
// Starting a program with the desktop session: an XDG autostart entry
// "<config>/autostart/<id>.desktop" whose Exec runs the program. A switched-off entry stays in
// place with Hidden=true, so the desktop's own autostart settings keep seeing it.

#include <QString>
#include <QStringList>

namespace sys::autostart {

// The entry's file under QStandardPaths::GenericConfigLocation.
QString entryPath(const QString& id);

// One argument of an Exec value, quoted and escaped by the Desktop Entry rules ("%" doubled,
// '"', '`', '$' and '\' escaped inside double quotes, then '\' escaped once more as any string
// value is), so a path with blanks or quotes is one argument and runs nothing else.
QString execArgument(const QString& argument);
// The arguments of an Exec value as written in the file; the inverse of execArgument.
QStringList parseExec(const QString& value);

// Switches the entry on (written with the program as its one Exec argument, the folder created
// when missing) or off (an existing entry rewritten with Hidden=true; a missing one stays
// missing). The file is replaced whole. False, with error set, when it could not be written.
// environment ("NAME=value" each) is given to the program through "env", each pair one quoted
// argument, and env starts the program through "sh -c 'exec "$@"' sh", so a program whose path
// holds "=" is not taken for one more pair; nothing is added when it is empty.
bool write(const QString& id, const QString& name, const QString& program, bool enabled, QString* error = nullptr,
           const QStringList& environment = {});
// The program the entry starts: its first Exec argument after an "env" and its "NAME=value"
// pairs, when the entry exists, is not hidden and has an Exec; the empty text otherwise.
QString read(const QString& id);
// The "NAME=value" pairs the entry's Exec gives through "env"; empty when it gives none.
QStringList readEnvironment(const QString& id);

}  // namespace sys::autostart
