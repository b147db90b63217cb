#pragma once
// padbank's window: the board list, the grid of sound buttons and the list of sounds with its
// join button, the player, and the View and About menus.

#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QStringList>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;

namespace media {
class Player;
}

namespace padbank {

class AutoResizer;

// The sound list: a move of the current line with the keyboard is reported like a click.
class SoundList : public QListWidget {
  Q_OBJECT
public:
  using QListWidget::QListWidget;
Q_SIGNALS:
  void keyboardMoved();

protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// A button whose caption wraps onto further lines when it is wider than the button.
class WrappingButton : public QPushButton {
  Q_OBJECT
public:
  using QPushButton::QPushButton;

protected:
  void paintEvent(QPaintEvent* event) override;
};

class frmMain : public QMainWindow {
  Q_OBJECT
public:
  // The client area as designed, in pixels; the window opens at this size.
  static constexpr int DesignWidth = 717;
  static constexpr int DesignHeight = 642;

  // The player is the caller's and outlives the window.
  explicit frmMain(media::Player* player, QWidget* parent = nullptr);
  ~frmMain() override;

  // The start-up: the grid, the settings file and its copy, the boards, the view.
  void Form_Load();

  void Set_ViewMode(bool state);
  // True while the buttons view is on.
  bool buttonsViewShown() const { return buttonsView_; }

  // Boards.
  void Load_Settings();
  int Get_FileList(const QString& folder);
  void Combo1_Click();
  void cmdSaveSettings_Click();
  void cmdDeleteSetting_Click();
  void cmdSetFolder_Click();

  // Playing and joining.
  void cmdSound_Click(int index);
  void cmdSound_MouseMove(int index);
  void lstFiles_Click();
  void cmdJoinSelectedFiles_Click();

  // Runs the command of padbank's table of that name (PadbankCommands.h) as the user's command:
  // every control of the window that starts one comes here.
  void runCommand(const QString& name, int index = 0);

  // Menus.
  void mnuViewButtons_Click();
  void mnuPlayonMouseOver_Click();
  void mnuAbout_Click();

  // The tag of a sound button: its file name without folder.
  static QString tagOf(const QPushButton* button);

  // Window state.
  bool ButtonView = false;
  bool PlayOnMouseOver = false;
  QString LastHoverTag;

  // Controls.
  QLabel* Image1;
  QLineEdit* txtFolder;
  QPushButton* cmdSetFolder;
  QWidget* MediaPlayer1;
  QLabel* Label1;
  QLabel* Label2;
  QComboBox* Combo1;
  QPushButton* cmdSaveSettings;
  QPushButton* cmdDeleteSetting;
  QLabel* lblFile;
  QGroupBox* Frame1;
  QList<QPushButton*> cmdSound;  // element 0 is the hidden template
  SoundList* lstFiles;
  QPushButton* cmdJoinSelectedFiles;
  QListWidget* File1;
  AutoResizer* AutoResizer1;
  QMenu* mnuFile;
  QMenu* mnuView;
  QAction* mnuViewButtons;
  QAction* mnuPlayonMouseOver;
  QAction* mnuAbout;

  // For the grid: places a control of the frame in design pixels.
  void placeInFrame(QWidget* control, const QRect& designRect);
  QRect designRect(QWidget* control) const;
  // Connects a new element of cmdSound (click and mouse moves).
  void wireSoundButton(QPushButton* button, int index);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildControls(QWidget* client);
  void buildPlayerControl(QWidget* client);
  void buildMenus();
  // Saves the shown sounds as a board in the first free slot; the name is asked first.
  void saveBoard();

  media::Player* player_;
  bool buttonsView_ = false;
  bool joining_ = false;
  QLabel* playerLabel_ = nullptr;
};

}  // namespace padbank
