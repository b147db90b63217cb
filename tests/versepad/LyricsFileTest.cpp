#include "VersepadFixture.h"

#include "core/LyricStamps.h"
#include "core/modGeneralLyrics.h"
#include "platform/ui/StatusPanels.h"
#include "tests/support/ThreadStopwatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextCursor>
#include <QThread>

#include <algorithm>

using namespace versepad_testing;
using versepad::modGeneral::Open_Lyrics;
using versepad::modGeneral::Remove_TimeStamps;
using versepad::modGeneral::Save_Lyrics;

namespace versepad_testing {
QString VersepadTest::panel(const versepad::frmMain& window, int i) const { return window.StatusBar1->panelText(i); }
}  // namespace versepad_testing

namespace {

TEST_F(VersepadTest, SavedBytesAreCrLfUtf8AndEachReadAndSaveAddsAnEmptyLastLine) {
  const QString file = root.file(QStringLiteral("song.lrc"));
  ASSERT_TRUE(Save_Lyrics(file, QStringLiteral("a\r\nb")));
  EXPECT_EQ(bytes(file), QByteArray("a\r\nb\r\n"));
  ASSERT_TRUE(Save_Lyrics(file, Open_Lyrics(file)));
  EXPECT_EQ(bytes(file), QByteArray("a\r\nb\r\n\r\n"));
  ASSERT_TRUE(Save_Lyrics(file, QString()));
  EXPECT_EQ(bytes(file), QByteArray("\r\n"));
  ASSERT_TRUE(Save_Lyrics(file, QStringLiteral("[00:01]Grüße")));
  EXPECT_EQ(bytes(file), QByteArray("[00:01]Gr\xC3\xBC\xC3\x9F" "e\r\n"));
  const QString wide = QStringLiteral("\U0001F3B5 \u20AC ") + QChar(0xD800) + QStringLiteral("x") + QChar(0xDC00);
  ASSERT_TRUE(Save_Lyrics(file, wide));
  EXPECT_EQ(bytes(file), QByteArray("\xF0\x9F\x8E\xB5 \xE2\x82\xAC \xEF\xBF\xBDx\xEF\xBF\xBD\r\n"));
  EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(VersepadTest, ReadsEveryLineEndAndWindows1252) {
  const struct {
    const char* name;
    QByteArray bytes;
    QString text;
  } rows[] = {
      {"crlf", "a\r\n\r\nb\r\n", QStringLiteral("a\r\n\r\nb\r\n")},
      {"lf only", "a\nb\n", QStringLiteral("a\r\nb\r\n")},
      {"cr only", "a\rb", QStringLiteral("a\r\nb\r\n")},
      {"cp1252", "[00:10]Caf\xE9 \x93quoted\x94", QStringLiteral("[00:10]Café “quoted”\r\n")},
      {"utf-8", "Na\xC3\xAFve", QStringLiteral("Naïve\r\n")},
  };
  for (const auto& row : rows) {
    const QString file = root.write(QStringLiteral("read.lrc"), row.bytes);
    EXPECT_EQ(Open_Lyrics(file), row.text) << row.name;
  }
}

TEST_F(VersepadTest, FailuresShowTheErrorBoxAndReportFailure) {
  EXPECT_EQ(Open_Lyrics(root.file(QStringLiteral("missing.lrc"))), QString());
  EXPECT_FALSE(Save_Lyrics(root.file(QStringLiteral("no folder/x.lrc")), QStringLiteral("text")));
  const auto boxes = errorBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, QStringLiteral("versepad"));
  EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Error 53 (")));
  EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral(") in procedure Open_Lyrics of Module modGeneral")));
  // A save is the user's command: one sentence with the file and the system's reason.
  EXPECT_EQ(boxes[1].text, QStringLiteral("Could not save the lyrics: ") + root.file(QStringLiteral("no folder/x.lrc")) +
                               QStringLiteral(": No such file or directory."));
  EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("no folder"))));
}

