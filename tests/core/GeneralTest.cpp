/*
 * Tests error reporting with its log, and the general helpers for status and progress texts,
 * times, random names, file dialogs, the current date and pending events. A report works on the
 * error pending in vb::Err or on the exception being handled, so a test has to raise one first.
 * The outcome is then read from the log file, from the prompts in ScriptedDialogs and from the
 * texts in RecordingWindow. While a UserCommand is alive, it turns the failure into its own
 * sentence. Settings, hooks and the pending error are global, so what one step leaves behind
 * reaches the next.
 */
#include "core/AppGlobals.h"
#include "core/ToldFailures.h"
#include "core/modGeneral.h"
#include "core/modLog.h"
#include "platform/base/VbError.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <unistd.h>

using testing_support::Prompt;
using testing_support::RootTest;
using testing_support::ScriptedDialogs;

namespace {

class FakeBar : public app::ProgressTarget {
public:
  bool isVisible() const override { return visible; }
  void setVisible(bool v) override { visible = v; }
  void setMaximum(int m) override { maximum = m; }
  void setValue(int v) override { val = v; }
  int value() const override { return val; }
  bool visible = false;
  int maximum = 0;
  // Starts at -1, outside the range of percentages, so a test can tell a bar that was never set
  // from one set to 0.
  int val = -1;
};

// Stands in for the main window from construction to destruction. Texts are kept by panel number
// and a later text replaces the earlier one, so an empty map means that no panel was written to.
class RecordingWindow : public app::MainWindowHooks {
public:
  RecordingWindow() { app::setHooks(this); }
  ~RecordingWindow() override { app::setHooks(nullptr); }
  void setStatusText(int panel, const QString& text) override { status[panel] = text; }
  void setSplashStatus(const QString& text) override { splash = text; }
  void showPercent(const QString& caption) override { percent = caption; }
  // Only notes the request, so the test can go on and check what happened around it.
  void unloadAndEnd() override { ended = true; }
  QMap<int, QString> status;
  QString splash, percent;
  bool ended = false;
};

// What a command says of a failure told in words of the program's own state: a fault of the
// code, never a selection to make.
QString codeFault() {
  return QStringLiteral("an unexpected fault of ") + modGeneral::ProgramTitle() +
         QStringLiteral(" stopped it (the error log has the details)");
}

// Leaves the error pending in vb::Err after the exception itself is over. Report_Error needs this,
// as it does nothing while no error is pending.
void failWith(int number) {
  try {
    vb::raise(number);
  } catch (...) {
    vb::captureCurrentException();
  }
}

}  // namespace

// Gives each test an open log, the error box switched on, and dialogs and a window that record.
// Tests for other settings change them in their own body.
class ReporterTest : public RootTest {
protected:
  void SetUp() override {
    // The folder has to be there first, because OpenErrorLogFile does not create it and would
    // fail.
    QDir().mkpath(root.file("logs"));
    modLog::OpenErrorLogFile();
    app::settings.ShowErrorsEnabled = true;
  }
  QStringList logLines() {
    // Closing the log makes sure that everything written is in the file before it is read. It is
    // opened again so that later reports in the same test are still logged.
    modLog::CloseErrorLogFile();
    QStringList lines = QString::fromUtf8(root.read("logs/errorlog.txt")).split("\r\n", Qt::SkipEmptyParts);
    modLog::OpenErrorLogFile();
    return lines;
  }
  ScriptedDialogs dialogs;
  RecordingWindow window;
};

TEST_F(ReporterTest, NoPendingErrorLeavesNoTraceAndShowErrorsOffOnlyHidesTheBox) {
  modGeneral::Report_Error("Error 0 () in procedure X of Module Y");
  EXPECT_TRUE(logLines().isEmpty());
  failWith(53);
  app::settings.ShowErrorsEnabled = false;
  modGeneral::Report_Error("text", true);
  EXPECT_TRUE(dialogs.prompts().empty());
  const QStringList lines = logLines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].endsWith(" | text")) << lines[0].toStdString();
  // The report asked to be counted, but with the box turned off it does not count.
  EXPECT_EQ(modGeneral::ConsecutiveErrorCount(), 0);
  EXPECT_TRUE(window.status.isEmpty()) << "work the user did not start is told in the log only";
}

