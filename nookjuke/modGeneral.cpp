/*
 * Holds the settings and the player pointer as state shared by the whole program, and gives the
 * rest of it error boxes, player commands and dialogs. setPlayer must run before Play_File and
 * Play_control, which otherwise report that there is no player. Both commands catch what is thrown
 * while they work, move it into vb::Err, show it and clear it, so a failure is told once.
 * setMainWindow supplies the parent of the options window.
 */
#include "nookjuke/modGeneral.h"

#include "core/CompanionShared.h"
#include "core/modGeneral.h"
#include "nookjuke/frmOptions.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbError.h"
#include "platform/media/Player.h"
#include "platform/system/Wallpaper.h"

#include <QCoreApplication>
#include <QPointer>

namespace nookjuke::modGeneral {

QString CurrentUser;
// The options window refreshes this and the next two paths whenever it is built, and its path
// buttons change them only after the file was written.
QString PlaylistFolder;
QString FavPlayList;
QString Wallpaper;
bool UseWallpaper = false;
// Code that refills the list must keep the empty first entry, or every track number shifts by one.
QStringList FavTracks{QString()};

namespace {
const QString crlf = QStringLiteral("\r\n");
// Not owned and not guarded: call setPlayer(nullptr) or set another player before this one is
// destroyed.
media::Player* currentPlayer = nullptr;
// Becomes null by itself when the window is destroyed, so mainWindow never returns a dangling
// pointer.
QPointer<QWidget> owner;
QString userNameForTests;
std::function<void(frmOptions&)> optionsDriver;
// Pause toggles: the shared player does not tell whether it is paused.
bool paused = false;
// Kept so that setPlayer can detach the player it replaces.
QMetaObject::Connection errorConnection, startConnection;

// Shared by Play_File and the player's error signal, so failures at opening and during playback
// look alike.
void showPlayFileBox(int number, const QString& description) {
  ui::msgBox(QString::number(number) + crlf + description + QStringLiteral("Play_File()"), ProgramTitle(),
             ui::Icon::Warning);
}

// "Playlists (*.m3u) | *.m3u" as the dialogs take it: blanks around "|" dropped and every
// pattern written so that it matches whatever the letters' case ("*.[mM]3[uU]").
QString caseFreeFilter(const QString& filter) {
  QStringList parts = filter.split(u'|');
  for (QString& part : parts) part = part.trimmed();
  // Names and patterns alternate, so the patterns sit at the odd positions. "*.jpg" becomes
  // "*.[jJ][pP][gG]"; dots, stars and digits pass unchanged.
  for (qsizetype i = 1; i < parts.size(); i += 2) {
    QString pattern;
    for (const QChar c : std::as_const(parts[i])) {
      if (c.isLetter() && c.toLower() != c.toUpper())
        pattern += u'[' + QString(c.toLower()) + QString(c.toUpper()) + u']';
      else
        pattern += c;
    }
    parts[i] = pattern;
  }
  return parts.join(u'|');
}
}  // namespace

QString ProgramTitle() { return QStringLiteral("nookjuke"); }

void Show_Error(const QString& label) {
  vb::ErrObject& err = vb::Err();
  // The usual way out for Play_control, which calls this after successful commands too.
  if (err.Number == 0) return;
  // A command the user started says it in one sentence with the file and the reason.
  if (const QString sentence = ::modGeneral::failedCommandSentence(); !sentence.isEmpty()) {
    ui::msgBox(sentence, ProgramTitle(), ui::Icon::Warning);
    // This branch must clear as well, or the same failure would show again at the next call.
    err.Clear();
    return;
  }
  ui::msgBox(label + crlf + crlf + err.Description + crlf + QStringLiteral("ERROR CODE:  ") + QString::number(err.Number),
             ProgramTitle(), ui::Icon::Warning);
  err.Clear();
}

void installReporter() {
  ::modGeneral::setErrorReporter([](const QString& text, bool) { Show_Error(text); });
}

void setPlayer(media::Player* player) {
  // Detached first, so a replaced player can neither open error boxes nor reset the pause state.
  // On the first call the handles are empty and this does nothing.
  QObject::disconnect(errorConnection);
  QObject::disconnect(startConnection);
  currentPlayer = player;
  paused = false;
  if (!player) return;
  errorConnection = QObject::connect(player, &media::Player::errorOccurred, player, [](const QString& description) {
    showPlayFileBox(vb::ErrPathFileAccess, description);
  });
  // An item that starts is playing, so the next pause command must pause, even if the player was
  // paused before.
  startConnection = QObject::connect(player, &media::Player::itemStarted, player, [] { paused = false; });
}

media::Player* player() { return currentPlayer; }

void Play_File(const QString& path) {
  try {
    // An empty path has to stop here, because opening empty text is how Play_control unloads the
    // list. The test precedes the player check, so such a path stays silent even without a player.
    if (path.isEmpty() || !companion::passesExistenceTest(path)) return;
    if (!currentPlayer) vb::raise(vb::ErrObjectNotSet, QStringLiteral("There is no player."));
    // Nothing playable in it, or a file the player refuses.
    if (!currentPlayer->open(path))
      vb::raise(currentPlayer->items().isEmpty() ? vb::ErrFileNotFound : vb::ErrPathFileAccess,
                currentPlayer->errorText());
  } catch (...) {
    vb::captureCurrentException();
    showPlayFileBox(vb::Err().Number, vb::Err().Description);
    vb::Err().Clear();
  }
}

void Play_control(int code) {
  try {
    if (!currentPlayer) vb::raise(vb::ErrObjectNotSet, QStringLiteral("There is no player."));
    switch (code) {
      case 1:
        // Opening nothing also empties the player's list, so nothing stays loaded.
        currentPlayer->stop();
        currentPlayer->open(QString());
        // Otherwise the first pause command after a stop and a new start could be taken for a
        // resume.
        paused = false;
        break;
      case 2:
        currentPlayer->next();
        break;
      case 3:
        currentPlayer->previous();
        break;
      case 4:
        // With nothing loaded the flag must not flip, since nothing was paused.
        if (currentPlayer->items().isEmpty()) break;
        if (paused)
          currentPlayer->play();
        else
          currentPlayer->pause();
        // While playing, the first code 4 pauses and sets the flag; the second plays and clears
        // it. Flipped after the call, so a call that throws leaves it alone.
        paused = !paused;
        break;
      default:
        break;
    }
  } catch (...) {
    vb::captureCurrentException();
  }
  Show_Error(QStringLiteral(" Play_control()"));
}

QString Get_UserName() {
  return userNameForTests.isEmpty() ? ::modGeneral::Get_WindowsUserName() : userNameForTests;
}

void setUserNameForTests(const QString& name) { userNameForTests = name; }

QString CDOpen(const QString& title, const QString& filter, const QString& startFolder) {
  const QString chosen = ui::dialogs().openFile(title, caseFreeFilter(filter), startFolder);
  if (chosen.isEmpty()) return {};
  if (companion::passesExistenceTest(chosen)) return chosen;
  ui::msgBox(QStringLiteral("No such File dude"), ProgramTitle(), ui::Icon::Critical);
  return {};
}

void setMainWindow(QWidget* window) { owner = window; }

QWidget* mainWindow() { return owner; }

void Show_Options() {
  // Built anew for each opening, so it always starts from the stored settings.
  frmOptions window(owner);
  if (optionsDriver)
    optionsDriver(window);
  else
    window.exec();
}

void setOptionsDriver(std::function<void(frmOptions&)> driver) { optionsDriver = std::move(driver); }

bool Set_Wallpaper(const QString& path, QString* message) {
  const sys::WallpaperResult result = sys::setWallpaper(path);
  if (message) *message = result.message;
  return result.ok;
}

// The options window writes this path as the autostart value.
QString ProgramPath() { return QCoreApplication::applicationFilePath(); }

}  // namespace nookjuke::modGeneral
