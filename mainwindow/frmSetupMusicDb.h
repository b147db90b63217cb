#pragma once
// The music-folder setup window: up to six folders whose MP3 files make the library. Each
// button writes its setting at once, and so does a path typed or pasted into a row once the
// row is left (after checking that it names a folder); the window keeps no other state.

#include "platform/ui/ClosingWindow.h"

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmSetupMusicDb : public ui::ClosingWindow {
  Q_OBJECT
public:
  explicit frmSetupMusicDb(QWidget* parent = nullptr);
  // A window destroyed while shown hides in QDialog's destructor, and a row that loses the focus
  // then would store what it holds into a window already half taken down.
  ~frmSetupMusicDb() override;

  QGroupBox* Frame1;
  QLabel* Label1;
  QGroupBox* Frame2;
  std::array<QLineEdit*, 6> txtFolder{};
  std::array<QPushButton*, 6> cmdSetFolder{};
  std::array<QPushButton*, 6> cmdDelFolder{};
  QPushButton* cmdAddFoldersToWMP;
  QPushButton* cmdExit;

  void Form_Load();
  void cmdSetFolder_Click(int Index);
  void cmdDelFolder_Click(int Index);
  // The row as the settings hold it.
  void showStoredRow(int index);
  void cmdExit_Click();
  void cmdAddFoldersToWMP_Click();
  // The number of music folders the media player's library lists already; -1 on failure.
  int Get_WMP9LastFolderIndex();

protected:
  // Exit, Esc and the close box: a row still being typed in is stored as leaving it stores it.
  QString storeOnClose() override;
  // A row typed that names no folder keeps the window open with its box, for the right one.
  bool mayClose() override;

private:
  // Stores what the user typed into row index, when it was changed: a folder like a picked one,
  // an empty row like "X"; anything else is refused and the row shows its stored folder again.
  // The refusal, or the write that failed, is told in a box, or into told when given. False
  // when refused or not stored.
  bool storeTypedFolder(int index, QString* told = nullptr);
  // False when the settings could not be written.
  bool storeFolder(int index, QString folder);
};
