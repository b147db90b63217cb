/*
 * Doubles ampersands for captions: "A & B" becomes "A && B".
 */
#include "platform/base/ShownText.h"

namespace ui {

QString literalCaption(const QString& name) {
  QString caption = name;
  return caption.replace(u'&', QStringLiteral("&&"));
}

}  // namespace ui
