/*
 * Drives the file properties window and the progress window of file operations against files in a
 * temporary root. The properties window is opened through its public function and then looked up
 * among the application's top-level widgets. The progress window is fed start, file and done steps
 * by hand, and finally runs behind a real copy through the installed factory.
 */
#include "core/APIFile.h"
#include "platform/system/ShellFileOperation.h"
#include "platform/ui/FileOpProgressDialog.h"
#include "platform/ui/modFileProperties.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>

using testing_support::RootTest;
using testing_support::ScriptedDialogs;

namespace {

// Finds the properties window by type, as the call that opens it hands nothing back to these
// tests. Hidden ones are passed over, so a closed window does not count; null means none is
// showing.
FilePropertiesDialog* openProperties() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<FilePropertiesDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

}  // namespace

TEST_F(RootTest, PropertiesShowTheFile) {
  const QString file = root.write("music/song.mp3", QByteArray(1536, 'x'));
  modFileProperties::Show_FileProperties(nullptr, file);
  FilePropertiesDialog* dialog = openProperties();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("song.mp3 Properties"));
  EXPECT_EQ(dialog->findChild<QLabel*>("lblPath")->text(), file);
  // The number is formatted by the system locale, so the expected text is too: 1536 reads "1,536"
  // in US English.
  EXPECT_TRUE(dialog->lblSize->text().contains(QLocale::system().toString(1536) + QStringLiteral(" bytes")));
  // Checks the owner's read and write bits alone; those of group and others depend on the umask.
  EXPECT_TRUE(dialog->lblPermissions->text().startsWith(QStringLiteral("-rw")));
  EXPECT_FALSE(dialog->lblOwner->text().isEmpty());
  EXPECT_NE(dialog->lblModified->text(), QStringLiteral("Unknown"));
  // A window left open here would be found by openProperties() in the next test, which expects
  // none.
  dialog->close();
  QApplication::processEvents();
}

TEST_F(RootTest, PropertiesOfAMissingFileSayItIsNotFound) {
  ScriptedDialogs dialogs;
  const QString file = root.file("gone.mp3");
  modFileProperties::Show_FileProperties(nullptr, file);
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text, file + QStringLiteral("not found, There is an error"));
  EXPECT_EQ(dialogs.prompts()[0].title, QStringLiteral("Error"));
  EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Critical);
  EXPECT_EQ(openProperties(), nullptr);
}

TEST_F(RootTest, ProgressWindowFollowsAndStopsTheJob) {
  // Shown at once here (no half second to wait for).
  ui::FileOpProgressDialog progress(nullptr, 0);
  EXPECT_EQ(progress.dialog(), nullptr);
  progress.start(QStringLiteral("Copying..."), 4LL << 30);  // more bytes than the bar's int range
  progress.setFile(root.file("a.mp3"), root.file("dst/a.mp3"));
  // The bar counts in thousandths of the total: 2 of 4 GiB gives 500, and 3 of 4 gives 750 further
  // down.
  progress.setDone(2LL << 30);
  ASSERT_NE(progress.dialog(), nullptr);
  EXPECT_TRUE(progress.dialog()->isVisible());
  EXPECT_TRUE(progress.dialog()->labelText().startsWith(QStringLiteral("a.mp3")));
  EXPECT_EQ(progress.dialog()->value(), 500);

  // A question of the job: the window steps aside, and comes back with the next step.
  progress.pause();
  EXPECT_FALSE(progress.dialog()->isVisible());
  // Lets pending timers and events run, since a QProgressDialog can show itself from its own
  // timer.
  QApplication::processEvents();
  EXPECT_FALSE(progress.dialog()->isVisible()) << "nothing but the job shows it again";
  progress.setDone(3LL << 30);
  EXPECT_TRUE(progress.dialog()->isVisible());
  EXPECT_EQ(progress.dialog()->value(), 750);

  EXPECT_FALSE(progress.cancelled());
  progress.dialog()->cancel();
  EXPECT_TRUE(progress.cancelled());
  progress.setDone(4LL << 30);
  EXPECT_FALSE(progress.dialog()->isVisible()) << "a stopped job shows no window again";
  progress.finish();
}

TEST_F(RootTest, ShortJobShowsNoProgressWindow) {
  // With the default delay the steps below are over before the window is due, so it is not even
  // created.
  ui::FileOpProgressDialog progress;
  progress.start(QStringLiteral("Deleting..."), 2);
  progress.setFile(root.file("a.mp3"), QString());
  progress.setDone(1);
  progress.setDone(2);
  progress.finish();
  EXPECT_EQ(progress.dialog(), nullptr);
  EXPECT_FALSE(progress.cancelled());

  // Installed for the operations, a copy runs through it to the end.
  const auto previous = fileops::setProgressFactory(&ui::FileOpProgressDialog::create);
  const QString a = root.write("src/a.mp3", QByteArray(5000, 'a'));
  APIFile api;
  api.CopyFile(a, root.file("dst"));
  EXPECT_EQ(root.read("dst/a.mp3").size(), 5000);
  // The copy makes its progress object through the factory, out of the test's reach, so the search
  // goes over all top-level widgets.
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<QProgressDialog*>(w) && w->isVisible());
  // The factory outlives this test, so the previous one is put back for whatever runs next.
  fileops::setProgressFactory(previous);
}
