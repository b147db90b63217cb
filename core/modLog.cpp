/*
 * Keeps the process's one handle on the error log and turns a failed open into a sentence for the
 * user. OpenErrorLogFile has to run before the writers: they test only the handle, so without an
 * open log a write answers false instead of raising. Handle and sentence live in function-local
 * statics, created on first use and shared by the functions below.
 */
#include "core/modLog.h"

#include "core/AppGlobals.h"
#include "core/modGeneral.h"
#include "platform/base/FileWrite.h"
#include "platform/base/VbError.h"

#include <QFile>
#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace modLog {

namespace {
std::unique_ptr<QFile>& logFile() {
  static std::unique_ptr<QFile> f;
  return f;
}
QString& openFailure() {
  static QString why;
  return why;
}
}  // namespace

void OpenErrorLogFile(bool report) {
  openFailure().clear();
  const QString path = app::RootFolder + QStringLiteral("logs/errorlog.txt");
  try {
    // Opened by the system itself, so that the reason it gives ("Permission denied", "Read-only
    // file system", "No such file or directory") is the one told.
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL lets this open succeed only when it created the file itself, so base::madeFile hears
    // of new files only; an existing log takes the second open.
    int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) base::madeFile(path);
    else if (errno == EEXIST) fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
      // Copied at once, because the calls below may overwrite errno.
      const int err = errno;
      openFailure() = QStringLiteral("The error log ") + path + QStringLiteral(" cannot be written (") +
                      base::errnoText(err) + QStringLiteral("): nothing is logged in this run.");
      vb::raise(err == EACCES || err == EPERM || err == EROFS ? vb::ErrPermissionDenied : vb::ErrPathNotFound,
                base::errnoText(err) + QStringLiteral(": ") + path);
    }
    auto f = std::make_unique<QFile>();
    // Until this succeeds the descriptor belongs to this function, hence the close by hand;
    // afterwards the QFile closes it.
    if (!f->open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      vb::raise(vb::ErrPathFileAccess, f->errorString() + QStringLiteral(": ") + path);
    }
    // Replaced only on success, so a failed reopening leaves an earlier log in use.
    logFile() = std::move(f);
  } catch (...) {
    vb::captureCurrentException();
    if (report) modGeneral::Report_Error(vb::errorText(QStringLiteral("OpenErrorLogFile"), QStringLiteral("modLog")));
    vb::Err().Clear();
  }
}

QString OpenFailure() { return openFailure(); }

bool Write_ErrorLog(const QString& text) {
  auto& f = logFile();
  if (!f || !f->isOpen()) return false;
  // The size compared is in UTF-8 bytes, not characters: "é" makes 4 bytes with the line end.
  const QByteArray line = text.toUtf8() + "\r\n";
  return f->write(line) == line.size() && f->flush();
}

void CloseErrorLogFile() { logFile().reset(); }

bool IsOpen() { return logFile() && logFile()->isOpen(); }

}  // namespace modLog
