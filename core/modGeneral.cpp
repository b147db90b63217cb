#include "core/modGeneral.h"
#include "core/ToldFailures.h"
#include "core/RandomPicks.h"

#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modIni.h"
#include "core/modLog.h"
#include "platform/base/Dialogs.h"
#include "platform/base/FileWrite.h"
#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"
#include "platform/system/ShellFileOperation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QTime>
#include <cerrno>
#include <cmath>
#include <iterator>
#include <vector>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace modGeneral {

namespace {
int errorCount = 0;
QString lastErrorDescription;

const char* const kDefaultWebsite = "https://vexo.sourceforge.io";

QString nothingSelectedWords() {
  return QStringLiteral("nothing is selected for it to work on. Select a view in the tree or tracks in the list, then "
                        "try again");
}

// What a command told of a fault of the code says: what it is, and where its details are.
QString codeFault() {
  return QStringLiteral("an unexpected fault of ") + ProgramTitle() +
         QStringLiteral(" stopped it (the error log has the details)");
}

QString crlf() { return QStringLiteral("\r\n"); }

ErrorReporter& installedReporter() {
  static ErrorReporter reporter;
  return reporter;
}

QString websiteAddress() {
  const QString site = modIni::GetINI(QStringLiteral("options"), QStringLiteral("website"));
  return site.isEmpty() ? QString::fromLatin1(kDefaultWebsite) : site;
}
}  // namespace

QString ProgramTitle() {
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("vexo2") : name;
}

void setErrorReporter(ErrorReporter reporter) { installedReporter() = std::move(reporter); }

QString DefaultWebsite() { return QString::fromLatin1(kDefaultWebsite); }

void Report_Error(const QString& text, bool count) {
  const vb::ErrObject& err = vb::Err();
  // A failure of a command the user started is told where the user looks, whoever shows boxes.
  QString logged = text;
  if (err.Number != 0) {
    if (UserCommand* command = currentUserCommand()) {
      const QString sentence = command->fail(err.Number, err.Description);
      Set_StatusText(sentence);
      // Nothing selected is no error: the sentence says what to select, and that is all.
      if (err.Number == ErrNothingSelected) return;
      logged += QStringLiteral(" - ") + sentence;
    }
  }
  if (const ErrorReporter& reporter = installedReporter()) {
    // A program with a box of its own logs the failure all the same, and a command the user
    // started tells it there in its one sentence.
    if (err.Number != 0) logError(logged);
    const QString sentence = failedCommandSentence();
    reporter(sentence.isEmpty() ? text : sentence, count);
    return;
  }
  if (err.Number == 0) return;
  // The log keeps every failure; "showerrors" decides only whether a box shows it.
  if (!app::settings.ShowErrorsEnabled) {
    logError(logged);
    return;
  }

  if (!count) {
    errorCount = 0;
    lastErrorDescription.clear();
  } else {
    ++errorCount;
    lastErrorDescription = err.Description;
    if (errorCount > 10) {
      const QString warning =
          QString::number(errorCount) + u' ' + lastErrorDescription.toUpper() + crlf() +
          QStringLiteral(" Consecutive errors have been detected.  Please check that the music folders and the "
                         "library database can be read and written.  ") +
          crlf() + QStringLiteral("For Further Technical support please visit the Vexo Website. ") + crlf() + crlf() +
          crlf() + u' ' + websiteAddress() + crlf() + QStringLiteral("Do you still want to continue?");
      if (ui::dialogs().message(warning, QStringLiteral("Errors"), ui::Buttons::YesNo, ui::Icon::Warning) ==
          ui::Answer::No) {
        modLog::CloseErrorLogFile();
        app::hooks().unloadAndEnd();
        return;
      }
    }
  }

  ui::dialogs().message(text, QStringLiteral("ERROR:"), ui::Buttons::OK, ui::Icon::Critical);
  logError(logged);
}

namespace {
UserCommand*& innermostCommand() {
  static UserCommand* command = nullptr;
  return command;
}
}  // namespace

UserCommand::UserCommand(QString what, QString file) : UserCommand(std::move(what), QStringList{std::move(file)}) {}

UserCommand::UserCommand(QString what, QStringList files)
    : what_(std::move(what)), files_(std::move(files)), outer_(innermostCommand()) {
  files_.removeAll(QString());
  innermostCommand() = this;
}

UserCommand::~UserCommand() {
  innermostCommand() = outer_;
  // Whatever the command said after its failure (a count, "Done"), the status bar ends on it.
  if (failed()) Set_StatusText(sentence_);
}

