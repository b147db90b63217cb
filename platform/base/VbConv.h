#pragma once
// The VB conversions the system's rules are written in: Val, IsNumeric, CInt, CLng, CDbl, Trim.

#include <QString>
#include <cstdint>
#include <optional>

namespace vb {

// Val: the number at the start of the text. Blanks, tabs and line feeds are skipped anywhere
// ("1 2 3" gives 123); "&H" and "&O" prefixes read hexadecimal and octal; reading stops at the
// first character that cannot continue the number; no number gives 0.
double Val(const QString& text);

// The text as a number the way CDbl reads it (surrounding blanks, sign, decimals, exponent,
// "&H"/"&O"), or nothing when the whole text is not a number.
std::optional<double> parseNumber(const QString& text);

bool IsNumeric(const QString& text);

// Rounds halves to the even neighbour, as VB's integer conversions do.
double roundHalfEven(double value);

// CInt: 16-bit range. CLng: 32-bit range. Both round halves to even; text that is not a
// number raises 13 (type mismatch), a value out of range raises 6 (overflow).
int CInt(double value);
int CInt(const QString& text);
int32_t CLng(double value);
int32_t CLng(const QString& text);
double CDbl(const QString& text);

// The program's own integers are wider than VB's 16 bits (a library may hold more than
// 32,767 tracks): this converts like CLng.
inline int toInt(const QString& text) { return CLng(text); }

// Trim, LTrim, RTrim: blanks only (tabs and line breaks stay).
QString Trim(const QString& text);
QString LTrim(const QString& text);
QString RTrim(const QString& text);

// VB's Str$ and CStr of a number: shortest form ("12", "12.5", "-3").
QString numberText(double value);

}  // namespace vb