// A failure inside a command the user started is told in the status bar as the command's
// sentence, logged with it, and known to the command, whatever "showerrors" says; the box
// follows "showerrors" alone.
TEST_F(ReporterTest, AFailureInAUserCommandIsToldWhateverShowErrorsSays) {
  app::MainWindowLoaded = true;
  const QString locked = root.file("locked/");
  ASSERT_TRUE(QDir().mkpath(locked));
  ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
  // The permission bits alone do not decide, so the system is asked whether they hold for this
  // process; the expected reason of one case below depends on the answer.
  const bool permissionsHold = ::access(QFile::encodeName(locked).constData(), W_OK) != 0;  // root writes anyway
  // A named file that the system refuses gives the reason first, then comes the failure's own
  // description, then the standard text of its number. The sentence adds the final dot itself, so
  // a description ending in "read-only." must not come out with two.
  const struct {
    const char* name;
    QString file;
    int number;
    QString description;
    QString reason;
  } cases[] = {
      {"the failure's own reason", QString(), 52, QStringLiteral("File name too long"), QStringLiteral("File name too long")},
      {"a number's standard text", QString(), 53, QString(), QStringLiteral("File not found")},
      {"a writable file: the failure's reason", root.file("logs/errorlog.txt"), 3027,
       QStringLiteral("Cannot update. Database or object is read-only."),
       QStringLiteral("Cannot update. Database or object is read-only")},
      {"a file the system refuses: the system's reason", locked + QStringLiteral("new.db"), 3027,
       QStringLiteral("disk I/O error"),
       permissionsHold ? locked + QStringLiteral("new.db: Permission denied") : QStringLiteral("disk I/O error")},
      // Words of the program's own state tell a user nothing: told as the fault of the code they
      // are, whatever raised them.
      {"an object the code expected", QString(), 91, QString(), codeFault()},
      {"a record the code expected", QString(), 3021, QStringLiteral("No current record."), codeFault()},
      {"an index out of range", QString(), 9, QString(), codeFault()},
      {"an overflow", QString(), 6, QString(), codeFault()},
      {"a type mismatch", QString(), 13, QString(), codeFault()},
      {"an exception of the code", QString(), 51, QStringLiteral("std::out_of_range"), codeFault()},
      // A value of a file the place that read it named: its own words.
      {"a value a file holds that cannot be used", QString(), 13,
       QStringLiteral("/d/joined.ini: total=abc is not a number"), QStringLiteral("/d/joined.ini: total=abc is not a number")},
      {"words the code wrote for the user, whatever the number", QString(), 5,
       QStringLiteral("Tag too large for its format"), QStringLiteral("Tag too large for its format")},
  };
  for (const bool showErrors : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (showErrors ? " (showerrors on)" : " (showerrors off)"));
      app::settings.ShowErrorsEnabled = showErrors;
      dialogs.clear();
      window.status.clear();
      const QString expected = QStringLiteral("Could not store it: ") + c.reason + u'.';
      // Made anew for each case, so failed() starts out false, and gone at the end of the round,
      // so the next case meets no older command.
      modGeneral::UserCommand command(QStringLiteral("Could not store it"), c.file);
      EXPECT_FALSE(command.failed());
      try {
        vb::raise(c.number, c.description);
      } catch (...) {
        // Has to be called inside the catch block: it gets only the names of the procedure and the
        // module and takes the failure from the exception being handled.
        modGeneral::Report_Failure(QStringLiteral("Store"), QStringLiteral("modX"));
      }
      EXPECT_TRUE(command.failed());
      EXPECT_EQ(command.sentence(), expected);
      EXPECT_EQ(window.status.value(1), expected);
      EXPECT_EQ(dialogs.prompts().size(), showErrors ? 1u : 0u);
      const QStringList lines = logLines();
      ASSERT_FALSE(lines.isEmpty());
      // The log line holds both the technical place for the maintainer and, at its end, the same
      // sentence the user was shown.
      EXPECT_TRUE(lines.last().contains(QStringLiteral("in procedure Store of Module modX"))) << lines.last().toStdString();
      EXPECT_TRUE(lines.last().endsWith(expected)) << lines.last().toStdString();
    }
  }
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The flag is global, and StatusTextsFollowMainWindowLoaded counts on starting with it off.
  app::MainWindowLoaded = false;
}

