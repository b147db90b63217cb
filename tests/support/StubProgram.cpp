/*
 * Fakes a program with a shell script that leaves its arguments in a log folder, which calls()
 * polls and parses. The file system is the only link between the two, so detached starts are seen
 * too.
 */
#include "tests/support/StubProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace testing_support {

StubProgram::StubProgram(const QString& folder, const QString& name)
    : path_(folder + name), logFolder_(folder + name + QStringLiteral(".calls/")) {
  QDir().mkpath(logFolder_);
  QFile script(path_);
  if (script.open(QIODevice::WriteOnly)) {
    // Each argument NUL-terminated; the file appears whole (renamed) once written.
    const QByteArray log = QFile::encodeName(logFolder_);
    // Named by time in nanoseconds, then the shell's process ID: sorting by name gives the order
    // of starts, and two at the same instant stay apart.
    script.write("#!/bin/sh\nout='" + log + "'$(date +%s%N).$$\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.part\"\n"
                 "mv \"$out.part\" \"$out\"\n");
    script.close();
  }
  QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QList<QStringList> StubProgram::calls(int starts, int timeoutMs) const {
  QElapsedTimer clock;
  clock.start();
  QStringList names;
  for (;;) {
    names = QDir(logFolder_).entryList({QStringLiteral("*")}, QDir::Files, QDir::Name);
    names.removeIf([](const QString& n) { return n.endsWith(QLatin1String(".part")); });
    // On timeout the starts found so far are returned, without a failure.
    if (names.size() >= starts || clock.elapsed() > timeoutMs) break;
    QThread::msleep(20);
  }
  QList<QStringList> out;
  for (const QString& name : std::as_const(names)) {
    QFile f(logFolder_ + name);
    if (!f.open(QIODevice::ReadOnly)) continue;
    QStringList args;
    const QList<QByteArray> parts = f.readAll().split('\0');
    // The last part follows the final NUL and is dropped: "a\0\0" gives "a" and an empty argument.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) args.append(QString::fromUtf8(parts.at(i)));
    out.append(args);
  }
  return out;
}

}  // namespace testing_support
