#include "vexohub/frmAbout.h"

#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "platform/ui/CaptionFit.h"
#include "platform/ui/HoverLink.h"

#include <QLabel>
#include <QPushButton>

namespace vexohub {

namespace {
constexpr int px(int twips) { return twips / 15; }

QFont boldFont(const QString& family) {
  QFont font(family);
  font.setPointSizeF(8.25);
  font.setBold(true);
  return font;
}
}  // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About"));
  // The design's widths were drawn for a narrower font than the desktop's.
  ui::fitCaptionsOnShow(this);
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint &
                 ~Qt::WindowContextHelpButtonHint);
  setModal(true);
  setFixedSize(px(6285), px(5985));
  setMouseTracking(true);

  Picture1 = new QLabel(this);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->setGeometry(px(-120), 0, px(6495), px(5655));
  Picture1->setStyleSheet(QStringLiteral(
      "QLabel#Picture1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #16324f, stop:1 #3a6ea5); }"));

  lblVersion = new QLabel(QStringLiteral("Vexo 2 \nthe start center of the vexo2 music-library suite\nDedicated to Dad."),
                          Picture1);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  lblVersion->setFont(boldFont(QStringLiteral("Tahoma")));
  lblVersion->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  lblVersion->adjustSize();
  lblVersion->move(px(240), px(840));

  lblCredit = new QLabel(QStringLiteral("Written by the vexo2 team"), Picture1);
  lblCredit->setObjectName(QStringLiteral("lblCredit"));
  lblCredit->setFont(boldFont(QStringLiteral("Tahoma")));
  lblCredit->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  lblCredit->adjustSize();
  lblCredit->move(px(1200), px(5400));

  lblwensite = new QLabel(::modGeneral::DefaultWebsite(), this);
  lblwensite->setObjectName(QStringLiteral("lblwensite"));
  lblwensite->setFont(boldFont(QStringLiteral("Verdana")));
  lblwensite->setGeometry(0, px(5760), px(4575), px(255));
  lblwensite->setStyleSheet(QStringLiteral("color: blue;"));
  link_ = new ui::HoverLink(lblwensite, [this] { lblwensite_Click(); });

  cmdExit = new QPushButton(QStringLiteral("Close"), this);
  cmdExit->setObjectName(QStringLiteral("cmdExit"));
  cmdExit->setGeometry(px(5280), px(5160), px(975), px(495));
  cmdExit->raise();
  connect(cmdExit, &QPushButton::clicked, this, &QDialog::accept);
  if (parent) move(parent->geometry().center() - rect().center());
}

void frmAbout::lblwensite_Click() { modFileFunctions::ExecuteFile(lblwensite->text()); }

void frmAbout::mouseMoveEvent(QMouseEvent* event) {
  // The pointer over the window's own surface: the link is plain again.
  link_->setHighlighted(false);
  QDialog::mouseMoveEvent(event);
}

}  // namespace vexohub
