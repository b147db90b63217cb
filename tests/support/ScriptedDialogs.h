#pragma once
// Dialogs for tests: every prompt is recorded with its kind, text, title and buttons, and
// answered from a queue the test fills. A prompt with no answer queued fails the test.

#include "platform/base/Dialogs.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <vector>

namespace testing_support {

struct Prompt {
  enum Kind { Message, Choice, Input, Password, OpenFile, SaveFile, Folder } kind;
  QString text;
  QString title;
  ui::Buttons buttons = ui::Buttons::OK;
  ui::Icon icon = ui::Icon::None;
  QStringList choices;  // for Choice; the filter for the pickers
};

class ScriptedDialogs : public ui::Dialogs {
public:
  ScriptedDialogs();   // installs itself
  ~ScriptedDialogs() override;  // restores the previous dialogs; fails when answers were left unused

  // OK boxes need no answer unless strict; everything else takes the next answer in the queue.
  void answer(ui::Answer a) { answers_.push_back(QVariant(static_cast<int>(a))); }
  void answerChoice(int index) { answers_.push_back(QVariant(index)); }
  void answerText(const QString& text) { answers_.push_back(QVariant(text)); }
  // Plain OK message boxes are recorded and answered OK without a queued answer.
  void setAutoOk(bool on) { autoOk_ = on; }

  const std::vector<Prompt>& prompts() const { return prompts_; }
  void clear() { prompts_.clear(); }
  size_t pending() const { return answers_.size(); }

  ui::Answer message(const QString& text, const QString& title, ui::Buttons buttons, ui::Icon icon) override;
  int choose(const QString& text, const QString& title, const QStringList& buttons, ui::Icon icon) override;
  QString input(const QString& prompt, const QString& title, const QString& defaultText) override;
  // Recorded as a Password prompt; answered with answerText.
  QString password(const QString& prompt, const QString& title) override;
  QString openFile(const QString& title, const QString& filter, const QString& startFolder) override;
  QString saveFile(const QString& title, const QString& filter, const QString& startFolder,
                   const QString& fileName) override;
  QString pickFolder(const QString& title, const QString& startFolder) override;

private:
  QVariant next(const Prompt& p);

  std::vector<Prompt> prompts_;
  std::deque<QVariant> answers_;
  bool autoOk_ = true;
};

}  // namespace testing_support
