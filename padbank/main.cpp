// padbank: the soundboard.

#include "padbank/frmMain.h"
#include "padbank/modGeneral.h"
#include "platform/media/QtPlayer.h"
#include "platform/ui/QtDialogs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("padbank"));
  ui::QtDialogs dialogs;
  ui::setDialogs(&dialogs);
  padbank::modGeneral::installReporter();

  media::QtPlayer player;
  padbank::frmMain window(&player);
  dialogs.setOwner(&window);
  window.show();
  window.Form_Load();
  return QApplication::exec();
}
