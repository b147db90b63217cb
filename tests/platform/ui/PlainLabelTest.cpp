// Names from outside (folders, files, tag values) in the status panels and in the labels that
// show paths and tags: shown as the very characters they are, never as markup, and cut with an
// ellipsis when longer than the label, never asking the window for more width.

#include "platform/ui/PlainLabel.h"
#include "platform/ui/StatusPanels.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const char* const kHostile[] = {
    "<b>x</b> &amp; y",
    "<i>Song</i> - <u>Band</u>",
    "a &lt; b &gt; c",
    "<a href=\"file:///etc\">link</a>.mp3",
    "<br>break<hr>",
    "<img src=\"x\">",
    "/music/<font color=red>red</font>/&nbsp;.mp3",
};

// The width the text takes drawn as it is, in the label's font.
int plainWidth(const QLabel& label) { return label.fontMetrics().horizontalAdvance(label.text()); }

TEST(PlainLabel, HostileNamesShowAsTheyAreInEveryPanelAndLabel) {
  ui::StatusPanels bar(5);
  ui::PlainLabel label;
  for (const char* raw : kHostile) {
    const QString text = QString::fromUtf8(raw);
    SCOPED_TRACE(raw);
    for (int panel = 1; panel <= bar.panelCount(); ++panel) {
      bar.setPanelText(panel, text);
      EXPECT_EQ(bar.panelText(panel), text);
    }
    label.setText(text);
    for (QLabel* shown : {bar.panel(1), bar.panel(3), bar.panel(5), static_cast<QLabel*>(&label)}) {
      SCOPED_TRACE(shown->objectName().toStdString());
      // Markup would be laid out as the few characters it stands for, far narrower.
      EXPECT_GE(shown->sizeHint().width(), plainWidth(*shown));
    }
    label.resize(plainWidth(label) + 200, label.sizeHint().height());
    EXPECT_EQ(label.shownText(), text);
  }
}

TEST(PlainLabel, ALongTextIsCutWithAnEllipsisAndAsksForNoWidth) {
  const QString text = QStringLiteral("Renamed File ") + QString(300, u'n') + QStringLiteral(" <b>x</b> &amp; y.mp3");
  ui::PlainLabel label(text);
  label.resize(200, label.sizeHint().height());
  EXPECT_EQ(label.text(), text);
  const QString shown = label.shownText();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(text.startsWith(shown.chopped(1))) << shown.toStdString();
  EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), 200);
  EXPECT_LT(label.minimumSizeHint().width(), 60);

  // A window whose status panel 1 and label take a long text keeps its width, and the other
  // panels stay whole inside it.
  QMainWindow window;
  auto* bar = new ui::StatusPanels(5, &window);
  window.setStatusBar(bar);
  auto* central = new QWidget(&window);
  auto* row = new QHBoxLayout(central);
  auto* path = new ui::PlainLabel(central);
  row->addWidget(path, 1);
  window.setCentralWidget(central);
  for (int panel = 2; panel <= 5; ++panel) bar->setPanelText(panel, QStringLiteral("12345 Files."));
  window.resize(760, 520);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  bar->setPanelText(1, text);
  path->setText(text);
  QTest::qWait(50);
  EXPECT_EQ(window.width(), 760);
  EXPECT_LE(window.minimumSizeHint().width(), 760);
  for (int panel = 2; panel <= 5; ++panel) {
    const QLabel* p = bar->panel(panel);
    EXPECT_LE(p->mapTo(&window, QPoint(p->width(), 0)).x(), window.width()) << "panel " << panel << " pushed out";
    EXPECT_GE(p->width(), plainWidth(*p)) << "panel " << panel << " squeezed";
  }
}

}  // namespace
