// The backup viewer: "Load XML File" and the scroll bar show the backup one record at a time.

#include "BackfillFixture.h"

#include <QLabel>
#include <QScrollBar>

using namespace backfill_testing;

namespace {

// Builds the expected viewer text, one "name : value" line per field, each ended by CR LF. The
// names set the count, so texts needs at least as many entries.
QString lines(const QStringList& names, const QStringList& texts) {
  QString text;
  for (int k = 0; k < names.size(); ++k) text += names[k] + QStringLiteral(" : ") + texts[k] + QStringLiteral("\r\n");
  return text;
}

// Loads four records, two of them with the wrong number of values, and steps through them with the
// scroll bar.
TEST_F(BackfillTest, ViewerShowsOneRecordAtATime) {
  Values first = record(QStringLiteral("/music/Rock & Roll's Best.mp3"), QStringLiteral("1A2B3C4D"));
  first[2] = QString::fromUtf8("Motörhead 日本");
  Values second = record(QStringLiteral("/music/b.mp3"));
  Values sixteen = record(QStringLiteral("/music/c.mp3"));
  // A sixteenth value, one more than the fields; the viewer is expected to show the first fifteen
  // and drop it.
  sixteen << QStringLiteral("ignored");
  Values fourteen = record(QStringLiteral("/music/d.mp3"));
  // One value short: the record still counts in the caption, but its text is expected to be empty.
  fourteen.removeLast();
  writeBackup(backupXml({first, second, sixteen, fourteen}));

  auto window = start();
  EXPECT_FALSE(window->HScroll1->isEnabled());
  EXPECT_TRUE(window->Label2->text().isEmpty());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Vexo Database Restore"));

  window->Command1_Click();
  EXPECT_EQ(window->XMLRecordCount, 4);
  EXPECT_TRUE(window->HScroll1->isEnabled());
  EXPECT_EQ(window->HScroll1->minimum(), 0);
  // Positions count from 0 and captions from 1, so four records give 0 to 3, and position 3 reads
  // "Record 4 / 4".
  EXPECT_EQ(window->HScroll1->maximum(), 3);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Record 1 / 4"));
  EXPECT_EQ(window->Label2->text(), lines(fieldNames(), first));

  struct Row { int position; QString caption, text; } rows[] = {
      {1, QStringLiteral("Record 2 / 4"), lines(fieldNames(), second)},
      {2, QStringLiteral("Record 3 / 4"), lines(fieldNames(), sixteen.mid(0, 15))},
      {3, QStringLiteral("Record 4 / 4"), QString()},
      {0, QStringLiteral("Record 1 / 4"), lines(fieldNames(), first)},
  };
  // Starts at 1 because the bar already stands at 0 after loading, and setting an unchanged value
  // sends no signal. The last row goes back to 0, so a full record must reappear after the empty
  // one.
  for (const Row& r : rows) {
    window->HScroll1->setValue(r.position);
    EXPECT_EQ(window->windowTitle(), r.caption);
    EXPECT_EQ(window->Label2->text(), r.text) << r.position;
  }
  // One past the last index, 3, and one before the first: both give empty text.
  EXPECT_TRUE(window->Display_XMLRecord(4).isEmpty());
  EXPECT_TRUE(window->Display_XMLRecord(-1).isEmpty());
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(BackfillTest, ViewerKeepsWhatItShowedWhenTheBackupIsBroken) {
  writeBackup(backupXml({record(QStringLiteral("/music/a.mp3")), record(QStringLiteral("/music/b.mp3"))}));
  auto window = start();
  window->Command1_Click();
  window->HScroll1->setValue(1);
  const QString shown = window->Label2->text();

  // The root and the record are never closed, so parsing fails after the window has already loaded
  // two good records.
  writeBackup(QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<mytable>\r\n<record>\r\n"));
  window->Command1_Click();
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_TRUE(dialogs.prompts()[0].text.contains(QStringLiteral("\r\n\r\nLINE: ")));
  // The count, position and text must all still be those of the first load, with the bar at
  // position 1.
  EXPECT_EQ(window->XMLRecordCount, 2);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Record 2 / 2"));
  EXPECT_EQ(window->Label2->text(), shown);

  // Another root: no records, no message, an empty viewer.
  dialogs.clear();
  writeBackup(backupXml({record(QStringLiteral("/music/a.mp3"))}, QStringLiteral("library")));
  window->Command1_Click();
  EXPECT_TRUE(dialogs.prompts().empty());
  EXPECT_EQ(window->XMLRecordCount, 0);
  EXPECT_FALSE(window->HScroll1->isEnabled());
  EXPECT_TRUE(window->Label2->text().isEmpty());
}

}  // namespace
