/*
 * Stacks a progress bar, two labels and two buttons in one column, and passes a click on the
 * transfer button to File_Operation_CopyFiles together with TransferFolder.
 */
#include "mainwindow/frmTransfer.h"
#include "platform/ui/PlainLabel.h"

#include "mainwindow/modFileOperations.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

frmTransfer::frmTransfer(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmTransfer"));
  setWindowTitle(QStringLiteral("Form1"));
  auto* layout = new QVBoxLayout(this);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setValue(0);
  lblStatus = new ui::PlainLabel(QStringLiteral("Initializing Tranfer"), this);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  lblFileTransfer = new ui::PlainLabel(QStringLiteral("Ready"), this);
  lblFileTransfer->setObjectName(QStringLiteral("lblFileTransfer"));
  cmdTransfer = new QPushButton(QStringLiteral("Transfer Files"), this);
  cmdTransfer->setObjectName(QStringLiteral("cmdTransfer"));
  cmdExit = new QPushButton(QStringLiteral("Exit"), this);
  cmdExit->setObjectName(QStringLiteral("cmdExit"));
  // The casts give the list a single element type, which cannot be deduced from different pointer
  // types. Its order is the order on screen from top to bottom.
  for (QWidget* w : {static_cast<QWidget*>(ProgressBar1), static_cast<QWidget*>(lblStatus),
                     static_cast<QWidget*>(lblFileTransfer), static_cast<QWidget*>(cmdTransfer),
                     static_cast<QWidget*>(cmdExit)})
    layout->addWidget(w);
  connect(cmdTransfer, &QPushButton::clicked, this, [this] { cmdTransfer_Click(); });
}

// TransferFolder is read at the click, not when the window is built, so it has to be filled in
// before then.
void frmTransfer::cmdTransfer_Click() { modFileOperations::File_Operation_CopyFiles(TransferFolder, 3); }
