// backfill and vexohub as a user meets them: the start center starts the disc indexer, and
// the restore window rebuilds the library from the backup and shows it record by record.

#include "BackfillFixture.h"

#include "vexohub/frmMain.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace backfill_testing;

namespace {

// Goes through the window by mouse alone. Two records are restored, then loaded and stepped
// through, so the rows in the output and the text on screen are both checked against the same
// backup.
TEST_F(BackfillTest, RestoreAndBrowseTheBackupThroughTheWindow) {
  const QString rock = music(QStringLiteral("Rock & Roll's Best.mp3"));
  const QString other = music(QString::fromUtf8("Motörhead/日本.mp3"));
  Values second = record(other, QString(), QStringLiteral("12"), QStringLiteral("5"), QStringLiteral("1"));
  // Index 2 is the artist in the order of fieldNames(); record() has no parameter for it.
  second[2] = QString::fromUtf8("Motörhead");
  writeBackup(backupXml({record(rock, QStringLiteral("0BADF00D"), QStringLiteral("3")), second}));

  auto window = start();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_FALSE(window->HScroll1->isEnabled());
  int highest = 0;
  // The highest value is caught while the bar moves, because the restore empties the bar before
  // the click returns and the end value alone would be 0.
  QObject::connect(window->ProgressBar1, &QProgressBar::valueChanged, [&highest](int v) { highest = qMax(highest, v); });
  QTest::mouseClick(window->cmdRestoreDB, Qt::LeftButton);
  // The bar went to 100 while the restore ran and is empty once it is over.
  EXPECT_EQ(highest, 100);
  EXPECT_EQ(window->ProgressBar1->value(), 0);
  // The second record carries an empty crc, which is stored as the text "0". Ordering by id gives
  // the rows in backup order.
  EXPECT_EQ(rows(QStringLiteral("select m.file, m.artist, m.crc, s.playcount, s.rating, s.fav from mytable m "
                                "inner join ") +
                 statsTable() + QStringLiteral(" s on m.id = s.id order by m.id")),
            QVector<QStringList>({{rock, "Artist", "0BADF00D", "3", "0", "0"},
                                  {other, QString::fromUtf8("Motörhead"), "0", "12", "5", "1"}}));

  QTest::mouseClick(window->Command1, Qt::LeftButton);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Record 1 / 2"));
  // The label holds one "name : value" line for each field, in the record's order, each closed by
  // CR LF; so filename and crc come first and fav last.
  EXPECT_TRUE(window->Label2->text().startsWith(QStringLiteral("filename : ") + rock + QStringLiteral("\r\ncrc : 0BADF00D\r\n")));
  window->HScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // the right arrow
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Record 2 / 2"));
  EXPECT_TRUE(window->Label2->text().contains(QString::fromUtf8("\r\nartist : Motörhead\r\n")));
  EXPECT_TRUE(window->Label2->text().endsWith(QStringLiteral("\r\nfav : 1\r\n")));
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(BackfillTest, TheStartCenterStartsTheDiscIndexer) {
  QTemporaryDir programs;
  const QString disctally = programs.path() + QStringLiteral("/disctally");
  {
    QFile stub(disctally);
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    // The script adds its argument count to a log named after itself: one start without arguments
    // leaves exactly "0" and a line feed, a second start would add another line.
    stub.write("#!/bin/sh\necho \"$#\" >> \"$0.log\"\n");
    stub.close();
    stub.setPermissions(stub.permissions() | QFile::ExeOwner);
  }
  vexohub::frmMain hub(programs.path());
  hub.Form_Load();
  hub.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&hub));
  QTest::mouseClick(hub.Command3, Qt::LeftButton);
  // Until the started program has written its log this gives an empty array, which lets the check
  // below keep polling for up to ten seconds.
  const auto log = [&] {
    QFile file(disctally + QStringLiteral(".log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  QTRY_COMPARE_WITH_TIMEOUT(log(), QByteArray("0\n"), 10000);  // started once, without arguments
  EXPECT_FALSE(hub.windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(dialogs.prompts().empty());
}

}  // namespace
