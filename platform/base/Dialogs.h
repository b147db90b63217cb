#pragma once
// Every message box, question, input box and file or folder picker of the suite goes through
// this interface: the Qt implementation shows real dialogs, tests install a scripted one.

#include <QString>
#include <QStringList>

namespace ui {

enum class Icon { None, Critical, Question, Warning, Information };
enum class Buttons { OK, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
// The values of VB's MsgBox results, so code can compare with the numbers it documents.
enum class Answer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

class Dialogs {
public:
  virtual ~Dialogs() = default;

  virtual Answer message(const QString& text, const QString& title, Buttons buttons, Icon icon) = 0;
  // A question with buttons of the caller's own; answers the index of the button pressed,
  // or -1 when the box was closed without one.
  virtual int choose(const QString& text, const QString& title, const QStringList& buttons, Icon icon) = 0;
  // The text typed, or the empty text when cancelled (as VB's InputBox).
  virtual QString input(const QString& prompt, const QString& title, const QString& defaultText) = 0;
  // The same for a secret: what is typed is not shown. A dialogs object that cannot hide the
  // typing answers as cancelled.
  virtual QString password(const QString& prompt, const QString& title) { return QString(); }
  // Filters in the VB form "Text Files (.txt)|*.txt|All|*.*". Empty text means cancelled.
  virtual QString openFile(const QString& title, const QString& filter, const QString& startFolder) = 0;
  virtual QString saveFile(const QString& title, const QString& filter, const QString& startFolder,
                           const QString& fileName) = 0;
  virtual QString pickFolder(const QString& title, const QString& startFolder) = 0;
};

// The dialogs in use. Programs install the Qt dialogs at start; tests install scripted ones.
Dialogs& dialogs();
void setDialogs(Dialogs* d);

// Shortcuts for the common forms.
inline void msgBox(const QString& text, const QString& title, Icon icon = Icon::None) {
  dialogs().message(text, title, Buttons::OK, icon);
}
inline bool askYesNo(const QString& text, const QString& title, Icon icon = Icon::Question) {
  return dialogs().message(text, title, Buttons::YesNo, icon) == Answer::Yes;
}

// "Desc|*.a;*.b|Other|*.c" as Qt's "Desc (*.a *.b);;Other (*.c)".
QString qtFilter(const QString& vbFilter);

}  // namespace ui
