/*
 * Checks that Qt key events turn into the Windows virtual key codes that key handlers compare
 * against.
 */
#include "platform/ui/ReportListView.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

TEST(KeyCode, KeysReadAsTheVirtualKeysTheHandlersCompareWith) {
  // Punctuation is the trap: the character codes of the full stop (46), apostrophe (39) and left
  // bracket (40) equal the virtual keys Delete, Right and Down. Keypad digits count from 96, so 5
  // gives 101.
  struct Row { int key; Qt::KeyboardModifiers mods; int code; const char* name; } rows[] = {
      {Qt::Key_Delete, Qt::NoModifier, 46, "Delete"},
      {Qt::Key_Period, Qt::NoModifier, 190, "full stop is not Delete"},
      {Qt::Key_Apostrophe, Qt::NoModifier, 222, "apostrophe is not Right"},
      {Qt::Key_ParenLeft, Qt::NoModifier, 0, "bracket is not Down"},
      {Qt::Key_Plus, Qt::KeypadModifier, 107, "keypad plus"},
      {Qt::Key_Minus, Qt::KeypadModifier, 109, "keypad minus"},
      {Qt::Key_A, Qt::NoModifier, 65, "letter"},
      {Qt::Key_5, Qt::KeypadModifier, 101, "keypad digit"},
      {Qt::Key_F5, Qt::NoModifier, 116, "F5"},
  };
  for (const auto& r : rows) {
    const QKeyEvent event(QEvent::KeyPress, r.key, r.mods);
    EXPECT_EQ(browser::virtualKeyCode(&event), r.code) << r.name;
  }
}
