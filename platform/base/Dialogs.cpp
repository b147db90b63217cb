#include "platform/base/Dialogs.h"

#include <QCoreApplication>
#include <cstdio>

namespace ui {

namespace {

// Used until a program installs its dialogs: nothing can be shown, so every prompt is
// written to standard error and answered the safe way (No, Cancel, nothing chosen).
class NoDialogs : public Dialogs {
public:
  Answer message(const QString& text, const QString& title, Buttons buttons, Icon) override {
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    switch (buttons) {
      case Buttons::OK: return Answer::OK;
      case Buttons::YesNo: return Answer::No;
      default: return Answer::Cancel;
    }
  }
  int choose(const QString& text, const QString& title, const QStringList&, Icon) override {
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    return -1;
  }
  QString input(const QString&, const QString&, const QString&) override { return {}; }
  QString openFile(const QString&, const QString&, const QString&) override { return {}; }
  QString saveFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
  QString pickFolder(const QString&, const QString&) override { return {}; }
};

// Not owned: the installed object must live as long as it is in use. Setting null brings the
// fallback back.
Dialogs* current = nullptr;

}  // namespace

Dialogs& dialogs() {
  // Built on the first call, so dialogs() also works during static initialisation.
  static NoDialogs fallback;
  return current ? *current : fallback;
}

void setDialogs(Dialogs* d) { current = d; }

QString qtFilter(const QString& vbFilter) {
  const QStringList parts = vbFilter.split(u'|');
  QStringList out;
  // Takes description and patterns in pairs; an odd last part is added alone below.
  // "Text|*.txt;*.log|*.*" becomes "Text (*.txt *.log);;*.*".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(u';', u' ');
    out << parts[i] + QStringLiteral(" (") + patterns.simplified() + u')';
  }
  if (parts.size() % 2 == 1 && !parts.last().isEmpty()) out << parts.last();
  return out.join(QStringLiteral(";;"));
}

}  // namespace ui
