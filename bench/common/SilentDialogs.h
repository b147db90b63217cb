#pragma once
// Every box of a benchmark answered at once (Yes unless told otherwise, the first choice, nothing
// typed or picked).

#include "platform/base/Dialogs.h"

namespace bench {

class SilentDialogs : public ui::Dialogs {
public:
  explicit SilentDialogs(ui::Answer answer = ui::Answer::Yes) : answer_(answer) {}
  ui::Answer message(const QString&, const QString&, ui::Buttons, ui::Icon) override { return answer_; }
  int choose(const QString&, const QString&, const QStringList&, ui::Icon) override { return 0; }
  QString input(const QString&, const QString&, const QString&) override { return {}; }
  QString openFile(const QString&, const QString&, const QString&) override { return {}; }
  QString saveFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
  QString pickFolder(const QString&, const QString&) override { return {}; }

private:
  ui::Answer answer_;
};

}  // namespace bench
