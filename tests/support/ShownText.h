#pragma once
// What a control draws for the text it holds, read as the control itself reads it, and names
// that find a control which draws something else: markup, "&" and a long name.

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTextDocument>

namespace testing_support {

// Names a folder, file or tag may hold (none with a "/", so each can be a file name).
inline QStringList awkwardNames() {
  return {QStringLiteral("<b>x &amp; <u>y"),
          QStringLiteral("<img src=\"x.png\">"),
          QStringLiteral("Tom & Jerry"),
          QStringLiteral("a &lt; b && c"),
          QStringLiteral("<br><br><br><br>"),
          QString(180, u'n') + QStringLiteral(" & <i>z")};
}

// A menu item's or button's caption as drawn: a single "&" marks the access key, "&&" is one "&".
inline QString drawnCaption(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(u'&');
  text.replace(u'\x01', u'&');
  return text;
}

// The characters a text set in the given format shows: markup is laid out, the rest is itself.
inline QString shownAs(const QString& text, Qt::TextFormat format) {
  if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text))) {
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
  }
  return text;
}

// A tooltip as shown: markup whenever it looks like markup.
inline QString shownToolTip(const QString& tip) { return shownAs(tip, Qt::AutoText); }

// A label as shown; a label that gives the focus to another control reads its "&" as a mark.
inline QString shownLabel(const QLabel& label) {
  const QString shown = shownAs(label.text(), label.textFormat());
  return label.buddy() ? drawnCaption(shown) : shown;
}

}  // namespace testing_support
