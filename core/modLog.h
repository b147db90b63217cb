#pragma once
// The error log "logs/errorlog.txt": opened once at start-up, appended to, closed at the end.

#include <QString>

namespace modLog {

// A log that cannot be opened is reported (a box with "showerrors" on) with the system's reason;
// with report false only OpenFailure says so.
void OpenErrorLogFile(bool report = true);
// Why the last OpenErrorLogFile could not open the log, as a sentence for the user, with the
// system's reason; empty when it opened.
QString OpenFailure();
// Appends one line; ignored when the log is not open. True when the line reached the file.
bool Write_ErrorLog(const QString& text);
void CloseErrorLogFile();
bool IsOpen();

}  // namespace modLog
