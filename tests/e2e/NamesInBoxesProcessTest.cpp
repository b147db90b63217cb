// The built vexo2 with a window manager (Xvfb and openbox) and its real boxes: the Delete and
// the Rename box of a file whose name looks like markup, holds an "&" or an entity, or is long,
// show the name as the characters it is. Markup would be laid out ("<br>" as a tall stack of
// empty lines, "<b>" in bold and without its tags) and an "&" taken as an access key would be
// dropped and the character after it underlined.
//
// The Rename box shows the name twice: in its prompt (a label) and in its text box, which shows
// any text as it is. The two are drawn in the same font, so the prompt is as much wider than the
// box's text as "Rename File: " is wide, whatever the name: the test measures both on the
// screen, for each name and for a plain one.
//
// With VEXO_SCREENSHOTS naming a folder, the screen is saved there with each box open.

#include "tests/e2e/WaitFor.h"
#include "tests/e2e/LibraryFile.h"
#include "tests/e2e/ManagedWindows.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

namespace {

constexpr int kWaitMs = 60000;

using testing_support::waitFor;

// The window's picture once it has been drawn: the same in two looks 200 ms apart (at most 50).
QImage drawn(testing_support::ManagedWindows& x, xcb_window_t window) {
  QImage picture = x.image(window);
  for (int look = 0; look < 50; ++look) {
    QThread::msleep(200);
    QImage again = x.image(window);
    if (!again.isNull() && again == picture) break;
    picture = std::move(again);
  }
  return picture;
}

// How wide the Rename box draws its prompt and the text in its text box, in pixels from the
// first column with ink to the last: the text box is the white field, the prompt everything
// drawn above it.
struct DrawnWidths {
  int prompt = 0;
  int text = 0;
};

std::optional<DrawnWidths> renameBoxWidths(const QImage& box) {
  if (box.isNull()) return std::nullopt;
  const QRgb white = qRgb(255, 255, 255);
  int top = -1, bottom = -1;
  for (int y = 0; y < box.height(); ++y) {
    int whites = 0;
    for (int x = 0; x < box.width(); ++x) whites += box.pixel(x, y) == white;
    // The field's first and last rows inside its frame are white across; the rows between
    // may be taken by the selected text.
    if (whites > box.width() / 2) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  if (top < 4 || bottom - top < 6) return std::nullopt;
  int left = -1, right = -1;
  for (int x = 0; x < box.width(); ++x) {
    if (box.pixel(x, top) != white) continue;
    if (left < 0) left = x;
    right = x;
  }
  const auto span = [&](const QRect& area, QRgb background, int threshold) {
    int first = -1, last = -1;
    for (int x = area.left(); x <= area.right(); ++x)
      for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb p = box.pixel(x, y);
        const int difference = std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
                               std::abs(qBlue(p) - qBlue(background));
        if (difference <= threshold) continue;
        if (first < 0) first = x;
        last = x;
        break;
      }
    return first < 0 ? 0 : last - first + 1;
  };
  DrawnWidths widths;
  widths.text = span(QRect(QPoint(left + 2, top + 1), QPoint(right - 2, bottom - 1)), white, 60);
  widths.prompt = span(QRect(QPoint(2, 2), QPoint(box.width() - 3, top - 4)), box.pixel(1, 1), 90);
  if (widths.text == 0 || widths.prompt == 0) return std::nullopt;
  return widths;
}

// What the real boxes showed for one name.
struct Seen {
  bool ran = false;
  std::optional<DrawnWidths> rename;
};

// Starts vexo2 on a music folder holding only the named file, opens the Delete and then the
// Rename box for it, checks each box's size and place, leaves each with Esc and closes vexo2.
Seen showBoxes(const testing_support::Desktop& desktop, const QString& name, const QString& shot) {
  Seen seen;
  testing_support::ManagedWindows x(desktop.display());
  EXPECT_TRUE(x.connected());
  if (!x.connected()) return seen;

  QTemporaryDir temp;
  EXPECT_TRUE(temp.isValid());
  const QString base = temp.path() + u'/';
  QDir().mkpath(base + QStringLiteral("data"));
  const QString file = base + QStringLiteral("music/") + name;
  testing_support::Mp3Tags tags;
  tags.title = QStringLiteral("Song");
  tags.artist = QStringLiteral("Band");
  EXPECT_TRUE(testing_support::writeMp3(file, tags));
  QFile ini(base + QStringLiteral("data/vexo.ini"));
  EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write(QStringLiteral("[Musicfolders]\nfolder 0=%1music/\n[lastview]\ntreeviewnode=All\n").arg(base).toUtf8());
  ini.close();

  // The only track selected for Delete and again for Rename, each box left with Esc; no dialog
  // log, so the boxes are the real ones.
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
  EXPECT_TRUE(program.waitForStarted(10000));
  QString output;
  auto statusLines = [&](const QString& command) {
    program.waitForReadyRead(10);
    output += QString::fromLocal8Bit(program.readAll());
    return int(output.count(command + QStringLiteral(" status:")));
  };
  const qint64 pid = program.processId();
  const xcb_window_t window = waitFor<xcb_window_t>([&] { return x.windowOf(pid); });
  EXPECT_NE(window, 0u) << "no window";
  if (window == 0) return seen;
  const QRect screen(QPoint(0, 0), x.screenSize());

  // Markup would stack one empty line per "<br>": far taller than this.
  const int tallest = 300;
  for (const char* command : {"mnuDeleteFile", "mnuRename"}) {
    SCOPED_TRACE(command);
    const xcb_window_t dialog = waitFor<xcb_window_t>([&] { return x.dialogOf(pid); });
    EXPECT_NE(dialog, 0u) << "no box\n" << qPrintable(output);
    if (dialog == 0) return seen;
    const QRect frame = x.settledFrameOf(dialog);
    x.activate(dialog);
    const QImage picture = drawn(x, dialog);
    desktop.saveScreen(QStringLiteral("names-") + shot + u'-' + QString::fromLatin1(command));
    EXPECT_GT(frame.height(), 0);
    EXPECT_LT(frame.height(), tallest) << "the box is " << frame.width() << "x" << frame.height()
                                       << ": the name is laid out as markup";
    EXPECT_TRUE(screen.contains(frame)) << "the box reaches out of the screen";
    if (std::string(command) == "mnuRename") seen.rename = renameBoxWidths(picture);
    desktop.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    const QString done = QString::fromLatin1(command);
    EXPECT_EQ(waitFor<int>([&] { return statusLines(done); }), 1) << "the box was not left\n" << qPrintable(output);
    EXPECT_TRUE(waitFor<bool>([&] { return x.dialogOf(pid) != dialog; })) << "the box stayed";
  }
  EXPECT_TRUE(QFileInfo::exists(file)) << "Esc on the boxes changed the file";
  x.requestClose(window);
  EXPECT_TRUE(program.waitForFinished(kWaitMs));
  seen.ran = true;
  return seen;
}

TEST(NamesInBoxes, TheRealDeleteAndRenameBoxesShowEveryNameAsText) {
  testing_support::Desktop desktop{QStringLiteral("1280x800x24")};
  if (!desktop.whyNot().isEmpty()) GTEST_SKIP() << desktop.whyNot().toStdString();

  // The plain name gives the width of "Rename File: " as the box draws it.
  const Seen plain = showBoxes(desktop, QStringLiteral("Plain name - x.mp3"), QStringLiteral("plain"));
  ASSERT_TRUE(plain.ran);
  ASSERT_TRUE(plain.rename) << "the Rename box's prompt and text box were not found on the screen";
  const int prefix = plain.rename->prompt - plain.rename->text;
  ASSERT_GT(prefix, 20);

  const struct {
    const char* shot;
    QString name;
    bool promptWhole;  // a name wider than the screen is cut in the prompt
  } names[] = {
      {"markup", QStringLiteral("<b>Bold</b> <i>x</i> - x.mp3"), true},
      {"breaks", QStringLiteral("<br>").repeated(30) + QStringLiteral("x.mp3"), true},
      {"ampersand", QStringLiteral("Tom & Jerry - x.mp3"), true},
      {"entity", QStringLiteral("Rock &amp; Roll - x.mp3"), true},
      {"long", QStringLiteral("A long name & more ").repeated(12) + QStringLiteral(".mp3"), false},
  };
  for (const auto& n : names) {
    SCOPED_TRACE(n.name.toStdString());
    const Seen seen = showBoxes(desktop, n.name, QString::fromLatin1(n.shot));
    ASSERT_TRUE(seen.ran);
    if (!n.promptWhole) continue;
    ASSERT_TRUE(seen.rename) << "the Rename box's prompt and text box were not found on the screen";
    // An "&" taken as an access key is not drawn: the prompt comes out narrower by its width.
    EXPECT_NEAR(seen.rename->prompt - seen.rename->text, prefix, 3)
        << "prompt " << seen.rename->prompt << " px, text box " << seen.rename->text
        << " px: the prompt does not show the name as the text box does";
  }
}

}  // namespace
