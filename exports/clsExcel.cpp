/*
 * Builds a spreadsheet as a run of records in out_. CreateFile starts the run, the cell and
 * setting methods pack a body and pass it to record, and CloseFile ends the run and saves it. The
 * open_ flag ties them together: methods that test it write nothing outside that span. Records
 * stand in call order, except that page breaks wait in pageBreaks_ and go out as one record at
 * closing.
 */
#include "exports/clsExcel.h"

#include "exports/ExportFile.h"

#include "platform/base/TextFile.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

QByteArray le16(quint16 v) { return clsExcel::MKI(v); }

QByteArray leDouble(double v) {
  quint64 bits;
  // The bits are copied unchanged, then stored lowest byte first whatever the host's byte order.
  std::memcpy(&bits, &v, sizeof bits);
  QByteArray b(8, '\0');
  qToLittleEndian(bits, b.data());
  return b;
}

bool inByte(qint32 v) { return v >= 0 && v <= 255; }
bool inRowCol(qint32 v) { return v >= 1 && v <= 65536; }

}  // namespace

QByteArray clsExcel::MKI(quint16 value) {
  QByteArray b(2, '\0');
  qToLittleEndian(value, b.data());
  return b;
}

QByteArray clsExcel::cp1252(const QString& text) {
  // The code page's 0x80..0x9F as the shared decoder reads them; the rest is Latin-1.
  static const QHash<char16_t, char> high = [] {
    QHash<char16_t, char> h;
    for (int b = 0x80; b <= 0x9F; ++b) {
      const QString c = textfile::decodeCp1252(QByteArray(1, static_cast<char>(b)));
      if (c.size() == 1 && c[0].unicode() >= 0x100) h.insert(c[0].unicode(), static_cast<char>(b));
    }
    return h;
  }();
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    // U+0080 to U+009F are not copied through, since those byte values stand for other characters
    // in the code page, 0x80 being the euro sign.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out += static_cast<char>(u);
    } else if (auto it = high.constFind(u); it != high.constEnd()) {
      out += *it;
    } else {
      out += '?';
      // Both halves of a pair count as one character, so only one "?" is written.
      if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    }
  }
  return out;
}

// The frame is opcode, body length, body. The length has two bytes, so a body must stay below
// 65536 bytes; testing open_ is left to the callers.
void clsExcel::record(quint16 opcode, const QByteArray& body) {
  out_ += le16(opcode);
  out_ += le16(static_cast<quint16>(body.size()));
  out_ += body;
}

// Touches no file yet. A sheet still open is dropped without being saved, and BOF must stay the
// first record.
int clsExcel::CreateFile(const QString& FileName) {
  fileName_ = FileName;
  out_.clear();
  pageBreaks_.clear();
  open_ = true;
  record(0x0009, le16(2) + le16(0x0010));  // BOF: version 2, a worksheet
  record(0x0042, le16(1252));               // CODEPAGE
  WriteDefaultFormats();
  return 0;
}

int clsExcel::CloseFile() {
  if (!open_) return 0;
  // Cleared before saving, so the sheet is finished even when the write fails, and a new one needs
  // CreateFile.
  open_ = false;
  if (!pageBreaks_.isEmpty()) {
    QVector<quint16> rows = pageBreaks_;
    std::sort(rows.begin(), rows.end());
    // The count comes first: breaks at rows 20 and 10 are held as 19 and 9 and go out as 2, 9, 19.
    QByteArray body = le16(static_cast<quint16>(rows.size()));
    for (quint16 r : rows) body += le16(r);
    record(0x001B, body);
  }
  record(0x000A, QByteArray());
  return exports::writeExportFile(fileName_, out_) ? 0 : ErrNoFile;
}

// Only noted here; CreateFile empties the list, so breaks belong after it.
int clsExcel::InsertHorizPageBreak(qint32 lrow) {
  if (!inRowCol(lrow)) return ErrOverflow;
  pageBreaks_.append(static_cast<quint16>(lrow - 1));
  return 0;
}

