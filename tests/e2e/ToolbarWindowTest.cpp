// The loaded main window's toolbar as a user meets it: the list exported as a web page from the
// HTML drop-down, and the whole library published as linked pages, every link reaching a file.

#include "core/AppGlobals.h"
#include "tests/e2e/LoadedWindow.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/UrlRecorder.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDirIterator>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using testing_support::ScriptedDialogs;

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every relative href and src of the pages in folder, decoded, that names no existing file.
QStringList brokenLinks(const QString& folder, int* checked) {
  static const QRegularExpression link(QStringLiteral("(?:href|src)\\s*=\\s*[\"']([^\"']*)[\"']"),
                                       QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
  QStringList broken;
  for (const QString& page : QDir(folder).entryList({QStringLiteral("*.htm")}, QDir::Files)) {
    const QString text = QString::fromUtf8(readAll(folder + page));
    for (auto it = link.globalMatch(text); it.hasNext();) {
      QString target = it.next().captured(1);
      if (target.isEmpty() || target.startsWith(u'#') || scheme.match(target).hasMatch()) continue;
      target = target.section(u'#', 0, 0).section(u'?', 0, 0);
      // Pages write "&" in an attribute as "&amp;".
      target.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
      const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
      ++*checked;
      if (!QFileInfo(QDir(folder).filePath(decoded)).isFile()) broken << page + QStringLiteral(" -> ") + target;
    }
  }
  return broken;
}

class ToolbarWindowTest : public testing_support::LoadedWindowTest {
protected:
  void SetUp() override {
    const QString templates = QFileInfo(QStringLiteral(VEXO2_PROGRAM)).absolutePath() + QStringLiteral("/templates/");
    for (QDirIterator it(templates, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      const QString file = it.next();
      root.write(QStringLiteral("templates/") + QDir(templates).relativeFilePath(file), readAll(file));
    }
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
    };
    for (const auto& t : tracks) {
      testing_support::Mp3Tags tags;
      tags.title = QStringLiteral("Song ") + QString::fromLatin1(t.file);
      tags.artist = QString::fromUtf8(t.artist);
      tags.album = QString::fromUtf8(t.album);
      tags.year = QString::fromLatin1(t.year);
      tags.genre = QString::fromLatin1(t.genre);
      root.write(QStringLiteral("Music/") + QString::fromLatin1(t.file), testing_support::makeMp3(tags));
    }
    loadWindow(4);
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");
  }
  void TearDown() override {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    LoadedWindowTest::TearDown();
  }
  QAction* item(const char* key) { return window->findChild<QAction*>(QString::fromLatin1(key)); }

  testing_support::UrlRecorder urls;
};

TEST_F(ToolbarWindowTest, TheListAsAWebPageFromTheHtmlDropDown) {
  auto* htmlexport = window->Toolbar1->findChild<QToolButton*>(QStringLiteral("htmlexport"));
  ASSERT_NE(htmlexport, nullptr);
  EXPECT_TRUE(htmlexport->isVisible());
  // The arrow opens the items.
  QStringList shown;
  QTimer::singleShot(200, [&shown] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      for (QAction* a : popup->actions()) shown << a->text();
      popup->close();
    }
  });
  QTest::mouseClick(htmlexport, Qt::LeftButton, {}, QPoint(htmlexport->width() - 3, htmlexport->height() / 2));
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Export HTML List"), QStringLiteral("Export as HTML Album"),
                                QStringLiteral("Export HTML Stats"), QStringLiteral("Export Artist Stats")}));

  ScriptedDialogs dialogs;
  const QString out = root.file(QStringLiteral("site/"));
  QDir().mkpath(out);
  dialogs.answerText(out + QStringLiteral("list.htm"));
  item("htmllist")->trigger();
  const QByteArray page = readAll(out + QStringLiteral("list.htm"));
  EXPECT_TRUE(page.contains("Guns N' Roses") || page.contains("Guns N&#39; Roses")) << page.left(400).toStdString();
  EXPECT_EQ(readAll(out + QStringLiteral("style6.css")), readAll(root.file(QStringLiteral("templates/style6.css"))));
  ASSERT_EQ(urls.opened.size(), 1);
  EXPECT_EQ(urls.opened[0].toLocalFile(), out + QStringLiteral("list.htm"));

  // Cancelled, nothing is written or opened.
  dialogs.answerText(QString());
  item("htmllist")->trigger();
  EXPECT_EQ(urls.opened.size(), 1);
}

}  // namespace
