// The loaded main window's toolbar as a user meets it: the list exported as a web page from the
// HTML drop-down, the whole library published as linked pages (every link reaching a file), the
// statistics and track-count pages.

#include "core/AppGlobals.h"
#include "tests/e2e/LoadedWindow.h"
#include "tests/library/GeneratedMp3.h"
#include "library/modDB_Stats.h"
#include "tests/support/LinkChecker.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/UrlRecorder.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDirIterator>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using testing_support::ScriptedDialogs;

namespace {

// A file that cannot be opened reads as empty, so a check that a page contains some text fails for
// a missing page.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixture copies the program's page templates under the test root, writes five tracks whose
// names are awkward for web pages, and loads the window. Exports are started through the toolbar's
// actions; the tests then read the pages written and the addresses the program asked the desktop
// to open.
class ToolbarWindowTest : public testing_support::LoadedWindowTest {
protected:
  void SetUp() override {
    const QString templates = QFileInfo(QStringLiteral(VEXO2_PROGRAM)).absolutePath() + QStringLiteral("/templates/");
    for (QDirIterator it(templates, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      const QString file = it.next();
      // The relative path keeps subfolders, so the copy has the same layout as the program's
      // templates folder.
      root.write(QStringLiteral("templates/") + QDir(templates).relativeFilePath(file), readAll(file));
    }
    // The artists bring a slash, which no file name can hold, an apostrophe and a letter outside
    // ASCII; "Abba" is both an artist and an album.
    const struct {
      const char* file;
      const char* artist;
      const char* album;
      const char* year;
      const char* genre;
    } tracks[] = {
        {"1.mp3", "AC/DC", "Highway", "1979", "(17)"},
        {"2.mp3", "Guns N' Roses", "Appetite", "1987", "(17)"},
        {"3.mp3", "Abba", "Abba", "1975", "(13)"},
        {"4.mp3", "Björk", "Post", "1995", "(26)"},
        // Its page name would be that of "AC/DC".
        {"5.mp3", "AC_DC", "Tribute", "1980", "(17)"},
    };
    for (const auto& t : tracks) {
      testing_support::Mp3Tags tags;
      // The title carries the file name, as in "Song 1.mp3", so a page's text shows which track it
      // lists.
      tags.title = QStringLiteral("Song ") + QString::fromLatin1(t.file);
      tags.artist = QString::fromUtf8(t.artist);
      tags.album = QString::fromUtf8(t.album);
      tags.year = QString::fromLatin1(t.year);
      tags.genre = QString::fromLatin1(t.genre);
      root.write(QStringLiteral("Music/") + QString::fromLatin1(t.file), testing_support::makeMp3(tags));
    }
    loadWindow(5);
    // From here on file addresses given to QDesktopServices reach the recorder instead of the
    // desktop's browser.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");
  }
  void TearDown() override {
    // The handler is registered for the whole process, while the recorder dies with the fixture,
    // so it is removed first.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    LoadedWindowTest::TearDown();
  }
  QAction* item(const char* key) { return window->findChild<QAction*>(QString::fromLatin1(key)); }

  testing_support::UrlRecorder urls;
};

// At the window's first size every button stands on the toolbar itself: none is put behind the
// extension arrow, whose opened row would cover the search row under the toolbar.
TEST_F(ToolbarWindowTest, EveryButtonShowsAtTheFirstWidth) {
  QToolBar* toolbar = window->Toolbar1;
  // In the toolbar's own coordinates, the same ones its child widgets' geometry uses, so the two
  // can be compared directly.
  const QRect shown = toolbar->rect();
  // This is the object name Qt itself gives the extension arrow.
  for (QToolButton* extension : toolbar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
    EXPECT_FALSE(extension->isVisible()) << "the extension arrow shows at a window width of " << window->width();
  int buttons = 0;
  for (QAction* action : toolbar->actions()) {
    QWidget* widget = toolbar->widgetForAction(action);
    ASSERT_NE(widget, nullptr) << action->objectName().toStdString();
    // A separator has a widget as well, but it is not a button and must not be counted.
    if (action->isSeparator()) continue;
    ++buttons;
    EXPECT_TRUE(widget->isVisible()) << action->objectName().toStdString();
    // A widget cut off by its parent's edge still counts as visible, so its whole rectangle must
    // lie inside the toolbar.
    EXPECT_TRUE(shown.contains(widget->geometry())) << action->objectName().toStdString() << " stands at x "
                                                    << widget->x() << ".." << widget->x() + widget->width()
                                                    << " of a toolbar " << shown.width() << " wide";
  }
  // The count catches missing buttons, which the loop alone would not notice.
  EXPECT_EQ(buttons, 24);
}

TEST_F(ToolbarWindowTest, TheListAsAWebPageFromTheHtmlDropDown) {
  auto* htmlexport = window->Toolbar1->findChild<QToolButton*>(QStringLiteral("htmlexport"));
  ASSERT_NE(htmlexport, nullptr);
  EXPECT_TRUE(htmlexport->isVisible());
  // The arrow opens the items.
  QStringList shown;
  // Set before the click, because the open menu holds the click until it closes. The timer reads
  // the items and closes the menu; if no menu is open, the list stays empty and the comparison
  // fails.
  QTimer::singleShot(200, [&shown] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      for (QAction* a : popup->actions()) shown << a->text();
      popup->close();
    }
  });
  // Three pixels from the right edge lies on the arrow: on a button 40 wide, x is 37.
  QTest::mouseClick(htmlexport, Qt::LeftButton, {}, QPoint(htmlexport->width() - 3, htmlexport->height() / 2));
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Export HTML List"), QStringLiteral("Export as HTML Album"),
                                QStringLiteral("Export HTML Stats"), QStringLiteral("Export Artist Stats")}));

  ScriptedDialogs dialogs;
  const QString out = root.file(QStringLiteral("site/"));
  QDir().mkpath(out);
  dialogs.answerText(out + QStringLiteral("list.htm"));
  item("htmllist")->trigger();
  const QByteArray page = readAll(out + QStringLiteral("list.htm"));
  // The apostrophe may stand plain or as an entity, since a browser shows both alike.
  EXPECT_TRUE(page.contains("Guns N' Roses") || page.contains("Guns N&#39; Roses")) << page.left(400).toStdString();
  // The page needs its style sheet beside it, copied unchanged from the templates.
  EXPECT_EQ(readAll(out + QStringLiteral("style6.css")), readAll(root.file(QStringLiteral("templates/style6.css"))));
  ASSERT_EQ(urls.opened.size(), 1);
  EXPECT_EQ(urls.opened[0].toLocalFile(), out + QStringLiteral("list.htm"));

  // Cancelled, nothing is written or opened.
  dialogs.answerText(QString());
  item("htmllist")->trigger();
  // The record was not cleared, so the one entry is still the first export's page.
  EXPECT_EQ(urls.opened.size(), 1);
}

