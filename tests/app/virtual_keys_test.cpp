// The keys of the virtual-key codes macro scripts send: a script character's code names the key of
// that number, as on the platform the scripts were first written for.
#include <gtest/gtest.h>

#include <Qt>

#include "app/virtual_keys.h"

namespace virtual_keys_test {

TEST(VirtualKeys, ScriptCharactersNameTheKeysOfTheirCodes) {
  struct Case {
    int32_t code;
    int32_t qt_key;
    int32_t keypad;
    char text;
  } cases[] = {
      // F1 to F9 as the KEY command sends them to the view (the digit's code plus 63).
      {112, Qt::Key_F1, 0, 0}, {116, Qt::Key_F5, 0, 0}, {120, Qt::Key_F9, 0, 0},
      // Upper-case letters and digits are their own keys; the space bar.
      {'A', Qt::Key_A, 0, 'A'}, {'C', Qt::Key_C, 0, 'C'}, {'G', Qt::Key_G, 0, 'G'}, {'Y', Qt::Key_Y, 0, 'Y'},
      {'0', Qt::Key_0, 0, '0'}, {'9', Qt::Key_9, 0, '9'}, {' ', Qt::Key_Space, 0, ' '},
      // Lower-case letters are the keypad and the function keys: a is the keypad's 1, f its 6,
      // j to o its operators, p F1, x F9, y F10.
      {'a', Qt::Key_1, 1, '1'}, {'f', Qt::Key_6, 1, '6'}, {'i', Qt::Key_9, 1, '9'}, {'`', Qt::Key_0, 1, '0'},
      {'j', Qt::Key_Asterisk, 1, '*'}, {'k', Qt::Key_Plus, 1, '+'}, {'n', Qt::Key_Period, 1, '.'},
      {'o', Qt::Key_Slash, 1, '/'}, {'p', Qt::Key_F1, 0, 0}, {'x', Qt::Key_F9, 0, 0}, {'y', Qt::Key_F10, 0, 0},
      {'{', Qt::Key_F12, 0, 0}, {'~', Qt::Key_F15, 0, 0},
      // Punctuation below the digits names the cursor and editing keys.
      {'!', Qt::Key_PageUp, 0, 0}, {'"', Qt::Key_PageDown, 0, 0}, {'#', Qt::Key_End, 0, 0},
      {'$', Qt::Key_Home, 0, 0}, {'%', Qt::Key_Left, 0, 0}, {'&', Qt::Key_Up, 0, 0}, {'\'', Qt::Key_Right, 0, 0},
      {'(', Qt::Key_Down, 0, 0}, {'-', Qt::Key_Insert, 0, 0}, {'.', Qt::Key_Delete, 0, 0},
      // The settings' stop and escape keys.
      {17, Qt::Key_Control, 0, 0}, {19, Qt::Key_Pause, 0, 0}, {27, Qt::Key_Escape, 0, 0}, {3, Qt::Key_Cancel, 0, 0},
      // Codes that name no key here.
      {':', 0, 0, 0}, {'@', 0, 0, 0}, {'^', 0, 0, 0}, {0, 0, 0, 0}, {300, 0, 0, 0}, {-5, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const AppKey k = app_key_from_virtual_key(c.code);
    EXPECT_EQ(k.qt_key, c.qt_key) << "code " << c.code;
    EXPECT_EQ(k.keypad, c.keypad) << "code " << c.code;
    EXPECT_EQ(k.text, c.text) << "code " << c.code;
  }
}

}  // namespace virtual_keys_test
