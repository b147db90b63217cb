#pragma once
// "Tip of the Day": a random line of TIPOFDAY.TXT in the program folder, more on request.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

class frmTip : public QDialog {
  Q_OBJECT
public:
  explicit frmTip(QWidget* parent = nullptr);

  QWidget* Picture1;
  QLabel* Label1;
  QLabel* lblTipText;
  QPushButton* cmdOK;
  QPushButton* cmdNextTip;
  QCheckBox* chkLoadTipsAtStartup;

  // The tips in file order, 1-based (slot 0 stays empty), and the one on display.
  QStringList TipList{QString()};
  int ShownTip = 0;

  // Reads "Show Tips at Startup"; false (and nothing shown) when it is 0. Otherwise shows the
  // window, modeless, with a random tip or the instructions for a missing tips file.
  bool Form_Load();
  // False when the name is empty or the file is missing or unreadable.
  bool LoadTips(const QString& file);
  void DisplayCurrentTip();
  void cmdNextTip_Click();
  void chkLoadTipsAtStartup_Click();
  void cmdOK_Click();

  static QString TipsFile();
  // The text shown when the tips file is not there.
  static QString MissingFileText();
  // The application settings this window keeps its one value under.
  static QString SettingValue();
  // False when the store could not be written.
  static bool SaveShowAtStartup(bool on);

private:
  void Show_RandomTip();
};
