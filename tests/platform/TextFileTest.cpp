#include "platform/base/Dialogs.h"
#include "platform/base/TextFile.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

using testing_support::RootTest;

TEST(TextFile, SplitsEveryLineEnding) {
  EXPECT_EQ(textfile::splitLines(QStringLiteral("a\r\nb\nc\rd")), (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(textfile::splitLines(QStringLiteral("a\r\n")), QStringList{"a"});
  EXPECT_EQ(textfile::splitLines(QStringLiteral("a\r\n\r\nb")), (QStringList{"a", "", "b"}));
  EXPECT_TRUE(textfile::splitLines(QString()).isEmpty());
}

TEST(TextFile, DecodesUtf8AndFallsBackToWindows1252) {
  EXPECT_EQ(textfile::decode(QByteArray("\xC3\x84" "bc")), QStringLiteral("Äbc"));
  EXPECT_EQ(textfile::decode(QByteArray("\xEF\xBB\xBFx")), QStringLiteral("x"));
  EXPECT_EQ(textfile::decode(QByteArray("\xC4" "bc \x80 \x93q\x94")), QString::fromUtf8("Äbc € “q”"));
}

TEST_F(RootTest, WritesCrLfAtomicallyAndAppends) {
  const QString path = root.file("list.txt");
  ASSERT_TRUE(textfile::writeLines(path, {"one", "zwei ß"}));
  EXPECT_EQ(root.read("list.txt"), QByteArray("one\r\nzwei \xC3\x9F\r\n"));
  ASSERT_TRUE(textfile::appendLine(path, "three"));
  QStringList lines;
  ASSERT_TRUE(textfile::readLines(path, lines));
  EXPECT_EQ(lines, (QStringList{"one", "zwei ß", "three"}));
  EXPECT_FALSE(textfile::readLines(root.file("missing.txt"), lines));
  EXPECT_FALSE(textfile::writeLines(root.file("no/such/folder/x.txt"), {"x"}));
}

// A file read as bytes gives, line by line, the texts readLines gives, whatever its encoding,
// BOMs and line breaks.
TEST_F(RootTest, ByteLinesDecodeAsReadLines) {
  const QByteArray files[] = {
      "",
      "\xEF\xBB\xBF",
      "\xEF\xBB\xBF\xEF\xBB\xBF\"a\"\r\n\xEF\xBB\xBF\"b\"\n",  // a second BOM, and one starting a later line
      "\"x\"\r\n\r\n\xC3\x84 \xE2\x82\xAC\rlast",                  // UTF-8, CR alone, no break at the end
      "\xEF\xBB\xBF\xEF\xBB\xBF" "B\xE9" "b\xE9\r\n\xEF\xBB\xBFok \xC3\xA9\r\n\x93q\x94\n\n",  // Windows-1252 lines among UTF-8
      "\r\n\r",
  };
  for (const QByteArray& bytes : files) {
    const QString path = root.write("f.txt", bytes);
    QStringList expected;
    ASSERT_TRUE(textfile::readLines(path, expected));
    textfile::ByteLines lines;
    ASSERT_TRUE(lines.read(path));
    QStringList texts;
    for (qsizetype i = 0; i < lines.size(); ++i) texts << lines.text(i);
    EXPECT_EQ(texts, expected) << bytes.toHex().toStdString();
  }
  textfile::ByteLines lines;
  EXPECT_FALSE(lines.read(root.file("missing.txt")));
}

// A file read a block at a time gives the lines ByteLines gives, wherever the blocks end: inside
// a BOM, between the CR and the LF of one line break, at a lone CR, at the end.
TEST_F(RootTest, LineStreamSplitsAsByteLinesWhereverItsBlocksEnd) {
  const QByteArray files[] = {
      "",
      "\xEF\xBB\xBF",
      "\xEF\xBB",
      "\xEF\xBB\xBF\"a\"\r\n\xEF\xBB\xBF\"b\"\n",
      "\"x\"\r\n\r\n\xC3\x84 \xE2\x82\xAC\rlast",
      "B\xE9" "b\xE9\r\nok \xC3\xA9\r\n\x93q\x94\n\n",
      "\r\n\r",
      "one\rtwo\r\r\nthree\n\rfour\r",
  };
  for (const QByteArray& bytes : files) {
    const QString path = root.write("f.txt", bytes);
    textfile::ByteLines whole;
    ASSERT_TRUE(whole.read(path));
    for (const qsizetype block : {1, 2, 3, 5, 1 << 20}) {
      textfile::LineStream stream(block);
      ASSERT_TRUE(stream.open(path));
      QList<QByteArray> got;
      for (QByteArrayView line; stream.next(line);) got << line.toByteArray();
      EXPECT_FALSE(stream.failed());
      QList<QByteArray> expected;
      for (qsizetype i = 0; i < whole.size(); ++i) expected << whole.bytes(i).toByteArray();
      EXPECT_EQ(got, expected) << bytes.toHex().toStdString() << " in blocks of " << block;
    }
  }
  EXPECT_EQ(textfile::LineStream::text("\xC3\xA9t\xC3\xA9"), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
  EXPECT_EQ(textfile::LineStream::text("\x93q\x94"), QString::fromUtf8("\xE2\x80\x9Cq\xE2\x80\x9D"));
  textfile::LineStream missing;
  EXPECT_FALSE(missing.open(root.file("missing.txt")));
}

// With the flush deferred a file is still replaced whole, with no temporary file left beside it,
// and a write that cannot happen still fails and keeps the old file.
TEST_F(RootTest, LineFileRewritesOnlyTheLinesThatChange) {
  // A BOM, Windows-1252, CR alone, LF alone and no break at the end.
  const QByteArray before = "\xEF\xBB\xBFhead\r\nB\xE9" "b\xE9\rsame\nsame\r\nlast";
  const QString path = root.write("f.txt", before);
  textfile::LineFile file;
  ASSERT_TRUE(file.read(path));
  EXPECT_EQ(file.lines, (QStringList{"head", QString::fromUtf8("B\xC3\xA9" "b\xC3\xA9"), "same", "same", "last"}));
  EXPECT_EQ(file.bytes(), before);

  struct Case {
    const char* name;
    std::function<void(QStringList&)> change;
    QByteArray after;
  } cases[] = {
      {"one replaced", [](QStringList& l) { l[3] = QString::fromUtf8("\xC3\xA9t\xC3\xA9"); },
       "\xEF\xBB\xBFhead\r\nB\xE9" "b\xE9\rsame\n\xE9t\xE9\r\nlast"},
      {"one removed, one inserted", [](QStringList& l) { l.removeAt(2); l.insert(1, "new"); },
       "\xEF\xBB\xBFhead\r\nnew\r\nB\xE9" "b\xE9\rsame\nlast"},
      {"appended after a last line without a break", [](QStringList& l) { l << "end"; },
       before + "\r\nend\r\n"},
      {"outside Windows-1252 as UTF-8", [](QStringList& l) { l[4] = QString::fromUtf8("\xE2\x98\x85"); },
       "\xEF\xBB\xBFhead\r\nB\xE9" "b\xE9\rsame\nsame\r\n\xE2\x98\x85\r\n"},
  };
  for (const Case& c : cases) {
    textfile::LineFile copy = file;
    c.change(copy.lines);
    EXPECT_EQ(copy.bytes(), c.after) << c.name;
  }
}

TEST_F(RootTest, DeferredSyncStillReplacesWhole) {
  const QString path = root.file("list.m3u");
  ASSERT_TRUE(textfile::writeLines(path, {"old"}));
  {
    const textfile::DeferredSync batch;
    ASSERT_TRUE(textfile::writeLines(path, {"new", "lines"}));
    EXPECT_FALSE(textfile::writeLines(root.file("no/such/folder/x.m3u"), {"x"}));
    EXPECT_EQ(root.read("list.m3u"), QByteArray("new\r\nlines\r\n"));
  }
  QDir dir(root.file(""));
  EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden), QStringList{"list.m3u"});
}

TEST(Dialogs, VbFiltersBecomeQtFilters) {
  EXPECT_EQ(ui::qtFilter(QStringLiteral("Text Files (.txt)|*.txt")), QStringLiteral("Text Files (.txt) (*.txt)"));
  EXPECT_EQ(ui::qtFilter(QStringLiteral("Music|*.mp3;*.wav|All|*.*")), QStringLiteral("Music (*.mp3 *.wav);;All (*.*)"));
  EXPECT_EQ(ui::qtFilter(QString()), QString());
}