QString UserCommand::fail(int number, const QString& description) {
  // The first failure is the one the status bar keeps: later ones follow from it.
  if (!sentence_.isEmpty()) return sentence_;
  QString reason;
  // Nothing selected was found so where the command looked for it: that is the reason, whatever
  // its places would take.
  if (number == ErrNothingSelected) reason = description.isEmpty() ? nothingSelectedWords() : description;
  for (const QString& file : std::as_const(files_)) {
    if (!reason.isEmpty()) break;
    if (const QString refusal = writeRefusal(file); !refusal.isEmpty()) {
      reason = file + QStringLiteral(": ") + refusal;
      break;
    }
  }
  // Words of the program's own state are a fault of the code: told as one, never as something
  // the user should do, and never in those words (the error log keeps them).
  if (reason.isEmpty() && vb::isProgramStateFailure(number, description)) reason = codeFault();
  if (reason.isEmpty()) reason = description.isEmpty() ? vb::standardDescription(number) : description;
  if (reason.isEmpty()) reason = QStringLiteral("Error ") + QString::number(number);
  while (reason.endsWith(u'.')) reason.chop(1);
  reason_ = reason;
  sentence_ = what_ + QStringLiteral(": ") + reason + u'.';
  // The commands this one runs inside failed with it: each ends on the same sentence and shows
  // what is stored.
  for (UserCommand* outer = outer_; outer && outer->sentence_.isEmpty(); outer = outer->outer_)
    outer->sentence_ = sentence_;
  return sentence_;
}

UserCommand* currentUserCommand() { return innermostCommand(); }

void nothingSelected(const QString& words) {
  vb::raise(ErrNothingSelected, words.isEmpty() ? nothingSelectedWords() : words);
}

QString noTracksSelected() {
  return QStringLiteral("no tracks are selected. Select the tracks in the list, then try again");
}

QString noViewShown() { return QStringLiteral("no view is shown. Select a view in the tree, then try again"); }

void unusableValue(const QString& file, const QString& section, const QString& key, const QString& value,
                   const QString& need) {
  vb::raise(vb::ErrTypeMismatch, QStringLiteral("%1: [%2] %3=%4 is not %5").arg(file, section, key, value, need), file);
}

QString failedCommandSentence() {
  const UserCommand* command = currentUserCommand();
  return command && command->failed() ? command->sentence() : QString();
}

