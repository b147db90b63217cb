// Every command of versepad's table whose work writes (Save from the menu and the toolbar, Save
// As, the tag's Save), started from its own menu item, toolbar item or button while the song's
// folder refuses every write, says in its box what failed, the file and the system's reason,
// logs that sentence, and shows nothing as made: no "Saved" in the status bar, the tag panel as
// the file holds it. As root the folder is a disk turned read-only by the kernel; the test then
// runs itself again as a normal user (uid 65534), where the folder and the song lose their write
// permission.

#include "VersepadFixture.h"

#include "core/AppGlobals.h"
#include "platform/ui/StatusPanels.h"
#include "tests/support/CommandRoadWalk.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/ReachableCopy.h"
#include "versepad/VersepadCommands.h"

#include <QDir>
#include <QLineEdit>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace versepad_testing;
using namespace testing_support;

namespace {

TEST_F(VersepadTest, EveryCommandOfTheTableThatWritesSaysWhatFailedAndWhyWhereNothingCanBeWritten) {
  const bool asRoot = ::geteuid() == 0;
  if (asRoot && !runThisTestAsNormalUser()) ADD_FAILURE() << "setpriv is not installed: no normal user to run as";
  const QString data = root.file(QStringLiteral("data"));
  std::unique_ptr<FailingDisk> disk;
  if (asRoot) {
    disk = std::make_unique<FailingDisk>(data);
    if (!disk->whyNot().isEmpty()) GTEST_SKIP() << disk->whyNot().toStdString();
  }
  ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/music")));
  // The log lies off the disk that fails: what is told must reach it.
  ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("logs"))));
  ASSERT_TRUE(QFile::link(root.file(QStringLiteral("logs")), data + QStringLiteral("/logs")));
  qputenv("VEXO_ROOT", data.toUtf8());
  Mp3Tags tags;
  tags.title = QStringLiteral("Song");
  tags.artist = QStringLiteral("Band");
  tags.withV1 = true;
  const QString song = data + QStringLiteral("/music/song.mp3");
  QFile file(song);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(makeMp3(tags));
  file.close();
  auto window = start();
  ASSERT_EQ(app::RootFolder, data + u'/');
  window->Load_File(song);
  waitForLoad(*window);
  window->setEditorText(QStringLiteral("[00:01]la la\r\n"));
  const QString stamped = window->editorText();

  if (asRoot) {
    ASSERT_TRUE(disk->turnReadOnly()) << "the disk did not turn read-only";
  } else {
    ::chmod(QFile::encodeName(song).constData(), 0444);
    ::chmod(QFile::encodeName(data + QStringLiteral("/music")).constData(), 0555);
  }

  RoadWalk<versepad::frmMain> road{*window, versepad::commands(),
                                   [&](unsigned writes) { return versepad::placesWritten(*window, writes); },
                                   data + u'/', [this] {
                                     QString last;
                                     for (const auto& p : dialogs.prompts())
                                       if (p.kind == Prompt::Message) last = p.text;
                                     dialogs.clear();
                                     return last;
                                   }};
  road.prepare = [&](const versepad::Command& command) {
    window->StatusBar1->setPanelText(1, QString());
    if (QLatin1String(command.name) == QLatin1String("mnuSaveAs"))
      dialogs.answerText(data + QStringLiteral("/music/as.lrc"));
    // The user typed another artist before the tag's Save.
    window->txtID3Artist->setText(QStringLiteral("Typed"));
  };
  road.shownAsStored = [&](const versepad::Command& command) {
    EXPECT_FALSE(window->StatusBar1->panelText(1).contains(QStringLiteral("aved"))) << window->StatusBar1->panelText(1).toStdString();
    EXPECT_EQ(QDir(data + QStringLiteral("/music")).entryList(QDir::Files), QStringList{QStringLiteral("song.mp3")});
    EXPECT_EQ(window->editorText(), stamped);
    if (command.writes & versepad::WritesMusicFile) EXPECT_EQ(window->txtID3Artist->text(), QStringLiteral("Band"));
  };
  EXPECT_GT(road.walk(), 0);
  if (!asRoot) ::chmod(QFile::encodeName(data + QStringLiteral("/music")).constData(), 0755);
}

}  // namespace
