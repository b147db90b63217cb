// The built vexo2 with a window manager (Xvfb and openbox) and its real boxes: the Delete and
// the Rename box of a file whose name looks like markup ("<br>" many times over) show the name
// as the characters it is, on a line or two, where markup would be laid out as a tall stack of
// empty lines.
//
// With VEXO_SCREENSHOTS naming a folder, the screen is saved there with each box open.

#include "tests/e2e/WaitFor.h"
#include "tests/e2e/LibraryFile.h"
#include "tests/e2e/ManagedWindows.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kWaitMs = 60000;
constexpr int kBreaks = 30;

using testing_support::waitFor;

// The frame of a window once the window manager has stopped moving and sizing it.
QRect settled(testing_support::ManagedWindows& x, xcb_window_t window) {
  QRect last = x.frameOf(window);
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 10000) {
    QThread::msleep(300);
    const QRect now = x.frameOf(window);
    if (now == last && now.height() > 0) break;
    last = now;
  }
  return last;
}

void screenshot(const testing_support::Desktop& desktop, const QString& name) {
  desktop.saveScreen(QStringLiteral("names-") + name);
}

TEST(NamesInBoxes, TheRealDeleteAndRenameBoxesShowAMarkupNameAsText) {
  testing_support::Desktop desktop{QStringLiteral("1280x800x24")};
  if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();
  testing_support::ManagedWindows x(desktop.display());
  ASSERT_TRUE(x.connected());

  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString base = temp.path() + u'/';
  ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("data")));
  const QString name = QStringLiteral("<br>").repeated(kBreaks) + QStringLiteral("x.mp3");
  const QString file = base + QStringLiteral("music/") + name;
  testing_support::Mp3Tags tags;
  tags.title = QStringLiteral("Song");
  tags.artist = QStringLiteral("Band");
  ASSERT_TRUE(testing_support::writeMp3(file, tags));
  QFile ini(base + QStringLiteral("data/vexo.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write(QStringLiteral("[Musicfolders]\nfolder 0=%1music/\n[lastview]\ntreeviewnode=All\n").arg(base).toUtf8());
  ini.close();

  // The only track selected for Delete and again for Rename, each box left with Esc; no dialog log, so
  // the boxes are the real ones.
  QProcessEnvironment env = desktop.environment();
  env.insert(QStringLiteral("VEXO_ROOT"), base + QStringLiteral("data"));
  env.insert(QStringLiteral("VEXO_TEST_COMMANDS"), QStringLiteral("mnuSelectAll,mnuDeleteFile,mnuSelectAll,mnuRename"));
  env.insert(QStringLiteral("VEXO_TEST_KEEP_OPEN"), QStringLiteral("1"));
  env.remove(QStringLiteral("VEXO_DIALOG_LOG"));
  env.remove(QStringLiteral("VEXO_DIALOG_ANSWERS"));
  QProcess program;
  testing_support::dieWithParent(program);
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(QStringLiteral(VEXO2_PROGRAM), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  QString output;
  auto statusLines = [&](const QString& command) {
    program.waitForReadyRead(10);
    output += QString::fromLocal8Bit(program.readAll());
    return int(output.count(command + QStringLiteral(" status:")));
  };
  const qint64 pid = program.processId();
  const xcb_window_t window = waitFor<xcb_window_t>([&] { return x.windowOf(pid); });
  ASSERT_NE(window, 0u) << "no window";
  const QRect screen(QPoint(0, 0), x.screenSize());

  // Markup would stack one empty line per "<br>": far taller than this.
  const int tallest = 300;
  const struct {
    const char* command;
    const char* shot;
  } boxes[] = {{"mnuDeleteFile", "delete"}, {"mnuRename", "rename"}};
  for (const auto& box : boxes) {
    SCOPED_TRACE(box.command);
    const xcb_window_t dialog = waitFor<xcb_window_t>([&] { return x.dialogOf(pid); });
    ASSERT_NE(dialog, 0u) << "no box\n" << qPrintable(output);
    const QRect frame = settled(x, dialog);
    screenshot(desktop, QString::fromLatin1(box.shot));
    EXPECT_GT(frame.height(), 0);
    EXPECT_LT(frame.height(), tallest) << "the box is " << frame.width() << "x" << frame.height()
                                       << ": the name is laid out as markup";
    EXPECT_TRUE(screen.contains(frame)) << "the box reaches out of the screen";
    x.activate(dialog);
    desktop.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    const QString command = QString::fromLatin1(box.command);
    ASSERT_EQ(waitFor<int>([&] { return statusLines(command); }), 1) << "the box was not left\n" << qPrintable(output);
    ASSERT_TRUE(waitFor<bool>([&] { return x.dialogOf(pid) != dialog; })) << "the box stayed";
  }
  EXPECT_TRUE(QFileInfo::exists(file)) << "Esc on the boxes changed the file";

  x.requestClose(window);
  EXPECT_TRUE(program.waitForFinished(kWaitMs));
}

}  // namespace
