#pragma once
// The main window loaded the way the program loads it: a library already in place (so no setup
// window), the test's files in the program folder's "Music/" as the one music folder, the
// status texts reaching the window, and the all-tracks view in the list.

#include "platform/ui/ReportListView.h"
#include "core/UiHooks.h"
#include "core/modIni.h"
#include "library/modDB.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "platform/ui/StatusPanels.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

namespace testing_support {

class LoadedWindowTest : public RootTest {
protected:
  // Call once the files are under "Music/"; the library then holds `tracks` of them.
  void loadWindow(int tracks) {
    QDir().mkpath(root.file(QStringLiteral("db/backup")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), root.file(QStringLiteral("db/backup/vexonewdb.mdb"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), root.file(QStringLiteral("db/vexodb.mdb"))));
    modIni::WriteINI(QStringLiteral("Musicfolders"), QStringLiteral("folder 0"), root.file(QStringLiteral("Music/")));
    // An installation has its skins folder; without one the start reports it.
    if (withSkinsFolder) QDir().mkpath(root.file(QStringLiteral("skins")));
    startWindow(tracks);
  }
  // Starts the window on the data folder as the test has laid it out; the library then holds
  // `tracks` rows, all of them listed.
  void startWindow(int tracks) {
    qputenv("VEXO_ROOT", root.path().toUtf8());
    openWindow();
    ASSERT_EQ(modDB::Get_RecordCount(), tracks);
    window->Use_Treeview(QStringLiteral("All"));
    window->ListView1->flush();
    ASSERT_EQ(window->ListView1->itemCount(), tracks);
  }
  // Ends the program's window and starts it again on the same folder.
  void restart() {
    closeWindow();
    openWindow();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    if (window) closeWindow();
    app::setHooks(nullptr);
    qunsetenv("VEXO_ROOT");
  }
  // The row holding the file, by its name.
  int rowOf(const QString& name) const {
    for (int i = 1; i <= window->ListView1->itemCount(); ++i)
      if (window->ListView1->item(i).text == name) return i;
    return 0;
  }
  void clickRow(int row) {
    const QModelIndex index = window->ListView1->model()->index(row - 1, 0);
    QTest::mouseClick(window->ListView1->viewport(), Qt::LeftButton, {},
                      window->ListView1->visualRect(index).center());
  }
  template <class T>
  T* control(const char* name) {
    T* c = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  QString statusText() {
    shell->flushStatusTexts();
    return window->StatusBar1->panelText(1);
  }

  // Makes the window and loads it as the program does, for the user named.
  void openWindow(const QString& user = QStringLiteral("tester")) {
    window = std::make_unique<frmMain>();
    shell = std::make_unique<MainWindowShell>(window.get());
    app::setHooks(shell.get());  // as the program does: status texts reach the window
    window->CommandLineArguments = {user};
    window->Form_Load();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void closeWindow() {
    window->Form_Unload();
    app::setHooks(nullptr);
    shell.reset();
    window.reset();
  }

  bool withSkinsFolder = true;
  std::unique_ptr<frmMain> window;
  std::unique_ptr<MainWindowShell> shell;
};

}  // namespace testing_support
