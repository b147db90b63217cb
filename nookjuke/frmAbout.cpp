/*
 * Fills the suite's shared about box with nookjuke's title, description and version; the version
 * comes from frmMain's constants, the same ones the tray tip shows.
 */
#include "nookjuke/frmAbout.h"

#include "nookjuke/frmMain.h"

namespace nookjuke {

// The chained arg calls fill the lowest-numbered marker left, so the major number must come first
// to land in %1 and the minor in %2.
frmAbout::frmAbout(QWidget* parent)
    : ui::AboutBox(parent, {.version = QStringLiteral("Vexo: Playlist Agent"),
                            .details = QStringLiteral("This program is part of Vexo.\n\n"
                                                      "nookjuke plays your playlists from the notification area.\n"
                                                      "Right-click its icon to play the favourite playlist, one of its "
                                                      "tracks or any playlist of your playlist folder, and to steer the "
                                                      "player.\n"
                                                      "Version %1.%2")
                                           .arg(frmMain::VersionMajor)
                                           .arg(frmMain::VersionMinor),
                            .closeCaption = QStringLiteral("Exit")}) {}

}  // namespace nookjuke
