#pragma once
// Names from outside the program (file and folder names, tag values, volume names) put into a
// control's caption. A menu item or button reads a single "&" in its caption as the mark of its
// access key (it draws no "&" and underlines the next character); the caption made here shows
// every character of the name as it is.

#include <QString>

namespace ui {

// The name with each "&" doubled, which such a caption draws as one "&".
QString literalCaption(const QString& name);

}  // namespace ui
