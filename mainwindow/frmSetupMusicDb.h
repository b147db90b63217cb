#pragma once
// The music-folder setup window: up to six folders whose MP3 files make the library. Each
// button writes its setting at once; the window keeps no other state.

#include <QDialog>
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmSetupMusicDb : public QDialog {
  Q_OBJECT
public:
  explicit frmSetupMusicDb(QWidget* parent = nullptr);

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
  void cmdExit_Click();
  void cmdAddFoldersToWMP_Click();
  // The number of music folders the media player's library lists already; -1 on failure.
  int Get_WMP9LastFolderIndex();

protected:
  // Only "Exit" closes the window.
  void reject() override {}
};
