#pragma once
// Text as XML 1.0 can hold it.

#include <QByteArray>
#include <QString>

namespace exports {

// False for the characters XML 1.0 forbids: controls other than tab, CR and LF, lone
// surrogates, U+FFFE and U+FFFF.
bool isXmlChar(char32_t c);
// The text without the characters XML 1.0 forbids.
QString dropNonXmlChars(const QString& text);
// Escaped text (entities already in place) as ISO-8859-1 bytes: a character beyond that code
// page, and tab, CR and LF (which a reader would otherwise fold), as a character reference.
void appendLatin1(QByteArray& out, const QString& escaped);

}  // namespace exports
