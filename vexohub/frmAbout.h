#pragma once
// The start center's about box, with the maker's web address.

#include <QDialog>

class QLabel;
class QPushButton;

namespace vexohub {

class frmAbout : public QDialog {
  Q_OBJECT
public:
  explicit frmAbout(QWidget* parent = nullptr);

  void lblwensite_Click();

  QLabel* Picture1;
  QLabel* lblVersion;
  QLabel* lblCredit;
  QLabel* lblwensite;
  QPushButton* cmdExit;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  void setLinkHighlighted(bool on);
};

}  // namespace vexohub
