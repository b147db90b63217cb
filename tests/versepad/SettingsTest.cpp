/*
 * Checks what versepad keeps between runs: its options, and the recent files and recent folders
 * with the menus that show them. Songs are loaded through Load_File, after which the window's
 * lists, the visible menu items and the settings file are compared, since they have to agree.
 * Order matters around start(): before it modIni writes to vexo.ini by default, and once a window
 * runs the default is vexolyriceditor.ini, which is the file ini() then reads.
 */
#include "VersepadFixture.h"

#include "core/modIni.h"
#include "platform/base/TextFile.h"

#include <QAction>
#include <QDir>
#include <QMenu>

using namespace versepad_testing;

namespace {

QString ini(const QString& section, const QString& key) { return modIni::GetINI(section, key); }

// Keeps menu order and skips hidden actions, so an unused recent entry counts as absent.
QStringList visibleItems(const QList<QAction*>& items) {
  QStringList texts;
  for (QAction* item : items)
    if (item->isVisible()) texts << item->text();
  return texts;
}

TEST_F(VersepadTest, TheFirstStartWritesOnlyAutosearch) {
  auto window = start();
  QStringList lines;
  ASSERT_TRUE(textfile::readLines(root.file(QStringLiteral("vexolyriceditor.ini")), lines));
  // A null QString equals an empty one, so this drops the blank lines. The comparison below is
  // exact, and any further key written at the first start fails it.
  lines.removeAll(QString());
  EXPECT_EQ(lines, (QStringList{QStringLiteral("[options]"), QStringLiteral("autosearch=0")}));
  EXPECT_FALSE(window->AutoSearch);
  EXPECT_FALSE(window->SearchHidden);
  EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("vexo.ini"))));
  EXPECT_TRUE(QDir(root.path()).entryList({QStringLiteral("*.bak")}, QDir::Files).isEmpty());
}

TEST_F(VersepadTest, SettingsAreReadWhole) {
  // More than 150 characters, and no such folder is created, so the value must come back uncut and
  // without being checked against the disk.
  const QString longFolder = root.path() + QString(150, u'x') + u'/';
  modIni::WriteINI(QStringLiteral("options"), QStringLiteral("lastdir"), longFolder);
  modIni::WriteINI(QStringLiteral("options"), QStringLiteral("autosearch"), QStringLiteral("1"));
  modIni::WriteINI(QStringLiteral("options"), QStringLiteral("showsearch"), QStringLiteral("-1"));
  // The writes above went to vexo.ini because no window had started yet; the rename puts them
  // where versepad looks.
  QFile::rename(root.file(QStringLiteral("vexo.ini")), root.file(QStringLiteral("vexolyriceditor.ini")));
  auto window = start();
  EXPECT_EQ(window->LastDir, longFolder);
  EXPECT_TRUE(window->AutoSearch);
  EXPECT_TRUE(window->SearchHidden);
}

// Loading a, b and a again must move a to the front, not add it a third time, so entries 3 to 8
// stay empty. Both songs lie in music/, which therefore appears once in the folder list.
TEST_F(VersepadTest, RecentFilesPutTheNewestFirstOnce) {
  const QString a = track(QStringLiteral("music/a.mp3"));
  const QString b = track(QStringLiteral("music/b.mp3"));
  auto window = start();
  for (const QString& path : {a, b, a}) window->Load_File(path);
  const QString files = QStringLiteral("MRU Files");
  EXPECT_EQ(ini(files, QStringLiteral("FileMRU1")), a);
  EXPECT_EQ(ini(files, QStringLiteral("FileMRU2")), b);
  for (int i = 3; i <= 8; ++i) EXPECT_EQ(ini(files, QStringLiteral("FileMRU") + QString::number(i)), QString());
  EXPECT_EQ(visibleItems(window->mnuFileMRU), (QStringList{QStringLiteral("1 a.mp3"), QStringLiteral("2 b.mp3")}));
  EXPECT_EQ(ini(QStringLiteral("MRU Files2"), QStringLiteral("FileMRU1")), root.file(QStringLiteral("music/")));
  EXPECT_EQ(visibleItems(window->mnuFileMRU2), QStringList{QStringLiteral("1 ") + root.file(QStringLiteral("music/"))});
  EXPECT_EQ(ini(QStringLiteral("options"), QStringLiteral("lastdir")), root.file(QStringLiteral("music/")));
}

