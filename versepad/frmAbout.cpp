#include "versepad/frmAbout.h"

#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "platform/ui/HoverLink.h"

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
  lblwensite->setStyleSheet(QStringLiteral("color: blue;"));
  new ui::HoverLink(lblwensite, [this] { lblwensite_Click(); });
  layout->addWidget(lblwensite);
  cmdExit = new QPushButton(QStringLiteral("Close"), this);
  cmdExit->setObjectName(QStringLiteral("cmdExit"));
  layout->addWidget(cmdExit, 0, Qt::AlignRight);
  connect(cmdExit, &QPushButton::clicked, this, &QDialog::accept);
  if (parent) move(parent->geometry().center() - rect().center());
}

void frmAbout::lblwensite_Click() { modFileFunctions::ExecuteFile(lblwensite->text()); }

}  // namespace versepad
