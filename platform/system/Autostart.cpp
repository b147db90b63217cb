/*
 * Translates between a program with its environment pairs and the Exec line of a desktop entry,
 * and switches that entry on and off. write builds the line from execArgument pieces for a fresh
 * file, or changes only the Hidden key of the file already there. read and readEnvironment go the
 * other way through execParts, which parses the file anew at each call, so no state is kept
 * between calls. What write puts in front of the program and what execParts takes off again must
 * stay in step.
 */
#include "platform/system/Autostart.h"

#include "platform/base/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace sys::autostart {

namespace {

// The string escapes every value of a desktop entry may hold.
QString escapeString(const QString& value) {
  // One pass over the input, so a backslash added here is not escaped a second time.
  QString out;
  for (const QChar c : value) {
    switch (c.unicode()) {
      case u'\\': out += QStringLiteral("\\\\"); break;
      case u'\n': out += QStringLiteral("\\n"); break;
      case u'\t': out += QStringLiteral("\\t"); break;
      case u'\r': out += QStringLiteral("\\r"); break;
      default: out += c;
    }
  }
  return out;
}

QString unescapeString(const QString& value) {
  QString out;
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value.at(i);
    // A lone backslash at the very end has nothing to escape and stays as it is.
    if (c != u'\\' || i + 1 >= value.size()) {
      out += c;
      continue;
    }
    // Both characters are used up together, so an escaped backslash cannot join the letter after
    // it: \\n in the file gives a backslash and an n, not a line break.
    const QChar n = value.at(++i);
    switch (n.unicode()) {
      case u's': out += u' '; break;
      case u'n': out += u'\n'; break;
      case u't': out += u'\t'; break;
      case u'r': out += u'\r'; break;
      default: out += n;  // "\\" and anything else: the character itself
    }
  }
  return out;
}

// env takes every argument that holds "=" for one more variable, so a program whose path holds
// one (an install folder "tools=2") would never run. Behind env the program therefore goes to a
// shell as an argument, never as part of the shell's text: sh -c 'exec "$@"' sh <program>.
const QString kShellScript = QStringLiteral("exec \"$@\"");
// parseExec gives back these four arguments for the words write puts before the program. execParts
// compares against them, so a change here needs the same change in write.
QStringList shellHop() { return {QStringLiteral("sh"), QStringLiteral("-c"), kShellScript, QStringLiteral("sh")}; }

struct Entry {
  QStringList lines;  // the file's lines, kept for a rewrite
  // Still quoted and escaped as in the file; parseExec takes it apart.
  QString exec;
  bool hidden = false;
  bool found = false;
};

// Only keys of the [Desktop Entry] group count, and a repeated key takes its last value. A file
// that cannot be read leaves found false.
Entry readEntry(const QString& path) {
  Entry entry;
  QStringList lines;
  if (!textfile::readLines(path, lines)) return entry;
  entry.found = true;
  entry.lines = lines;
  bool inMain = false;
  for (const QString& raw : std::as_const(lines)) {
    const QString line = raw.trimmed();
    if (line.startsWith(u'[')) {
      inMain = line == QStringLiteral("[Desktop Entry]");
      continue;
    }
    if (!inMain || line.startsWith(u'#')) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    if (key == QStringLiteral("Exec")) entry.exec = value;
    if (key == QStringLiteral("Hidden")) entry.hidden = value == QStringLiteral("true");
  }
  return entry;
}

}  // namespace

QString entryPath(const QString& id) {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/") +
         id + QStringLiteral(".desktop");
}

// The quoting goes on first and the string escapes last. /a$b becomes "/a\$b" by the quoting and
// "/a\\$b" in the file; one backslash in the argument ends up as four.
QString execArgument(const QString& argument) {
  QString quoted = QStringLiteral("\"");
  for (const QChar c : argument) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  quoted += u'"';
  quoted.replace(u'%', QStringLiteral("%%"));
  return escapeString(quoted);
}

