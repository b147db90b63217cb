#pragma once
// versepad's about box, with the maker's web address.

#include <QDialog>

class QLabel;
class QPushButton;

namespace versepad {

class frmAbout : public QDialog {
  Q_OBJECT
public:
  explicit frmAbout(QWidget* parent = nullptr);

  void lblwensite_Click();

  QLabel* lblVersion;
  QLabel* lblwensite;
  QPushButton* cmdExit;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void setLinkHighlighted(bool on);
};

}  // namespace versepad
