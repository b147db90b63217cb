// The loaded main window's "&About" menu as a user meets it: "Check For Update" against an
// https server on the loopback offers the new version, downloads the installer, checks it
// and opens it; the three web links open the update server's pages.

#include "core/modIni.h"
#include "mainwindow/InternetTransfer.h"
#include "tests/e2e/LoadedWindow.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/LoopbackHttpsServer.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/UrlRecorder.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>

namespace {

class UpdateWindowTest : public testing_support::LoadedWindowTest {
protected:
  void TearDown() override {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    LoadedWindowTest::TearDown();
  }
  testing_support::UrlRecorder files, pages;
};

TEST_F(UpdateWindowTest, CheckForUpdateFromTheMenuInstallsTheVerifiedUpdate) {
  testing_support::LoopbackHttpsServer server;
  if (!server.ok()) GTEST_SKIP() << "no loopback https server: " << server.error().toStdString();
  testing_support::Mp3Tags tags;
  tags.title = QStringLiteral("Song");
  root.write(QStringLiteral("Music/Song.mp3"), testing_support::makeMp3(tags));
  root.write(QStringLiteral("vexover.ini"), "[vexo]\r\nversion=2.0.0\r\n");
  modIni::WriteINI(QStringLiteral("options"), QStringLiteral("updateserver"), server.address() + u'/');
  loadWindow(1);
  window->Inet1->setSslConfiguration(server.clientConfiguration());

  const QByteArray installer = "#!/bin/sh\necho updated\n";
  server.answer(QStringLiteral("/exe/vexover.ini"),
                "[vexo]\r\nversion=2.0.1\r\nsha256=" +
                    QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex() + "\r\n");
  server.answer(QStringLiteral("/exe/vexo2update.exe"), installer);

  QMenu* about = nullptr;
  for (QAction* a : window->menuBar()->actions())
    if (a->menu() && a->text() == QStringLiteral("&About")) about = a->menu();
  ASSERT_NE(about, nullptr);
  QStringList captions;
  for (QAction* a : about->actions()) captions << a->text();
  EXPECT_EQ(captions, (QStringList{QStringLiteral("About"), QStringLiteral("Check For Update"), QStringLiteral("WebSite"),
                                   QStringLiteral("View Tutorials"), QStringLiteral("Tech Support")}));

  QDesktopServices::setUrlHandler(QStringLiteral("file"), &files, "open");
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &pages, "open");
  {
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(ui::Answer::Yes);
    window->mnuUpdate->trigger();
    ASSERT_EQ(dialogs.prompts().size(), 2u);
    EXPECT_EQ(dialogs.prompts()[0].title, QStringLiteral("Vexo - Update Available"));
    EXPECT_EQ(dialogs.prompts()[1].text, QStringLiteral("Installing Update, Please Close Vexo 2 if its running."));
  }
  EXPECT_EQ(server.requested(),
            (QList<QString>{QStringLiteral("/exe/vexover.ini"), QStringLiteral("/exe/vexo2update.exe")}));
  EXPECT_EQ(root.read(QStringLiteral("temp/vexo2update.exe")), installer);
  ASSERT_EQ(files.opened.size(), 1);
  EXPECT_EQ(files.opened[0], QUrl::fromLocalFile(root.file(QStringLiteral("temp/vexo2update.exe"))));

  window->mnuWebsite->trigger();
  window->mnuTutorials->trigger();
  window->mnuBugTool->trigger();
  EXPECT_EQ(pages.opened, (QList<QUrl>{QUrl(server.address()), QUrl(server.address() + QStringLiteral("/tutorials/")),
                                       QUrl(server.address() + QStringLiteral("/support/"))}));
}

}  // namespace
