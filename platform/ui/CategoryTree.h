#pragma once
// A tree of keyed nodes: every node has a key unique in the whole tree (letter case ignored,
// as the keys of the list controls are compared), a text and a picture number of the image
// list. The path of a node is the texts from its root down, joined by "\".

#include <QHash>
#include <QTreeWidget>

namespace browser {

class ImageList;

class CategoryTree : public QTreeWidget {
  Q_OBJECT
public:
  explicit CategoryTree(QWidget* parent = nullptr);

  // The pictures of the nodes, by their picture numbers.
  void setImageList(const ImageList* images) { images_ = images; }
  const ImageList* imageList() const { return images_; }

  // Adds a node as the last child of parentKey, or as the last root when parentKey is empty.
  // Nothing is added, and false returned, when the key is empty or in use or the parent is
  // missing.
  bool addNode(const QString& parentKey, const QString& key, const QString& text, int image);
  QTreeWidgetItem* node(const QString& key) const;
  static QString keyOf(const QTreeWidgetItem* node);
  static int imageOf(const QTreeWidgetItem* node);
  // Removes the node with all its children.
  void removeNode(QTreeWidgetItem* node);
  // The node's path of texts joined by "\".
  static QString fullPath(const QTreeWidgetItem* node);
  int nodeCount() const { return static_cast<int>(byKey_.size()); }
  // The selected node (the current one); null when there is none.
  QTreeWidgetItem* selectedNode() const;
  void clearNodes();

Q_SIGNALS:
  // Button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt; after the press is handled.
  void mouseDown(int button, int shift, const QPoint& globalPos);
  // The keyboard chose a node: moved the selection onto it (arrows, page keys, Home, End, typed
  // letters), or Enter or Space on the selected node (entered). Selection changes made by the
  // program or the mouse are not announced here.
  void nodeKeyed(QTreeWidgetItem* node, bool entered);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  static QString fold(const QString& key) { return key.toCaseFolded(); }
  void forget(QTreeWidgetItem* node);

  QHash<QString, QTreeWidgetItem*> byKey_;
  const ImageList* images_ = nullptr;
};

}  // namespace browser
