// Every window of vexo2 at its first size, with the desktop's font: no caption is cut (the tip's
// check box, the detail labels once a row is clicked, the dialogs' labels and buttons).

#include "core/WindowOpeners.h"
#include "mainwindow/frmAddSongToPlayList.h"
#include "mainwindow/frmSetupMusicDb.h"
#include "mainwindow/frmSplash.h"
#include "mainwindow/frmTransfer.h"
#include "tests/e2e/LoadedWindow.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/CaptionCheck.h"
#include "tests/support/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

class CaptionsTest : public testing_support::LoadedWindowTest {
protected:
  // Runs the opener and checks the window it shows (modal or not), then closes it.
  std::string cutInOpened(const QString& name, const std::function<void()>& open) {
    QSet<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) before << w;
    std::string cut;
    bool seen = false;
    const auto inspect = [&] {
      if (seen) return;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || before.contains(w) || qobject_cast<QMenu*>(w) || w->windowType() == Qt::ToolTip)
          continue;
        seen = true;
        cut = testing_support::shownCutCaptions(w, name);
        w->close();
        return;
      }
    };
    QTimer::singleShot(200, inspect);  // a modal window is up by then, inside open()
    open();
    QTest::qWait(300);
    inspect();
    EXPECT_TRUE(seen) << name.toStdString();
    return cut;
  }
  testing_support::ScriptedDialogs dialogs;
};

TEST_F(CaptionsTest, NoWindowOfVexo2ShowsACutCaption) {
  EXPECT_EQ(testing_support::drawingFamily(), QStringLiteral("DejaVu Sans"));
  testing_support::Mp3Tags tags;
  tags.title = QStringLiteral("Tune");
  tags.artist = QStringLiteral("Band");
  ASSERT_TRUE(testing_support::writeMp3(root.file(QStringLiteral("Music/Band - Tune.mp3")), tags));
  // The tips as shipped, as an installation has them.
  ASSERT_TRUE(QFile::copy(QStringLiteral(VEXO_TIPS_FILE), root.file(QStringLiteral("TIPOFDAY.TXT"))));
  loadWindow(1);
  // The details are filled by a click on a row.
  clickRow(1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(control<QLabel>("lblPlaycount")->text().startsWith(QStringLiteral("Playcount: ")));
  EXPECT_EQ(testing_support::shownCutCaptions(window.get(), QStringLiteral("vexo2-main")), "");

  const struct {
    const char* name;
    std::function<void()> open;
  } rows[] = {
      {"options", [&] { app::openWindow(QStringLiteral("options"), window.get()); }},
      {"tips", [&] { app::openWindow(QStringLiteral("tips"), window.get()); }},
      {"about", [&] { app::openWindow(QStringLiteral("about"), window.get()); }},
      {"search", [&] { app::openWindow(QStringLiteral("search"), window.get()); }},
      {"random-picker", [&] { app::openWindow(QStringLiteral("playrandom"), window.get()); }},
      {"randomizer", [&] { app::openWindow(QStringLiteral("randomizer"), window.get()); }},
      {"music-folders", [&] { window->findChild<QAction*>(QStringLiteral("mnuSetupMusicFolders"))->trigger(); }},
      {"add-to-playlist",
       [&] {
         frmAddSongToPlayList dialog(window.get());
         dialog.exec();
       }},
      {"transfer",
       [&] {
         frmTransfer transfer(window.get());
         transfer.show();
         QTest::qWait(250);
       }},
      {"splash",
       [&] {
         frmSplash splash;
         splash.show();
         QTest::qWait(250);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(cutInOpened(QString::fromLatin1(row.name), row.open), "");
  }
}

}  // namespace
