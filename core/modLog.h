#pragma once
// The error log "logs/errorlog.txt": opened once at start-up, appended to, closed at the end.

#include <QString>

namespace modLog {

void OpenErrorLogFile();
// Appends one line; ignored when the log is not open. True when the line reached the file.
bool Write_ErrorLog(const QString& text);
void CloseErrorLogFile();
bool IsOpen();

}  // namespace modLog
