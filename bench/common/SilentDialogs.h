#pragma once
// Every box of a benchmark answered at once (Yes, the first choice, nothing typed or picked).

#include "platform/base/Dialogs.h"

namespace bench {

class SilentDialogs : public ui::Dialogs {
public:
  ui::Answer message(const QString&, const QString&, ui::Buttons, ui::Icon) override { return ui::Answer::Yes; }
  int choose(const QString&, const QString&, const QStringList&, ui::Icon) override { return 0; }
  QString input(const QString&, const QString&, const QString&) override { return {}; }
  QString openFile(const QString&, const QString&, const QString&) override { return {}; }
  QString saveFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
  QString pickFolder(const QString&, const QString&) override { return {}; }
};

}  // namespace bench
