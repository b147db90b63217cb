/*
 * Turns values into pieces of SQL text, each in one pass over the characters or through a checked
 * number.
 */
#include "platform/db/SqlQuote.h"

#include "platform/base/VbError.h"

namespace db {

QString sqlQuote(const QString& value) {
  QString out;
  out.reserve(value.size() + 2);
  out += u'\'';
  for (const QChar c : value) {
    if (c == u'\'') out += u'\'';
    out += c;
  }
  out += u'\'';
  return out;
}

QString sqlLikeLiteral(const QString& value) {
  QString out;
  out.reserve(value.size() + 4);
  for (const QChar c : value) {
    // A closing bracket is copied bare, since no opening one is left for it to close.
    if (c == u'*' || c == u'?' || c == u'#' || c == u'[') {
      out += u'[';
      out += c;
      out += u']';
    } else {
      out += c;
    }
  }
  return out;
}

QString sqlInteger(const QString& value) {
  bool ok = false;
  // "007" comes out as 7; a number beyond 64 bits fails like a word.
  const qint64 number = value.trimmed().toLongLong(&ok);
  if (!ok) vb::raise(vb::ErrTypeMismatch);
  return QString::number(number);
}

}  // namespace db
