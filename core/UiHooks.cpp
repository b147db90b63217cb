#include "core/UiHooks.h"

#include <vector>

namespace app {

namespace {
class NoWindow : public MainWindowHooks {
public:
  void setStatusText(int, const QString&) override {}
  void setSplashStatus(const QString&) override {}
  void showPercent(const QString&) override {}
  void unloadAndEnd() override { runShutdownSteps(); }
};
// Not owned: whoever sets it must call setHooks(nullptr) before the object goes.
MainWindowHooks* current = nullptr;
std::vector<void (*)()>& steps() {
  static std::vector<void (*)()> s;
  return s;
}
}  // namespace

MainWindowHooks& hooks() {
  static NoWindow none;
  return current ? *current : none;
}

void setHooks(MainWindowHooks* h) { current = h; }

void addShutdownStep(void (*step)()) {
  for (auto s : steps())
    if (s == step) return;
  steps().push_back(step);
}

// Runs the steps in the order they were added; the list is kept, so a second call runs them again.
void runShutdownSteps() {
  for (auto s : steps()) s();
}

}  // namespace app
