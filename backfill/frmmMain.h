#pragma once
// backfill's window: the restore behind "Restore DB" and the backup viewer behind
// "Load XML File" and the scroll bar.

#include "backfill/BackupReader.h"

#include <QMainWindow>
#include <QVector>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollBar;

namespace backfill {

class frmmMain : public QMainWindow {
  Q_OBJECT
public:
  explicit frmmMain(QWidget* parent = nullptr);

  void Form_Load();
  // Runs the command of backfill's table of that name (BackfillCommands.h) as the user's command:
  // every button of the window that starts one comes here.
  void runCommand(const QString& name, int index = 0);
  void cmdRestoreDB_Click();
  void Restore_DB();
  void cmdExit_Click();
  void Command1_Click();
  void HScroll1_Change();
  // The record's children 0 to XMLFieldCount - 1 as "name : text" lines, each ending in CR LF;
  // the empty text when there is no such record or it has fewer children.
  QString Display_XMLRecord(int x) const;

  bool busy() const { return busy_; }

  QLabel* Picture1;
  QGroupBox* Frame1;
  QLabel* Label1;
  QPushButton* cmdRestoreDB;
  QProgressBar* ProgressBar1;
  QLabel* Label2;
  QScrollBar* HScroll1;
  QPushButton* Command1;
  QPushButton* cmdExit;

  // The records of the last document read, by the restore or by the viewer.
  QVector<BackupRecord> XMLRecords;
  int XMLRecordCount = 0;
  int XMLFieldCount = 15;
  QString XMLFile;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  // Shows the records from the first one, or an empty viewer when there are none.
  void showRecords(QVector<BackupRecord> records);

  bool busy_ = false;
  bool stopRequested_ = false;
  bool closeWhenDone_ = false;
};

}  // namespace backfill
