/*
 * Turns system-wide key presses into player actions. Registration hands each key the next number
 * from a shared counter, the one key grabber reports a press by that number, and HotKey_Pressed
 * maps the number to an action. The order of the Set_HotKey calls therefore decides which key does
 * what. Counter, hook flag and grabber are shared by the whole program, and the widget arguments
 * choose nothing here.
 */
#include "nookjuke/modHotKey.h"

#include "nookjuke/modGeneral.h"
#include "platform/system/GlobalHotKeys.h"

namespace nookjuke::modHotKey {

namespace {
int idCounter = 0;
bool hooked = false;
QString modifierName;
QString keyText;

// The window procedure's part: each grabbed key pressed reaches HotKey_Pressed.
sys::GlobalHotKeys& WindowProc() {
  static sys::GlobalHotKeys keys;
  return keys;
}

// Answers 0 for a key outside the table, which Register_HotKey takes as "do not grab".
uint32_t keysymOf(int virtualKey) {
  switch (virtualKey) {
    case VK_PRIOR: return sys::GlobalHotKeys::KeyPrior;
    case VK_NEXT: return sys::GlobalHotKeys::KeyNext;
    case VK_END: return sys::GlobalHotKeys::KeyEnd;
    case VK_HOME: return sys::GlobalHotKeys::KeyHome;
    case VK_DELETE: return sys::GlobalHotKeys::KeyDelete;
    default: return 0;
  }
}

// Translates bit by bit, so combinations work: 6 has bits 2 and 4 and gives Control with Shift.
uint16_t x11Modifiers(int32_t modifiers) {
  uint16_t mask = 0;
  if (modifiers & 1) mask |= sys::GlobalHotKeys::Alt;
  if (modifiers & 2) mask |= sys::GlobalHotKeys::Control;
  if (modifiers & 4) mask |= sys::GlobalHotKeys::Shift;
  if (modifiers & 8) mask |= sys::GlobalHotKeys::Super;
  return mask;
}
}  // namespace

void Set_HotKey(QWidget* window, int32_t modifiers, int virtualKey) {
  Hook_Window(window);
  Register_HotKey(window, modifiers, virtualKey);
  switch (modifiers) {
    case 1: modifierName = QStringLiteral("Alt"); break;
    case 2: modifierName = QStringLiteral("Ctrl"); break;
    case 4: modifierName = QStringLiteral("Shift"); break;
    case 8: modifierName = QStringLiteral("Win Button"); break;
    default: break;
  }
  keyText = QString(QChar(virtualKey));
}

int Register_HotKey(QWidget*, int32_t modifiers, int virtualKey) {
  // Raised before the grab, so the first registration after a reset gets id 1.
  ++idCounter;
  if (const uint32_t keysym = keysymOf(virtualKey)) WindowProc().grab(idCounter, keysym, x11Modifiers(modifiers));
  return idCounter;
}

void Release_HotKeys(QWidget* window) {
  // The handler goes first, then the grabs.
  Unhook_Window(window);
  Unregister_HotKeys(window);
}

void Unregister_HotKeys(QWidget*) {
  WindowProc().ungrabAll();
  // The next registrations must start at 1 again to match the ids in HotKey_Pressed.
  idCounter = 0;
}

void Hook_Window(QWidget*) {
  if (hooked) return;
  // The handler is set before install, so no press arrives without one.
  WindowProc().setHandler(HotKey_Pressed);
  WindowProc().install();
  hooked = true;
}

void Unhook_Window(QWidget*) {
  if (!hooked) return;
  WindowProc().uninstall();
  hooked = false;
}

void HotKey_Pressed(int id) {
  switch (id) {
    case 1: modGeneral::Play_control(2); break;
    case 2: modGeneral::Play_control(3); break;
    case 3: modGeneral::Play_control(1); break;
    // The favourite playlist as it is set now, which may be newer than the menu's.
    case 4: modGeneral::Play_File(modGeneral::FavPlayList); break;
    case 5: modGeneral::Play_control(4); break;
    default: break;
  }
}

int IdCounter() { return idCounter; }
bool Hooked() { return hooked; }
QString ModifierName() { return modifierName; }
QString KeyText() { return keyText; }
bool IsGrabbed(int id) { return WindowProc().isGrabbed(id); }

}  // namespace nookjuke::modHotKey
