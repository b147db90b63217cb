/*
 * Records each address and announces it while current_ still holds the previous one.
 */
#include "platform/ui/FakeWebPane.h"

namespace ui {

void FakeWebPane::navigate(const QUrl& address) {
  visited_.append(address);
  Q_EMIT navigationStarting(current_, address);
  current_ = address;
}

}  // namespace ui
