#include "disctally/frmAbout.h"

#include "core/modGeneral.h"
#include "disctally/modBrowseFolder.h"
#include "disctally/modGeneral.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace disctally {

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About"));
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint &
                 ~Qt::WindowContextHelpButtonHint);
  resize(426, 399);
  auto* layout = new QVBoxLayout(this);
  lblVersion = new QLabel(QStringLiteral("Vexo 2 \n") + modGeneral::Get_VersionString(true), this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  layout->addWidget(lblVersion);
  lblwensite = new QLabel(::modGeneral::DefaultWebsite(), this);
  lblwensite->setObjectName(QStringLiteral("lblwensite"));
  lblwensite->setCursor(Qt::PointingHandCursor);
  lblwensite->setMouseTracking(true);
  lblwensite->installEventFilter(this);
  layout->addWidget(lblwensite);
  hiddenPicture = new QLabel(this);
  hiddenPicture->setObjectName(QStringLiteral("Picture2"));
  hiddenPicture->setPixmap(style()->standardIcon(QStyle::SP_DriveCDIcon).pixmap(64, 64));
  hiddenPicture->hide();
  layout->addWidget(hiddenPicture, 1, Qt::AlignCenter);
  cmdExit = new QPushButton(QStringLiteral("Close"), this);
  cmdExit->setObjectName(QStringLiteral("cmdExit"));
  layout->addWidget(cmdExit, 0, Qt::AlignRight);
  connect(cmdExit, &QPushButton::clicked, this, &frmAbout::cmdExit_Click);
  if (parent) move(parent->geometry().center() - rect().center());
}

void frmAbout::lblwensite_Click() { modBrowseFolder::ExecuteFile(lblwensite->text()); }

void frmAbout::cmdExit_Click() { accept(); }

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblwensite) {
    switch (event->type()) {
      case QEvent::MouseMove:
        lblwensite->setStyleSheet(QStringLiteral("color: red;"));
        break;
      case QEvent::MouseButtonRelease:
        lblwensite->setStyleSheet(QStringLiteral("color: black;"));
        lblwensite_Click();
        return true;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void frmAbout::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers().testFlag(Qt::ControlModifier)) hiddenPicture->show();
  QDialog::keyPressEvent(event);
}

}  // namespace disctally