TEST_F(VersepadTest, TheReporterShowsNothingWithoutAPendingFailure) {
  versepad::modGeneral::Report_Error(QStringLiteral("nothing failed"));
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST(RemoveTimeStampsTest, RemovesOnlyRealTagsEverywhere) {
  const struct {
    QString in, out;
  } rows[] = {
      {QStringLiteral("[00:12][00:30]Hello\r\n[00:12]World"), QStringLiteral("Hello\r\nWorld")},
      {QStringLiteral("[Chorus] sing"), QStringLiteral("[Chorus] sing")},
      {QStringLiteral("[01:35][Chorus] [59:59]x[0:12]"), QStringLiteral("[Chorus] x[0:12]")},
      {QStringLiteral("no tags"), QStringLiteral("no tags")},
      {QStringLiteral("[00:1"), QStringLiteral("[00:1")},
      // Hundredths, as other programs write them, are stamps too.
      {QStringLiteral("[00:12.50]Hello\r\n[01:02.5][03:04.123]World"), QStringLiteral("Hello\r\nWorld")},
      // Out of range, negative, huge, garbage: text, not stamps.
      {QStringLiteral("[00:60]a[-1:00]b[99999999999:00]c[00:99999999999]d[1e300:00]e"),
       QStringLiteral("[00:60]a[-1:00]b[99999999999:00]c[00:99999999999]d[1e300:00]e")},
      {QStringLiteral("[00:12.]a[00:12:50]b[0a:12]c[00:1x]d[\u0661\u0662:00]e[[00:01]]"),
       QStringLiteral("[00:12.]a[00:12:50]b[0a:12]c[00:1x]d[\u0661\u0662:00]e[]")},
  };
  for (const auto& row : rows) EXPECT_EQ(Remove_TimeStamps(row.in), row.out) << row.in.toStdString();
}

// A 10 MB file of one line holding 1.4 million stamps: read and stripped whole, in one pass each.
TEST_F(VersepadTest, AHugeSingleLineFileReadsAndLosesItsStampsWhole) {
  QByteArray line;
  line.reserve(1400000 * 7 + 8);
  for (int i = 0; i < 1400000; ++i) {
    const int s = i % 3600;
    line += '[' + QByteArray::number(s / 60).rightJustified(2, '0') + ':' + QByteArray::number(s % 60).rightJustified(2, '0') + ']';
  }
  const QString file = root.write(QStringLiteral("huge.lrc"), line + "la la\r\n");
  const QString text = Open_Lyrics(file);
  ASSERT_EQ(text.size(), line.size() + 7);
  EXPECT_TRUE(text.endsWith(QStringLiteral("][53:18][53:19]la la\r\n")));
  EXPECT_EQ(Remove_TimeStamps(text), QStringLiteral("la la\r\n"));
  EXPECT_TRUE(errorBoxes().empty());
}

// A line too long for the editor to lay out without freezing the window: the song loads, the
// lyrics do not, a warning names the file and the limit, and neither the load nor Save touches it.
TEST_F(VersepadTest, ALyricsFileWithAnOverLongLineIsLeftUnloadedAndUntouched) {
  using versepad::modGeneral::MaxLineLength;
  const QString mp3 = track(QStringLiteral("music/song.mp3"));
  const QString lrc = root.file(QStringLiteral("music/song.lrc"));
  const QByteArray over = QByteArray("[00:01]").repeated(MaxLineLength / 7 + 1) + "\r\nla la\r\n";
  root.write(QStringLiteral("music/song.lrc"), over);
  auto window = start({mp3});
  EXPECT_EQ(window->CurrentFile, mp3);
  EXPECT_EQ(window->Text1->toPlainText(), QString());
  EXPECT_EQ(panel(*window, 1), QStringLiteral("Loaded Mp3 File song.mp3"));
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  const auto& warning = dialogs.prompts()[0];
  EXPECT_EQ(warning.icon, ui::Icon::Warning);
  EXPECT_EQ(warning.title, QStringLiteral("versepad"));
  EXPECT_TRUE(warning.text.startsWith(QStringLiteral("The lyrics file ") + lrc + QStringLiteral(" has a line of 100,002 characters; versepad edits lines of up to 100,000 characters.")))
      << warning.text.toStdString();

  window->setEditorText(QStringLiteral("typed meanwhile"));
  window->mnuSave_Click();
  EXPECT_EQ(bytes(lrc), over);
  ASSERT_EQ(dialogs.prompts().size(), 2u);
  EXPECT_TRUE(dialogs.prompts()[1].text.startsWith(QStringLiteral("Not saved: the lyrics file ") + lrc));
  EXPECT_EQ(dialogs.prompts()[1].icon, ui::Icon::Warning);

  // A line of exactly the limit is edited; Save then writes it again, and the next load forgets
  // the refusal.
  const QByteArray limit = QByteArray("[00:02]").repeated(MaxLineLength / 7) + QByteArray(MaxLineLength % 7, 'x');
  root.write(QStringLiteral("music/song.lrc"), limit + "\r\n");
  window->Load_File(mp3);
  waitForLoad(*window);
  EXPECT_EQ(dialogs.prompts().size(), 2u);
  EXPECT_EQ(window->editorText(), QString::fromLatin1(limit + "\r\n"));
  window->mnuSave_Click();
  EXPECT_EQ(bytes(lrc), limit + "\r\n\r\n");
  EXPECT_TRUE(errorBoxes().empty());
}

// 400,000 lines go into the editor a piece at a time: the load returns at once, no piece holds
// the window for long, and meanwhile the half text is read-only and is neither saved nor stamped.
// Once all is in, the text is the file's, one step of the history, and the status says loaded.
TEST_F(VersepadTest, AHugeLyricsFileGoesIntoTheEditorInPieces) {
  const QString mp3 = track(QStringLiteral("music/song.mp3"));
  QByteArray lines;
  lines.reserve(400000 * 45);
  for (int i = 0; i < 400000; ++i) lines += "[00:01]Line " + QByteArray::number(i) + " of a song that never ends\r\n";
  const QString lrc = root.write(QStringLiteral("music/song.lrc"), lines);
  auto window = start();
  window->show();
  const int before = window->HistoryIndex;
  // Well under 0.2 s of the window thread's own work a piece on a quiet machine; the whole text
  // put in at once held it for seconds. The bound leaves room for a machine busy with other tests.
  constexpr qint64 kHeldMs = 2000;
  testing_support::ThreadStopwatch held;
  held.start();
  window->Load_File(mp3);
  EXPECT_LT(held.elapsed(), kHeldMs);
  ASSERT_TRUE(window->editorLoading());
  EXPECT_TRUE(window->Text1->isReadOnly());
  EXPECT_TRUE(panel(*window, 1).startsWith(QStringLiteral("Loading Lyrics"))) << panel(*window, 1).toStdString();
  window->mnuSave_Click();
  window->StampMode = true;
  window->Text1_Click();
  EXPECT_EQ(bytes(lrc), lines);
  qint64 longest = 0;
  QElapsedTimer all;
  all.start();
  // A guard against a load that never ends, not a measure: a sanitizer build on a busy machine
  // takes minutes.
  while (window->editorLoading() && all.elapsed() < 300000) {
    held.restart();
    QCoreApplication::processEvents();
    longest = std::max(longest, held.elapsed());
  }
  EXPECT_LT(longest, kHeldMs);
  ASSERT_FALSE(window->editorLoading());
  EXPECT_FALSE(window->Text1->isReadOnly());
  EXPECT_EQ(window->editorText(), QString::fromLatin1(lines));
  EXPECT_EQ(window->HistoryIndex, before + 1);
  EXPECT_EQ(panel(*window, 1), QStringLiteral("Loaded Mp3 File song.mp3"));

  // A new text while a load is under way stops the load.
  window->Load_File(mp3);
  ASSERT_TRUE(window->editorLoading());
  window->setEditorText(QStringLiteral("typed"));
  EXPECT_FALSE(window->editorLoading());
  QCoreApplication::processEvents();
  EXPECT_EQ(window->editorText(), QStringLiteral("typed"));
  EXPECT_TRUE(errorBoxes().empty());

  // A close while the file is being read stops the read, and the stopped read is neither shown
  // nor reported as a failure.
  window->Load_File(mp3);
  auto* reader = window->findChild<QThread*>(QStringLiteral("lyrics reader"));
  ASSERT_NE(reader, nullptr);
  window->close();
  reader->wait();
  QCoreApplication::processEvents();
  EXPECT_EQ(window->editorText(), QStringLiteral(""));
  EXPECT_TRUE(errorBoxes().empty());
}

// Loaded into the window and saved without an edit, a file comes back as the reader and writer
// make it: every byte kept, and the one CR LF that every save appends.
TEST_F(VersepadTest, ALyricsFileLoadedAndSavedUneditedKeepsItsBytes) {
  const QString mp3 = track(QStringLiteral("music/song.mp3"));
  const QByteArray original("[00:01][01:10]one\r\n\r\n[00:02]Gr\xC3\xBC\xC3\x9F" "e [Chorus]\r\n");
  root.write(QStringLiteral("music/song.lrc"), original);
  auto window = start({mp3});
  window->mnuSave_Click();
  EXPECT_EQ(bytes(root.file(QStringLiteral("music/song.lrc"))), original + "\r\n");
  EXPECT_TRUE(dialogs.prompts().empty());
}

// The editor's text has every line ended by LF whatever ended it in the file, and its longest
// line counted between any line ends; a line too long to lay out leaves nothing to show, and a
// read asked to stop gives nothing, not a part of the file.
TEST_F(VersepadTest, TheEditorsTextEndsEachLineWithLfAndCountsItsLongestLine) {
  using versepad::modGeneral::MaxLineLength;
  using versepad::modGeneral::Read_EditorText;
  const struct {
    QByteArray bytes;
    const char* text;  // nullptr: no text, the longest line being too long
    qsizetype longest;
  } rows[] = {
      {"", "", 0},
      {"abc", "abc\n", 3},
      {"ab\r\nabcd\rabc\nabcde", "ab\nabcd\nabc\nabcde\n", 5},
      {"abcdef\r\n\r\n", "abcdef\n\n", 6},
      {"\r\r\n\n", "\n\n\n", 0},
      {QByteArray(MaxLineLength, 'x') + "\r\n", nullptr, MaxLineLength},  // fits, shown
      {"a\n" + QByteArray(MaxLineLength + 1, 'x'), nullptr, MaxLineLength + 1},
  };
  const QString file = root.file(QStringLiteral("lines.lrc"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bytes.left(40).toStdString());
    root.write(QStringLiteral("lines.lrc"), row.bytes);
    qsizetype longest = -1;
    const auto read = Read_EditorText(file, longest);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(longest, row.longest);
    if (row.text) {
      EXPECT_EQ(read.text, QString::fromUtf8(row.text));
    } else if (row.longest > MaxLineLength) {
      EXPECT_TRUE(read.text.isEmpty());
    } else {
      EXPECT_EQ(read.text.size(), row.longest + 1);
    }
  }
  const std::atomic<bool> stopped{true};
  qsizetype longest = -1;
  const auto read = Read_EditorText(file, longest, &stopped);
  EXPECT_FALSE(read.ok);
  EXPECT_TRUE(read.text.isEmpty());
}

// A stamp is read back as the second it was made at: minutes run on past the hour, and from
// 100 minutes on, which two digits cannot hold, the line is left unstamped and the status bar
// says why. Every stamp is 7 characters.
TEST_F(VersepadTest, StampsRunPastTheHourUpTo99_59) {
  const struct {
    qint64 ms;
    const char* tag;  // "": no stamp
  } rows[] = {{0, "[00:00]"},          {59000, "[00:59]"},      {60000, "[01:00]"},      {12500, "[00:12]"},
              {13500, "[00:14]"},      {3599000, "[59:59]"},    {3600000, "[60:00]"},    {3605000, "[60:05]"},
              {3725000, "[62:05]"},    {5999000, "[99:59]"},    {5999499, "[99:59]"},    {5999500, ""},
              {6000000, ""},           {7205000, ""}};
  auto window = start({track(QStringLiteral("music/song.mp3"))});
  window->toggleStampMode();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.ms);
    const QString tag = QLatin1String(row.tag);
    player.setPosition(row.ms);
    EXPECT_EQ(versepad::modGeneral::TimeStamp(), tag);
    if (!tag.isEmpty()) {
      // vexo2's display reads the same second back.
      const auto read = lyricstamps::stampAt(tag);
      ASSERT_TRUE(read && read->length == 7);
      EXPECT_EQ(read->totalSeconds(), versepad::modGeneral::Get_PlayerPosition());
    }
    window->setEditorText(QStringLiteral("a\nline"));
    window->Text1->moveCursor(QTextCursor::End);
    window->Text1_Click();
    EXPECT_EQ(window->Text1->toPlainText(), QStringLiteral("a\n") + tag + QStringLiteral("line"));
    EXPECT_EQ(panel(*window, 1),
              tag.isEmpty() ? versepad::frmMain::NoTimeStampText() : QStringLiteral("Added TimeStamp"));
  }
  EXPECT_TRUE(errorBoxes().empty());
  versepad::modGeneral::setPlayer(nullptr);
  EXPECT_EQ(versepad::modGeneral::Get_PlayerPosition(), 0);
}

