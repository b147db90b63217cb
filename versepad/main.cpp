// versepad: the timed-lyrics editor.

#include "platform/media/QtPlayer.h"
#include "platform/ui/BlankWebPane.h"
#include "platform/ui/CompanionStart.h"
#include "platform/ui/web/QtWebPane.h"
#include "versepad/frmMain.h"
#include "versepad/modGeneral.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  ui::CompanionStart start{QStringLiteral("versepad"), &versepad::modGeneral::installReporter};
  start.shareOpenGLContexts = true;
  start.recordableDialogs = true;
  return ui::runCompanion(argc, argv, start, [](ui::QtDialogs& dialogs) {
    media::QtPlayer player;
    const QString webProblem = ui::QtWebPane::startProblem();
    ui::WebPane* pane = webProblem.isEmpty() ? static_cast<ui::WebPane*>(new ui::QtWebPane) : new ui::BlankWebPane(webProblem);
    versepad::frmMain window(&player, pane);
    dialogs.setOwner(&window);
    const QStringList arguments = QApplication::arguments().mid(1);
    // A track named at the start plays at once: the sound system starts before the window shows,
    // so the shown window does not stop answering while it starts.
    if (!arguments.isEmpty()) player.mediaPlayer();
    window.show();
    window.Form_Load(arguments);
    return QApplication::exec();
  });
}
