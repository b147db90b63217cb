#include "platform/ui/CategoryTree.h"

#include "platform/ui/ImageList.h"
#include "platform/ui/ReportListView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace browser {

namespace {
constexpr int KeyRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;

// A node whose picture is taken from the image list only when something asks for it (the view
// drawing the node, or a caller reading its icon): most nodes start in closed branches, and
// drawing their letter tiles up front would delay every start.
class CategoryItem : public QTreeWidgetItem {
public:
  explicit CategoryItem(const QString& text) : QTreeWidgetItem(QStringList{text}) {}

  QVariant data(int column, int role) const override {
    QVariant value = QTreeWidgetItem::data(column, role);
    if (column != 0 || role != Qt::DecorationRole || value.isValid()) return value;
    const auto* tree = qobject_cast<const CategoryTree*>(treeWidget());
    if (!tree || !tree->imageList()) return value;
    return tree->imageList()->icon(QTreeWidgetItem::data(0, ImageRole).toInt());
  }
};
}  // namespace

CategoryTree::CategoryTree(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(1);
  setHeaderHidden(true);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

bool CategoryTree::addNode(const QString& parentKey, const QString& key, const QString& text, int image) {
  if (key.isEmpty()) return false;
  const QString folded = fold(key);
  if (byKey_.contains(folded)) return false;
  QTreeWidgetItem* parent = nullptr;
  if (!parentKey.isEmpty()) {
    parent = node(parentKey);
    if (!parent) return false;
  }
  auto* item = new CategoryItem(text);
  item->setData(0, KeyRole, key);
  item->setData(0, ImageRole, image);
  if (parent)
    parent->addChild(item);
  else
    addTopLevelItem(item);
  byKey_.insert(folded, item);
  return true;
}

QTreeWidgetItem* CategoryTree::node(const QString& key) const { return byKey_.value(fold(key), nullptr); }

QString CategoryTree::keyOf(const QTreeWidgetItem* node) { return node ? node->data(0, KeyRole).toString() : QString(); }

int CategoryTree::imageOf(const QTreeWidgetItem* node) { return node ? node->data(0, ImageRole).toInt() : 0; }

void CategoryTree::forget(QTreeWidgetItem* node) {
  byKey_.remove(fold(keyOf(node)));
  for (int i = 0; i < node->childCount(); ++i) forget(node->child(i));
}

void CategoryTree::removeNode(QTreeWidgetItem* node) {
  if (!node) return;
  forget(node);
  delete node;
}

QString CategoryTree::fullPath(const QTreeWidgetItem* node) {
  QStringList texts;
  for (const QTreeWidgetItem* n = node; n; n = n->parent()) texts.prepend(n->text(0));
  return texts.join(QLatin1Char('\\'));
}

QTreeWidgetItem* CategoryTree::selectedNode() const {
  QTreeWidgetItem* cur = currentItem();
  if (cur && cur->isSelected()) return cur;
  const QList<QTreeWidgetItem*> sel = selectedItems();
  return sel.isEmpty() ? nullptr : sel.first();
}

void CategoryTree::clearNodes() {
  byKey_.clear();
  clear();
}

void CategoryTree::mousePressEvent(QMouseEvent* event) {
  // The right button leaves the selection alone: the tree's popup acts on the selected node,
  // not on the one under the pointer.
  if (event->button() != Qt::RightButton) QTreeWidget::mousePressEvent(event);
  Q_EMIT mouseDown(mouseButtonCode(event->button()), shiftState(event->modifiers()), event->globalPosition().toPoint());
}

void CategoryTree::keyPressEvent(QKeyEvent* event) {
  const QTreeWidgetItem* before = currentItem();
  QTreeWidget::keyPressEvent(event);
  QTreeWidgetItem* now = currentItem();
  if (!now) return;
  const int key = event->key();
  const bool entered = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
  if (now != before || entered) Q_EMIT nodeKeyed(now, entered && now == before);
}

}  // namespace browser
