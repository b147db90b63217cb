#pragma once
// Reads vexo2's XML library backup into memory: the element children of every
// "mytable/record", by position, with their names and texts. The whole document is read before
// anything is written, so a document that is not well formed writes nothing.

#include <QString>
#include <QStringList>
#include <QVector>

namespace backfill {

struct BackupRecord {
  QStringList names;  // the children's element names, in document order
  QStringList texts;  // their texts, entities decoded once by the parser
};

struct BackupDocument {
  bool wellFormed = true;
  // Why the document could not be read, its line (from 1; 0 when the file could not be opened)
  // and that line of the file as text.
  QString reason;
  qint64 line = 0;
  QString sourceText;
  // The records under the root, empty when the root element is not "mytable".
  QVector<BackupRecord> records;
};

BackupDocument readBackup(const QString& path);

// The text of the parse error's box: the reason, CR LF, CR LF, "LINE: ", the line, two blanks
// and the line's text.
QString parseErrorText(const BackupDocument& document);

}  // namespace backfill