QString writeRefusal(const QString& file) {
  if (file.isEmpty()) return {};
  const QFileInfo info(file);
  // A file that is there is refused by its own permissions or disk; one not made yet, and one
  // on a disk that takes nothing, by its folder.
  if (info.exists() && !info.isDir() && ::access(QFile::encodeName(file).constData(), W_OK) != 0) {
    const int err = errno;
    if (err != ENOENT && err != ENOTDIR) return base::errnoText(err);
  }
  const int err = modFileFunctions::folderWriteError(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
  return err == 0 ? QString() : base::errnoText(err);
}

void logError(const QString& text) {
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale = QLocale::system();
  modLog::Write_ErrorLog(locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
                         locale.toString(now.time(), QLocale::ShortFormat) + QStringLiteral(" | ") + app::UserName +
                         QStringLiteral(" | ") + text);
}

namespace {
// A job's failure: in a box, in the log, and in the status bar; while a command the user started
// runs, as that command's sentence with the reason (description), which it learns of.
void tellJob(const QString& text, const QString& status, const QString& description, ui::Icon icon) {
  UserCommand* command = currentUserCommand();
  if (command && !description.isEmpty()) {
    const QString sentence = command->fail(vb::ErrPathFileAccess, description);
    Set_StatusText(sentence);
    logError(text + QStringLiteral(" - ") + sentence);
  } else {
    Set_StatusText(status);
    logError(text);
  }
  ui::msgBox(text, QString(), icon);
}
}  // namespace

void tellJobFailure(const QString& text, const QString& status, ui::Icon icon) { tellJob(text, status, QString(), icon); }

void tellJobFailure(const QString& lead, const QString& status, const QString& procedure, const QString& owner,
                    bool isForm) {
  vb::captureCurrentException();
  const vb::ErrObject& err = vb::Err();
  const QString description = err.Description.isEmpty() ? vb::standardDescription(err.Number) : err.Description;
  const QString text = lead + QStringLiteral("\r\n\r\n") + vb::errorText(procedure, owner, isForm);
  vb::Err().Clear();
  tellJob(text, status, description, ui::Icon::Critical);
}

void Report_Refusal(const QString& text, const QString& description, int error, const QString& file) {
  vb::ErrObject& err = vb::Err();
  err.Number = error == ENOSPC ? vb::ErrDiskFull : error == ENOENT ? vb::ErrFileNotFound : vb::ErrPathFileAccess;
  err.Description = description;
  err.Source = file;
  Report_Error(text + QStringLiteral(" (") + description + u')', true);
  err.Clear();
}

void Report_Refusal(const QString& text, const QString& file, int error) {
  Report_Refusal(text, file + QStringLiteral(": ") + base::errnoText(error), error, file);
}

void Report_Failure(const QString& procedure, const QString& owner, bool isForm, bool count) {
  vb::captureCurrentException();
  Report_Error(vb::errorText(procedure, owner, isForm), count);
  vb::Err().Clear();
}

void Report_FileFailure(const QString& file, const QString& procedure, const QString& owner, bool isForm) {
  vb::captureCurrentException();
  vb::ErrObject& err = vb::Err();
  if (err.Description.isEmpty()) err.Description = vb::standardDescription(err.Number);
  if (!file.isEmpty() && !err.Description.contains(file)) err.Description = file + QStringLiteral(": ") + err.Description;
  Report_Error(vb::errorText(procedure, owner, isForm));
  err.Clear();
}

void tellCommandFailure(const QString& description) {
  UserCommand* command = currentUserCommand();
  if (!command) {
    logError(description);
    return;
  }
  const QString sentence = command->fail(vb::ErrPathFileAccess, description);
  Set_StatusText(sentence);
  logError(description + QStringLiteral(" - ") + sentence);
}

namespace {
// A file operation's failure, which its own box showed, is logged and told as the command's.
const bool fileOperationsTellHere = (fileops::setFailureListener([](const QString& text, int) {
                                       tellCommandFailure(text);
                                     }),
                                     true);

// The platform's failure blocks report through the program's reporter.
const bool platformReportsHere = (vb::setFailureReporter([](const QString& procedure, const QString& owner) {
                                    Report_Failure(procedure, owner);
                                  }),
                                  true);
}  // namespace

void tellWriteFailure(const QString& path, const QString& reason) {
  // A reason the writer did not give is the one the system gives for the place.
  const QString why = reason.isEmpty() ? writeRefusal(path) : reason;
  tellJob(QStringLiteral("Could not write the file:\r\n") + path + QStringLiteral("\r\n\r\n") + why,
          QStringLiteral("Could not write ") + path + (why.isEmpty() ? QString() : QStringLiteral(": ") + why),
          why.isEmpty() ? QString() : path + QStringLiteral(": ") + why, ui::Icon::Critical);
}

void showPendingError(const QString& text, const QString& title) {
  if (vb::Err().Number == 0) return;
  ui::dialogs().message(text, title, ui::Buttons::OK, ui::Icon::Critical);
}

int ConsecutiveErrorCount() { return errorCount; }

void ResetErrorCount() {
  errorCount = 0;
  lastErrorDescription.clear();
}

void Set_StatusText(const QString& text, int panel) {
  if (app::MainWindowLoaded) app::hooks().setStatusText(panel, text);
}

void Set_SplashStatus(const QString& text) {
  app::hooks().setSplashStatus(text);
  // Called once per file by some loops: events run at most every few milliseconds.
  app::handlePendingEvents();
}

void Progress_Bar(qint64 value, qint64 maximum, app::ProgressTarget& bar) {
  // A maximum of 0 has no percentage: leave the bar as it is.
  if (maximum == 0) return;
  if (!bar.isVisible()) bar.setVisible(true);
  bar.setMaximum(100);
  const double p = vb::roundHalfEven(static_cast<double>(value) / static_cast<double>(maximum) * 100.0);
  if (p > 100 || std::isnan(p)) return;
  if (p >= 0) {
    bar.setValue(static_cast<int>(p));
    if (app::MainWindowLoaded) app::hooks().showPercent(QString::number(static_cast<int>(p)) + QStringLiteral(" %"));
  }
  QCoreApplication::processEvents();
}

QString Get_WindowsUserName() {
  QString name;
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) name = QString::fromLocal8Bit(pw->pw_name);
  if (name.isEmpty()) name = qEnvironmentVariable("USER");
  name.remove(u'\'');
  // A uid the system has no name for (a container run with an arbitrary uid) still needs one:
  // it names the user's tables and playlist folder. The uid gives the same one at every start.
  if (name.isEmpty()) name = QStringLiteral("user") + QString::number(geteuid());
  return name;
}

QString normaliseUserName(const QString& name) {
  QString out = name;
  out.replace(u' ', u'_');
  out.remove(u'\'');
  for (QChar& c : out) {
    const bool plain = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
    if (!plain) c = u'_';
  }
  return out;
}

