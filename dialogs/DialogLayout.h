#pragma once
// Placing the secondary windows' controls where their designs put them, in twips (15 a pixel).

#include "platform/ui/Twips.h"

#include <QString>
#include <QStyle>

class QComboBox;
class QPushButton;
class QWidget;

namespace dialoglayout {

using ui::kTwipsPerPixel;
using ui::px;

// Moves the widget to (x, y); a width or height below 0 keeps the widget's own size hint.
void place(QWidget* w, int x, int y, int width = -1, int height = -1);
// A 375 x 375 button with a picture and a tool tip.
QPushButton* pictureButton(QWidget* parent, const QString& name, QStyle::StandardPixmap icon, const QString& tip,
                           int x, int y);
// A button with a caption that Enter does not press.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int x, int y, int width = -1,
                    int height = -1);
QComboBox* comboBox(QWidget* parent, const QString& name, int x, int y, int width);

}  // namespace dialoglayout
