#pragma once
// disctally's search window: part of a file name, optionally one disc and one extension; the
// matching files of the whole catalogue fill the main window's list. Typed texts form a history
// kept in dat/disctally.dat, written when the window is left with "Exit".

#include <QDialog>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace disctally {
class frmMain;

class frmFind : public QDialog {
  Q_OBJECT
public:
  explicit frmFind(frmMain& main);

  void Form_Load();
  // The full height with the disc and extension boxes, or the compact one without.
  void Show_Advanced(bool show);
  // Adds the text to the history and the box unless a history entry already contains it.
  void Add_To_SearchHistory(const QString& text, QComboBox& combo);
  void cmdFind_Click();
  void cmdAdvanced_Click();
  // "Exit": keeps the box positions for this run and writes the history.
  void Command1_Click();

  static QString historyFile();

  // The history at positions 1..n (position 0 unused).
  QStringList SearchHistory;
  QGroupBox* Frame1;
  QComboBox* cboSearch;
  QPushButton* cmdFind;
  QPushButton* cmdAdvanced;
  QPushButton* Command1;
  QComboBox* cboCDList;
  QComboBox* cboExt;
  QLabel* lblStatus;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  frmMain& main_;
  bool advanced_ = false;
};

namespace modAutoComplete {
// Puts the typed key (lower-cased unless upperCase; 8 is Backspace) into the box's text and
// completes it with the rest of the first list entry that begins with it, selected; the key
// code to pass on (always 0).
int AutoComplete_KeyPress(QComboBox& combo, int keyAscii, bool upperCase);
}  // namespace modAutoComplete

}  // namespace disctally
