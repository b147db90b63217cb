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
#include "tests/support/ReachableCopy.h"
#include "versepad/VersepadCommands.h"

#include <QDir>
#include <QLineEdit>

#include <unistd.h>

using namespace versepad_testing;
using namespace testing_support;

namespace {

TEST_F(VersepadTest, EveryCommandOfTheTableThatWritesSaysWhatFailedAndWhyWhereNothingCanBeWritten) {
  const bool asRoot = ::geteuid() == 0;
  if (asRoot && !runThisTestAsNormalUser()) ADD_FAILURE() << "setpriv is not installed: no normal user to run as";
  const QString data = root.file(QStringLiteral("data"));
  RefusingFolder refusing(data, root.file(QStringLiteral("logs")));
  if (!refusing.whyNot().isEmpty()) GTEST_SKIP() << refusing.whyNot().toStdString();
  ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/music")));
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

  ASSERT_TRUE(refusing.refuse({song}, {data + QStringLiteral("/music")}));

  RoadWalk<versepad::frmMain> road{*window, versepad::commands(),
                                   [&](unsigned writes) { return versepad::placesWritten(*window, writes); },
                                   data + u'/', lastBoxOf(dialogs)};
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
}

}  // namespace
