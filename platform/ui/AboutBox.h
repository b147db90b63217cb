#pragma once
// The suite's about box: a picture strip with the product line and credits, the maker's web
// address as a link and a button that closes it. Each program gives its own texts.

#include "platform/ui/ClosingWindow.h"

#include <QPixmap>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ui {

class HoverLink;

struct AboutTexts {
  QString version;  // the product line and credits, broken into lines as given
  QString credit;   // a line at the foot of the picture; none when empty
  QString details;  // a longer text, read-only, under the product line; none when empty
  QString webAddress;                // the link's text; no link when empty
  std::function<void()> openWebsite;  // what a click on the link does
  QString closeCaption = QStringLiteral("Close");
  // A picture kept hidden until Ctrl and a key are pressed; none when null.
  QPixmap hiddenPicture;
};

class AboutBox : public ClosingWindow {
  Q_OBJECT
public:
  AboutBox(QWidget* parent, AboutTexts texts);

  QLabel* Picture1;
  QLabel* lblVersion;
  QLabel* lblCredit = nullptr;
  QPlainTextEdit* Text1 = nullptr;
  QLabel* lblwensite = nullptr;
  QLabel* hiddenPicture = nullptr;
  QPushButton* cmdExit;

  // Puts the texts in place.
  void Form_Load();
  // The pointer over the box's own surface: the link is plain again.
  void Form_MouseMove();
  // The pointer over the link: it is highlighted.
  void lblwensite_MouseMove();
  void lblwensite_Click();
  void cmdExit_Click();

protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  AboutTexts texts_;
  HoverLink* link_ = nullptr;
};

}  // namespace ui
