#pragma once
// Services every window and module of vexo2 shares: the error reporter, status and splash
// texts, the progress bar, file dialogs, random names and numbers, the time text.

#include "core/UiHooks.h"
#include "platform/base/Dialogs.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace modGeneral {

// A program's own error box. When one is installed, Report_Error logs a pending failure and hands
// every call over to it (with the error text, or the running command's sentence, and the count
// flag); vexo2 installs none.
using ErrorReporter = std::function<void(const QString& text, bool count)>;
void setErrorReporter(ErrorReporter reporter);

// The maker's web address, used where the "website" setting does not name another.
QString DefaultWebsite();

// Reports the pending failure (vb::Err()) with the caller's error text. Does nothing unless a
// failure is pending. The error log always gets the line; "showerrors" decides only whether the
// "ERROR:" box shows. While a UserCommand runs, the failure is also told in the status bar as
// the command's sentence and the command learns of it. With count and "showerrors" on,
// consecutive counted failures above 10 ask whether to go on; No ends the program.
void Report_Error(const QString& text, bool count = false);

// A command the user started (a click, a key, a menu item, a box's OK), for as long as it runs.
// A failure the reporter sees meanwhile is never silent, whatever "showerrors" says: the status
// bar says what failed and why in a sentence, the log line carries that sentence, and failed()
// tells the command, so it shows what is stored rather than the change it meant to make.
// Commands nest: the innermost one running hears the failure.
class UserCommand {
public:
  // what: the failure as the user would say it ("Could not rename a.mp3 to b.mp3"); file: the
  // file the command writes, when the failure's own description is not the system's words (a
  // database's): when the system refuses to write that file, the file and its reason
  // ("/data/vexodb.mdb: Read-only file system") are told, else the failure's description.
  // A command that failed leaves its sentence in the status bar when it ends.
  explicit UserCommand(QString what, QString file = QString());
  // The same for a command that writes several places: the first the system refuses is told.
  UserCommand(QString what, QStringList files);
  ~UserCommand();
  UserCommand(const UserCommand&) = delete;
  UserCommand& operator=(const UserCommand&) = delete;

  bool failed() const { return !sentence_.isEmpty(); }
  // "what: reason." of the first failure; empty while none.
  const QString& sentence() const { return sentence_; }
  // The reason alone ("Not enough space on disk", "/data/db/vexodb.mdb: Read-only file system").
  const QString& reason() const { return reason_; }
  // Called by the reporter: records the pending failure, answers the sentence.
  QString fail(int number, const QString& description);
  // A command that failed and can tell more of it than its first failure (how many of its files
  // were not stored, and why) leaves that text in the status bar instead. Nothing while it has not
  // failed. The commands it runs inside, which failed with it, end on that text too.
  void account(const QString& text) {
    if (!failed()) return;
    for (UserCommand* outer = outer_; outer && outer->sentence_ == sentence_; outer = outer->outer_)
      outer->sentence_ = text;
    sentence_ = text;
  }

private:
  QString what_;
  QStringList files_;
  QString sentence_;
  QString reason_;
  UserCommand* outer_;
};

// The command running now (the innermost), or none.
UserCommand* currentUserCommand();
// The sentence of the running command once it failed ("Could not save the board: /d/SoundBoard.ini:
// Read-only file system."); empty while none runs or it has not failed. A companion's box shows it
// alone: it holds the file and the reason already.
QString failedCommandSentence();

// Why the system would refuse to write the file now, in its own words ("Read-only file system",
// "Permission denied"): the file when it exists, else its folder; empty when it could be written.
QString writeRefusal(const QString& file);
// A file the system refused (errno error) found without an exception: reported as Report_Error
// reports a pending failure, text being the procedure's own words; the description, which a
// running UserCommand tells, is the file and the system's reason ("/m/a.mp3: Read-only file
// system").
void Report_Refusal(const QString& text, const QString& file, int error);
// The same with the description given whole (error still gives the number).
void Report_Refusal(const QString& text, const QString& description, int error, const QString& file);
// For a procedure's failure block: call inside a catch; builds "Error N (...) in procedure P of
// Module M" from the exception in flight, reports it and clears the pending failure.
void Report_Failure(const QString& procedure, const QString& owner, bool isForm = false, bool count = false);

// Report_Failure for work on file: a failure's description that does not name the file gets it in
// front ("/m/a.mp3: No such file or directory"), so the sentence told names the file.
void Report_FileFailure(const QString& file, const QString& procedure, const QString& owner, bool isForm = false);

// A failure already shown to the user in a box of its own (a file operation's): logged, and
// told as the running command's failure in the status bar.
void tellCommandFailure(const QString& description);

// Appends "<date> <time> | <user> | text" to the error log, whatever "showerrors" says.
void logError(const QString& text);

// A job the user asked for (an export, the backup, a restore) that failed: whatever
// "showerrors" says, the text goes into a box and the error log and status into the status
// bar, so nobody takes a missing file for a written one. Silence stays with the procedures
// that run without being asked.
void tellJobFailure(const QString& text, const QString& status, ui::Icon icon = ui::Icon::Critical);
// The same from a failure block (inside a catch): the text is lead, an empty line and "Error N
// (...) in procedure P of Module M" for the exception in flight, which is then cleared.
void tellJobFailure(const QString& lead, const QString& status, const QString& procedure, const QString& owner,
                    bool isForm = false);

// A file the user asked for that could not be written: "Could not write the file:" with the
// path and the reason, as tellJobFailure tells it.
void tellWriteFailure(const QString& path, const QString& reason);

// A companion's error box: the text in a critical box with the program's title, shown only
// while a failure is pending (vb::Err()); no log, no count.
void showPendingError(const QString& text, const QString& title);

int ConsecutiveErrorCount();
void ResetErrorCount();

void Set_StatusText(const QString& text, int panel = 1);
void Set_SplashStatus(const QString& text);
void Progress_Bar(qint64 value, qint64 maximum, app::ProgressTarget& bar);

// The login name: the system's name for the uid, else $USER, apostrophes removed; "user" followed
// by the uid when neither gives one.
QString Get_WindowsUserName();
// The user name made safe for table, folder and section names: blanks become "_",
// apostrophes go, and any other character outside A-Z, a-z, 0-9 and "_" becomes "_". Every
// program of the suite names the user's statistics table with it.
QString normaliseUserName(const QString& name);
QString CDOpen(const QString& title, const QString& filter, const QString& startFolder = QString());
QString CDSave(const QString& title, const QString& filter, const QString& startFolder, const QString& fileName);
QString Get_randomFile(const QString& folder, const QString& extension, const QString& prefix);
int Get_RandomNumber(int upper, int lower);
QString Get_TimeString(qint64 seconds);
bool IsInIDE();

// The name shown in the title of boxes for which no title is given.
QString ProgramTitle();

// The text with every NUL removed and the blanks at both ends trimmed.
QString Clean_FileName(const QString& text);

}  // namespace modGeneral

namespace modTreeview {
// " BUILD :  2.0.0", and " Build Date: " with the program file's date when withDate is true.
QString Get_VersionString(bool withDate = true);

// The upper bound of a list: its last index, -1 when it has no elements.
template <class List>
int Get_UBound(const List& list) {
  return static_cast<int>(list.size()) - 1;
}
// The upper bound of a list, 0 when it has no elements.
template <class List>
int Get_UBoundOrZero(const List& list) {
  return list.isEmpty() ? 0 : static_cast<int>(list.size()) - 1;
}
}  // namespace modTreeview