// Save writes the file under the name and in the place where the look-up finds it again.
TEST_F(VersepadTest, SaveWritesTheNameTheLookUpFinds) {
  const QString lyricFolder = root.path() + QStringLiteral("My Lyrics/");
  QDir().mkpath(lyricFolder);
  const struct {
    const char* mp3;
    bool withFolder;
    const char* expected;
  } rows[] = {
      {"music/Artist - Song.mp3", false, "music/Artist - Song.lrc"},
      {"music/Live Set/01. Intro.MP3", false, "music/Live Set/01. Intro.lrc"},
      {"music/Artist - Song.mp3", true, "My Lyrics/Artist - Song.lrc"},
      {"music/Live Set/01. Intro.MP3", true, "My Lyrics/01. Intro.lrc"},
  };
  for (const auto& row : rows) {
    const QString mp3 = track(QLatin1String(row.mp3));
    auto window = start({mp3});
    window->LyricFolder = row.withFolder ? lyricFolder : QString();
    window->setEditorText(QStringLiteral("[00:01]line"));
    window->mnuSave_Click();
    const QString expected = root.file(QLatin1String(row.expected));
    EXPECT_EQ(bytes(expected), QByteArray("[00:01]line\r\n")) << row.expected;
    EXPECT_EQ(panel(*window, 1), QStringLiteral("Saved Lyrics file ") + expected);
    EXPECT_EQ(::modGeneral::Get_LyricFile(mp3, window->LyricFolder), expected) << row.expected;
    QFile::remove(expected);
  }
  // The shared name: the MP3's own name, never cut at its first dot.
  EXPECT_EQ(::modGeneral::LyricFileName(QStringLiteral("/m/01. Intro.Mp3")), QStringLiteral("01. Intro.lrc"));
}

