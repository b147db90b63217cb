#include "backfill/BackupReader.h"

#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace backfill {

namespace {

// Line `line` (from 1) of the file, without its line break, decoded as the document declares.
QString sourceLine(const QString& path, qint64 line, const QString& encoding) {
  QFile file(path);
  if (line < 1 || !file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes;
  for (qint64 n = 1; n <= line && !file.atEnd(); ++n) bytes = file.readLine();
  while (bytes.endsWith('\n') || bytes.endsWith('\r')) bytes.chop(1);
  const QByteArray name = encoding.isEmpty() ? QByteArray("UTF-8") : encoding.toLatin1();
  QStringDecoder decoder(name.constData());
  if (!decoder.isValid()) return QString::fromLatin1(bytes);
  return decoder(bytes);
}

// The text of the element the reader stands on, with the text of any elements inside it, as
// readElementText(IncludeChildElements) gives it, but without recursion: a hostile backup may
// nest elements hundreds of thousands deep. The reader ends on the element's end tag, or with
// its error set.
QString readFieldText(QXmlStreamReader& xml) {
  QString text;
  for (qint64 depth = 1; depth > 0;) {
    switch (xml.readNext()) {
      case QXmlStreamReader::Characters:
      case QXmlStreamReader::EntityReference: text += xml.text(); break;
      case QXmlStreamReader::StartElement: ++depth; break;
      case QXmlStreamReader::EndElement: --depth; break;
      case QXmlStreamReader::Invalid:
      case QXmlStreamReader::EndDocument: return text;
      default: break;  // comments and processing instructions add nothing
    }
  }
  return text;
}

// Reads the children of one record element; the reader stands on its start tag. The names
// of the record before are shared where they are the same, so a large backup holds each name
// once instead of once per record.
BackupRecord readRecord(QXmlStreamReader& xml, const QStringList& previousNames) {
  BackupRecord record;
  record.names.reserve(previousNames.size());
  record.texts.reserve(previousNames.size());
  while (xml.readNextStartElement()) {
    const qsizetype k = record.names.size();
    if (k < previousNames.size() && xml.name() == previousNames[k])
      record.names.append(previousNames[k]);
    else
      record.names.append(xml.name().toString());
    record.texts.append(readFieldText(xml));
  }
  return record;
}

}  // namespace

BackupDocument readBackup(const QString& path) {
  BackupDocument document;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    document.wellFormed = false;
    document.reason = QStringLiteral("The file cannot be opened: ") + path + QStringLiteral(" (") +
                      file.errorString() + u')';
    return document;
  }
  QXmlStreamReader xml(&file);
  // The declared encoding is known only while the reader stands on the declaration.
  QString encoding;
  if (xml.readNext() == QXmlStreamReader::StartDocument) encoding = xml.documentEncoding().toString();
  if (xml.readNextStartElement() && xml.name() == QLatin1String("mytable")) {
    while (xml.readNextStartElement()) {
      if (xml.name() == QLatin1String("record"))
        document.records.append(
            readRecord(xml, document.records.isEmpty() ? QStringList() : document.records.constLast().names));
      else
        xml.skipCurrentElement();
    }
  }
  // Whatever the root, the rest of the document must be well formed too.
  while (!xml.atEnd()) xml.readNext();
  if (xml.hasError()) {
    document.wellFormed = false;
    document.reason = xml.errorString();
    document.line = xml.lineNumber();
    document.sourceText = sourceLine(path, document.line, encoding);
    document.records.clear();
  }
  return document;
}

QString parseErrorText(const BackupDocument& document) {
  return document.reason + QStringLiteral("\r\n\r\nLINE: ") + QString::number(document.line) + QStringLiteral("  ") +
         document.sourceText;
}

}  // namespace backfill
