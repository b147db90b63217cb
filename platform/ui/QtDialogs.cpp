#include "platform/ui/QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace ui {

namespace {

QMessageBox::Icon qtIcon(Icon icon) {
  switch (icon) {
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    case Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

struct ButtonAnswer {
  QMessageBox::StandardButton button;
  Answer answer;
};

QList<ButtonAnswer> buttonSet(Buttons buttons) {
  switch (buttons) {
    case Buttons::OK: return {{QMessageBox::Ok, Answer::OK}};
    case Buttons::OKCancel: return {{QMessageBox::Ok, Answer::OK}, {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::AbortRetryIgnore:
      return {{QMessageBox::Abort, Answer::Abort}, {QMessageBox::Retry, Answer::Retry}, {QMessageBox::Ignore, Answer::Ignore}};
    case Buttons::YesNoCancel:
      return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}, {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::YesNo: return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};
    case Buttons::RetryCancel: return {{QMessageBox::Retry, Answer::Retry}, {QMessageBox::Cancel, Answer::Cancel}};
  }
  return {{QMessageBox::Ok, Answer::OK}};
}

// A box of the caller's own buttons. Esc and the title bar's close shut it with none of them
// pressed (a message box of several buttons of one role would ignore both).
class ChoiceBox : public QMessageBox {
public:
  using QMessageBox::QMessageBox;

protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Cancel)) {
      reject();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override { QDialog::closeEvent(event); }
};


// A box's text names paths and tags: it shows as the characters it is, never as markup. It can
// be selected (to copy a path), which also lets the box break a name longer than the screen is
// wide anywhere instead of reaching past the screen.
void plainText(QMessageBox& box) {
  box.setTextFormat(Qt::PlainText);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
}

// An input box whose prompt shows as the characters it is: never markup, and an "&" in it no
// access key. A prompt wider than the screen is cut in its middle, so that the box and its
// buttons stay on the screen (the name it holds is whole in the text box).
class PlainPromptDialog final : public QInputDialog {
public:
  PlainPromptDialog(QWidget* owner, const QString& title, const QString& prompt, QLineEdit::EchoMode echo,
                    const QString& text)
      : QInputDialog(owner), prompt_(prompt) {
    setWindowTitle(title);
    setInputMode(QInputDialog::TextInput);
    setLabelText(prompt);
    setTextEchoMode(echo);
    setTextValue(text);
  }

  void setVisible(bool visible) override {
    // The box makes its label, and points the label's access key at its text box, only as it is
    // first laid out: lay it out, then set the label plain before the box takes its size.
    if (visible) {
      (void)sizeHint();
      for (QLabel* label : findChildren<QLabel*>()) plainPrompt(label);
    }
    QInputDialog::setVisible(visible);
  }

private:
  void plainPrompt(QLabel* label) const {
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(nullptr);
    // A label keeps the access key it took from its text while it had a buddy until its text is
    // set anew, and setting the same text again changes nothing: emptied first, the prompt's "&"
    // is a character like the others.
    label->clear();
    const QScreen* shownOn = screen();
    if (!shownOn) return;
    const QMargins around = layout() ? layout()->contentsMargins() : QMargins();
    // Room for the label on the screen, with the window's frame and a little air around it.
    const int room = shownOn->availableGeometry().width() * 9 / 10 - around.left() - around.right();
    const QFontMetrics metrics = label->fontMetrics();
    QStringList lines = prompt_.split(u'\n');
    for (QString& line : lines)
      if (metrics.horizontalAdvance(line) > room) line = metrics.elidedText(line, Qt::ElideMiddle, room);
    label->setText(lines.join(u'\n'));
  }

  QString prompt_;
};

// The text typed, or the empty text when cancelled.
QString typed(QWidget* owner, const QString& title, const QString& prompt, QLineEdit::EchoMode echo,
              const QString& text) {
  PlainPromptDialog box(owner, title, prompt, echo, text);
  return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

}  // namespace

OnTopWindowsAside::OnTopWindowsAside() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
      hidden_ << w;
      w->hide();
    }
  }
}

OnTopWindowsAside::~OnTopWindowsAside() {
  for (const QPointer<QWidget>& w : hidden_)
    if (w) w->show();
}

Answer QtDialogs::message(const QString& text, const QString& title, Buttons buttons, Icon icon) {
  OnTopWindowsAside aside;
  QMessageBox box(qtIcon(icon), title, text, QMessageBox::NoButton, owner_);
  plainText(box);
  const QList<ButtonAnswer> set = buttonSet(buttons);
  QMessageBox::StandardButtons flags;
  for (const auto& b : set) flags |= b.button;
  box.setStandardButtons(flags);
  const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const auto& b : set)
    if (b.button == pressed) return b.answer;
  // Closed with Esc or the title bar: the answer of the cancelling button.
  if (buttons == Buttons::YesNo) return Answer::No;
  if (buttons == Buttons::OK) return Answer::OK;
  return Answer::Cancel;
}

int QtDialogs::choose(const QString& text, const QString& title, const QStringList& buttons, Icon icon) {
  OnTopWindowsAside aside;
  ChoiceBox box(qtIcon(icon), title, text, QMessageBox::NoButton, owner_);
  plainText(box);
  QList<QAbstractButton*> added;
  for (const QString& caption : buttons) added << box.addButton(caption, QMessageBox::AcceptRole);
  box.exec();
  return static_cast<int>(added.indexOf(box.clickedButton()));
}

QString QtDialogs::input(const QString& prompt, const QString& title, const QString& defaultText) {
  OnTopWindowsAside aside;
  return typed(owner_, title, prompt, QLineEdit::Normal, defaultText);
}

QString QtDialogs::password(const QString& prompt, const QString& title) {
  OnTopWindowsAside aside;
  return typed(owner_, title, prompt, QLineEdit::Password, QString());
}

QString QtDialogs::openFile(const QString& title, const QString& filter, const QString& startFolder) {
  OnTopWindowsAside aside;
  return QFileDialog::getOpenFileName(owner_, title, startFolder, qtFilter(filter));
}

QString QtDialogs::saveFile(const QString& title, const QString& filter, const QString& startFolder,
                            const QString& fileName) {
  OnTopWindowsAside aside;
  const QString start = fileName.isEmpty() ? startFolder : QDir(startFolder).filePath(fileName);
  // The callers ask their own overwrite question.
  return QFileDialog::getSaveFileName(owner_, title, start, qtFilter(filter), nullptr,
                                      QFileDialog::DontConfirmOverwrite);
}

QString QtDialogs::pickFolder(const QString& title, const QString& startFolder) {
  OnTopWindowsAside aside;
  return QFileDialog::getExistingDirectory(owner_, title, startFolder);
}

}  // namespace ui
