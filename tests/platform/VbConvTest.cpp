/*
 * Table-driven checks of Basic-style conversions: lenient number reading, strict numeric tests,
 * rounding to integers and trimming, with failures compared by error number. The last test follows
 * one error through shared state: raise throws it, captureCurrentException records it, errorText
 * formats the record and Clear resets it to zero.
 */
#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"

#include <gtest/gtest.h>

using namespace vb;

TEST(VbConv, ValReadsTheLeadingNumber) {
  // Blanks are skipped even between digits, so "1 2 3" gives 123. Reading stops at the first
  // character that cannot continue the number, such as the second point of 3.14.15. &HFFFF is -1
  // because four hex digits are taken as a signed 16-bit value.
  struct Row { const char* text; double expected; } rows[] = {
      {"", 0}, {"abc", 0}, {"12abc", 12}, {"  42", 42}, {"1 2 3", 123}, {"-7.5x", -7.5}, {"3.14.15", 3.14},
      {"1e3", 1000}, {"1e", 1}, {"&H1F", 31}, {"&hff", 255}, {"&HFFFF", -1}, {"&O17", 15}, {"&", 0},
      {"2004-05-01", 2004}, {"+5", 5}, {"\t9", 9}, {".5", 0.5},
  };
  for (const auto& r : rows) EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(r.text)), r.expected) << r.text;
}

TEST(VbConv, IsNumericAcceptsWholeNumbersOnly) {
  struct Row { const char* text; bool expected; } rows[] = {
      {"12", true}, {" 12 ", true}, {"-1.5", true}, {"1e10", true}, {"&H10", true}, {"", false},
      {"  ", false}, {"12a", false}, {"1 2", false}, {"abc", false}, {".", false}, {"+", false},
  };
  for (const auto& r : rows) EXPECT_EQ(IsNumeric(QString::fromUtf8(r.text)), r.expected) << r.text;
}

TEST(VbConv, IntegerConversionsRoundHalvesToEven) {
  struct Row { double v; int expected; } rows[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {32767, 32767}, {-32768, -32768},
  };
  for (const auto& r : rows) EXPECT_EQ(CInt(r.v), r.expected) << r.v;
  EXPECT_EQ(CLng(QStringLiteral(" 40000 ")), 40000);
  EXPECT_EQ(CInt(QStringLiteral("&H10")), 16);
}

TEST(VbConv, ConversionErrorsCarryVbNumbers) {
  auto errorOf = [](auto f) {
    try { f(); } catch (const VbError& e) { return e.number(); }
    return 0;
  };
  // The range is checked after rounding: 32767.5 is a tie, goes to the even 32768 and is one too
  // large.
  EXPECT_EQ(errorOf([] { CInt(32767.5); }), ErrOverflow);
  EXPECT_EQ(errorOf([] { CInt(-32768.6); }), ErrOverflow);
  EXPECT_EQ(errorOf([] { CLng(QStringLiteral("1e10")); }), ErrOverflow);
  EXPECT_EQ(errorOf([] { CInt(QStringLiteral("abc")); }), ErrTypeMismatch);
  EXPECT_EQ(errorOf([] { CInt(QString()); }), ErrTypeMismatch);
  EXPECT_EQ(errorOf([] { CLng(QStringLiteral("12x")); }), ErrTypeMismatch);
}

TEST(VbConv, TrimRemovesBlanksOnly) {
  EXPECT_EQ(Trim(QStringLiteral("  a b  ")), QStringLiteral("a b"));
  EXPECT_EQ(Trim(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
  EXPECT_EQ(LTrim(QStringLiteral("  a ")), QStringLiteral("a "));
  EXPECT_EQ(RTrim(QStringLiteral(" a  ")), QStringLiteral(" a"));
  EXPECT_EQ(Trim(QStringLiteral("   ")), QString());
}

TEST(VbError, ErrorTextHasTheProgramsForm) {
  try {
    vb::raise(ErrFileNotFound);
  } catch (...) {
    // Has to run inside the handler, while the exception is still current; errorText is given only
    // names and takes the error from this record.
    captureCurrentException();
  }
  EXPECT_EQ(errorText(QStringLiteral("Get_Data"), QStringLiteral("modDB")),
            QStringLiteral("Error 53 (File not found) in procedure Get_Data of Module modDB"));
  EXPECT_EQ(errorText(QStringLiteral("Form_Load"), QStringLiteral("frmMain"), true),
            QStringLiteral("Error 53 (File not found) in procedure Form_Load of Form frmMain"));
  Err().Clear();
  EXPECT_EQ(Err().Number, 0);
  EXPECT_EQ(VbError(ErrNoCurrentRecord).description(), QStringLiteral("No current record."));
  EXPECT_EQ(VbError(ErrInvalidNull).description(), QStringLiteral("Invalid use of Null"));
}
