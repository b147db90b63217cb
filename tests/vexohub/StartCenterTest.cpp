// The start center: its title from "vexover.ini", the programs it starts from its folder, the
// help pages and the about box.

#include "core/AppGlobals.h"
#include "core/modGeneral.h"
#include "tests/support/CaptionCheck.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"
#include "vexohub/frmAbout.h"
#include "vexohub/frmMain.h"
#include "vexohub/modGeneral.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Stands in for the browser: QDesktopServices calls handle by its name, so the class needs
// Q_OBJECT and the slot must keep that name and its QUrl parameter.
class UrlCatcher : public QObject {
  Q_OBJECT
public:
  QList<QUrl> urls;
public Q_SLOTS:
  void handle(const QUrl& url) { urls << url; }
};

// Keeps the data folder (root) and the program folder (programDir) apart, so a test can put a file
// in one, both or neither and see which is used.
class StartCenterTest : public ::testing::Test {
protected:
  StartCenterTest() {
    // Runs before a test body can build a window, so each window of the test works on its own
    // temporary root.
    qputenv("VEXO_ROOT", root.path().toUtf8());
    vexohub::modGeneral::installReporter();
    // The slash at the end lets the tests form a program's path as programs + name.
    programs = programDir.path() + u'/';
  }
  ~StartCenterTest() override {
    ::modGeneral::setErrorReporter(nullptr);
    // The variable belongs to the whole process, so it is taken back before the next test sets its
    // own.
    qunsetenv("VEXO_ROOT");
  }

  std::unique_ptr<vexohub::frmMain> start() {
    auto window = std::make_unique<vexohub::frmMain>(programs);
    window->Form_Load();
    return window;
  }
  // A program of the suite that appends its name and its arguments to launches.log.
  void stub(const QString& name) const {
    QFile file(programs + name);
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves only stub, not the
    // test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The count after the brackets tells no argument from one empty argument: both print "[]", but
    // the first ends in 0 and the second in 1.
    file.write("#!/bin/sh\necho \"$(basename \"$0\") [$*] $#\" >> \"$(dirname \"$0\")/launches.log\"\n");
    file.close();
    // A new file has no execute right, and without it the script could not be started as a
    // program.
    file.setPermissions(file.permissions() | QFile::ExeOwner);
  }
  QStringList launches() const {
    QFile file(programs + QStringLiteral("launches.log"));
    // Before the first program has written its line there is no log, which counts as no launches,
    // so a test can poll this.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The started programs run side by side and may write in any order; sorting gives the test one
    // fixed list to compare with.
    lines.sort();
    return lines;
  }

  testing_support::TempRoot root;
  testing_support::ScriptedDialogs dialogs;
  QTemporaryDir programDir;
  QString programs;
};