TEST_F(ToolbarWindowTest, TheLibraryAsLinkedPagesFromTheHtmlDropDown) {
  ScriptedDialogs dialogs;
  dialogs.answer(ui::Answer::Yes);
  item("htmlalbum")->trigger();
  ASSERT_EQ(dialogs.prompts().at(0).title, QStringLiteral("Create Html Album"));
  const QString temp = root.file(QStringLiteral("temp/"));
  const QStringList pages = QDir(temp).entryList({QStringLiteral("*.htm")}, QDir::Files);
  // A page per artist, album, year and genre, and the letters A, B and G.
  for (const char* page : {"Abba.htm", "Appetite.htm", "1987.htm", "A.htm", "B.htm", "G.htm"})
    EXPECT_TRUE(pages.contains(QString::fromLatin1(page))) << page << " in " << pages.join(u' ').toStdString();
  // A lower bound: five artists, five albums, five years, three genres and three letters make 21
  // names, with "Abba" counted twice.
  EXPECT_GE(pages.size(), 15) << pages.join(u' ').toStdString();
  // Compared with an empty list, so a failure prints the links that lead nowhere.
  EXPECT_EQ(testing_support::brokenLinks(temp), QStringList());
  // The first letter page is the one opened.
  ASSERT_EQ(urls.opened.size(), 1);
  EXPECT_EQ(urls.opened[0].toLocalFile(), temp + QStringLiteral("A.htm"));
}

