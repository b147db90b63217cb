// The main window's entries to the secondary windows, their openers for the toolbar and the
// skin loader, and what the options window announces applied to this window.

#include "mainwindow/frmMain.h"

#include "browser/TrackPopupMenu.h"
#include "core/AppGlobals.h"
#include "core/WindowOpeners.h"
#include "core/modGeneral.h"
#include "dialogs/DialogWindows.h"
#include "dialogs/OptionsEvents.h"
#include "dialogs/TwipsLayout.h"
#include "dialogs/frmFind.h"
#include "dialogs/frmRandomize.h"
#include "mainwindow/frmAddSongToPlayList.h"
#include "platform/ui/ClosingWindow.h"
#include "platform/ui/ReportListView.h"
#include "playback/MediaPlayerControl.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

QMenu* topMenu(QMenuBar* bar, const QString& name, const QString& caption) {
  for (QMenu* menu : bar->findChildren<QMenu*>(name, Qt::FindDirectChildrenOnly)) return menu;
  QMenu* menu = bar->addMenu(caption);
  menu->setObjectName(name);
  return menu;
}

QAction* windowCommand(QMenu* menu, const char* name, const QString& caption, const QString& window) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(QString::fromLatin1(name));
  item->setEnabled(app::hasWindowOpener(window));
  return item;
}

// Shows the window modally, or raises it when it is already shown.
void showModal(QDialog& window) {
  if (window.isVisible()) {
    window.raise();
    window.activateWindow();
    return;
  }
  window.exec();
}

// The filter bar and the bookmark button follow their boxes at once.
void applyOptionSet(frmMain& w, const QString& key, bool on) {
  if (key == QLatin1String("UseFilter") && w.picFilter) w.picFilter->setVisible(on);
  if (key == QLatin1String("ShowBookmarkButton") && w.cmdBookmark) w.cmdBookmark->setVisible(on);
}

// Exit of the options window: the player picked, the Enqueue button, the list's grid lines and
// check boxes, and "Edit Lyrics" once an editor is set (never hidden here). The window keeps its
// size and state: both players use one height, and a resize would undo a maximized window or
// one the user fitted to a small screen.
void applyOptionsOnExit(frmMain& w, int pickedPlayer, bool gridLines, bool lyricEditorSet) {
  if (w.MediaPlayer1 && pickedPlayer == 0) {
    w.MediaPlayer1->setVisible(true);
  } else if (w.MediaPlayer1 && pickedPlayer > 0) {
    w.MediaPlayer1->setVisible(false);
    w.MediaPlayer1->stop();
  }
  if (app::settings.PlayerMode != 0 && w.MediaPlayer1) w.MediaPlayer1->setVisible(false);
  if (w.cmdEnqueue) w.cmdEnqueue->setEnabled(app::settings.PlayerMode == 1);
  if (w.ListView1) {
    w.ListView1->setGridLines(gridLines);
    w.ListView1->setCheckboxes(app::settings.UseCheckBoxesEnabled);
  }
  if (lyricEditorSet && w.mnuPopup) w.mnuPopup->mnuEditLyrics->setVisible(true);
  if (w.ListView1) w.ListView1->viewport()->update();
}

}  // namespace

void frmMain::createDialogMenus() {
  // The options window announces its changes here; the window applies them.
  auto* optionsChanges = new dialogs::OptionsEvents(this);
  connect(optionsChanges, &dialogs::OptionsEvents::optionSet, this,
          [this](const QString& key, bool on) { applyOptionSet(*this, key, on); });
  connect(optionsChanges, &dialogs::OptionsEvents::exited, this,
          [this](int pickedPlayer, bool gridLines, bool lyricEditorSet) {
            applyOptionsOnExit(*this, pickedPlayer, gridLines, lyricEditorSet);
          });
  dialogs::registerWindows(optionsChanges);
  // What a window could not store as it closed: the status bar and the error log say so.
  ui::ClosingWindow::setTeller([](const QString& told) {
    modGeneral::Set_StatusText(told);
    modGeneral::logError(told);
  });
  ui::registerClosingWindow(QStringLiteral("frmAddSongToPlayList"), [](QWidget* owner) {
    frmAddSongToPlayList window(owner);
    window.exec();
  });
  ui::registerClosingWindow(QStringLiteral("frmSetupMusicDb"), [this](QWidget*) { mnuSetupMusicFolders_Click(); });
  mnuProgramOptions = windowCommand(topMenu(menuBar(), QStringLiteral("mnuOptions"), QStringLiteral("&Options")),
                                    "mnuProgramOptions", QStringLiteral("Options"), QStringLiteral("options"));
  mnuAbout = windowCommand(topMenu(menuBar(), QStringLiteral("mnuHelp"), QStringLiteral("&About")), "mnuAbout",
                           QStringLiteral("About"), QStringLiteral("about"));

  frmFind::setOwner(this);
  QMenu* tools = nullptr;
  for (QAction* a : menuBar()->actions())
    if (a->menu() && a->menu()->objectName() == QLatin1String("mnuTools")) tools = a->menu();
  if (tools) {
    QAction* before = tools->actions().isEmpty() ? nullptr : tools->actions().first();
    const auto item = [&](QAction*& into, const char* name, const QString& caption, const QKeySequence& key) {
      into = new QAction(caption, tools);
      into->setObjectName(QString::fromLatin1(name));
      into->setShortcut(key);
      tools->insertAction(before, into);
    };
    item(mnuFind, "mnuFind", QStringLiteral("Find"), QKeySequence(Qt::Key_F3));
    item(mnuRandomTrack, "mnuRandomTrack", QStringLiteral("Random Tracks"), QKeySequence(Qt::CTRL | Qt::Key_R));
  }
  dialogs::registerModal(QStringLiteral("search"), QStringLiteral("frmFind"), [this](QWidget*) { mnuFind_Click(); });
  ui::registerClosingWindow(QStringLiteral("frmRandomize"), [this](QWidget*) { mnuRandomTrack_Click(); });
  app::registerWindowOpener(QStringLiteral("playrandom"), [this](QWidget*) { mnuRandomTrack_Click(); });
  app::registerWindowOpener(QStringLiteral("randomizer"), [](QWidget*) {
    frmRandomize& window = frmRandomize::Get();
    window.show();
    window.raise();
  });
  app::registerSkinTarget(QStringLiteral("frmFind"),
                          []() -> QWidget* { return frmFind::IsLoaded() ? frmFind::Get().picSearch : nullptr; });
  app::registerSkinTarget(QStringLiteral("frmRandomize"), []() -> QWidget* {
    return frmRandomize::IsLoaded() ? frmRandomize::Get().Picture1 : nullptr;
  });
}

void frmMain::mnuProgramOptions_Click() { app::openWindow(QStringLiteral("options"), this); }

void frmMain::About_Click() { app::openWindow(QStringLiteral("about"), this); }

void frmMain::mnuFind_Click() {
  try {
    showModal(frmFind::Get());
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuFind_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::mnuRandomTrack_Click() {
  try {
    showModal(frmRandomize::Get());
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuRandomTrack_Click"), QStringLiteral("frmMain"), true);
  }
}
