#include "dialogs/frmAbout.h"

#include "dialogs/TwipsLayout.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "platform/ui/CaptionFit.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {
using dialogs::kTwipsPerPixel;
using dialogs::placed;
constexpr int kWidth = 6285, kHeight = 5985, kStripTop = 5100;

}  // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About"));
  // The design's widths were drawn for a narrower font than the desktop's.
  ui::fitCaptionsOnShow(this);
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(kWidth / kTwipsPerPixel, kHeight / kTwipsPerPixel);
  setMouseTracking(true);

  Picture1 = placed(new QLabel(this), "Picture1", 0, 0, kWidth, kStripTop);
  Picture1->setStyleSheet(QStringLiteral(
      "#Picture1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1d2b53, stop:1 #7e2553); }"));
  lblVersion = placed(new QLabel(Picture1), "lblVersion", 240, 840, 5800, 900);
  lblVersion->setFont(QFont(QStringLiteral("Tahoma"), 8, QFont::Bold));
  lblVersion->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  lblwensite = placed(new QLabel(this), "lblwensite", 0, 5760, 4575, 255);
  lblwensite->setFont(QFont(QStringLiteral("Verdana"), 8, QFont::Bold));
  lblwensite->setCursor(Qt::PointingHandCursor);
  lblwensite->setText(WebAddress());
  lblwensite->setMouseTracking(true);
  lblwensite->installEventFilter(this);
  cmdExit = placed(new QPushButton(QStringLiteral("Close"), this), "cmdExit", 5280, 5160, 975, 495);
  connect(cmdExit, &QPushButton::clicked, this, &frmAbout::cmdExit_Click);
  Form_Load();
}

QString frmAbout::WebAddress() { return modGeneral::DefaultWebsite(); }

void frmAbout::Form_Load() {
  lblVersion->setText(QStringLiteral("Vexo 2 \r\nWritten by the Vexo developers.\r\nDedicated to Dad."));
  lblVersion->adjustSize();
}

void frmAbout::setLinkLook(double points, bool underline) {
  QFont f = lblwensite->font();
  f.setPointSizeF(points);
  f.setUnderline(underline);
  lblwensite->setFont(f);
}

void frmAbout::Form_MouseMove() { setLinkLook(8, false); }

void frmAbout::lblwensite_MouseMove() { setLinkLook(10, true); }

void frmAbout::lblwensite_Click() { modFileFunctions::ExecuteFile(WebAddress()); }

void frmAbout::cmdExit_Click() { accept(); }

void frmAbout::mouseMoveEvent(QMouseEvent* event) {
  Form_MouseMove();
  QDialog::mouseMoveEvent(event);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblwensite) {
    // The label's own moves and clicks stay with it: passed on, they would reach the window's
    // surface and undo the hover look.
    switch (event->type()) {
      case QEvent::Enter: lblwensite_MouseMove(); break;
      case QEvent::MouseMove: lblwensite_MouseMove(); return true;
      case QEvent::MouseButtonPress: return true;
      case QEvent::MouseButtonRelease: lblwensite_Click(); return true;
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}