// A command that found nothing selected where it looked says so in the words given there, in the
// status bar alone: no box and no error log line, whatever "showerrors" says, and not the refusal
// of the places it would write.
TEST_F(ReporterTest, NothingSelectedIsSaidWhereItWasFoundAndNowhereElse) {
  app::MainWindowLoaded = true;
  const QString locked = root.file("locked/");
  ASSERT_TRUE(QDir().mkpath(locked));
  ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
  for (const bool showErrors : {false, true}) {
    // The empty text stands for a place that gives no words of its own; the sentence then falls
    // back to a general hint.
    for (const QString& words : {modGeneral::noTracksSelected(), modGeneral::noViewShown(), QString()}) {
      SCOPED_TRACE(words.toStdString() + (showErrors ? " (showerrors on)" : " (showerrors off)"));
      app::settings.ShowErrorsEnabled = showErrors;
      dialogs.clear();
      const qsizetype logged = logLines().size();
      // The target lies in the folder without write permission, so looking at the file for a
      // reason, as other failures do, would give a different sentence.
      modGeneral::UserCommand command(QStringLiteral("Could not join them"), locked + QStringLiteral("j.mp3"));
      try {
        modGeneral::nothingSelected(words);
      } catch (...) {
        modGeneral::Report_Failure(QStringLiteral("Join"), QStringLiteral("modX"));
      }
      const QString expected =
          QStringLiteral("Could not join them: ") +
          (words.isEmpty() ? QStringLiteral("nothing is selected for it to work on. Select a view in the tree or tracks in "
                                            "the list, then try again")
                           : words) +
          u'.';
      EXPECT_EQ(command.sentence(), expected);
      EXPECT_EQ(window.status.value(1), expected);
      EXPECT_EQ(dialogs.prompts().size(), 0u);
      EXPECT_EQ(logLines().size(), logged);
    }
  }
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  app::MainWindowLoaded = false;
}

// Commands nest: the innermost running one hears the failure, and one that has ended hears none.
// The innermost command tells the failure in its own words; the commands it runs inside failed
// with it, and end on the same sentence.
TEST_F(ReporterTest, TheInnermostRunningCommandHearsTheFailure) {
  app::settings.ShowErrorsEnabled = false;
  modGeneral::UserCommand outer(QStringLiteral("Outer"));
  {
    modGeneral::UserCommand inner(QStringLiteral("Inner"));
    failWith(75);
    modGeneral::Report_Error("e");
    EXPECT_EQ(inner.sentence(), QStringLiteral("Inner: Path/File access error."));
    EXPECT_EQ(outer.sentence(), inner.sentence());
  }
  EXPECT_EQ(modGeneral::currentUserCommand(), &outer);
  // The error is still pending after the first report, so this second one reaches outer. It keeps
  // the sentence it took over from inner and does not replace it with one starting with "Outer".
  modGeneral::Report_Error("e");
  EXPECT_EQ(outer.sentence(), QStringLiteral("Inner: Path/File access error."));
  // The pending error is global and would otherwise still be there for the code that runs next.
  vb::Err().Clear();
}

TEST_F(ReporterTest, ShowsTheErrorAndLogsOneLine) {
  app::UserName = "bob";
  failWith(53);
  modGeneral::Report_Error("Error 53 (File not found) in procedure P of Module M");
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].title, "ERROR:");
  EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Critical);
  const QStringList lines = logLines();
  ASSERT_EQ(lines.size(), 1);
  // The line starts with the date in the short format of the system's locale, so the expected text
  // is built the same way instead of being written out.
  const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
  EXPECT_TRUE(lines[0].startsWith(today + ' ')) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith(" | bob | Error 53 (File not found) in procedure P of Module M")) << lines[0].toStdString();
}

TEST_F(ReporterTest, EleventhCountedErrorAsksAndNoEndsTheProgram) {
  // One captured error serves all the reports below, since reporting does not clear it.
  failWith(75);
  for (int i = 0; i < 10; ++i) modGeneral::Report_Error("e", true);
  EXPECT_EQ(dialogs.prompts().size(), 10u);
  dialogs.answer(ui::Answer::Yes);
  modGeneral::Report_Error("e", true);
  // Ten error boxes, then the warning at index 10 and, after Yes, the eleventh error box at index
  // 11, which makes 12.
  ASSERT_EQ(dialogs.prompts().size(), 12u);
  const Prompt& warning = dialogs.prompts()[10];
  EXPECT_EQ(warning.title, "Errors");
  EXPECT_EQ(warning.buttons, ui::Buttons::YesNo);
  EXPECT_TRUE(warning.text.startsWith("11 PATH/FILE ACCESS ERROR\r\n")) << warning.text.toStdString();
  EXPECT_TRUE(warning.text.endsWith("\r\nDo you still want to continue?"));
  EXPECT_FALSE(warning.text.contains("MDAC"));
  EXPECT_EQ(dialogs.prompts()[11].title, "ERROR:");

  dialogs.answer(ui::Answer::No);
  // Yes did not start the count again, so the next report asks at once. After No the log is closed
  // and the window is told to end the program.
  modGeneral::Report_Error("e", true);
  EXPECT_TRUE(window.ended);
  EXPECT_FALSE(modLog::IsOpen());
  EXPECT_EQ(dialogs.prompts().size(), 13u);  // no error box after giving up
}

