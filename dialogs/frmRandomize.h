#pragma once
// "Randomize": picks a number of tracks at random from the whole library or from the tracks
// that match up to three field-equals-value conditions, lists them, writes them to a temporary
// playlist and, with Auto Play, plays it. Named sets of conditions are randomize presets.

#include "core/modIni.h"
#include "platform/ui/ClosingWindow.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmRandomize : public ui::ClosingWindow {
  Q_OBJECT
public:
  // The one window, created (and loaded, hidden) on first reference.
  static frmRandomize& Get();
  static bool IsLoaded();
  // Closes and destroys the window without writing the last choices.
  static void Unload();

  ~frmRandomize() override;

  QWidget* Picture1;
  QPushButton* cmdAdvanced;
  QLineEdit* txtNumber;
  QPushButton* cmdFind;
  QCheckBox* chkAutoPlay;
  QComboBox* cboPresets;
  QPushButton* cmdLoadPreset;
  QPushButton* cmdSavePreset;
  QComboBox* cboField[3];
  QLabel* Label2[3];
  QComboBox* cboValue[3];
  QComboBox* cboAndOr[2];
  QPushButton* cmdAndCondition;
  QPushButton* cmdAndCondition2;
  QPushButton* cmdExit;
  QLabel* lblStatus;

  bool Advanced = false;
  bool AndCondition = false;
  bool AndCondition2 = false;
  bool AutoPlay = false;

  void Form_Load();
  void cboField_Click(int index);
  void cboValue_Click(int index);
  void chkAutoPlay_Click();
  void cmdAdvanced_Click();
  void cmdAndCondition_Click();
  void cmdAndCondition2_Click();
  void cmdFind_Click();
  void cmdSavePreset_Click();
  void cmdLoadPreset_Click();
  // Runs the window's command of that name (its table's) on the command road.
  void runCommand(const QString& name, int index = 0);
  // The tick and the preset list as the settings hold them.
  void showWhatIsStored();
  // Exit (and Esc, and the close box): stores the last choices that changed, then unloads.
  void cmdExit_Click();

  // The statement of the rows in use and the status line that goes with it. Raises 13 (type
  // mismatch) naming the field when a number field's value is not a whole number.
  QString PickStatement(QString* status = nullptr) const;

protected:
  QString storeOnClose() override;
  void afterClose() override { Unload(); }

private:
  frmRandomize();
  void setRowShown(int row, bool shown);
  // Selects the entry of the box whose text is the given one; raises when there is none.
  static void selectText(QComboBox* box, const QString& text);
  // The choices Exit keeps: the number and the first two rows' field and value positions.
  QVector<modIni::IniKeyValue> lastChoices() const;

  QVector<modIni::IniKeyValue> openedChoices_;

  static frmRandomize* instance_;
};

namespace modGeneral {
// Adds every randomize preset name to the loaded picker's presets box (callers clear it first).
void Load_RandomizePresets();
}  // namespace modGeneral
