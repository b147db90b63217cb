#pragma once
// nookjuke's five global hot keys, Ctrl with Page Up (next), Page Down (previous), End (stop),
// Home (the favourite playlist) and Delete (pause), grabbed while the program runs
// (platform/system/GlobalHotKeys.h). Each registration takes the next id, whether or not the key
// could be grabbed, so a key another program holds leaves its id without an answer and the
// others keep theirs.

#include <QString>

#include <cstdint>

class QWidget;

namespace nookjuke::modHotKey {

// The virtual-key codes of the keys, and the modifier values (1 Alt, 2 Ctrl, 4 Shift, 8 Win).
constexpr int VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_DELETE = 0x2E;
constexpr int MOD_CONTROL = 2;

// Hooks the window once, registers the key and records its description.
void Set_HotKey(QWidget* window, int32_t modifiers, int virtualKey);
// Raises the id counter and grabs the key under the new id; answers the id.
int Register_HotKey(QWidget* window, int32_t modifiers, int virtualKey);
// Unhooks the window, then lets every key go; a second call finds nothing to do.
void Release_HotKeys(QWidget* window);
void Unregister_HotKeys(QWidget* window);
void Hook_Window(QWidget* window);
void Unhook_Window(QWidget* window);
// Runs the action of ids 1 to 5; any other id does nothing.
void HotKey_Pressed(int id);

// State, for the program's end and for tests.
int IdCounter();
bool Hooked();
// "Ctrl" and the key's character of the last registration.
QString ModifierName();
QString KeyText();
// Whether the key of the id is grabbed now.
bool IsGrabbed(int id);

}  // namespace nookjuke::modHotKey
