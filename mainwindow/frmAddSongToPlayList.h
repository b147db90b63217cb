#pragma once
// "Add To Playlist": adds the selected tracks of the result list to one of the user's lists.

#include "platform/ui/ClosingWindow.h"

class QComboBox;
class QPushButton;

class frmAddSongToPlayList : public ui::ClosingWindow {
  Q_OBJECT
public:
  explicit frmAddSongToPlayList(QWidget* parent = nullptr);

  // The position chosen last in the list, kept for the run.
  static int LastPlayListIndex;

  QComboBox* cboAddToPlayList;
  QPushButton* Command2;  // "Add To List"
  QPushButton* Command1;  // "Exit"

  // Lists the user's playlists and selects the one chosen last (the last one when lists were
  // deleted since); the skin's background when it has one.
  void Form_Load();
  void Command2_Click();
  void Command1_Click();
};
