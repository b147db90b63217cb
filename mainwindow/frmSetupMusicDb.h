#pragma once
// The music-folder setup window: up to six folders whose MP3 files make the library. Each
// button writes its setting at once, and so does a path typed or pasted into a row once the
// row is left (after checking that it names a folder); the window keeps no other state.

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
  // Esc and the close box act as "Exit".
  void reject() override { cmdExit_Click(); }

private:
  // Stores what the user typed into row index, when it was changed: a folder like a picked one,
  // an empty row like "X"; anything else is refused with a message and the row shows its
  // stored folder again. False when refused.
  bool storeTypedFolder(int index);
  void storeFolder(int index, QString folder);
};
