/*
 * Answers prompts without showing a box: the title and text go to the file first, then one answer
 * is taken from the front of the list. A prompt uses up its answer even when that does not fit, so
 * the answers must stand in the order the prompts come.
 */
#include "platform/ui/RecordingDialogs.h"

#include <QFile>

namespace ui {

void RecordingDialogs::record(const QString& title, const QString& text) const {
  QFile f(file_);
  // A file that cannot be opened loses the record only; the prompt is still answered.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  QString body = text;
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  f.write((QStringLiteral("--- ") + title + u'\n' + body + u'\n').toUtf8());
}

QString RecordingDialogs::nextAnswer() { return answers_.isEmpty() ? QString() : answers_.takeFirst(); }

Answer RecordingDialogs::message(const QString& text, const QString& title, Buttons buttons, Icon) {
  record(title, text);
  const QString answer = nextAnswer();
  if (answer == QLatin1String("Yes") && (buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel)) return Answer::Yes;
  if (answer == QLatin1String("OK") && buttons != Buttons::YesNo) return Answer::OK;
  // An answer that does not fit ends here: "Yes" to an OK/Cancel box gives Cancel.
  switch (buttons) {
    case Buttons::OK: return Answer::OK;
    case Buttons::YesNo: return Answer::No;
    default: return Answer::Cancel;
  }
}

int RecordingDialogs::choose(const QString& text, const QString& title, const QStringList& buttons, Icon) {
  record(title, text);
  // A caption no button has gives -1.
  return int(buttons.indexOf(nextAnswer()));
}

QString RecordingDialogs::input(const QString& prompt, const QString& title, const QString&) {
  record(title, prompt);
  return nextAnswer();
}

QString RecordingDialogs::openFile(const QString& title, const QString&, const QString&) {
  record(title, {});
  return nextAnswer();
}

QString RecordingDialogs::saveFile(const QString& title, const QString&, const QString&, const QString&) {
  record(title, {});
  return nextAnswer();
}

QString RecordingDialogs::pickFolder(const QString& title, const QString&) {
  record(title, {});
  return nextAnswer();
}

}  // namespace ui
