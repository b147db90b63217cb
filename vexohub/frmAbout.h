#pragma once
// The start center's about box, with the maker's web address.

#include <QDialog>

class QLabel;
class QPushButton;

namespace ui {
class HoverLink;
}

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
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  ui::HoverLink* link_;
};

}  // namespace vexohub
