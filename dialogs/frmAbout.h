#pragma once
// "About": the product line, the credits and the maker's web address as a link.

#include <QDialog>

class QLabel;
class QPushButton;

class frmAbout : public QDialog {
  Q_OBJECT
public:
  explicit frmAbout(QWidget* parent = nullptr);

  QLabel* Picture1;
  QLabel* lblVersion;
  QLabel* lblwensite;
  QPushButton* cmdExit;

  void Form_Load();
  void Form_MouseMove();
  void lblwensite_MouseMove();
  void lblwensite_Click();
  void cmdExit_Click();

  // The address shown and opened.
  static QString WebAddress();

protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void setLinkLook(double points, bool underline);
};
