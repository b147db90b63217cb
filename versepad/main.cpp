// versepad: the timed-lyrics editor.

#include "platform/media/QtPlayer.h"
#include "platform/ui/QtDialogs.h"
#include "versepad/frmMain.h"
#include "versepad/modGeneral.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("versepad"));
  ui::QtDialogs dialogs;
  ui::setDialogs(&dialogs);
  versepad::modGeneral::installReporter();

  media::QtPlayer player;
  versepad::frmMain window(&player);
  dialogs.setOwner(&window);
  window.show();
  window.Form_Load(application.arguments().mid(1));
  return QApplication::exec();
}