TEST_F(VersepadTest, SaveAsPicksTheFormByExtension) {
  const QString mp3 = track(QStringLiteral("music/song.mp3"));
  auto window = start({mp3});
  window->setEditorText(QStringLiteral("[00:05]a <b> & c\r\n[00:07]d"));
  const struct {
    const char* name;
    QByteArray expected;
    const char* status;
  } rows[] = {
      {"plain.txt", "a <b> & c\r\nd\r\n", "Loaded Mp3 File song.mp3"},
      {"KEEP.LRC", "[00:05]a <b> & c\r\n[00:07]d\r\n", "saved Lyrics file "},
      {"other.lyr", "[00:05]a <b> & c\r\n[00:07]d\r\n", "saved Lyrics file "},
  };
  for (const auto& row : rows) {
    const QString path = root.file(QLatin1String(row.name));
    dialogs.answerText(path);
    window->mnuSaveAs_Click();
    EXPECT_EQ(bytes(path), row.expected) << row.name;
    const QString status = QLatin1String(row.status);
    EXPECT_EQ(panel(*window, 1), status.endsWith(u' ') ? status + path : status) << row.name;
  }
  const QString page = root.file(QStringLiteral("page.htm"));
  dialogs.answerText(page);
  window->mnuSaveAs_Click();
  const QString html = QString::fromUtf8(bytes(page));
  EXPECT_TRUE(html.contains(QStringLiteral("a &lt;b&gt; &amp; c\r\nd"))) << html.toStdString();
  EXPECT_TRUE(html.contains(QStringLiteral("charset=\"utf-8\"")));
  EXPECT_FALSE(html.contains(QStringLiteral("[00:05]")));

  // An empty file is no file to keep: overwritten without a question. A real one asks first.
  const QString empty = root.write(QStringLiteral("empty.lrc"), QByteArray());
  dialogs.answerText(empty);
  window->mnuSaveAs_Click();
  EXPECT_EQ(bytes(empty), QByteArray("[00:05]a <b> & c\r\n[00:07]d\r\n"));
  dialogs.clear();
  dialogs.answerText(empty);
  dialogs.answer(ui::Answer::No);
  window->setEditorText(QStringLiteral("changed"));
  window->mnuSaveAs_Click();
  EXPECT_EQ(bytes(empty), QByteArray("[00:05]a <b> & c\r\n[00:07]d\r\n"));
  ASSERT_EQ(dialogs.prompts().size(), 2u);
  EXPECT_TRUE(dialogs.prompts()[1].text.startsWith(QStringLiteral("Overwrite Existing File?")));
  // Cancelled: nothing is written, nothing said.
  dialogs.answerText(QString());
  window->mnuSaveAs_Click();
}

TEST_F(VersepadTest, SaveWithoutALoadedSongDoesNothing) {
  auto window = start();
  window->setEditorText(QStringLiteral("text"));
  window->mnuSave_Click();
  EXPECT_EQ(panel(*window, 1), QStringLiteral("Status"));
  EXPECT_TRUE(QDir(root.path()).entryList({QStringLiteral("*.lrc")}, QDir::Files).isEmpty());
}

}  // namespace
