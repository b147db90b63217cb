#include "dialogs/DialogWindows.h"

#include "core/WindowOpeners.h"
#include "dialogs/OptionsEvents.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmOptions.h"
#include "dialogs/frmTip.h"
#include "platform/ui/ClosingWindow.h"

#include <QPointer>

namespace dialogs {

void registerModal(const QString& name, const QString& window, const std::function<void(QWidget*)>& open) {
  app::registerWindowOpener(name, open);
  ui::registerClosingWindow(window, open);
}

void registerWindows(OptionsEvents* events) {
  // Held weakly: the registry outlives the main window that owns the events.
  const QPointer<OptionsEvents> listened(events);
  registerModal(QStringLiteral("options"), QStringLiteral("frmOptions"), [listened](QWidget* owner) {
    frmOptions window(owner, listened.data());
    window.exec();
  });
  app::registerWindowOpener(QStringLiteral("tips"), [](QWidget* owner) {
    static QPointer<frmTip> open;
    frmTip::SaveShowAtStartup(true);
    // A press while the window is up only stores the setting.
    if (open && open->isVisible()) return;
    auto* window = new frmTip(owner);
    if (!window->Form_Load()) {
      delete window;
      return;
    }
    open = window;
  });
  registerModal(QStringLiteral("about"), QStringLiteral("frmAbout"), [](QWidget* owner) {
    frmAbout window(owner);
    window.exec();
  });
}

}  // namespace dialogs