bool clsExcel::cellHeader(QByteArray& body, qint32 lrow, qint32 lcol, qint32 HiddenLocked, qint32 formatAndFont,
                          qint32 Alignment) const {
  if (!inRowCol(lrow) || !inRowCol(lcol) || !inByte(HiddenLocked) || !inByte(formatAndFont) || !inByte(Alignment))
    return false;
  // Assigned only once all five values have passed, so a refused call leaves body as it was.
  body = le16(static_cast<quint16>(lrow - 1)) + le16(static_cast<quint16>(lcol - 1));
  body += static_cast<char>(HiddenLocked);
  body += static_cast<char>(formatAndFont);
  body += static_cast<char>(Alignment);
  return true;
}

int clsExcel::WriteValue(qint32 valueType, qint32 CellFontUsed, qint32 Alignment, qint32 HiddenLocked, qint32 lrow,
                         qint32 lcol, const QVariant& Value, qint32 CellFormat) {
  // Tested before open_, so an unknown type answers 0 even with no sheet started.
  if (valueType < 0 || valueType > 2) return 0;
  if (!open_) return ErrNoFile;
  QByteArray body;
  // The font takes the top two bits of the byte and the format the low six: format 2 in xlsFont1
  // is 2 + 64 = 66.
  if (!cellHeader(body, lrow, lcol, HiddenLocked, CellFormat + CellFontUsed, Alignment)) return ErrOverflow;
  if (valueType == xlsText) {
    // Cut after conversion, so that the limit counts bytes and the length fits its single byte.
    const QByteArray text = cp1252(Value.toString()).left(255);
    body += static_cast<char>(text.size());
    body += text;
    record(0x0004, body);
    return 0;
  }
  bool ok = false;
  const double number = Value.toDouble(&ok);
  if (!ok) return ErrTypeMismatch;
  // Only whole numbers take the short form: 65535 goes out as INTEGER, while 65536, -1 and 2.5 go
  // out as NUMBER.
  if (valueType == xlsInteger && number == static_cast<double>(static_cast<qint64>(number)) && number >= 0 &&
      number <= 65535) {
    record(0x0002, body + le16(static_cast<quint16>(number)));
  } else {
    record(0x0003, body + leDouble(number));
  }
  return 0;
}

int clsExcel::SetMargin(qint32 Margin, double MarginValue) {
  if (!open_) return ErrNoFile;
  if (Margin < 0 || Margin > 0xFFFF) return ErrOverflow;
  // The Margins values are themselves record opcodes, so the argument is used directly as one.
  record(static_cast<quint16>(Margin), leDouble(MarginValue));
  return 0;
}

int clsExcel::SetColumnWidth(int FirstColumn, int LastColumn, int WidthValue) {
  if (!open_) return ErrNoFile;
  // Columns stop at 256 because each takes one byte, 0 to 255. The width is stored in 256ths of a
  // character: 10 becomes 2560, and 127 gives 32512.
  if (FirstColumn < 1 || FirstColumn > 256 || LastColumn < 1 || LastColumn > 256 || WidthValue < 0 ||
      WidthValue >= 128)
    return ErrOverflow;
  QByteArray body;
  body += static_cast<char>(FirstColumn - 1);
  body += static_cast<char>(LastColumn - 1);
  body += le16(static_cast<quint16>(WidthValue * 256));
  record(0x0024, body);
  return 0;
}

int clsExcel::SetFont(const QString& FontName, int FontHeight, qint32 FontFormat) {
  if (!open_) return ErrNoFile;
  const QByteArray name = cp1252(FontName);
  // Heights are stored in twentieths of a point: 1638 gives 32760 and passes, 1639 gives 32780 and
  // is refused.
  if (name.size() > 255 || FontHeight < 0 || FontHeight * 20 > 32767 || !inByte(FontFormat)) return ErrOverflow;
  QByteArray body = le16(static_cast<quint16>(FontHeight * 20));
  body += static_cast<char>(FontFormat);
  body += '\0';
  body += static_cast<char>(name.size());
  body += name;
  record(0x0031, body);
  return 0;
}

