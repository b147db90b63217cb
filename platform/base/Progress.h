#pragma once
// A progress bar as long operations drive it, so that code without widgets can report progress.

namespace ui {

class ProgressTarget {
public:
  virtual ~ProgressTarget() = default;
  virtual bool isVisible() const = 0;
  virtual void setVisible(bool visible) = 0;
  virtual void setMaximum(int maximum) = 0;
  virtual void setValue(int value) = 0;
  virtual int value() const = 0;
};

}  // namespace ui
