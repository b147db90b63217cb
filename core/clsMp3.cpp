/*
 * Encodes by launching the external program as a child process, polling it to its end and keeping
 * its exit code. MP3Encode needs both file names set first and reports only whether the encoder
 * started; the encoder's own verdict is read from ExitCode afterwards. One process object is held
 * at a time, so a new start or the destructor kills a child still running.
 */
#include "core/clsMp3.h"

#include "core/AppGlobals.h"
#include "core/DataFolder.h"
#include "platform/base/VbError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

clsMp3::clsMp3() = default;
clsMp3::~clsMp3() { EndApp(); }

bool clsMp3::StartApp(const QString& program, const QStringList& arguments) {
  EndApp();
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::ForwardedChannels);
  process_->start(program, arguments);
  return process_->waitForStarted();
}

void clsMp3::EndApp() {
  if (process_ && process_->state() != QProcess::NotRunning) {
    process_->kill();
    process_->waitForFinished();
  }
}

void clsMp3::WaitForAppToEnd() {
  if (!process_) return;
  // A wait that runs out after 700 ms returns false, which gives pending events a turn before the
  // next wait.
  while (process_->state() != QProcess::NotRunning && !process_->waitForFinished(700))
    QCoreApplication::processEvents();
  exitCode_ = process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
}

void clsMp3::KeepFormOnTop(QWidget*, bool) {}

int clsMp3::MP3Encode(QWidget* form) {
  if (src_.isEmpty()) return 2;
  if (dest_.isEmpty()) return 3;
  // Reset first, so a failed start cannot leave the previous run's code behind.
  exitCode_ = -1;
  KeepFormOnTop(form, true);
  const QString encoder = EncoderPath();
  // Split at blanks, "-b 128 " becomes "-b" and "128"; the file names are added whole, so blanks
  // inside them survive.
  QStringList arguments = switches_.trimmed().split(u' ', Qt::SkipEmptyParts);
  arguments << src_ << dest_;
  const bool started = !encoder.isEmpty() && StartApp(encoder, arguments);
  if (started) WaitForAppToEnd();
  KeepFormOnTop(form, false);
  return started ? 0 : 4;
}

void clsMp3::SrcFilename(const QString& value) {
  if (value.isEmpty()) vb::raise(ErrInvalidSource, QStringLiteral("Class MP3 - Invalid Source Filename!"));
  src_ = value;
}

void clsMp3::DestFilename(const QString& value) {
  if (value.isEmpty()) vb::raise(ErrInvalidDestination, QStringLiteral("Class MP3 Invalid Destination Filename!."));
  dest_ = value;
}

void clsMp3::MP3Switches(const QString& value) { switches_ = value.endsWith(u' ') ? value : value + u' '; }

QString clsMp3::EncoderPath() {
  const QFileInfo beside(app::programFile(QStringLiteral("lame")));
  if (beside.isFile() && beside.isExecutable()) return beside.absoluteFilePath();
  return QStandardPaths::findExecutable(QStringLiteral("lame"));
}
