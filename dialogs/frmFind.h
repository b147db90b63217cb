#pragma once
// "Search Library": up to three conditions on track fields joined by "and" or "or"; the
// matching tracks go to the main window's list and into a search playlist, and sets of
// conditions are kept as named find presets in "vexo.ini".

#include "platform/ui/ClosingWindow.h"

#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

class frmFind : public ui::ClosingWindow {
  Q_OBJECT
public:
  // The one window, created (and loaded, hidden) on first reference.
  static frmFind& Get();
  // True while the window exists.
  static bool IsLoaded();
  // Closes and destroys the window; the next reference loads it afresh.
  static void Unload();
  // The window the next Get() centres on.
  static void setOwner(QWidget* owner);

  ~frmFind() override;

  QWidget* picSearch;
  QComboBox* cboField[3];
  QComboBox* cboOp[3];
  QComboBox* cboSearch[3];
  QPushButton* cmdAndCondition[2];
  QPushButton* cmdOr[2];
  QComboBox* cboPresets;
  QPushButton* cmdLoadPreset;
  QPushButton* cmdSavePreset;
  QPushButton* cmdPresetErase;
  QPushButton* cmdFind;
  QPushButton* cmdClear;
  QPushButton* cmdExit;

  bool AndCondition = false;
  bool OrCondition = false;
  bool AndCondition2 = false;
  bool OrCondition2 = false;

  void Form_Load();
  void cboField_Click(int index);
  void cmdAndCondition_Click(int index);
  void cmdOr_Click(int index);
  void cmdFind_Click();
  void cmdSavePreset_Click();
  void cmdLoadPreset_Click();
  void cmdPresetErase_Click();
  // Runs the window's command of that name (its table's) on the command road.
  void runCommand(const QString& name, int index = 0);
  // The preset list as the settings hold it.
  void showWhatIsStored();
  void cmdClear_Click();
  void cmdExit_Click();

  // The statement of the rows in use. Raises 13 (type mismatch) naming the field when a
  // number field holds a value that is not a whole number.
  QString SearchStatement() const;
  // The search playlist the rows and presets name, or empty text when none is written.
  QString SearchPlaylistPath() const;
  // The name Save Preset proposes: each row in use as field " is " value, joined by AND / OR.
  QString ProposedPresetName() const;

protected:
  // Exit, Esc and the close request unload the window; it keeps nothing for its closing.
  void afterClose() override { Unload(); }

private:
  explicit frmFind(QWidget* owner);
  void Reset_Conditions();
  void setRowShown(int row, bool shown);
  QString rowCondition(int row, QString& field) const;

  static frmFind* instance_;
};

namespace modGeneral {
// Lists the find presets in the loaded search window's presets box.
void Load_FindPresets();
}  // namespace modGeneral
