#include "platform/ui/PlainToolTip.h"

#include <QTextDocument>

namespace ui {

QString plainToolTip(const QString& text) {
  // The same test the tooltip makes; only then is the text written out as markup of itself.
  return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

}  // namespace ui
