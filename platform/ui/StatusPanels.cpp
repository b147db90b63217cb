#include "platform/ui/StatusPanels.h"
#include "platform/ui/PlainLabel.h"

#include "platform/base/VbError.h"

#include <QFile>

namespace ui {

namespace {

// A test that runs a program as its own process reads its status bar from outside: with
// VEXO_STATUS_LOG naming a file, each text a panel takes is added to it as a line
// "<panel>: <text>", the text's own line breaks as spaces.
void logPanelText(int panel, const QString& text) {
  static const QString log = qEnvironmentVariable("VEXO_STATUS_LOG");
  if (log.isEmpty()) return;
  QFile file(log);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  QString line = QString::number(panel) + QStringLiteral(": ") + text;
  line.replace(u'\r', u' ').replace(u'\n', u' ');
  file.write((line + u'\n').toUtf8());
}

}  // namespace

StatusPanels::StatusPanels(int panelCount, QWidget* parent) : QStatusBar(parent) {
  setSizeGripEnabled(true);
  for (int i = 1; i <= panelCount; ++i) {
    // The panels show paths and tag values as they are, and a long text is cut, never widening
    // the window or pushing the other panels out of it.
    auto* label = new PlainLabel(this);
    label->setObjectName(QStringLiteral("Panel%1").arg(i));
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    // Panel 1 carries the messages and takes the spare width, whatever its text's length.
    if (i == 1) {
      label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
      addWidget(label, 1);
    } else {
      addPermanentWidget(label);
    }
    panels_.append(label);
  }
}

QLabel* StatusPanels::panel(int panel) const {
  if (panel < 1 || panel > panels_.size()) vb::raise(vb::ErrSubscript);
  return panels_[panel - 1];
}

void StatusPanels::setPanelText(int panelNo, const QString& text) {
  panel(panelNo)->setText(text);
  logPanelText(panelNo, text);
}

QString StatusPanels::panelText(int panelNo) const { return panel(panelNo)->text(); }

}  // namespace ui
