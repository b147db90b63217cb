// The BIFF2 writer's records byte by byte, and the list's spreadsheet as xlrd reads it.

#include "exports/clsExcel.h"
#include "exports/modExport.h"
#include "tests/exports/ExportFixture.h"

namespace {

using namespace testing_support;

// The bytes one call adds to a fresh sheet.
template <class F>
QByteArray recordOf(F call) {
  clsExcel x;
  x.CreateFile(QStringLiteral("/nonexistent/unused.xls"));
  const qsizetype before = x.bytes().size();
  call(x);
  return x.bytes().mid(before);
}

TEST(ClsExcelTest, RecordsByteByByte) {
  struct Case {
    const char* name;
    std::function<void(clsExcel&)> call;
    QByteArray expected;
  };
  const Case cases[] = {
      {"NUMBER 1.5", [](clsExcel& x) { EXPECT_EQ(x.WriteValue(1, 64, 1, 0, 1, 2, 1.5), 0); },
       QByteArray::fromHex("03000f00" "0000" "0100" "00" "40" "01" "000000000000f83f")},
      {"INTEGER 7", [](clsExcel& x) { x.WriteValue(0, 0, 1, 0, 2, 1, 7); },
       QByteArray::fromHex("02000900" "0100" "0000" "000001" "0700")},
      {"INTEGER beyond 16 bits goes as NUMBER", [](clsExcel& x) { x.WriteValue(0, 0, 0, 0, 1, 1, 70000); },
       QByteArray::fromHex("03000f00" "0000" "0000" "000000" "000000000017f140")},
      {"row 40000 as 39999", [](clsExcel& x) { x.WriteValue(2, 0, 0, 0, 40000, 1, QStringLiteral("a")); },
       QByteArray::fromHex("04000900" "3f9c" "0000" "000000" "01" "61")},
      {"PRINTGRIDLINES on", [](clsExcel& x) { x.PrintGridLines(true); }, QByteArray::fromHex("2b0002000100")},
      {"PRINTGRIDLINES off", [](clsExcel& x) { x.PrintGridLines(false); }, QByteArray::fromHex("2b0002000000")},
      {"COLWIDTH 2..4 of 25", [](clsExcel& x) { x.SetColumnWidth(2, 4, 25); }, QByteArray::fromHex("24000400" "01" "03" "0019")},
      {"width 128 refused", [](clsExcel& x) { EXPECT_EQ(x.SetColumnWidth(1, 1, 128), 6); }, QByteArray()},
      {"HEADER", [](clsExcel& x) { x.SetHeader(QStringLiteral("ab")); }, QByteArray::fromHex("14000300" "02" "6162")},
      {"page breaks 10, 3, 7 as 2, 6, 9",
       [](clsExcel& x) {
         x.InsertHorizPageBreak(10);
         x.InsertHorizPageBreak(3);
         x.InsertHorizPageBreak(7);
         x.CloseFile();
       },
       QByteArray::fromHex("1b000800" "0300" "0200" "0600" "0900" "0a000000")},
      {"no page breaks", [](clsExcel& x) { x.CloseFile(); }, QByteArray::fromHex("0a000000")},
  };
  for (const Case& c : cases) EXPECT_EQ(recordOf(c.call).toHex(), c.expected.toHex()) << c.name;

  // Labels: 255 characters go whole, longer ones are cut to 255.
  for (int length : {255, 256}) {
    const QByteArray rec = recordOf([&](clsExcel& x) { x.WriteValue(2, 0, 0, 0, 1, 1, QString(length, QLatin1Char('x'))); });
    EXPECT_EQ(rec.left(4), QByteArray::fromHex("0400") + clsExcel::MKI(255 + 8)) << length;
    EXPECT_EQ(static_cast<unsigned char>(rec[11]), 255) << length;
    EXPECT_EQ(rec.size(), 4 + 8 + 255) << length;
  }

  // The start of every sheet: BOF of a worksheet, then the code page, then the formats.
  clsExcel x;
  x.CreateFile(QStringLiteral("/nonexistent/unused.xls"));
  EXPECT_EQ(x.bytes().left(20).toHex(), QByteArray("09000400" "0200" "1000" "42000200" "e404" "1f000200" "1700"));
  EXPECT_EQ(clsExcel::cp1252(QStringLiteral("Motörhead €日")), QByteArray("Mot\xF6rhead \x80?"));
}

class ExcelExportTest : public ExportTest {};

TEST_F(ExcelExportTest, TwoRowsReadBackByXlrd) {
  setRows({{QStringLiteral("/m/Motörhead/Ace.mp3"), QStringLiteral("Ace.mp3"), QStringLiteral("Motörhead"),
            QStringLiteral("Ace of Spades"), QStringLiteral("Ace"), QStringLiteral("1980"), QStringLiteral("Metal"),
            QStringLiteral("12"), QStringLiteral("6")},
           {QStringLiteral("/m/b.mp3"), QStringLiteral("b.mp3"), QStringLiteral("B & <C>"), QStringLiteral("T"),
            QString(), QString(), QString(), QString(), QString()}});
  const QString path = root.file(QStringLiteral("list.xls"));
  ASSERT_TRUE(modExport::ExcelExport(path));
  const QString out = runPython(QStringLiteral(R"(
import sys, json, xlrd
book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
rows = [[sheet.cell_value(r, c) for c in range(sheet.ncols)] for r in range(sheet.nrows)]
sys.stdout.buffer.write(json.dumps(rows, ensure_ascii=False).encode('utf-8'))
)"),
                                {path});
  EXPECT_EQ(out, QStringLiteral(R"([["File", "Artist", "Track", "Album", "Year", "Genre", "Playcount", "Rating"], )"
                                R"(["", "", "", "", "", "", "", ""], )"
                                R"(["/m/Motörhead/Ace.mp3", "Motörhead", "Ace of Spades", "Ace", "1980", "Metal", "12", "6"], )"
                                R"(["/m/b.mp3", "B & <C>", "T", "", "", "", "", ""]])"));
  expectFailedWritesKeepFiles({path}, [&] { return modExport::ExcelExport(path); }, dialogs);
}

TEST_F(ExcelExportTest, RowsBeyondTheSheetAreLeftOutAndTold) {
  QVector<exports::ListRow> rows(65536);
  for (int i = 0; i < rows.size(); ++i) rows[i].path = QString::number(i + 1);
  setRows(rows);
  const QString path = root.file(QStringLiteral("big.xls"));
  ASSERT_TRUE(modExport::ExcelExport(path));
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_TRUE(dialogs.prompts()[0].text.contains(QStringLiteral("the last 2 rows were left out")));
  // The last cell written is in sheet row 65,536 (65535 in the file), before EOF. (xlrd itself
  // stops at row 16,384 in BIFF2 files, so it cannot read this one back.)
  const QByteArray bytes = readBytes(path);
  ASSERT_TRUE(bytes.endsWith(QByteArray::fromHex("0a000000")));
  const QByteArray lastLabel = QByteArray::fromHex("04000d00") + clsExcel::MKI(65535) + clsExcel::MKI(0) +
                               QByteArray::fromHex("000001") + "\x05" + "65534";
  EXPECT_EQ(bytes.indexOf(lastLabel) + lastLabel.size() + 7 * 12 + 4, bytes.size());
}

}  // namespace
