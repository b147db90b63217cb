/*
 * Keeps one program-wide pointer to the installed hooks, with a do-nothing object as fallback.
 */
#include "library/BrowserHooks.h"

namespace library {

namespace {
BrowserHooks* current = nullptr;
}

BrowserHooks& browserHooks() {
  static BrowserHooks none;
  return current ? *current : none;
}

void setBrowserHooks(BrowserHooks* h) { current = h; }

}  // namespace library
