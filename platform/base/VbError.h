#pragma once
// The failure type every layer of the suite raises: a VB-style number and description,
// so that a procedure's failure block can build the program's error text from it.

#include <QString>
#include <exception>
#include <string>

namespace vb {

// The numbers callers test for.
enum ErrNo : int {
  ErrNone = 0,
  ErrIllegalCall = 5,
  ErrOverflow = 6,
  ErrOutOfMemory = 7,
  ErrSubscript = 9,
  ErrDivisionByZero = 11,
  ErrTypeMismatch = 13,
  ErrBadFileNameOrNumber = 52,
  ErrFileNotFound = 53,
  ErrBadFileMode = 54,
  ErrFileAlreadyOpen = 55,
  ErrFileExists = 58,
  ErrDiskFull = 61,
  ErrInputPastEnd = 62,
  ErrPermissionDenied = 70,
  ErrPathFileAccess = 75,
  ErrPathNotFound = 76,
  ErrObjectNotSet = 91,
  ErrInvalidNull = 94,
  ErrNoCurrentRecord = 3021,
};

// The standard description of a number ("File not found" for 53); empty when unknown.
QString standardDescription(int number);

// True for a failure told in the words of the program's own state, not of the user's world: an
// object or record the code expected and did not find ("Object variable or With block variable
// not set", "No current record."), an index or a value out of its range, an exception of the
// code. Such words mean nothing to a user: a command told of it tells a fault of the code, and
// the error log keeps the words. A description the code wrote for the user ("Tag too large for
// its format") is the user's, whatever its number.
bool isProgramStateFailure(int number, const QString& description);

class VbError : public std::exception {
public:
  VbError(int number, QString description = QString(), QString source = QString());

  int number() const noexcept { return number_; }
  const QString& description() const noexcept { return description_; }
  const QString& source() const noexcept { return source_; }
  const char* what() const noexcept override { return what_.c_str(); }

private:
  int number_;
  QString description_;
  QString source_;
  std::string what_;
};

[[noreturn]] void raise(int number, const QString& description = QString(), const QString& source = QString());

// The pending failure, as a procedure's failure block sees it. Number 0 means none.
struct ErrObject {
  int Number = 0;
  QString Description;
  QString Source;
  void Clear() { Number = 0; Description.clear(); Source.clear(); }
};

ErrObject& Err();

// Converts the exception in flight (call only inside a catch block) into Err().
void captureCurrentException();

// "Error N (description) in procedure P of Module M" (or "of Form M" when isForm).
QString errorText(const QString& procedure, const QString& owner, bool isForm = false);

// The failure block of a platform piece that cannot raise (call only inside a catch block): the
// failure goes to the program's error reporter, which core installs, so the platform links
// nothing above it. Without a reporter the error text goes to the warning log.
using FailureReporter = void (*)(const QString& procedure, const QString& owner);
void setFailureReporter(FailureReporter reporter);
void reportFailure(const QString& procedure, const QString& owner);

}  // namespace vb