TEST_F(ReporterTest, UncountedReportResetsTheCount) {
  failWith(75);
  for (int i = 0; i < 10; ++i) modGeneral::Report_Error("e", true);
  // Without the second argument the report is not counted and sets the count back to 0. The ten
  // that follow therefore stop at 10, one short of the warning: 10 + 1 + 10 = 21 boxes and nothing
  // else.
  modGeneral::Report_Error("plain");
  EXPECT_EQ(modGeneral::ConsecutiveErrorCount(), 0);
  for (int i = 0; i < 10; ++i) modGeneral::Report_Error("e", true);
  EXPECT_EQ(dialogs.prompts().size(), 21u);  // no warning among them
}

TEST_F(RootTest, MissingOrUnwritableLogFolderLeavesTheProgramRunning) {
  ScriptedDialogs dialogs;
  app::settings.ShowErrorsEnabled = true;
  modLog::OpenErrorLogFile();  // no logs/ folder
  EXPECT_FALSE(modLog::IsOpen());
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_TRUE(dialogs.prompts()[0].text.endsWith("in procedure OpenErrorLogFile of Module modLog"));
  // Writing without an open log is quietly ignored. The check after it also shows that the failed
  // opening left no error pending.
  modLog::Write_ErrorLog("ignored");
  EXPECT_EQ(vb::Err().Number, 0);
}

TEST_F(RootTest, StatusTextsFollowMainWindowLoaded) {
  RecordingWindow window;
  modGeneral::Set_StatusText("early");
  EXPECT_TRUE(window.status.isEmpty());
  app::MainWindowLoaded = true;
  // With no panel given, the text goes to panel 1.
  modGeneral::Set_StatusText("late");
  modGeneral::Set_StatusText("bob", 2);
  EXPECT_EQ(window.status[1], "late");
  EXPECT_EQ(window.status[2], "bob");
  modGeneral::Set_SplashStatus("Opening DB");
  EXPECT_EQ(window.splash, "Opening DB");
}

TEST_F(RootTest, ProgressBarRoundsHalvesToEven) {
  RecordingWindow window;
  app::MainWindowLoaded = true;
  // Exact halves show the rule: 1 of 8 is 12.5 and goes down to 12, while 3 of 8 is 37.5 and goes
  // up to 38. Rounding halves up would give 13 for the first.
  struct Row { qint64 value, maximum; int bar; const char* label; } rows[] = {
      {1, 3, 33, "33 %"}, {1, 8, 12, "12 %"}, {3, 8, 38, "38 %"}, {8, 8, 100, "100 %"}, {0, 5, 0, "0 %"},
  };
  for (const auto& r : rows) {
    // A new bar for each row, so visibility and maximum must come from this very call.
    FakeBar bar;
    modGeneral::Progress_Bar(r.value, r.maximum, bar);
    EXPECT_TRUE(bar.visible);
    EXPECT_EQ(bar.maximum, 100);
    EXPECT_EQ(bar.val, r.bar) << r.value << "/" << r.maximum;
    EXPECT_EQ(window.percent, r.label);
  }
  FakeBar untouched;
  window.percent.clear();
  // There is no percentage of a maximum of 0, so the call returns without touching the bar or the
  // label.
  modGeneral::Progress_Bar(1, 0, untouched);
  modGeneral::Progress_Bar(9, 8, untouched);  // above 100: the value stays
  EXPECT_EQ(untouched.val, -1);
  EXPECT_TRUE(window.percent.isEmpty());
}

TEST(General, TimeStringShowsMinutesAndSecondsOfTheHour) {
  // Whole hours are dropped: 3725 seconds are 1 hour, 2 minutes and 5 seconds and show as 02:05,
  // and 3600 shows as 00:00. Negative times show as 00:00 too.
  struct Row { qint64 seconds; const char* text; } rows[] = {
      {0, "00:00"}, {9, "00:09"}, {59, "00:59"}, {60, "01:00"}, {3599, "59:59"}, {3600, "00:00"}, {3725, "02:05"}, {-5, "00:00"},
  };
  for (const auto& r : rows) EXPECT_EQ(modGeneral::Get_TimeString(r.seconds), r.text) << r.seconds;
}

