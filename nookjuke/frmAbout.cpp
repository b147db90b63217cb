#include "nookjuke/frmAbout.h"

#include "nookjuke/frmMain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nookjuke {

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  Picture = new QLabel(this);
  Picture->setObjectName(QStringLiteral("Picture"));
  Picture->setPixmap(frmMain::programIcon().pixmap(32, 32));
  top->addWidget(Picture, 0, Qt::AlignTop);
  lblApp = new QLabel(QStringLiteral("Vexo: Playlist Agent"), this);
  lblApp->setObjectName(QStringLiteral("lblApp"));
  QFont big = lblApp->font();
  big.setBold(true);
  big.setPointSize(big.pointSize() + 2);
  lblApp->setFont(big);
  top->addWidget(lblApp, 1);
  layout->addLayout(top);
  Text1 = new QPlainTextEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setReadOnly(true);
  layout->addWidget(Text1);
  cmdExit = new QPushButton(QStringLiteral("Exit"), this);
  cmdExit->setObjectName(QStringLiteral("cmdExit"));
  layout->addWidget(cmdExit, 0, Qt::AlignRight);
  connect(cmdExit, &QPushButton::clicked, this, &frmAbout::cmdExit_Click);
  resize(380, 240);
  Form_Load();
}

void frmAbout::Form_Load() {
  Text1->setPlainText(QStringLiteral(
      "This program is part of Vexo.\n\n"
      "nookjuke plays your playlists from the notification area.\n"
      "Right-click its icon to play the favourite playlist, one of its tracks or any playlist of "
      "your playlist folder, and to steer the player.\n"
      "Version %1.%2")
                          .arg(frmMain::VersionMajor)
                          .arg(frmMain::VersionMinor));
}

void frmAbout::cmdExit_Click() { accept(); }

}  // namespace nookjuke