// "AC/DC" and "AC_DC" would have one page, AC_DC.htm: each gets its own, and every link to an
// artist leads to that artist's page.
TEST_F(ToolbarWindowTest, ArtistsWhosePageNamesCollideGetAPageEachFromTheHtmlDropDown) {
  ScriptedDialogs dialogs;
  dialogs.answer(ui::Answer::Yes);
  item("htmlalbum")->trigger();
  const QString temp = root.file(QStringLiteral("temp/"));
  // "AC_DC" keeps the plain name and "AC/DC" gets the numbered one, although its track comes first
  // in the table.
  const QByteArray own = readAll(temp + QStringLiteral("AC_DC.htm"));
  const QByteArray renamed = readAll(temp + QStringLiteral("AC_DC (2).htm"));
  // Each page must hold its own song and lack the other's, which rules out both a merged page and
  // a swapped pair.
  EXPECT_TRUE(own.contains("Song 5.mp3") && !own.contains("Song 1.mp3")) << own.toStdString();
  EXPECT_TRUE(renamed.contains("Song 1.mp3") && !renamed.contains("Song 5.mp3")) << renamed.toStdString();
  for (const char* page : {"A.htm", "Highway.htm", "Tribute.htm"}) {
    SCOPED_TRACE(page);
    const QByteArray text = readAll(temp + QString::fromLatin1(page));
    const bool hasOwn = text.contains("<a href=\"AC_DC.htm\"> AC_DC</a>");
    // In the link the space and brackets of "AC_DC (2).htm" are percent-encoded, while the text
    // shown keeps the artist's real name.
    const bool hasRenamed = text.contains("<a href=\"AC_DC%20%282%29.htm\"> AC/DC</a>");
    // Highway belongs only to "AC/DC" and Tribute only to "AC_DC", so each links to one artist;
    // the letter page A must link to both.
    EXPECT_TRUE(QByteArray(page) == "Highway.htm" ? hasRenamed && !hasOwn
                : QByteArray(page) == "Tribute.htm" ? hasOwn && !hasRenamed
                                                      : hasOwn && hasRenamed)
        << text.toStdString();
  }
  EXPECT_EQ(testing_support::brokenLinks(temp), QStringList());
}

TEST_F(ToolbarWindowTest, StatisticsAndTrackCountPagesOpenEachPageWritten) {
  // Stored directly in the library, this rating gives the statistics export something to list.
  modDB::Set_Stat(QStringLiteral("rating"), 4, 1);
  item("htmlstats")->trigger();
  const QString temp = root.file(QStringLiteral("temp/"));
  // Only the ratings have rows.
  ASSERT_EQ(urls.opened.size(), 1);
  EXPECT_EQ(urls.opened[0].toLocalFile(), temp + QStringLiteral("rating.htm"));

  // Emptied so that the comparison below sees only the track-count pages.
  urls.opened.clear();
  item("htmlartisttrackcount")->trigger();
  QStringList opened;
  for (const QUrl& url : urls.opened) opened << QFileInfo(url.toLocalFile()).fileName();
  // The comparison covers order and letter case as well, so the pages must be opened in exactly
  // this sequence.
  EXPECT_EQ(opened, (QStringList{QStringLiteral("Artistcount.htm"), QStringLiteral("genrecount.htm"),
                                 QStringLiteral("Yearcount.htm"), QStringLiteral("Albumcount.htm")}));
}

}  // namespace
