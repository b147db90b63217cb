#pragma once
// The commands of the music-folder setup window that store a folder at once ("..." and "X" of
// each row), declared once: their buttons carry the command's name and the row's number
// ("cmdSetFolder_2"), and the window runs each on the suite's command road, so a folder not
// stored is told in one sentence with the settings file and the reason, and logged, and the row
// then shows what is stored.

#include "core/CommandRoad.h"

#include <span>

class frmSetupMusicDb;

namespace mainwindow {

std::span<const commandroad::Command<frmSetupMusicDb>> setupMusicDbCommands();

}  // namespace mainwindow
