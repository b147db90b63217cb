#include "mainwindow/frmSplash.h"

#include "core/modGeneral.h"
#include "platform/base/Dialogs.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

frmSplash::frmSplash(QWidget* parent) : QDialog(parent) {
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
  lblStatus = new QLabel(this);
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
  resize(420, 240);
  connect(cmdCancel, &QPushButton::clicked, this, &frmSplash::cmdCancel_Click);
}

void frmSplash::cmdCancel_Click() {
  if (ui::askYesNo(QStringLiteral("Are you sure you want to exit the program?"), modGeneral::ProgramTitle())) {
    cancelled_ = true;
    Q_EMIT exitRequested();
  }
}
