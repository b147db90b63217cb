#include "versepad/frmAbout.h"

#include "core/modFileFunctions.h"
#include "core/modGeneral.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace versepad {

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About"));
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint &
                 ~Qt::WindowContextHelpButtonHint);
  setMouseTracking(true);
  auto* layout = new QVBoxLayout(this);
  lblVersion = new QLabel(QStringLiteral("Vexo 2 \r\nversepad, the timed-lyrics editor of the vexo2 suite\r\n"), this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  layout->addWidget(lblVersion);
  lblwensite = new QLabel(::modGeneral::DefaultWebsite(), this);
  lblwensite->setObjectName(QStringLiteral("lblwensite"));
  lblwensite->setCursor(Qt::PointingHandCursor);
  lblwensite->setStyleSheet(QStringLiteral("color: blue;"));
  lblwensite->setMouseTracking(true);
  lblwensite->installEventFilter(this);
  layout->addWidget(lblwensite);
  cmdExit = new QPushButton(QStringLiteral("Close"), this);
  cmdExit->setObjectName(QStringLiteral("cmdExit"));
  layout->addWidget(cmdExit, 0, Qt::AlignRight);
  connect(cmdExit, &QPushButton::clicked, this, &QDialog::accept);
  setLinkHighlighted(false);
  if (parent) move(parent->geometry().center() - rect().center());
}

void frmAbout::lblwensite_Click() { modFileFunctions::ExecuteFile(lblwensite->text()); }

void frmAbout::setLinkHighlighted(bool on) {
  QFont font = lblwensite->font();
  font.setUnderline(on);
  font.setPointSize(on ? 10 : 8);
  lblwensite->setFont(font);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblwensite) {
    switch (event->type()) {
      case QEvent::Enter:
        setLinkHighlighted(true);
        break;
      case QEvent::Leave:
        setLinkHighlighted(false);
        break;
      case QEvent::MouseButtonRelease:
        lblwensite_Click();
        return true;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace versepad
