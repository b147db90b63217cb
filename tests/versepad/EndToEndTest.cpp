// versepad as a user meets it: started by vexo2 with a song, a lyric stamped while it plays,
// saved, and found again by vexo2 and by versepad's next start.

#include "VersepadFixture.h"

#include "core/modGeneralLyrics.h"
#include "core/modIni.h"
#include "platform/ui/StatusPanels.h"

#include <QAction>
#include <QTest>
#include <QTextBlock>

using namespace versepad_testing;

namespace {

TEST_F(VersepadTest, StampSaveAndReopenASong) {
  const QString mp3 = track(QStringLiteral("music/Live Set/01. Intro.MP3"));
  const QString folder = root.file(QStringLiteral("music/Live Set/"));
  {
    auto window = start({u'"' + mp3 + u'"'});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vexo 2 Lyric Editor ") + mp3);
    EXPECT_EQ(window->StatusBar1->panelText(1), QStringLiteral("Loaded Mp3 File 01. Intro.MP3"));
    EXPECT_EQ(window->StatusBar1->panelText(2), QStringLiteral("Timestamp Mode Off"));

    QTest::keyClicks(window->Text1, QStringLiteral("First line"));
    QTest::keyClick(window->Text1, Qt::Key_Return);
    QTest::keyClicks(window->Text1, QStringLiteral("Second line"));
    window->findChild<QAction*>(QStringLiteral("timestampmode"))->trigger();
    player.setPosition(75400);
    const QRect firstLine = window->Text1->cursorRect(QTextCursor(window->Text1->document()->firstBlock()));
    QTest::mouseClick(window->Text1->viewport(), Qt::LeftButton, {}, firstLine.center() + QPoint(30, 0));
    QTRY_COMPARE(window->Text1->toPlainText(), QStringLiteral("[01:15]First line\nSecond line"));
    EXPECT_EQ(window->StatusBar1->panelText(1), QStringLiteral("Added TimeStamp"));

    QTest::keySequence(window.get(), QKeySequence(QStringLiteral("Ctrl+S")));
    const QString saved = folder + QStringLiteral("01. Intro.lrc");
    EXPECT_EQ(bytes(saved), QByteArray("[01:15]First line\r\nSecond line\r\n"));
    EXPECT_EQ(::modGeneral::Get_LyricFile(mp3), saved);
    EXPECT_EQ(window->StatusBar1->panelText(1), QStringLiteral("Saved Lyrics file ") + saved);
  }
  auto window = start({u'"' + mp3 + u'"'});
  EXPECT_EQ(window->Text1->toPlainText(), QStringLiteral("[01:15]First line\nSecond line\n"));
  ASSERT_TRUE(window->mnuFileMRU[0]->isVisible());
  EXPECT_EQ(window->mnuFileMRU[0]->text(), QStringLiteral("1 01. Intro.MP3"));
  EXPECT_EQ(window->mnuFileMRU[0]->data().toString(), mp3);
  const QString ini = root.file(QStringLiteral("vexolyriceditor.ini"));
  EXPECT_EQ(modIni::GetINI(QStringLiteral("options"), QStringLiteral("autosearch"), ini), QStringLiteral("0"));
  EXPECT_EQ(modIni::GetINI(QStringLiteral("options"), QStringLiteral("lastdir"), ini), folder);
  EXPECT_TRUE(errorBoxes().empty());
}

}  // namespace