QString CDOpen(const QString& title, const QString& filter, const QString& startFolder) {
  try {
    return ui::dialogs().openFile(title, filter, startFolder.isEmpty() ? app::RootFolder : startFolder);
  } catch (...) {
    Report_Failure(QStringLiteral("CDOpen"), QStringLiteral("modGeneral"));
    return {};
  }
}

QString CDSave(const QString& title, const QString& filter, const QString& startFolder, const QString& fileName) {
  try {
    const QString chosen =
        ui::dialogs().saveFile(title, filter, startFolder.isEmpty() ? app::RootFolder : startFolder, fileName);
    if (chosen.isEmpty() || !modFileFunctions::FileExists(chosen)) return chosen;
    const bool overwrite =
        ui::dialogs().message(QStringLiteral("Overwrite Existing File?") + crlf() + crlf() + chosen, ProgramTitle(),
                              ui::Buttons::YesNo, ui::Icon::Warning) == ui::Answer::Yes;
    return overwrite ? chosen : QString();
  } catch (...) {
    Report_Failure(QStringLiteral("CDSave"), QStringLiteral("modGeneral"));
    return {};
  }
}

QString Get_randomFile(const QString& folder, const QString& extension, const QString& prefix) {
  try {
    QString candidate;
    do {
      QString letters;
      for (int i = 0; i < 12; ++i) letters += QChar(Get_RandomNumber(90, 65));
      candidate = folder + prefix + letters + u'.' + extension;
    } while (modFileFunctions::FileExists(candidate));
    return candidate;
  } catch (...) {
    Report_Failure(QStringLiteral("Get_randomFile"), QStringLiteral("modGeneral"));
    return {};
  }
}

namespace {

// A whole number from lower to upper out of a draw r in [0, 1).
int scaledDraw(double r, int upper, int lower) {
  const int n = static_cast<int>(std::floor((upper - lower + 1) * r + lower));
  return n > upper && upper >= lower ? upper : n;
}

}  // namespace

int Get_RandomNumber(int upper, int lower) {
  // One generator for the run, seeded once; draws never repeat a sequence.
  return scaledDraw(QRandomGenerator::global()->generateDouble(), upper, lower);
}

std::optional<QVector<int>> Get_RandomPicks(int hi, int lo, int count, bool distinct) {
  if (count < 0 || qint64(count) > qint64(hi) - lo + 2) return std::nullopt;
  std::vector<int> pool;
  if (hi >= lo) {
    pool.resize(size_t(qint64(hi) - lo + 1));
    for (size_t i = 0; i < pool.size(); ++i) pool[i] = lo + int(i);
  }
  QVector<int> picks(count);
  int* out = picks.data();
  // The draws of Get_RandomNumber from the same generator, taken a block at a time: the shared
  // generator is locked once a block rather than once a draw.
  quint64 block[1024];
  size_t used = std::size(block);
  for (int e = 0; e < count; ++e) {
    if (pool.empty()) return std::nullopt;
    if (used == std::size(block)) {
      QRandomGenerator::global()->fillRange(block);
      used = 0;
    }
    // generateDouble's mapping: the top 53 bits over 2^53.
    const double r = double(block[used++] >> 11) / double(quint64(1) << 53);
    const int k = scaledDraw(r, int(pool.size()), 1);
    out[e] = pool[k - 1];
    if (distinct) {
      // The pool's order does not matter to a uniform draw: the last value takes the drawn
      // one's place, so a pick leaves the pool in constant time.
      pool[k - 1] = pool.back();
      pool.pop_back();
    }
  }
  return picks;
}

QString Get_TimeString(qint64 seconds) {
  const qint64 r = seconds % 3600;
  const qint64 m = r / 60;
  const qint64 s = r % 60;
  auto two = [](qint64 v) {
    if (v >= 10) return QString::number(v);
    if (v >= 1) return QStringLiteral("0") + QString::number(v);
    return QStringLiteral("00");
  };
  return two(m) + u':' + two(s);
}

bool IsInIDE() { return false; }

QString Clean_FileName(const QString& text) {
  QString cleaned = text;
  cleaned.remove(QChar(0));
  return vb::Trim(cleaned);
}

}  // namespace modGeneral

namespace modTreeview {

QString Get_VersionString(bool withDate) {
  QString text = QStringLiteral(" BUILD :  %1.%2.%3").arg(VEXO_VERSION_MAJOR).arg(VEXO_VERSION_MINOR).arg(VEXO_VERSION_PATCH);
  if (withDate) {
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    if (exe.exists()) {
      const QLocale locale = QLocale::system();
      const QDateTime when = exe.lastModified();
      text += QStringLiteral(" Build Date: ") + locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
              locale.toString(when.time(), QLocale::ShortFormat);
    }
  }
  return text;
}

}  // namespace modTreeview