int clsExcel::countedText(quint16 opcode, const QString& text) {
  if (!open_) return ErrNoFile;
  const QByteArray bytes = cp1252(text);
  // Too long a text is refused here, whereas WriteValue cuts its labels.
  if (bytes.size() > 255) return ErrOverflow;
  record(opcode, static_cast<char>(bytes.size()) + bytes);
  return 0;
}

int clsExcel::SetHeader(const QString& HeaderText) { return countedText(0x0014, HeaderText); }
int clsExcel::SetFooter(const QString& FooterText) { return countedText(0x0015, FooterText); }

int clsExcel::SetFilePassword(const QString& PasswordText) {
  if (!open_) return ErrNoFile;
  record(0x002F, cp1252(PasswordText));
  return 0;
}

void clsExcel::PrintGridLines(bool NewValue) {
  if (open_) record(0x002B, le16(NewValue ? 1 : 0));
}

void clsExcel::ProtectSpreadsheet(bool NewValue) {
  if (open_) record(0x0012, le16(NewValue ? 1 : 0));
}

// A cell names its format by position in this list, counted from 0 (2 is "0.00"), so entries must
// keep their places. CreateFile already calls this; another call would add the records again.
void clsExcel::WriteDefaultFormats() {
  const QString q = QStringLiteral("\"");
  const QString dollar = q + QStringLiteral("$") + q;
  const QString formats[] = {
      QStringLiteral("General"), QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("#,##0"),
      QStringLiteral("#,##0.00"),
      QStringLiteral("#,##0\\ ") + dollar + QStringLiteral(";\\-#,##0\\ ") + dollar,
      QStringLiteral("#,##0\\ ") + dollar + QStringLiteral(";[Red]\\-#,##0\\ ") + dollar,
      QStringLiteral("#,##0.00\\ ") + dollar + QStringLiteral(";\\-#,##0.00\\ ") + dollar,
      QStringLiteral("#,##0.00\\ ") + dollar + QStringLiteral(";[Red]\\-#,##0.00\\ ") + dollar,
      QStringLiteral("0%"), QStringLiteral("0.00%"), QStringLiteral("0.00E+00"), QStringLiteral("dd/mm/yy"),
      QStringLiteral("dd/\\ mmm\\ yy"), QStringLiteral("dd/\\ mmm"), QStringLiteral("mmm\\ yy"),
      QStringLiteral("h:mm\\ AM/PM"), QStringLiteral("h:mm:ss\\ AM/PM"), QStringLiteral("hh:mm"),
      QStringLiteral("hh:mm:ss"), QStringLiteral("dd/mm/yy\\ hh:mm"), QStringLiteral("##0.0E+0"),
      QStringLiteral("mm:ss"), QStringLiteral("@")};
  record(0x001F, le16(23));
  for (const QString& f : formats) {
    const QByteArray b = cp1252(f);
    record(0x001E, static_cast<char>(b.size()) + b);
  }
}

int clsExcel::SetDefaultRowHeight(int HeightValue) {
  if (!open_) return ErrNoFile;
  if (HeightValue < 0 || HeightValue * 20 > 32767) return ErrOverflow;
  record(0x0025, le16(static_cast<quint16>(HeightValue * 20)));
  return 0;
}

int clsExcel::SetRowHeight(qint32 lrow, int HeightValue) {
  if (!open_) return ErrNoFile;
  if (!inRowCol(lrow) || HeightValue < 0 || HeightValue * 20 > 32767) return ErrOverflow;
  // The 0 and 256 are the first column and the one past the last, so the entry spans the whole
  // row; a height of 15 is stored as 300.
  QByteArray body = le16(static_cast<quint16>(lrow - 1)) + le16(0) + le16(256) + le16(static_cast<quint16>(HeightValue * 20));
  body += le16(0);
  body += '\0';
  body += le16(0);
  body += QByteArray(3, '\0');
  record(0x0008, body);
  return 0;
}
