#pragma once
// A status bar of numbered text panels (1-based), as the main windows address them.

#include <QLabel>
#include <QStatusBar>
#include <QVector>

namespace ui {

class StatusPanels : public QStatusBar {
  Q_OBJECT
public:
  explicit StatusPanels(int panelCount, QWidget* parent = nullptr);

  int panelCount() const { return static_cast<int>(panels_.size()); }
  // Raises 9 (subscript out of range) for a panel the bar does not have. With VEXO_STATUS_LOG
  // naming a file, the text is also added to it as a line "<panel>: <text>" (for tests that run
  // the program as its own process).
  void setPanelText(int panel, const QString& text);
  QString panelText(int panel) const;
  QLabel* panel(int panel) const;

private:
  QVector<QLabel*> panels_;
};

}  // namespace ui
