#pragma once
// nookjuke's about box.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace nookjuke {

class frmAbout : public QDialog {
  Q_OBJECT
public:
  explicit frmAbout(QWidget* parent = nullptr);

  void Form_Load();
  void cmdExit_Click();

  QLabel* Picture;
  QLabel* lblApp;
  QPlainTextEdit* Text1;
  QPushButton* cmdExit;
};

}  // namespace nookjuke
