/*
 * Creates the dialogs' controls and places them from measures in twips, with place converting for
 * the other functions; the parent widget owns and deletes what they answer.
 */
#include "dialogs/DialogLayout.h"

#include <QComboBox>
#include <QPushButton>

namespace dialoglayout {

void place(QWidget* w, int x, int y, int width, int height) {
  w->move(px(x), px(y));
  // The hint is taken now, so caption and icon must be set before placing. A given width of 375
  // becomes 25 pixels.
  const QSize hint = w->sizeHint();
  w->resize(width < 0 ? hint.width() : px(width), height < 0 ? hint.height() : px(height));
}

QPushButton* pictureButton(QWidget* parent, const QString& name, QStyle::StandardPixmap icon, const QString& tip,
                           int x, int y) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setToolTip(tip);
  // In a dialog push buttons are auto-default, and Enter would press them.
  b->setAutoDefault(false);
  place(b, x, y, 375, 375);
  return b;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int x, int y, int width,
                    int height) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  place(b, x, y, width, height);
  return b;
}

QComboBox* comboBox(QWidget* parent, const QString& name, int x, int y, int width) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  place(box, x, y, width);
  return box;
}

}  // namespace dialoglayout
