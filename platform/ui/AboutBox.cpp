/*
 * Builds a fixed-size modal dialog from the texts its caller supplies. The constructor creates the
 * widgets, leaving out the optional ones whose text or picture is empty, and then Form_Load fills
 * them in. Pointer moves over the box turn the link's highlight off, and a click on the link runs
 * the caller's callback.
 */
#include "platform/ui/AboutBox.h"

#include "platform/ui/CaptionFit.h"
#include "platform/ui/HoverLink.h"
#include "platform/ui/Twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ui {

namespace {
// The design, in twips: the box, the picture strip's height.
constexpr int kWidth = 6285, kHeight = 5985, kStripTop = 5100;

template <class W>
W* placed(W* widget, const char* name, int x, int y, int width, int height) {
  // The name is also what a style sheet selector such as "#Picture1" matches.
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(twipsRect(x, y, width, height));
  return widget;
}

QFont boldFont(const QString& family) {
  QFont font(family, 8);
  font.setBold(true);
  return font;
}

const QString kOnPicture = QStringLiteral("color: white; background: transparent;");
}  // namespace

// The parameter is moved from here, so the body must read texts_ and not texts.
AboutBox::AboutBox(QWidget* parent, AboutTexts texts) : ClosingWindow(parent), texts_(std::move(texts)) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About"));
  // The design's widths were drawn for a narrower font than the desktop's.
  fitCaptionsOnShow(this);
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(px(kWidth), px(kHeight));
  // Without tracking, move events come only while a mouse button is held, and the link would not
  // turn plain on a mere hover.
  setMouseTracking(true);

  Picture1 = placed(new QLabel(this), "Picture1", 0, 0, kWidth, kStripTop);
  Picture1->setStyleSheet(QStringLiteral(
      "#Picture1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1d2b53, stop:1 #7e2553); }"));
  lblVersion = placed(new QLabel(Picture1), "lblVersion", 240, 840, 5800, 900);
  lblVersion->setFont(boldFont(QStringLiteral("Tahoma")));
  lblVersion->setStyleSheet(kOnPicture);
  // An optional widget that is not created leaves its member null, so later code tests the pointer
  // first.
  if (!texts_.details.isEmpty()) {
    Text1 = placed(new QPlainTextEdit(Picture1), "Text1", 240, 1800, 5800, 2700);
    Text1->setReadOnly(true);
  }
  if (!texts_.credit.isEmpty()) {
    lblCredit = placed(new QLabel(Picture1), "lblCredit", 240, 4680, 5800, 255);
    lblCredit->setFont(boldFont(QStringLiteral("Tahoma")));
    lblCredit->setStyleSheet(kOnPicture);
  }
  if (!texts_.hiddenPicture.isNull()) {
    hiddenPicture = placed(new QLabel(Picture1), "Picture2", 4800, 3480, 1200, 1200);
    hiddenPicture->setPixmap(texts_.hiddenPicture);
    hiddenPicture->hide();
  }
  if (!texts_.webAddress.isEmpty()) {
    lblwensite = placed(new QLabel(this), "lblwensite", 0, 5760, 4575, 255);
    lblwensite->setFont(boldFont(QStringLiteral("Verdana")));
    link_ = new HoverLink(lblwensite, [this] { lblwensite_Click(); });
  }
  cmdExit = placed(new QPushButton(this), "cmdExit", 5280, 5160, 975, 495);
  setExitButton(cmdExit);
  // Runs after all widgets exist, since it writes to them.
  Form_Load();
  // Centres the box on its parent: a parent centre at x 500 and a box centre at 209 put the left
  // edge at 291.
  if (parent) move(parent->geometry().center() - rect().center());
}

void AboutBox::Form_Load() {
  lblVersion->setText(texts_.version);
  // Replaces the designed label size with the one the text needs.
  lblVersion->adjustSize();
  if (Text1) Text1->setPlainText(texts_.details);
  if (lblCredit) lblCredit->setText(texts_.credit);
  if (lblwensite) lblwensite->setText(texts_.webAddress);
  cmdExit->setText(texts_.closeCaption);
}

void AboutBox::Form_MouseMove() {
  if (link_) link_->setHighlighted(false);
}

void AboutBox::lblwensite_MouseMove() {
  if (link_) link_->setHighlighted(true);
}

void AboutBox::lblwensite_Click() {
  // An empty std::function would throw when called.
  if (texts_.openWebsite) texts_.openWebsite();
}

void AboutBox::cmdExit_Click() { closeWindow(); }

void AboutBox::mouseMoveEvent(QMouseEvent* event) {
  Form_MouseMove();
  QDialog::mouseMoveEvent(event);
}

void AboutBox::keyPressEvent(QKeyEvent* event) {
  // Nothing here hides the picture again once shown. The base call still follows, so Escape keeps
  // working.
  if (hiddenPicture && event->modifiers().testFlag(Qt::ControlModifier)) hiddenPicture->show();
  QDialog::keyPressEvent(event);
}

}  // namespace ui
