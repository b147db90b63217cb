// Names from outside (folders, files, tag values) in the real message and input boxes, the
// file's properties, the file operations' progress box and the list's tooltips: each shows as
// the characters it is, never as markup, and an "&" never turns into an access key.

#include "platform/ui/FileOpProgressDialog.h"
#include "platform/ui/PlainToolTip.h"
#include "platform/ui/QtDialogs.h"
#include "platform/ui/ReportListView.h"
#include "platform/ui/modFileProperties.h"
#include "tests/support/ShownText.h"
#include "tests/support/TempRoot.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using testing_support::awkwardNames;
using testing_support::RootTest;
using testing_support::shownLabel;
using testing_support::shownToolTip;

namespace {

// What the box on the screen showed, read while it is open, and whether it fit the screen.
struct SeenBox {
  QString text;
  bool plain = false;
  bool fits = false;
};

// Runs `open`, which shows a modal box; reads the box's text label as soon as it is up and then
// closes the box.
SeenBox seeBox(const std::function<void()>& open) {
  SeenBox seen;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !box->isVisible()) return;
    QCoreApplication::processEvents();  // the layout the box asked for as it was shown
    const QLabel* label = nullptr;
    if (auto* message = qobject_cast<QMessageBox*>(box)) label = message->findChild<QLabel*>("qt_msgbox_label");
    else label = box->findChild<QLabel*>();
    if (label) {
      seen.text = shownLabel(*label);
      seen.plain = label->textFormat() == Qt::PlainText;
    }
    // (A box on a small screen takes the screen's whole width; its frame may reach past it.)
    seen.fits = box->screen()->availableGeometry().width() >= box->width();
    watch.stop();
    if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->reject();
  });
  watch.start();
  open();
  return seen;
}

// Whether `shown` is `text` cut in its middle with an ellipsis.
bool cutInItsMiddle(const QString& shown, const QString& text) {
  const qsizetype at = shown.indexOf(QChar(0x2026));
  return at > 0 && shown.size() < text.size() && text.startsWith(shown.left(at)) && text.endsWith(shown.mid(at + 1));
}

TEST(ShownNames, EveryMessageAndInputBoxShowsTheNameItHolds) {
  ui::QtDialogs dialogs;
  for (const QString& name : awkwardNames()) {
    SCOPED_TRACE(name.toStdString());
    const QString path = QStringLiteral("/music/") + name + QStringLiteral(".mp3");
    const QString question = QStringLiteral("Are you sure you want to delete ") + path + u'?';
    const QString prompt = QStringLiteral("Rename ") + name + QStringLiteral(".mp3 to:");
    const struct {
      const char* box;
      QString text;
      std::function<void()> open;
    } boxes[] = {
        {"message", question, [&] { dialogs.message(question, name, ui::Buttons::YesNo, ui::Icon::Question); }},
        {"choose", question, [&] { dialogs.choose(question, name, {QStringLiteral("Stop")}, ui::Icon::Question); }},
        {"input", prompt, [&] { dialogs.input(prompt, name, name); }},
        {"password", prompt, [&] { dialogs.password(prompt, name); }},
    };
    for (const auto& box : boxes) {
      SCOPED_TRACE(box.box);
      const SeenBox seen = seeBox(box.open);
      EXPECT_TRUE(seen.plain);
      // A prompt wider than the screen is cut in its middle; the message boxes wrap instead.
      const bool input = box.text == prompt;
      if (!input || name.size() < 100) EXPECT_EQ(seen.text, box.text);
      else EXPECT_TRUE(seen.text == box.text || cutInItsMiddle(seen.text, box.text)) << seen.text.toStdString();
      EXPECT_TRUE(seen.fits) << "the box is wider than the screen";
    }
  }
}

TEST(ShownNames, TooltipsShowTheirTextAsItIs) {
  QStringList texts = awkwardNames();
  texts << QStringLiteral("<b>x</b>\n  two  blanks <u>y</u>") << QStringLiteral("&lt;not a tag&gt;");
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(shownToolTip(ui::plainToolTip(text)), text);
  }
  // A text that would not be read as markup is kept as it is.
  EXPECT_EQ(ui::plainToolTip(QStringLiteral("Tom & Jerry")), QStringLiteral("Tom & Jerry"));

  browser::ReportListView list;
  list.addColumns({QStringLiteral("Name"), QStringLiteral("Title")});
  for (const QString& name : awkwardNames())
    list.addItem({QStringLiteral("k") + name, name + QStringLiteral(".mp3"), {name}});
  QAbstractItemModel* model = list.model();
  for (int row = 0; row < model->rowCount(); ++row)
    for (int column = 0; column < 2; ++column) {
      const QModelIndex cell = model->index(row, column);
      EXPECT_EQ(shownToolTip(model->data(cell, Qt::ToolTipRole).toString()), model->data(cell).toString())
          << row << "," << column;
    }
}

TEST_F(RootTest, ThePropertiesAndTheProgressBoxShowTheFileAsItIs) {
  for (const QString& name : awkwardNames()) {
    SCOPED_TRACE(name.toStdString());
    const QString file = root.write(QStringLiteral("music/") + name + QStringLiteral("/") + name + QStringLiteral(".mp3"), "x");
    FilePropertiesDialog properties(file);
    EXPECT_EQ(shownLabel(*properties.lblPath), file);

    ui::FileOpProgressDialog progress(nullptr, 0);
    progress.start(QStringLiteral("Copying..."), 10);
    progress.setFile(file, root.file(QStringLiteral("to/") + name + QStringLiteral("/x.mp3")));
    progress.setDone(1);  // shows the box at once
    const QLabel* label = progress.dialog()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(shownLabel(*label), name + QStringLiteral(".mp3\nto ") + root.file(QStringLiteral("to/") + name));
    progress.finish();
  }
}

}  // namespace