// Undoes execArgument from the outside in: the string escapes come off the whole value first, then
// quotes, backslashes and doubled percent signs while it is split at blanks.
QStringList parseExec(const QString& value) {
  const QString text = unescapeString(value);
  QStringList arguments;
  QString current;
  bool inQuotes = false;
  // Tells an empty quoted argument, which counts, from a run of blanks, which gives none.
  bool any = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == u'%' && i + 1 < text.size() && text.at(i + 1) == u'%') {
      current += u'%';
      any = true;
      ++i;
    } else if (inQuotes && c == u'\\' && i + 1 < text.size()) {
      current += text.at(++i);
    } else if (c == u'"') {
      inQuotes = !inQuotes;
      any = true;
    } else if (!inQuotes && c.isSpace()) {
      if (any) arguments.append(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) arguments.append(current);
  return arguments;
}

// Switching on ignores what an existing file holds; switching off ignores name, program and
// environment and keeps the entry's other lines.
bool write(const QString& id, const QString& name, const QString& program, bool enabled, QString* error,
           const QStringList& environment) {
  const QString path = entryPath(id);
  QStringList lines;
  if (enabled) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
      if (error) *error = QStringLiteral("Cannot make the folder ") + QFileInfo(path).absolutePath();
      return false;
    }
    QStringList exec;
    if (!environment.isEmpty()) exec << QStringLiteral("env");
    for (const QString& pair : environment) exec << execArgument(pair);
    // "sh -c" is joined as one piece but parses back as two arguments. The last sh becomes the
    // script's $0, so "$@" holds the program alone.
    if (!environment.isEmpty()) exec << QStringLiteral("sh -c") << execArgument(kShellScript) << QStringLiteral("sh");
    exec << execArgument(program);
    lines = {QStringLiteral("[Desktop Entry]"), QStringLiteral("Type=Application"),
             QStringLiteral("Name=") + escapeString(name), QStringLiteral("Exec=") + exec.join(u' '),
             QStringLiteral("Hidden=false")};
  } else {
    const Entry entry = readEntry(path);
    // Without an entry nothing is started, so switching off has already succeeded.
    if (!entry.found) return true;
    bool inMain = false, set = false;
    for (const QString& raw : entry.lines) {
      const QString line = raw.trimmed();
      if (line.startsWith(u'[')) {
        // The key has to go in before the next group's header, or it would belong to that group.
        if (inMain && !set) lines.append(QStringLiteral("Hidden=true")), set = true;
        inMain = line == QStringLiteral("[Desktop Entry]");
      } else if (inMain && line.section(u'=', 0, 0).trimmed() == QStringLiteral("Hidden")) {
        // The first Hidden line is replaced in place and later ones are dropped, so no later
        // "false" can win when readEntry takes the last value.
        if (!set) lines.append(QStringLiteral("Hidden=true"));
        set = true;
        continue;
      }
      lines.append(raw);
    }
    if (!set) lines.append(QStringLiteral("Hidden=true"));
  }
  QString why;
  if (!textfile::writeAtomic(path, (lines.join(u'\n') + u'\n').toUtf8(), &why)) {
    if (error) *error = QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + why;
    return false;
  }
  return true;
}

namespace {

// The Exec arguments of a shown entry, split into the "env" pairs and the command after them.
struct ExecParts {
  QStringList environment;
  QStringList command;
};

ExecParts execParts(const QString& id) {
  const Entry entry = readEntry(entryPath(id));
  ExecParts parts;
  if (!entry.found || entry.hidden) return parts;
  parts.command = parseExec(entry.exec);
  // value(0) is an empty text when there is no Exec, so that case leaves here as well.
  if (parts.command.value(0) != QStringLiteral("env")) return parts;
  parts.command.removeFirst();
  while (!parts.command.isEmpty() && parts.command.first().indexOf(u'=') > 0) parts.environment << parts.command.takeFirst();
  // The shell only starts the program; entries written without it name the program straight
  // after the pairs.
  if (parts.command.mid(0, 4) == shellHop()) parts.command.remove(0, 4);
  return parts;
}

}  // namespace

QString read(const QString& id) { return execParts(id).command.value(0); }

QStringList readEnvironment(const QString& id) { return execParts(id).environment; }

}  // namespace sys::autostart
