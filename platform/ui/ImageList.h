#pragma once
// The main window's picture list, shared by the toolbar, the category tree and the result list,
// which name pictures by their 1-based number. The pictures are drawn here, so the program needs
// no image files for them.

#include <QIcon>
#include <QMap>
#include <QObject>

namespace browser {

class ImageList : public QObject {
public:
  explicit ImageList(QObject* parent = nullptr) : QObject(parent) {}

  // Numbers 1 to Count have a picture; any other number gives a null icon.
  static constexpr int Count = 64;

  QIcon icon(int number) const;

private:
  mutable QMap<int, QIcon> cache_;
};

}  // namespace browser
