#pragma once
// A walk over a program's own table of commands (core/CommandRoad.h): every command whose work
// writes is started from its own control, as a user starts it (its menu item triggered, its
// button clicked), in a world where every place it writes refuses; it must say, in one sentence, what failed, the file it could not write and the system's reason, and write that
// sentence into the error log. A control taken out of the road (connected to its handler
// directly) starts the work with no command around it, and its box then tells none of this.
// The walk is over the table itself, so a command added to it is walked too.

#include "core/CommandRoad.h"
#include "core/modLog.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

// The words the suite shows for why a place was refused.
inline bool givesAReason(const QString& text) {
  for (const char* reason : {"Read-only file system", "Permission denied", "No space left on device",
                             "In use by another program", "No such file or directory", "keeps it locked"})
    if (text.contains(QLatin1String(reason))) return true;
  return false;
}

// True when text carries words of the program's inner layers, which tell a user nothing: the VB
// layer's and the database layer's descriptions of an object, record or index the code expected,
// and its "Error N (...)" form.
inline bool tellsInternalText(const QString& text) {
  for (const char* words : {"Object variable", "With block", "No current record", "Subscript out of range",
                            "Invalid use of Null", "Type mismatch", "Invalid procedure call", "Application-defined",
                            "object-defined error", "Object invalid or no longer set", "Item not found in this collection",
                            "without AddNew", "Internal error", "Division by zero"})
    if (text.contains(QLatin1String(words), Qt::CaseInsensitive)) return true;
  static const QRegularExpression errorNumber(QStringLiteral("\\bError \\d+ \\("));
  return text.contains(errorNumber);
}

// True when text tells a fault of the code (a failure that nothing of the user's world explains),
// which a command that only lacks a view or a selection must never tell.
inline bool tellsCodeFault(const QString& text) { return text.contains(QLatin1String("an unexpected fault of")); }

// The error log's lines (logs/errorlog.txt under root), read with the log closed and opened again.
inline QStringList errorLogLines(const QString& root) {
  modLog::CloseErrorLogFile();
  QFile file(root + QStringLiteral("logs/errorlog.txt"));
  QStringList lines;
  if (file.open(QIODevice::ReadOnly))
    lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  modLog::OpenErrorLogFile(false);
  return lines;
}

// Starts the command from the first control of window that starts it; false when it has none.
template <class Window>
bool startFromItsControl(QWidget& window, std::span<const commandroad::Command<Window>> table,
                         const commandroad::Command<Window>& command) {
  for (QAction* action : window.findChildren<QAction*>()) {
    if (commandroad::ofControl(table, action->objectName()) != &command) continue;
    action->setEnabled(true);
    action->trigger();
    return true;
  }
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (commandroad::ofControl(table, button->objectName()) != &command) continue;
    button->setEnabled(true);
    button->click();
    return true;
  }
  return false;
}

// The text of the last message box shown since the last call; forgets the boxes.
inline std::function<QString()> lastBoxOf(ScriptedDialogs& dialogs) {
  return [&dialogs] {
    QString last;
    for (const Prompt& p : dialogs.prompts())
      if (p.kind == Prompt::Message) last = p.text;
    dialogs.clear();
    return last;
  };
}

// A folder of the test that refuses every write once refuse() is called: as the superuser a disk
// of its own that the kernel turns read-only, as a normal user a folder whose files and folders
// lose their write permission (given back when it ends). Its "logs" is a link to the folder
// logs, off the refusing place, so that a program's error log there still takes its lines.
class RefusingFolder {
public:
  RefusingFolder(const QString& folder, const QString& logs) : folder_(folder) {
    if (::geteuid() == 0) {
      disk_ = std::make_unique<FailingDisk>(folder);
      whyNot_ = disk_->whyNot();
      if (!whyNot_.isEmpty()) return;
    }
    if (!QDir().mkpath(folder) || !QDir().mkpath(logs) || !QFile::link(logs, folder + QStringLiteral("/logs")))
      whyNot_ = QStringLiteral("the folder could not be made");
  }
  ~RefusingFolder() {
    for (const QString& place : refused_) ::chmod(QFile::encodeName(place).constData(), 0755);
  }
  RefusingFolder(const RefusingFolder&) = delete;
  RefusingFolder& operator=(const RefusingFolder&) = delete;

  // Empty when the folder is there.
  const QString& whyNot() const { return whyNot_; }
  // From now on nothing can be written in the folder: not the files given (in it or below it),
  // not the folders given besides the folder itself. True when it holds.
  bool refuse(const QStringList& files = {}, const QStringList& folders = {}) {
    if (disk_) return disk_->turnReadOnly();
    for (const QString& file : files) ::chmod(QFile::encodeName(file).constData(), 0444);
    for (const QString& place : folders + QStringList{folder_}) {
      refused_ << place;
      if (::chmod(QFile::encodeName(place).constData(), 0555) != 0) return false;
    }
    return true;
  }

private:
  QString folder_, whyNot_;
  std::unique_ptr<FailingDisk> disk_;
  QStringList refused_;
};

template <class Window>
struct RoadWalk {
  Window& window;
  std::span<const commandroad::Command<Window>> table;
  std::function<QStringList(unsigned writes)> places;
  QString root;  // the data folder, with its final "/"
  // What the window told since the last call, where the program tells a command's failure (the
  // last box shown, or its status bar); forgets it.
  std::function<QString()> told;
  // True for a command this walk leaves out (one whose place cannot be made to refuse here).
  std::function<bool(const commandroad::Command<Window>&)> leftOut = {};
  // Before each command: what it works on, the answers its boxes get.
  std::function<void(const commandroad::Command<Window>&)> prepare = {};
  // After each command: that the window shows nothing as made.
  std::function<void(const commandroad::Command<Window>&)> shownAsStored = {};

  // Walks the table; answers how many commands were walked.
  int walk() {
    int walked = 0;
    for (const commandroad::Command<Window>& command : table) {
      if (command.writes == 0 || (leftOut && leftOut(command))) continue;
      SCOPED_TRACE(command.name);
      ++walked;
      if (prepare) prepare(command);
      told();
      const qsizetype linesBefore = errorLogLines(root).size();
      EXPECT_TRUE(startFromItsControl<Window>(window, table, command)) << "no control starts it";
      QCoreApplication::processEvents();
      const QString box = told();
      // What failed, the file and why, in one sentence.
      EXPECT_TRUE(box.startsWith(QLatin1String(command.failure) + QStringLiteral(": "))) << "box: " << box.toStdString();
      EXPECT_TRUE(givesAReason(box)) << "the box gives no reason: " << box.toStdString();
      bool named = false;
      for (const QString& place : places(command.writes)) named = named || box.contains(place);
      EXPECT_TRUE(named) << "the box names no file it writes: " << box.toStdString();
      // Logged.
      const QStringList lines = errorLogLines(root).mid(linesBefore);
      EXPECT_TRUE(!box.isEmpty() && lines.join(u'\n').contains(box)) << "log: " << lines.join(u'\n').toStdString();
      if (shownAsStored) shownAsStored(command);
    }
    return walked;
  }
};

}  // namespace testing_support
