#pragma once
// A tooltip that holds a name from outside the program (a path, a file name, a tag value). A
// tooltip is drawn as markup whenever its text looks like markup, so a title "<img src=x>" would
// show a broken picture and "<b>x</b> &amp; y" a bold "x & y".

#include <QString>

namespace ui {

// The tooltip text that shows the given text as the very characters it is, line breaks and runs
// of blanks included; a text that would not be read as markup comes back unchanged.
QString plainToolTip(const QString& text);

}  // namespace ui
