/*
 * Drives the lyric editor's main window through stamping, undo, toolbar, command line, loading and
 * folder commands, and checks what it shows and stores. The tests get a window from the fixture's
 * start(), put text and a caret into Text1, fire a command, then read back the text, the status
 * panels, the ini or the files. The fixture's player, dialogs and root stand for playback, message
 * boxes and the disk, so a player position or a dialog answer has to be set before the command
 * that uses it.
 */
#include "VersepadFixture.h"

#include "core/modIni.h"
#include "platform/ui/StatusPanels.h"
#include "versepad/frmAbout.h"
#include "versepad/frmOptions.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

using namespace versepad_testing;

// Stands in for the browser and the file manager.
class UrlCatcher : public QObject {
  Q_OBJECT
public:
  QList<QUrl> urls;
public Q_SLOTS:
  // setUrlHandler looks this slot up by the name "handle" at run time, so a rename still compiles
  // but no address arrives here any more.
  void handle(const QUrl& url) { urls.append(url); }
};

namespace {

// Places the caret, or selects from anchor to position with the caret at position. The anchor is
// set first, since KeepAnchor holds on to the place the cursor is at: position 6 with anchor 0
// selects the first six characters. The cursor is a copy, so the edit sees nothing until
// setTextCursor.
void setCaret(QPlainTextEdit* edit, int position, int anchor = -1) {
  QTextCursor cursor = edit->textCursor();
  cursor.setPosition(anchor < 0 ? position : anchor);
  if (anchor >= 0) cursor.setPosition(position, QTextCursor::KeepAnchor);
  edit->setTextCursor(cursor);
}

// The tag goes before the first character of the caret's line, and the caret ends just behind it,
// at the line's start plus 7. In "a\nb\n[00:20]World" the third line starts at 4, so the caret
// goes from 9 to 11. A first line that is already stamped is the exception: it keeps its text and
// caret, while a later line takes a second tag in front.
TEST_F(VersepadTest, StampingPutsThePlayerSecondAtTheStartOfTheCaretsLine) {
  // The line break sits at 40000, so "end" starts at 40001 and the caret behind its tag is at
  // 40001 + 7 = 40008.
  const QString longLine(40000, u'a');
  const struct {
    const char* name;
    QString text;
    int caret;
    int anchor;  // -1: no selection
    // Rounded to whole seconds, halves going to the even one: 75400 gives 75, or 01:15, while
    // 12500 gives 12 and 13500 gives 14.
    qint64 ms;
    QString expected;
    int caretAfter;
  } rows[] = {
      {"first line, caret at 0", QStringLiteral("Hello\nx"), 0, -1, 75400, QStringLiteral("[01:15]Hello\nx"), 7},
      {"first line, caret inside", QStringLiteral("Hello\nx"), 3, -1, 75400, QStringLiteral("[01:15]Hello\nx"), 7},
      {"first line, caret at its end", QStringLiteral("Hello\nx"), 5, -1, 75400, QStringLiteral("[01:15]Hello\nx"), 7},
      {"first line already stamped", QStringLiteral("[01:15]Hello"), 9, -1, 80000, QStringLiteral("[01:15]Hello"), 9},
      {"third line stamped again", QStringLiteral("a\nb\n[00:20]World"), 9, -1, 95000,
       QStringLiteral("a\nb\n[01:35][00:20]World"), 11},
      {"caret at the start of line 3", QStringLiteral("a\nb\nc"), 4, -1, 95000, QStringLiteral("a\nb\n[01:35]c"), 11},
      {"selection collapses to the caret", QStringLiteral("a\nbc"), 3, 0, 1000, QStringLiteral("a\n[00:01]bc"), 9},
      {"half a second rounds to even (down)", QStringLiteral("x"), 0, -1, 12500, QStringLiteral("[00:12]x"), 7},
      {"half a second rounds to even (up)", QStringLiteral("x"), 0, -1, 13500, QStringLiteral("[00:14]x"), 7},
      {"empty text", QString(), 0, -1, 2000, QStringLiteral("[00:02]"), 7},
      {"a line 40,000 characters in", longLine + QStringLiteral("\nend"), 40003, -1, 3000,
       longLine + QStringLiteral("\n[00:03]end"), 40008},
  };
  auto window = start({track(QStringLiteral("music/song.mp3"))});
  window->toggleStampMode();
  ASSERT_TRUE(window->StampMode);
  EXPECT_EQ(panel(*window, 2), QStringLiteral("Timestamp Mode on"));
  for (const auto& row : rows) {
    window->setEditorText(row.text);
    setCaret(window->Text1, row.caret, row.anchor);
    player.setPosition(row.ms);
    // Called directly, because a real mouse click would move the caret away from the row's
    // position.
    window->Text1_Click();
    EXPECT_EQ(window->Text1->toPlainText(), row.expected) << row.name;
    EXPECT_EQ(window->Text1->textCursor().position(), row.caretAfter) << row.name;
    EXPECT_EQ(panel(*window, 1), QStringLiteral("Added TimeStamp")) << row.name;
    // Emptied so that the next row cannot pass on the message left by this one.
    window->StatusBar1->setPanelText(1, QString());
  }
  window->toggleStampMode();
  EXPECT_EQ(panel(*window, 2), QStringLiteral("Timestamp Mode Off"));
  EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(VersepadTest, AClickStampsOnlyInStampMode) {
  auto window = start({track(QStringLiteral("music/song.mp3"))});
  window->show();
  window->setEditorText(QStringLiteral("Hello"));
  player.setPosition(75400);
  QWidget* viewport = window->Text1->viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, 8));
  QCoreApplication::processEvents();
  EXPECT_EQ(window->Text1->toPlainText(), QStringLiteral("Hello"));
  window->findChild<QAction*>(QStringLiteral("timestampmode"))->trigger();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, 8));
  QCoreApplication::processEvents();
  EXPECT_EQ(window->Text1->toPlainText(), QStringLiteral("[01:15]Hello"));
}

