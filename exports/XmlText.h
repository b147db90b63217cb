#pragma once
// Text as XML 1.0 can hold it, and text added to the bytes of a file being written.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace exports {

// False for the characters XML 1.0 forbids: controls other than tab, CR and LF, lone
// surrogates, U+FFFE and U+FFFF; and for DEL (U+007F), a control that XML allows but no list,
// page or file name of ours should carry.
bool isXmlChar(char32_t c);
// The text without those characters: the rule of every export that writes tag values (XML,
// HTML list and site, and the site's page names).
QString dropNonXmlChars(const QString& text);
// Escaped text (entities already in place) as ISO-8859-1 bytes: a character beyond that code
// page, and tab, CR and LF (which a reader would otherwise fold), as a character reference.
void appendLatin1(QByteArray& out, QStringView escaped);
// The text's UTF-8 bytes added to out, without a copy of its own for plain ASCII.
void appendUtf8(QByteArray& out, QStringView text);
// "<name>" + the text + "</name>" CR LF added to out, the text (escaped already) as UTF-8 or,
// with latin1, as appendLatin1 writes it.
void appendElement(QByteArray& out, const char* name, QStringView escaped, bool latin1);
// The same for a number, and the number alone.
void appendElement(QByteArray& out, const char* name, int number);
void appendNumber(QByteArray& out, int number);

}  // namespace exports
