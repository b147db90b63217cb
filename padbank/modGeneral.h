#pragma once
// padbank's shared state and services: the chosen board's sounds, the button grid and the list
// that show them, playing a sound and the error box.

#include <QString>
#include <QStringList>

namespace media {
class Player;
}

namespace padbank {

class frmMain;

namespace modGeneral {

// The program's name, the title of its boxes.
QString ProgramName();

// The chosen board's sounds: file names without folder, entries 1 to N (slot 0 stays empty).
extern QStringList SoundFiles;
// The folder of the sounds, ending in "/", so that SoundFolder + entry is the full path.
extern QString SoundFolder;
// The listing pattern: wildcard patterns separated by ";".
extern QString FilePattern;
// The folder the folder picker opens with.
extern QString LastSetFolder;
// Number of sound buttons of the grid, computed once by Create_Buttons.
extern int ButtonTotal;
// Full paths of the sounds selected in the list, entries 1 to k, in list order.
extern QStringList SelectedSounds;

// The number of sounds of the chosen board (entries of SoundFiles).
int SoundCount();

// Builds buttons 1 to count of the grid as hidden copies of the template, column by column,
// from the frame's and the template's design sizes; without a count (count < 0) the grid's
// rows x columns, which becomes ButtonTotal. The grid is built once.
void Create_Buttons(frmMain& form, int count = -1);
// Buttons 1 to N get the sounds: caption "k. " + display name, tag and tool tip the file name.
// They are shown only while the buttons view is on; sounds beyond the grid get no button.
void Fill_Buttons(frmMain& form);
// One list line per sound, with the display name and the entry number as item data.
void Fill_FileList(frmMain& form);
void Hide_Buttons(frmMain& form);
// Shows the buttons that hold a sound of the chosen board.
void Show_Buttons(frmMain& form);

// The lower-cased extension with its dot: from the first "." at or after the fifth-last
// character to the end; empty when there is none.
QString Get_SoundExt(const QString& name);
// The name with every occurrence of its extension (Get_SoundExt, exact case) removed.
QString DisplayName(const QString& name);
// lblFile shows the caption in capitals.
void Set_FileLabel(frmMain& form, const QString& caption);

// The player every play goes through; set by the main window.
void setPlayer(media::Player* player);
media::Player* player();
// Plays the file, replacing the sound that plays; "File Not Found" with the path when it does
// not pass the existence test; a file the player refuses goes to Show_LastError.
void Play_Sound(const QString& path);
// Shows the pending failure's description in a warning box titled "Error" and clears it;
// nothing when no failure is pending. Installed as core's reporter at start.
void Show_LastError();
void installReporter();

// Fills SelectedSounds with the selected lines' sounds in list order; answers their number.
int Get_SelectedSounds(frmMain& form);

}  // namespace modGeneral
}  // namespace padbank