TEST_F(VersepadTest, UndoAndRedoWalkTheWholeTextHistory) {
  {
    auto fresh = start();
    fresh->undo();
    EXPECT_EQ(fresh->Text1->toPlainText(), QString());  // the welcome text is not in the history
    EXPECT_EQ(fresh->HistoryIndex, 0);
  }
  // Replayed texts join the history too, so this walk starts on a fresh window.
  auto window = start();
  // Selected so that the first key replaces whatever the window opened with. Each key then adds
  // one entry: "a", "ab" and "abc" at 1, 2 and 3.
  window->Text1->selectAll();
  QTest::keyClicks(window->Text1, QStringLiteral("abc"));
  EXPECT_EQ(window->HistoryIndex, 3);
  window->undo();
  EXPECT_EQ(window->Text1->toPlainText(), QStringLiteral("ab"));
  window->undo();
  EXPECT_EQ(window->Text1->toPlainText(), QStringLiteral("a"));
  EXPECT_EQ(window->HistoryIndex, 1);
  setCaret(window->Text1, 1);
  QTest::keyClicks(window->Text1, QStringLiteral("x"));
  EXPECT_EQ(window->Text1->toPlainText(), QStringLiteral("ax"));
  // Typing after two undos moves the index from 1 to 2 but does not cut off what comes later: the
  // redo below still finds "abc" at 3.
  EXPECT_EQ(window->HistoryIndex, 2);
  window->findChild<QAction*>(QStringLiteral("redo"))->trigger();
  EXPECT_EQ(window->Text1->toPlainText(), QStringLiteral("abc"));
  EXPECT_EQ(window->HistoryIndex, 3);
  // However often redo is pressed, HistoryIndex must stay a valid index into TextHistory; the
  // ASSERT stops at the first step that breaks this.
  for (int i = 0; i < 40; ++i) {
    window->redo();
    ASSERT_LT(window->HistoryIndex, window->TextHistory.size());
  }
}

TEST_F(VersepadTest, ALyricsFileIsOneUndoStep) {
  const QString mp3 = track(QStringLiteral("music/song.mp3"));
  // The lyrics are found by the song's name with .lrc in place of .mp3, here in the song's own
  // folder. CR LF in the file becomes LF in the editor.
  root.write(QStringLiteral("music/song.lrc"), "[00:01]one\r\n[00:02]two\r\n[00:03]three\r\n");
  auto window = start();
  const int before = window->HistoryIndex;
  window->Load_File(mp3);
  EXPECT_EQ(window->Text1->toPlainText(), QStringLiteral("[00:01]one\n[00:02]two\n[00:03]three\n"));
  EXPECT_EQ(window->HistoryIndex, before + 1);
  window->undo();
  EXPECT_EQ(window->Text1->toPlainText(), QString());
}

TEST_F(VersepadTest, ToolbarTextCommands) {
  auto window = start();
  // The key must be the exact object name of an action, as findChild gives null for any other.
  const auto trigger = [&](const char* key) { window->findChild<QAction*>(QLatin1String(key))->trigger(); };
  QGuiApplication::clipboard()->setText(QStringLiteral("[00:01]pasted\r\n[Chorus] line"));
  trigger("paste");
  EXPECT_EQ(window->Text1->toPlainText(), QStringLiteral("[00:01]pasted\n[Chorus] line"));
  QGuiApplication::clipboard()->setText(QString());
  trigger("paste");  // an empty clipboard changes nothing
  EXPECT_EQ(window->Text1->toPlainText(), QStringLiteral("[00:01]pasted\n[Chorus] line"));
  // Only time tags go: [Chorus] is in brackets too but is no time, so it stays.
  trigger("removetimestamps");
  EXPECT_EQ(window->Text1->toPlainText(), QStringLiteral("pasted\n[Chorus] line"));
  // Nothing has been selected here, and copy takes the whole text; with characters 0 to 6 selected
  // below it takes only "pasted".
  trigger("copy");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("pasted\n[Chorus] line"));
  setCaret(window->Text1, 6, 0);
  trigger("copy");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("pasted"));
  trigger("new");
  EXPECT_EQ(window->Text1->toPlainText(), QString());
}