TEST_F(VersepadTest, NineFilesKeepEightAndTheMenuSeven) {
  auto window = start();
  QStringList paths;
  for (int i = 1; i <= 9; ++i) {
    // Prepending keeps paths newest first, so paths.at(i - 1) is the expected FileMRUi. After nine
    // loads T9 to T2 are stored and T1 has dropped out; the menu ends one earlier, at T3.
    paths.prepend(track(QStringLiteral("f%1/T%1.mp3").arg(i)));
    window->Load_File(paths.first());
  }
  for (int i = 1; i <= 8; ++i)
    EXPECT_EQ(ini(QStringLiteral("MRU Files"), QStringLiteral("FileMRU") + QString::number(i)), paths.at(i - 1));
  EXPECT_EQ(window->FileMRU, paths.mid(0, 8));
  const QStringList items = visibleItems(window->mnuFileMRU);
  ASSERT_EQ(items.size(), 7);
  EXPECT_EQ(items.first(), QStringLiteral("1 T9.mp3"));
  EXPECT_EQ(items.last(), QStringLiteral("7 T3.mp3"));
  EXPECT_EQ(visibleItems(window->mnuFileMRU2).size(), 7);
  EXPECT_EQ(window->FileMRU2.size(), 8);
}

TEST_F(VersepadTest, VanishedFilesAndEmptiedFoldersDropOut) {
  const QString gone = track(QStringLiteral("old/gone.mp3"));
  const QString kept = track(QStringLiteral("music/kept.mp3"));
  auto window = start();
  window->Load_File(gone);
  window->Load_File(kept);
  ASSERT_EQ(window->FileMRU.size(), 2);
  ASSERT_EQ(window->FileMRU2.size(), 2);
  QFile::remove(gone);  // its folder is now empty too
  const QString other = track(QStringLiteral("music/other.mp3"));
  // This load is what clears the lists: the removed song goes, and so does old/, which no longer
  // holds a song.
  window->Load_File(other);
  EXPECT_EQ(window->FileMRU, (QStringList{other, kept}));
  EXPECT_EQ(window->FileMRU2, QStringList{root.file(QStringLiteral("music/"))});
  // And at the next start.
  QFile::remove(kept);
  auto restarted = start();
  EXPECT_EQ(restarted->FileMRU, QStringList{other});
}

TEST_F(VersepadTest, RecentMenuClicks) {
  const QString a = track(QStringLiteral("Music/A/a.mp3"));
  const QString b = track(QStringLiteral("Music/B/b.mp3"));
  auto window = start();
  window->Load_File(a);
  window->Load_File(b);
  // Items count from 1. After loading a and then b the order is b, a, so item 2 is a; clicking it
  // brings a to the front and leaves b second, in the file and folder lists alike.
  window->mnuFileMRU_Click(2);
  EXPECT_EQ(window->CurrentFile, a);
  EXPECT_EQ(window->LastDir, root.file(QStringLiteral("Music/A/")));

  // A recent folder opens the dialog there; Cancel keeps the folder in memory only.
  dialogs.answerText(QString());
  window->mnuFileMRU2_Click(2);
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  // The recorded prompt carries the folder in which the dialog was opened.
  EXPECT_EQ(dialogs.prompts()[0].text, root.file(QStringLiteral("Music/B/")));
  EXPECT_EQ(window->LastDir, root.file(QStringLiteral("Music/B/")));
  EXPECT_EQ(ini(QStringLiteral("options"), QStringLiteral("lastdir")), root.file(QStringLiteral("Music/A/")));
  EXPECT_EQ(window->CurrentFile, a);

  QFile::remove(b);  // a vanished file's item does nothing
  window->mnuFileMRU_Click(2);
  EXPECT_EQ(window->CurrentFile, a);
}

}  // namespace
