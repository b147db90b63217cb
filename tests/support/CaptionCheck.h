#pragma once
// Finds the captions a window shows cut: every visible label, check box, radio button, push
// button and frame title whose text needs more width than the control has at the window's
// present size, measured with the font the control really uses. With VEXO_CAPTION_SHOTS set to a
// folder, also saves a picture of the window there (name.png), to look at.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QtMath>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include "tests/support/ShownText.h"

#include <string>

namespace testing_support {

// The width of the caption's widest line as drawn.
inline int widestLine(const QFontMetrics& fm, const QString& caption) {
  int widest = 0;
  for (const QString& line : drawnCaption(caption).split(u'\n')) widest = qMax(widest, fm.horizontalAdvance(line));
  return widest;
}

// The width the widget's text needs beyond the room the control gives it, in pixels; 0 when it
// fits. Measured apart from the window fitter: the text's width at the control's own font
// against the rectangle its style draws the text in. A wrapped label counts when its text runs
// past its foot.
inline int missingWidth(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) {
    if (label->text().isEmpty() || !label->pixmap().isNull()) return 0;
    if (label->wordWrap()) return label->heightForWidth(label->width()) > label->height() ? 1 : 0;
    const QFontMetrics fm(label->font());
    int needed = 0;
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
      QTextDocument document;
      document.setDefaultFont(label->font());
      document.setDocumentMargin(0);
      document.setHtml(label->text());
      needed = qCeil(document.idealWidth());
    } else {
      needed = widestLine(fm, label->text());
    }
    int indent = label->indent();
    if (indent < 0) indent = label->frameWidth() > 0 ? fm.horizontalAdvance(u'x') / 2 : 0;
    const int room = label->contentsRect().width() - 2 * label->margin() - indent;
    return qMax(0, needed - room);
  }
  if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
    if (box->title().isEmpty()) return 0;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    if (box->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    const int needed = label.x() + box->fontMetrics().horizontalAdvance(drawnCaption(box->title()));
    return qMax(0, needed - box->width());
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
    if (button->text().isEmpty()) return 0;
    int needed = widestLine(QFontMetrics(button->font()), button->text());
    QRect room;
    if (const auto* push = qobject_cast<const QPushButton*>(w)) {
      QStyleOptionButton option;
      option.initFrom(push);
      option.text = push->text();
      option.icon = push->icon();
      option.iconSize = push->iconSize();
      if (!push->icon().isNull()) needed += push->iconSize().width() + 4;
      room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
    } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = button->text();
      const bool check = qobject_cast<const QCheckBox*>(w) != nullptr;
      room = button->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
                                             &option, button);
    } else {
      return 0;
    }
    return qMax(0, needed - room.width());
  }
  return 0;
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
