// versepad: the timed-lyrics editor.

#include "platform/media/QtPlayer.h"
#include "platform/ui/BlankWebPane.h"
#include "platform/ui/QtDialogs.h"
#include "platform/ui/web/QtWebPane.h"
#include "versepad/frmMain.h"
#include "versepad/modGeneral.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  // The web pane's engine draws with contexts shared from the start.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("versepad"));
  ui::QtDialogs dialogs;
  ui::setDialogs(&dialogs);
  versepad::modGeneral::installReporter();

  media::QtPlayer player;
  const QString webProblem = ui::QtWebPane::startProblem();
  ui::WebPane* pane = webProblem.isEmpty() ? static_cast<ui::WebPane*>(new ui::QtWebPane) : new ui::BlankWebPane(webProblem);
  versepad::frmMain window(&player, pane);
  dialogs.setOwner(&window);
  window.show();
  window.Form_Load(application.arguments().mid(1));
  return QApplication::exec();
}
