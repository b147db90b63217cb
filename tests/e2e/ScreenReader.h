#pragma once
// What a screen reader reads of a program's windows on a desktop: a session bus of the test's
// own, with the accessibility bus it starts on demand, and the programs started with
// environment() publishing their windows' controls there (their names, roles and states). The
// test reads a control as a user's screen reader does, without a picture of the screen.
//
// Every process of the session runs with the session's own home and runtime folders, so nothing
// is written outside the test's temporary folder; the session ends with this object.

#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <optional>

namespace testing_support {

class ScreenReader {
public:
  // A control of a program's window, as the accessibility bus names it.
  struct Control {
    QString bus;
    QString path;
  };

  explicit ScreenReader(const Desktop& desktop) {
    for (const char* program : {"dbus-daemon", "gdbus", "/usr/libexec/at-spi-bus-launcher"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty() && !QFile::exists(QString::fromLatin1(program))) {
        whyNot_ = QString::fromLatin1(program) + QStringLiteral(" is not installed (scripts/install-deps installs it)");
        return;
      }
    if (!home_.isValid()) {
      whyNot_ = QStringLiteral("no temporary folder for the session");
      return;
    }
    QFile::setPermissions(home_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env_ = desktop.environment();
    for (const char* variable : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
      env_.insert(QString::fromLatin1(variable), home_.path());
    env_.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    dieWithParent(bus_, SIGTERM);
    bus_.setProcessEnvironment(env_);
    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                QStringLiteral("--address=unix:dir=") + home_.path()});
    bus_.waitForStarted(10000);
    QElapsedTimer waited;
    waited.start();
    while (!bus_.canReadLine() && bus_.state() == QProcess::Running && waited.elapsed() < 20000) bus_.waitForReadyRead(500);
    session_ = QString::fromLocal8Bit(bus_.readLine()).trimmed();
    if (session_.isEmpty())
      whyNot_ = QStringLiteral("the session bus did not start (%1): ").arg(bus_.errorString()) +
                QString::fromLocal8Bit(bus_.readAllStandardError());
    env_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session_);
    env_.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
  }
  ~ScreenReader() {
    bus_.terminate();
    if (!bus_.waitForFinished(10000)) {
      bus_.kill();
      bus_.waitForFinished(5000);
    }
  }
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  // Empty when the session is up.
  QString whyNot() const { return whyNot_; }
  // The environment of a program on the desktop whose windows the screen reader reads.
  QProcessEnvironment environment() const { return env_; }

  // The window of any program that publishes its windows whose title begins with title; nothing
  // while there is none.
  std::optional<Control> window(const QString& title) {
    if (!connect()) return std::nullopt;
    for (const Control& program : children({QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")}))
      for (const Control& w : children(program))
        if (name(w).startsWith(title)) return w;
    return std::nullopt;
  }
  // A control with what a screen reader first says of it.
  struct Seen {
    Control control;
    QString role;
    QString name;
  };
  // Every control under within (itself not counted), children before grandchildren, but not the
  // entries of menus, lists, trees and tables, which are read only when asked for.
  QList<Seen> controls(const Control& within) {
    static const QStringList kRowsOf = {QStringLiteral("menu bar"), QStringLiteral("menu"), QStringLiteral("list"),
                                        QStringLiteral("tree"), QStringLiteral("tree table"), QStringLiteral("table")};
    QList<Seen> seen;
    QList<Control> level = children(within);
    while (!level.isEmpty()) {
      QList<Control> next;
      for (const Control& c : level) {
        seen.append({c, role(c), name(c)});
        if (!kRowsOf.contains(seen.last().role)) next += children(c);
      }
      level = next;
    }
    return seen;
  }
  QList<Control> children(const Control& c) {
    QList<Control> found;
    static const QRegularExpression pair(QStringLiteral("\\('([^']+)', (?:objectpath )?'([^']+)'\\)"));
    for (auto it = pair.globalMatch(call(c, QStringLiteral("org.a11y.atspi.Accessible.GetChildren"))); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      found.append({m.captured(1), m.captured(2)});
    }
    return found;
  }
  // The control's name as gdbus prints it: for a label or a box, the text it shows.
  QString name(const Control& c) {
    static const QRegularExpression text(QStringLiteral("^\\(<[\"'](.*)[\"']>,\\)$"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m =
        text.match(call(c, QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                        {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")}));
    return m.hasMatch() ? m.captured(1) : QString();
  }
  QString role(const Control& c) {
    const QString said = call(c, QStringLiteral("org.a11y.atspi.Accessible.GetRoleName"));
    return said.section(u'\'', 1, 1);
  }
  // Where the control lies on the screen; empty when it cannot be read.
  QRect extents(const Control& c) {
    static const QRegularExpression box(QStringLiteral("\\(\\((-?\\d+), (-?\\d+), (\\d+), (\\d+)\\),\\)"));
    const QRegularExpressionMatch m =
        box.match(call(c, QStringLiteral("org.a11y.atspi.Component.GetExtents"), {QStringLiteral("0")}));
    return m.hasMatch() ? QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt())
                        : QRect();
  }
  // Whether a box is ticked; nothing when its state cannot be read.
  std::optional<bool> checked(const Control& c) {
    static const QRegularExpression state(QStringLiteral("\\[uint32 (\\d+),"));
    const QRegularExpressionMatch m = state.match(call(c, QStringLiteral("org.a11y.atspi.Accessible.GetState")));
    if (!m.hasMatch()) return std::nullopt;
    constexpr quint64 kChecked = 1u << 4;  // the "checked" state of the accessibility standard
    return (m.captured(1).toULongLong() & kChecked) != 0;
  }

private:
  // The accessibility bus, once a program of the session has asked for it.
  bool connect() {
    if (!accessibility_.isEmpty()) return true;
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start(QStringLiteral("gdbus"), {QStringLiteral("call"), QStringLiteral("-a"), session_, QStringLiteral("-d"),
                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("-o"), QStringLiteral("/org/a11y/bus"),
                                      QStringLiteral("-m"), QStringLiteral("org.a11y.Bus.GetAddress")});
    p.waitForFinished(60000);
    accessibility_ = QString::fromLocal8Bit(p.readAllStandardOutput()).section(u'\'', 1, 1);
    return !accessibility_.isEmpty();
  }
  QString call(const Control& c, const QString& method, const QStringList& arguments = {}) {
    if (!connect()) return {};
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start(QStringLiteral("gdbus"), QStringList{QStringLiteral("call"), QStringLiteral("-a"), accessibility_,
                                                 QStringLiteral("-d"), c.bus, QStringLiteral("-o"), c.path,
                                                 QStringLiteral("-m"), method} +
                                         arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }

  QTemporaryDir home_;
  QProcessEnvironment env_;
  QProcess bus_;
  QString session_;
  QString accessibility_;
  QString whyNot_;
};

}  // namespace testing_support
