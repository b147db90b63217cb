/*
 * Passes progress calls straight on to a QProgressBar it does not own, so the bar must outlive it.
 */
#pragma once
// A QProgressBar seen as a progress target.

#include "platform/base/Progress.h"

#include <QProgressBar>

namespace ui {

class ProgressBarTarget : public ProgressTarget {
public:
  explicit ProgressBarTarget(QProgressBar* bar) : bar_(bar) {}
  // A bar shown inside a window that is itself hidden still counts as visible.
  bool isVisible() const override { return bar_->isVisible() || !bar_->isHidden(); }
  void setVisible(bool visible) override { bar_->setVisible(visible); }
  void setMaximum(int maximum) override { bar_->setMaximum(maximum); }
  void setValue(int value) override { bar_->setValue(value); }
  int value() const override { return bar_->value(); }

private:
  QProgressBar* bar_;
};

}  // namespace ui