TEST(General, RandomNumbersStayInTheirBounds) {
  bool low = false, high = false;
  for (int i = 0; i < 5000; ++i) {
    // The upper bound comes first, and both bounds can be drawn. With 26 even chances, 5000 draws
    // practically cannot miss either end, so the check after the loop does not fail by bad luck.
    const int n = modGeneral::Get_RandomNumber(90, 65);
    ASSERT_GE(n, 65);
    ASSERT_LE(n, 90);
    low |= n == 65;
    high |= n == 90;
  }
  EXPECT_TRUE(low && high);
  EXPECT_EQ(modGeneral::Get_RandomNumber(1, 1), 1);
}

TEST_F(RootTest, RandomFileIsNewAndWellFormed) {
  const QString name = modGeneral::Get_randomFile(root.path(), "m3u", "p");
  // The folder goes in front of the prefix as it is, so it has to bring its own final slash. It is
  // escaped because a path may contain characters that mean something in a pattern.
  EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(root.path()) + "p[A-Z]{12}\\.m3u$").match(name).hasMatch());
}

TEST_F(RootTest, SaveDialogAsksBeforeOverwritingAFileWithContent) {
  ScriptedDialogs dialogs;
  const QString existing = root.write("old.m3u", "x");
  const QString empty = root.write("empty.m3u", "");
  dialogs.answerText(existing);
  dialogs.answer(ui::Answer::No);
  EXPECT_EQ(modGeneral::CDSave("Save", "Playlist|*.m3u", QString(), "old.m3u"), QString());
  // Prompt 0 is the file dialog itself, so the overwrite question is prompt 1. Answering No gives
  // the same empty result as cancelling the dialog.
  EXPECT_EQ(dialogs.prompts()[1].text, "Overwrite Existing File?\r\n\r\n" + existing);
  dialogs.answerText(existing);
  dialogs.answer(ui::Answer::Yes);
  EXPECT_EQ(modGeneral::CDSave("Save", "Playlist|*.m3u", QString(), "old.m3u"), existing);
  // An existing file of zero bytes is returned without a question, so no answer is scripted for
  // one.
  dialogs.answerText(empty);
  EXPECT_EQ(modGeneral::CDSave("Save", "Playlist|*.m3u", QString(), QString()), empty);
  dialogs.answerText(QString());
  EXPECT_EQ(modGeneral::CDOpen("Open", "All|*.*"), QString());
  // CDOpen was given no start folder, and the dialog opens at the program's root.
  EXPECT_EQ(dialogs.prompts().back().text, root.path());
}

TEST(General, VersionAndUserName) {
  EXPECT_EQ(modTreeview::Get_VersionString(false), QStringLiteral(" BUILD :  %1.%2.%3").arg(VEXO_VERSION_MAJOR).arg(VEXO_VERSION_MINOR).arg(VEXO_VERSION_PATCH));
  EXPECT_TRUE(modTreeview::Get_VersionString(true).contains(" Build Date: "));
  EXPECT_FALSE(modGeneral::Get_WindowsUserName().contains('\''));
  EXPECT_FALSE(modGeneral::IsInIDE());
}

TEST(Today, SystemDateUnlessFixed) {
  EXPECT_EQ(app::today(), QDate::currentDate());
  app::setTodayForTests(QDate(2003, 4, 5));
  EXPECT_EQ(app::today(), QDate(2003, 4, 5));
  // An invalid date lifts the fixed one. Without this, later code in the same process would go on
  // seeing 2003.
  app::setTodayForTests(QDate());
  EXPECT_EQ(app::today(), QDate::currentDate());
}

// A loop calling once per file lets pending events run, at most once per interval.
TEST(HandlePendingEvents, RunsEventsAtMostOncePerInterval) {
  int ran = 0;
  // An earlier call may have been made just before this test, so the interval has to run out
  // first; the 5 ms more are a margin.
  QThread::msleep(app::kEventsIntervalMs + 5);
  QTimer::singleShot(0, [&] { ++ran; });
  app::handlePendingEvents();
  EXPECT_EQ(ran, 1);
  QTimer::singleShot(0, [&] { ++ran; });
  app::handlePendingEvents();  // at once again: left for later
  EXPECT_EQ(ran, 1);
  QThread::msleep(app::kEventsIntervalMs + 5);
  // Runs the timer left over from the call above. Its lambda refers to the local ran, so it should
  // not stay queued beyond the end of the test.
  app::handlePendingEvents();
  EXPECT_EQ(ran, 2);
}
