#pragma once
// A worksheet in BIFF2, the file format of Excel 2.x, written record by record as the methods
// are called. The records are kept in memory and the file is put in place whole by CloseFile,
// so a failed write leaves the old file as it was.
//
// Rows and columns are 1-based here and 0-based in the file. Texts are Windows-1252, one byte
// a character (a character the code page lacks becomes "?"); a sheet says so in its CODEPAGE
// record, right after BOF.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

class clsExcel {
public:
  enum ValueTypes { xlsInteger = 0, xlsNumber = 1, xlsText = 2 };
  enum CellFont { xlsFont0 = 0, xlsFont1 = 64, xlsFont2 = 128, xlsFont3 = 192 };
  enum CellAlignment { xlsGeneralAlign = 0, xlsLeftAlign = 1, xlsCentreAlign = 2, xlsRightAlign = 3 };
  enum Margins { xlsLeftMargin = 0x26, xlsRightMargin = 0x27, xlsTopMargin = 0x28, xlsBottomMargin = 0x29 };
  // The results of the methods: 0 when they succeed.
  static constexpr int ErrOverflow = 6;
  static constexpr int ErrTypeMismatch = 13;
  static constexpr int ErrNoFile = 52;

  // Starts a new sheet for FileName: BOF, CODEPAGE and the 24 formats; the page breaks emptied.
  int CreateFile(const QString& FileName);
  // The page breaks (rows ascending) and EOF, then the file is put in place. 0 when it is there;
  // a failure is told to the user and answered with its number.
  int CloseFile();
  int InsertHorizPageBreak(qint32 lrow);
  // valueType 0 INTEGER (a value outside 0..65535, which BIFF2's unsigned INTEGER cannot hold,
  // goes out as NUMBER), 1 NUMBER, 2 LABEL (cut to 255 characters); any other writes nothing.
  int WriteValue(qint32 valueType, qint32 CellFontUsed, qint32 Alignment, qint32 HiddenLocked, qint32 lrow, qint32 lcol,
                 const QVariant& Value, qint32 CellFormat = 0);
  int SetMargin(qint32 Margin, double MarginValue);
  int SetColumnWidth(int FirstColumn, int LastColumn, int WidthValue);
  int SetFont(const QString& FontName, int FontHeight, qint32 FontFormat);
  int SetHeader(const QString& HeaderText);
  int SetFooter(const QString& FooterText);
  int SetFilePassword(const QString& PasswordText);
  void PrintGridLines(bool NewValue);
  void ProtectSpreadsheet(bool NewValue);
  void WriteDefaultFormats();
  // The value as two bytes, low byte first.
  static QByteArray MKI(quint16 value);
  int SetDefaultRowHeight(int HeightValue);
  int SetRowHeight(qint32 lrow, int HeightValue);

  // The bytes of the sheet so far.
  const QByteArray& bytes() const { return out_; }
  // Text as the sheet holds it.
  static QByteArray cp1252(const QString& text);

private:
  void record(quint16 opcode, const QByteArray& body);
  // The cell header: row, column and the three attribute bytes; false when a value is out of range.
  bool cellHeader(QByteArray& body, qint32 lrow, qint32 lcol, qint32 HiddenLocked, qint32 CellFormatAndFont,
                  qint32 Alignment) const;
  int countedText(quint16 opcode, const QString& text);

  QString fileName_;
  bool open_ = false;
  QByteArray out_;
  QVector<quint16> pageBreaks_;
};
