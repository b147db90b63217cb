/*
 * Builds the start-up window and turns the user's wish to stop into signals, leaving the ending
 * itself to whoever listens. Status text passes through status_ to lblStatus, and hiding the
 * window flushes a text still waiting. Cancel asks first and then emits exitRequested, while a
 * close from elsewhere emits closeRequested if that signal is connected. finish() gets past that
 * check through finishing_.
 */
#include "mainwindow/frmSplash.h"

#include "core/modGeneral.h"
#include "platform/base/Dialogs.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A status line of one width: a long path loses its middle instead of widening the window.
class ElidingLabel : public QLabel {
public:
  using QLabel::QLabel;
  // A width of 0 keeps the text's length out of the layout; the height still follows the font.
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
  QSize sizeHint() const override { return {0, QLabel::sizeHint().height()}; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
  }
};

}  // namespace

// The lambda is made before lblStatus exists and reads the pointer only when called, so no text
// may be set until the label is created below.
frmSplash::frmSplash(QWidget* parent)
    : QDialog(parent), status_([this](const QString& text) { lblStatus->setText(text); }) {
  setObjectName(QStringLiteral("frmSplash"));
  setWindowTitle(modGeneral::ProgramTitle());
  setWindowFlags(Qt::SplashScreen | Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("vexo2"), this);
  QFont big = title->font();
  big.setPointSize(big.pointSize() * 3);
  big.setBold(true);
  title->setFont(big);
  title->setAlignment(Qt::AlignCenter);
  lblVer = new QLabel(this);
  lblVer->setObjectName(QStringLiteral("lblVer"));
  lblVer->setAlignment(Qt::AlignCenter);
  lblStatus = new ElidingLabel(this);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setVisible(false);
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  layout->addWidget(title);
  layout->addWidget(lblVer);
  layout->addStretch();
  layout->addWidget(lblStatus);
  layout->addWidget(ProgressBar1);
  layout->addWidget(cmdCancel, 0, Qt::AlignRight);
  // Must come before the centring, which uses rect(). On a 1920 by 1080 area at the origin, (959,
  // 539) minus (209, 119) puts the window at (750, 420).
  setFixedSize(420, 240);
  // Centred on the screen: the main window it belongs to is not shown yet.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  connect(cmdCancel, &QPushButton::clicked, this, &frmSplash::cmdCancel_Click);
}

void frmSplash::hideEvent(QHideEvent* event) {
  status_.flush();
  QDialog::hideEvent(event);
}

void frmSplash::finish() {
  // Set before close(), which runs closeEvent before it returns.
  finishing_ = true;
  close();
}

void frmSplash::closeEvent(QCloseEvent* event) {
  // With a start-up behind it, a close is the user closing the program: the splash stays until
  // the start-up has stopped and finishes it.
  static const QMetaMethod closing = QMetaMethod::fromSignal(&frmSplash::closeRequested);
  if (!finishing_ && isSignalConnected(closing)) {
    event->ignore();
    Q_EMIT closeRequested();
    return;
  }
  QDialog::closeEvent(event);
}

void frmSplash::cmdCancel_Click() {
  if (ui::askYesNo(QStringLiteral("Are you sure you want to exit the program?"), modGeneral::ProgramTitle())) {
    // Set before the signal, so that a directly connected slot already sees cancelRequested() as
    // true.
    cancelled_ = true;
    Q_EMIT exitRequested();
  }
}
