/*
 * Carries a failure from the place that raises it to the text that reports it. raise throws a
 * VbError, a catch block turns the exception in flight into the one record behind Err(), and
 * errorText words that record. Capturing must therefore come before wording, and clearing after
 * it. reportFailure runs this sequence itself only when no reporter is installed.
 */
#include "platform/base/VbError.h"

#include <QtGlobal>

#include <new>

namespace vb {

QString standardDescription(int number) {
  switch (number) {
    case 3: return QStringLiteral("Return without GoSub");
    case ErrIllegalCall: return QStringLiteral("Invalid procedure call or argument");
    case ErrOverflow: return QStringLiteral("Overflow");
    case ErrOutOfMemory: return QStringLiteral("Out of memory");
    case ErrSubscript: return QStringLiteral("Subscript out of range");
    case ErrDivisionByZero: return QStringLiteral("Division by zero");
    case ErrTypeMismatch: return QStringLiteral("Type mismatch");
    case ErrBadFileNameOrNumber: return QStringLiteral("Bad file name or number");
    case ErrFileNotFound: return QStringLiteral("File not found");
    case ErrBadFileMode: return QStringLiteral("Bad file mode");
    case ErrFileAlreadyOpen: return QStringLiteral("File already open");
    case 57: return QStringLiteral("Device I/O error");
    case ErrFileExists: return QStringLiteral("File already exists");
    case ErrDiskFull: return QStringLiteral("Disk full");
    case ErrInputPastEnd: return QStringLiteral("Input past end of file");
    case 68: return QStringLiteral("Device unavailable");
    case ErrPermissionDenied: return QStringLiteral("Permission denied");
    case 71: return QStringLiteral("Disk not ready");
    case ErrPathFileAccess: return QStringLiteral("Path/File access error");
    case ErrPathNotFound: return QStringLiteral("Path not found");
    case ErrObjectNotSet: return QStringLiteral("Object variable or With block variable not set");
    case ErrInvalidNull: return QStringLiteral("Invalid use of Null");
    case ErrNoCurrentRecord: return QStringLiteral("No current record.");
    default: return QString();
  }
}

// The number is sorted first, then the description decides. Number 91 with its standard words is a
// program failure, 6 with a text of the caller's own is not, and 53 is not whatever its text.
bool isProgramStateFailure(int number, const QString& description) {
  // An exception of the code carries the code's own words, whatever they are.
  if (number == 51) return true;
  QString standard;
  switch (number) {
    case ErrIllegalCall:
    case ErrOverflow:
    case ErrSubscript:
    case ErrDivisionByZero:
    case ErrTypeMismatch:
    case ErrObjectNotSet:
    case ErrInvalidNull:
    case ErrNoCurrentRecord: standard = standardDescription(number); break;
    // The database layer's words for a record or object the code expected.
    case 3020: standard = QStringLiteral("Update or CancelUpdate without AddNew or Edit."); break;
    case 3265: standard = QStringLiteral("Item not found in this collection."); break;
    case 3420: standard = QStringLiteral("Object invalid or no longer set."); break;
    default: return false;
  }
  // The generic text counts too, because a VbError raised without a description for 3020, 3265 or
  // 3420 carries it: standardDescription knows none of these.
  return description.isEmpty() || description == standard ||
         description == QLatin1String("Application-defined or object-defined error");
}

VbError::VbError(int number, QString description, QString source)
    : number_(number),
      description_(description.isEmpty() ? standardDescription(number) : std::move(description)),
      source_(std::move(source)) {
  // Reached when the caller gave no text and the number has no standard one, so a VbError never
  // has an empty description.
  if (description_.isEmpty()) description_ = QStringLiteral("Application-defined or object-defined error");
  // Built once here so that what() can return a pointer into the object without allocating. The
  // number is filled in first, so a "%1" inside the description stays as it is.
  what_ = QStringLiteral("Error %1 (%2)").arg(number_).arg(description_).toStdString();
}

void raise(int number, const QString& description, const QString& source) {
  throw VbError(number, description, source);
}

// Made at the first call and shared by the whole process; the next capture overwrites what it
// holds.
ErrObject& Err() {
  static ErrObject err;
  return err;
}

void captureCurrentException() {
  ErrObject& err = Err();
  try {
    // Rethrows the current exception to sort it by type. With none in flight this ends the program
    // through std::terminate. VbError and bad_alloc must be caught before std::exception, their
    // common base.
    throw;
  } catch (const VbError& e) {
    err.Number = e.number();
    err.Description = e.description();
    err.Source = e.source();
  } catch (const std::bad_alloc&) {
    err.Number = ErrOutOfMemory;
    err.Description = standardDescription(ErrOutOfMemory);
  } catch (const std::exception& e) {
    err.Number = 51;  // internal error
    err.Description = QString::fromLocal8Bit(e.what());
  } catch (...) {
    // The same number as for other exceptions of the code, which isProgramStateFailure accepts
    // with any description.
    err.Number = 51;
    err.Description = QStringLiteral("Internal error");
  }
}

// Reads the pending record, so it must run before Clear(). With 53 pending, procedure Load and
// owner Main give "Error 53 (File not found) in procedure Load of Module Main".
QString errorText(const QString& procedure, const QString& owner, bool isForm) {
  const ErrObject& err = Err();
  return QStringLiteral("Error ") + QString::number(err.Number) + QStringLiteral(" (") + err.Description +
         QStringLiteral(") in procedure ") + procedure + (isForm ? QStringLiteral(" of Form ") : QStringLiteral(" of Module ")) +
         owner;
}

namespace {
FailureReporter failureReporter = nullptr;
}

void setFailureReporter(FailureReporter reporter) { failureReporter = reporter; }

void reportFailure(const QString& procedure, const QString& owner) {
  // The exception is still in flight when the reporter runs, and Err() has not been filled from
  // it: capturing and clearing are left to the reporter.
  if (failureReporter) {
    failureReporter(procedure, owner);
    return;
  }
  captureCurrentException();
  // The text goes in as an argument, not as the format, so a percent sign in a description is
  // printed as it is.
  qWarning("%s", qPrintable(errorText(procedure, owner)));
  Err().Clear();
}

}  // namespace vb
