#pragma once
// nookjuke's program-wide values and services: the settings kept in memory, the error box, the
// player commands, the dialogs of the options window and the wallpaper.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace media {
class Player;
}

namespace nookjuke {
class frmOptions;
}

namespace nookjuke::modGeneral {

// The user's section of "nookjuke.ini" and the values read from it.
extern QString CurrentUser;
extern QString PlaylistFolder;
extern QString FavPlayList;
extern QString Wallpaper;
extern bool UseWallpaper;
// The favourite playlist's tracks, from slot 1 (slot 0 stays empty).
extern QStringList FavTracks;

// The title of nookjuke's boxes.
QString ProgramTitle();

// The error box: label, a line break, an empty line, the pending failure's description, a line
// break and "ERROR CODE:  " with its number; nothing when no failure is pending. Clears it.
void Show_Error(const QString& label);
// Makes the error box core's reporter, so failures of core's routines show in it.
void installReporter();

// The player the commands steer; its errors while playing show in Play_File's box.
void setPlayer(media::Player* player);
media::Player* player();
// Opens a track or an M3U playlist in place of whatever plays; an empty path, or one that fails
// the existence test, plays nothing and says nothing.
void Play_File(const QString& path);
// 1 stop (nothing stays loaded), 2 next, 3 previous, 4 pause (resumes when paused); any other
// code does nothing.
void Play_control(int code);

// The section name: the user's login name (apostrophes removed).
QString Get_UserName();
void setUserNameForTests(const QString& name);  // empty: the real one again

// The open-file dialog: the chosen file when it passes the existence test; the empty text when
// cancelled; "No such File dude" and the empty text for a path that does not. The filter's
// patterns match without regard to case.
QString CDOpen(const QString& title, const QString& filter, const QString& startFolder);

// The window the options window and the about box belong to.
void setMainWindow(QWidget* window);
QWidget* mainWindow();
// Opens the options window modal and returns when it is closed.
void Show_Options();
// Tests drive the options window in place of the modal loop; nullptr: the modal loop again.
void setOptionsDriver(std::function<void(frmOptions&)> driver);

// Makes the picture at path the desktop picture. False, with message set, when the picture cannot
// be read or no way to set it is found.
bool Set_Wallpaper(const QString& path, QString* message = nullptr);

// The program as the autostart entry runs it.
QString ProgramPath();

}  // namespace nookjuke::modGeneral
