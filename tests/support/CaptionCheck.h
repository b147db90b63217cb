#pragma once
// Finds the captions a window shows cut: every visible label, check box, radio button, push
// button and frame title whose text needs more width than the control has at the window's
// present size, measured with the font the control really uses. With VEXO_CAPTION_SHOTS set to a
// folder, also saves a picture of the window there (name.png), to look at.

#include "platform/ui/CaptionFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <string>

namespace testing_support {

// The width the widget's text needs beyond its own size, in pixels; 0 when it fits. A wrapped
// label counts when its text runs past its foot.
inline int missingWidth(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w); label && label->wordWrap() && !label->text().isEmpty())
    return label->heightForWidth(label->width()) > label->height() ? 1 : 0;
  return qMax(0, ui::captionWidth(w) - w->width());
}

// "name (class) \"text\": n px short" for each cut caption of the window.
inline QStringList cutCaptions(QWidget* window) {
  QStringList cut;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window) || w->width() <= 0) continue;
    const int missing = missingWidth(w);
    if (missing <= 0) continue;
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
    else if (const auto* box = qobject_cast<const QGroupBox*>(w)) text = box->title();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
    cut << QStringLiteral("%1 (%2) \"%3\": %4 px short")
               .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()), text)
               .arg(missing);
  }
  return cut;
}

// Shows the window at its first size, lets it settle, and answers its cut captions, one a line
// ("" when none is cut); saves its picture when VEXO_CAPTION_SHOTS names a folder.
inline std::string shownCutCaptions(QWidget* window, const QString& name) {
  if (!window->isVisible()) window->show();
  QTest::qWaitForWindowExposed(window);
  QCoreApplication::processEvents();
  QTest::qWait(50);
  const QString shots = qEnvironmentVariable("VEXO_CAPTION_SHOTS");
  if (!shots.isEmpty()) {
    QDir().mkpath(shots);
    window->grab().save(shots + u'/' + name + QStringLiteral(".png"));
  }
  return cutCaptions(window).join(u'\n').toStdString();
}

// The family the application draws its texts with ("DejaVu Sans" on the suite's systems).
inline QString drawingFamily() { return QFontInfo(QApplication::font()).family(); }

}  // namespace testing_support
