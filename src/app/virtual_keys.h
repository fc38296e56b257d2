// The keys of the virtual-key codes that macro scripts send (the codes of the platform the scripts
// were first written for: a character's code names the key of that number, so "f", 102, is the
// keypad's 6 and "p", 112, is F1) as this program's keys. Pure; any thread.
#pragma once

#include <cstdint>

struct AppKey {
  int32_t qt_key = 0;  // the Qt key code; 0 when the code names no key this program knows
  int32_t keypad = 0;  // 1 for the keys of the numeric keypad
  char text = 0;       // the key's unshifted character (letters in upper case), 0 for none
};

AppKey app_key_from_virtual_key(int32_t code);