TEST_F(VersepadTest, CommandLinePathsWithBlanksAndQuotes) {
  const QString mp3 = track(QStringLiteral("my music/A Song.mp3"));
  // Both forms must come out as the same path: the first by dropping the outer quotes, the second
  // by joining the pieces with blanks again, such as "A" and "Song.mp3" at its end.
  const QStringList rows[] = {
      {u'"' + mp3 + u'"'},                                   // as vexo2 passes it
      mp3.split(u' '),                                       // split by the shell
  };
  for (const QStringList& arguments : rows) {
    auto window = start(arguments);
    EXPECT_EQ(window->CurrentFile, mp3) << arguments.join(u'|').toStdString();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vexo 2 Lyric Editor ") + mp3);
    EXPECT_EQ(window->lblFilename->text(), QStringLiteral("A Song.mp3"));
    EXPECT_EQ(player.source(), mp3);
  }
  // A name that really holds quotes is taken as it is.
  const QString quoted = track(QStringLiteral("my music/\"Live\".mp3"));
  EXPECT_EQ(versepad::frmMain::Get_CommandLine({quoted}), quoted);
}

TEST_F(VersepadTest, MissingOrEmptyFilesLoadNothing) {
  // A file of zero bytes exists but is treated like a missing one: the window opens without a
  // song.
  const QString empty = root.write(QStringLiteral("music/empty.mp3"), QByteArray());
  for (const QString& argument : {root.file(QStringLiteral("music/missing.mp3")), empty}) {
    auto window = start({argument});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vexo Lyric Editor 2"));
    EXPECT_TRUE(window->CurrentFile.isEmpty());
    EXPECT_TRUE(player.source().isEmpty());
  }
}

TEST_F(VersepadTest, CancellingTheOpenDialogChangesNothing) {
  const QString mp3 = track(QStringLiteral("Music/Keep Case/Song.MP3"));
  auto window = start({mp3});
  window->setEditorText(QStringLiteral("words"));
  const QString title = window->windowTitle();
  // The answer is queued before the trigger, because the dialog asks for it while trigger() runs.
  // An empty answer plays a cancel.
  dialogs.answerText(QString());
  window->findChild<QAction*>(QStringLiteral("open"))->trigger();
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].title, QStringLiteral("Open Mp3"));
  EXPECT_EQ(dialogs.prompts()[0].text, root.file(QStringLiteral("Music/Keep Case/")));  // LastDir follows loads
  EXPECT_EQ(window->windowTitle(), title);
  EXPECT_EQ(title, QStringLiteral("Vexo 2 Lyric Editor ") + mp3);
  EXPECT_EQ(window->lblFilename->text(), QStringLiteral("Song.MP3"));
  EXPECT_EQ(panel(*window, 1), QStringLiteral("Loaded Mp3 File Song.MP3"));
  EXPECT_EQ(window->Text1->toPlainText(), QStringLiteral("words"));
  EXPECT_EQ(player.source(), mp3);
}

// A song that will not play still becomes the current one, so its text is never saved as the
// previous song's lyrics.
TEST_F(VersepadTest, ASongThatWillNotPlayStillOwnsTheText) {
  const QString first = track(QStringLiteral("music/first.mp3"));
  const QString second = track(QStringLiteral("music/second.mp3"));
  const QByteArray firstLyrics("[00:01]first song\r\n");
  root.write(QStringLiteral("music/first.lrc"), firstLyrics);
  auto window = start({first});
  ASSERT_EQ(window->Text1->toPlainText(), QStringLiteral("[00:01]first song\n"));

  player.refuse(second);
  window->Load_File(second);
  const auto boxes = errorBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, QStringLiteral("versepad"));
  EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral(" in procedure Play_File of Module modGeneral")));
  EXPECT_EQ(window->CurrentFile, second);
  // The first song's words are gone although playback failed. Were they left, Save would write
  // them to second.lrc, since CurrentFile has already changed.
  EXPECT_EQ(window->Text1->toPlainText(), QString());
  window->setEditorText(QStringLiteral("second song"));
  window->mnuSave_Click();
  EXPECT_EQ(bytes(root.file(QStringLiteral("music/second.lrc"))), QByteArray("second song\r\n"));
  EXPECT_EQ(bytes(root.file(QStringLiteral("music/first.lrc"))), firstLyrics);
}