TEST_F(StartCenterTest, TheTitleShowsTheVersionOfVexoverIni) {
  const QString longVersion = QString(300, u'7');
  struct Row {
    const char* name;
    QByteArray rootFile, programFile;  // empty: no such file
    QString title, updateInfo;
  } rows[] = {
      {"the data folder's version", "[vexo]\r\nversion=2.0.0\r\n", "[vexo]\r\nversion=9.9\r\n",
       QStringLiteral("Vexo Start Center 2016 2.0.0"), QStringLiteral("Vexo 2.0.0")},
      {"300 characters whole", "[vexo]\r\nversion=" + longVersion.toLatin1() + "\r\n", "",
       QStringLiteral("Vexo Start Center 2016 ") + longVersion, QStringLiteral("Vexo ") + longVersion},
      {"no section: one blank", "[other]\r\nversion=1\r\n", "", QStringLiteral("Vexo Start Center 2016 "),
       QStringLiteral("Vexo ")},
      {"the program folder's when the data folder has none", "", "[vexo]\r\nversion=2.0.0\r\n",
       QStringLiteral("Vexo Start Center 2016 2.0.0"), QStringLiteral("Vexo 2.0.0")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // All rows share the same two folders, so both files go first, or a row would still see the
    // version of the row before.
    QFile::remove(root.file(QStringLiteral("vexover.ini")));
    QFile::remove(programs + QStringLiteral("vexover.ini"));
    if (!r.rootFile.isEmpty()) root.write(QStringLiteral("vexover.ini"), r.rootFile);
    if (!r.programFile.isEmpty()) {
      // The file object ends with this block, which closes it and writes its bytes out before the
      // window reads them.
      QFile file(programs + QStringLiteral("vexover.ini"));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(r.programFile);
    }
    auto window = start();
    EXPECT_EQ(window->windowTitle(), r.title);
    EXPECT_EQ(window->lblUpdateInfo->text(), r.updateInfo);
    // The window is not shown here, but isHidden asks for the label's own hidden state, so the
    // check does not pass merely because its parent is unseen.
    EXPECT_TRUE(window->lblUpdateInfo->isHidden());
  }
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(StartCenterTest, TheLaunchButtonsStartTheProgramsWithoutArguments) {
  for (const char* name : {"vexo2", "disctally", "versepad"}) stub(QLatin1String(name));
  auto window = start();
  window->show();
  window->Command3->click();
  window->Command3->click();  // several copies start
  window->Command6->click();
  window->Command1->click();
  // A click returns before the started script has written its line, so the test waits up to 10
  // seconds for four lines: two from Command3 and one each from Command6 and Command1.
  QTRY_COMPARE_WITH_TIMEOUT(launches().size(), 4, 10000);
  EXPECT_EQ(launches(), QStringList({"disctally [] 0", "disctally [] 0", "versepad [] 0", "vexo2 [] 0"}));
  EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(StartCenterTest, AProgramThatCannotStartShowsItsPath) {
  // vexo2 missing; versepad there but not executable.
  QFile plain(programs + QStringLiteral("versepad"));
  // The file is written without the execute right, so this launch fails for another reason than
  // that of vexo2, which does not exist.
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.write("#!/bin/sh\n");
  plain.close();
  auto window = start();
  window->show();
  window->Command1->click();
  window->Command6->click();
  // The boxes come in the order of the clicks, which the checks of prompts()[0] and prompts()[1]
  // below rely on.
  ASSERT_EQ(dialogs.prompts().size(), 2u);
  for (const auto& box : dialogs.prompts()) {
    EXPECT_EQ(box.title, QStringLiteral("ERROR:"));
    EXPECT_EQ(box.icon, ui::Icon::Critical);
  }
  EXPECT_TRUE(dialogs.prompts()[0].text.contains(programs + QStringLiteral("vexo2")));
  EXPECT_TRUE(dialogs.prompts()[1].text.contains(programs + QStringLiteral("versepad")));
  // The window minimizes after a launch that works; here it must stay up.
  EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
}

TEST_F(StartCenterTest, TheHelpButtonsAndTheAboutBoxOpenTheWebSite) {
  UrlCatcher catcher;
  // From here to unsetUrlHandler every https address opened through QDesktopServices goes to the
  // catcher, and no browser starts.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "handle");
  auto window = start();
  window->Command7->click();
  window->Command10->click();
  vexohub::frmAbout about(window.get());
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
  EXPECT_TRUE(about.lblVersion->text().startsWith(QStringLiteral("Vexo 2 \n")));
  EXPECT_TRUE(about.lblVersion->text().endsWith(QStringLiteral("\nDedicated to Dad.")));
  QEvent enter(QEvent::Enter);
  // sendEvent delivers the hover at once and without a real mouse, so the font can be checked on
  // the next line.
  QCoreApplication::sendEvent(about.lblwensite, &enter);
  EXPECT_TRUE(about.lblwensite->font().underline());
  EXPECT_EQ(about.lblwensite->font().pointSize(), 10);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(about.lblwensite, &leave);
  EXPECT_FALSE(about.lblwensite->font().underline());
  EXPECT_EQ(about.lblwensite->font().pointSize(), 8);
  QTest::mouseClick(about.lblwensite, Qt::LeftButton);
  // This comes before the ASSERT below, which leaves the test on failure: the catcher is a local
  // object, and the handler must not outlive it.
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

  const QString site = ::modGeneral::DefaultWebsite();
  ASSERT_EQ(catcher.urls.size(), 3);
  EXPECT_EQ(catcher.urls[0], QUrl(site + QStringLiteral("/tutorials/")));
  EXPECT_EQ(catcher.urls[1], QUrl(site + QStringLiteral("/f-a-q/")));
  EXPECT_EQ(catcher.urls[2].host(), QUrl(site).host());
  EXPECT_EQ(catcher.urls[0].scheme(), QStringLiteral("https"));
  EXPECT_TRUE(dialogs.prompts().empty());
}

// Both windows at their first size, with the desktop's font: no caption is cut.
TEST_F(StartCenterTest, NoWindowShowsACutCaption) {
  // Whether a caption fits depends on the font's widths, so the result only counts when the
  // expected font is the one drawn with.
  EXPECT_EQ(testing_support::drawingFamily(), QStringLiteral("DejaVu Sans"));
  auto window = start();
  EXPECT_EQ(testing_support::shownCutCaptions(window.get(), QStringLiteral("vexohub-main")), "");
  vexohub::frmAbout about(window.get());
  EXPECT_EQ(testing_support::shownCutCaptions(&about, QStringLiteral("vexohub-about")), "");
}

}  // namespace

#include "StartCenterTest.moc"
