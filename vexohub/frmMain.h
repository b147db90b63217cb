#pragma once
// The start center: starts vexo2, disctally and versepad from its own folder and opens the
// help pages of the maker's web site.

#include <QMainWindow>

class QLabel;
class QPushButton;

namespace vexohub {

class frmMain : public QMainWindow {
  Q_OBJECT
public:
  // programFolder holds the programs to start (and the "vexover.ini" read when RootFolder has
  // none); empty means the start center's own folder.
  explicit frmMain(const QString& programFolder = QString(), QWidget* parent = nullptr);

  void Form_Load();
  void Command1_Click();
  void Command3_Click();
  void Command6_Click();
  void Command7_Click();
  void Command10_Click();
  void Command9_Click();
  void Command5_Click();
  // Starts a program of programFolder without arguments, or opens a web address; false, after
  // the "ERROR:" box, when it could not.
  bool ExecuteFile(const QString& target);

  // The version read at start-up.
  QString VersionText;

  QLabel* Picture2;
  QLabel* lblStatus;
  QLabel* Label5;
  QPushButton* Command1;
  QLabel* Label1;
  QPushButton* Command3;
  QLabel* Label3;
  QPushButton* Command6;
  QLabel* Label4;
  QLabel* Label6;
  QPushButton* Command7;
  QLabel* Label9;
  QPushButton* Command10;
  QLabel* Label8;
  QPushButton* Command9;
  QPushButton* Command5;
  QLabel* lblUpdateInfo;

private:
  QString programFolder_;
};

}  // namespace vexohub