TEST_F(VersepadTest, TheLoadAlsoLooksInTheLyricFolder) {
  const QString mp3 = track(QStringLiteral("music/song.mp3"));
  root.write(QStringLiteral("lyrics here/song.lrc"), "[00:09]kept\r\n");
  // Written before start(), when the window reads the folder. There is no song.lrc beside the
  // song, so the text can come only from here.
  modIni::WriteINI(QStringLiteral("options"), QStringLiteral("lyricfolder"), root.file(QStringLiteral("lyrics here/")),
                   root.file(QStringLiteral("vexolyriceditor.ini")));
  auto window = start({mp3});
  EXPECT_EQ(window->Text1->toPlainText(), QStringLiteral("[00:09]kept\n"));
}

TEST_F(VersepadTest, ExploreOpensTheSongsFolder) {
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "handle");
  auto window = start();
  window->cmdExplore->click();  // nothing loaded: nothing opens
  const QString mp3 = track(QStringLiteral("music/song.mp3"));
  window->Load_File(mp3);
  window->cmdExplore->click();
  // Unset before the ASSERT, which leaves the test at once when it fails.
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  // One address after two clicks shows that the click without a song opened nothing.
  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_EQ(catcher.urls[0].toLocalFile(), root.file(QStringLiteral("music/")));
}

TEST_F(VersepadTest, TheOptionsWindowWritesAtOnce) {
  const QString ini = root.file(QStringLiteral("vexolyriceditor.ini"));
  auto window = start();
  modIni::WriteINI(QStringLiteral("options"), QStringLiteral("autosearch"), QStringLiteral("1"));
  modIni::WriteINI(QStringLiteral("options"), QStringLiteral("lyricfolder"), QStringLiteral("/old/"));
  // The ini values have to be in place by now, since the controls are filled from them as the
  // window is built.
  versepad::frmOptions options(window.get());
  EXPECT_EQ(options.windowTitle(), QStringLiteral("Options"));
  EXPECT_TRUE(options.chkAutoSearch->isChecked());
  EXPECT_EQ(options.txtLyricfolder->text(), QStringLiteral("/old/"));

  // The click turns 1 into 0 and the ini follows at once, before the window is closed.
  options.chkAutoSearch->click();
  EXPECT_EQ(modIni::GetINI(QStringLiteral("options"), QStringLiteral("autosearch")), QStringLiteral("0"));
  const QString chosen = root.path() + QStringLiteral("Lyric Store");
  QDir().mkpath(chosen);
  dialogs.answerText(chosen);
  options.cmdSetLyricFolder->click();
  // The chosen folder comes without a final slash and is stored with one. The text box goes on
  // showing the old path.
  EXPECT_EQ(modIni::GetINI(QStringLiteral("options"), QStringLiteral("lyricfolder")), chosen + u'/');
  EXPECT_EQ(options.txtLyricfolder->text(), QStringLiteral("/old/"));
  dialogs.answerText(QString());  // cancelled: unchanged
  options.cmdSetLyricFolder->click();
  EXPECT_EQ(modIni::GetINI(QStringLiteral("options"), QStringLiteral("lyricfolder")), chosen + u'/');
  options.cmdClearFolder->click();
  EXPECT_EQ(modIni::GetINI(QStringLiteral("options"), QStringLiteral("lyricfolder")), QString());
  EXPECT_TRUE(QFile::exists(ini));
  EXPECT_TRUE(window->LyricFolder.isEmpty());  // read again at the next start only
}

TEST_F(VersepadTest, TheAboutLinkReachesTheBrowser) {
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "handle");
  auto window = start();
  versepad::frmAbout about(window.get());
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
  EXPECT_TRUE(about.lblVersion->text().startsWith(QStringLiteral("Vexo 2 \r\n")));
  EXPECT_EQ(about.lblwensite->font().pointSize(), 8);
  QEvent enter(QEvent::Enter);
  // sendEvent returns only after the label has handled the event, so the hover font can be checked
  // on the next line without a real mouse.
  QCoreApplication::sendEvent(about.lblwensite, &enter);
  EXPECT_TRUE(about.lblwensite->font().underline());
  EXPECT_EQ(about.lblwensite->font().pointSize(), 10);
  QTest::mouseClick(about.lblwensite, Qt::LeftButton);
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_EQ(catcher.urls[0], QUrl(::modGeneral::DefaultWebsite()));
  EXPECT_EQ(about.cmdExit->text(), QStringLiteral("Close"));
}

}  // namespace

#include "EditorTest.moc"
