#pragma once
// Dialogs that show nothing: each box and question is appended to a file and answered as if the
// user had closed it (OK, No or Cancel; nothing typed or picked). The whole program runs with
// them when a test names that file (VEXO_DIALOG_LOG), so the test can read what the user would
// have been told. A test may give answers (VEXO_DIALOG_ANSWERS, one a line), taken one per prompt
// in order: "Yes" or "OK" for a box, a button's caption for a question with buttons of its own,
// the text typed or the file picked for the others.
//
// The file holds one block per prompt: a line "--- <title>", then the text with its line breaks.

#include "platform/base/Dialogs.h"

#include <QStringList>

namespace ui {

class RecordingDialogs : public Dialogs {
public:
  explicit RecordingDialogs(QString file, QStringList answers = {})
      : file_(std::move(file)), answers_(std::move(answers)) {}

  Answer message(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
  int choose(const QString& text, const QString& title, const QStringList& buttons, Icon icon) override;
  QString input(const QString& prompt, const QString& title, const QString& defaultText) override;
  QString openFile(const QString& title, const QString& filter, const QString& startFolder) override;
  QString saveFile(const QString& title, const QString& filter, const QString& startFolder,
                   const QString& fileName) override;
  QString pickFolder(const QString& title, const QString& startFolder) override;

private:
  void record(const QString& title, const QString& text) const;
  QString nextAnswer();
  QString file_;
  QStringList answers_;
};

}  // namespace ui
