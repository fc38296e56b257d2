// The keys of virtual-key codes (see virtual_keys.h).
#include "app/virtual_keys.h"

#include <Qt>

// Translates a virtual-key code into a Qt key, a keypad mark and an unshifted character.
// Contiguous code ranges are computed by offset from their first key, and the remaining codes are
// looked up in a fixed table. The ranges and the table do not overlap, so the order of the tests
// does not affect the result.
AppKey app_key_from_virtual_key(int32_t code) {
  AppKey k;
  if (code >= '0' && code <= '9') {
    k.qt_key = Qt::Key_0 + (code - '0');
    k.text = static_cast<char>(code);
    return k;
  }
  if (code >= 'A' && code <= 'Z') {
    k.qt_key = Qt::Key_A + (code - 'A');
    k.text = static_cast<char>(code);
    return k;
  }
  // The Qt key equals that of the digit row, so only the keypad mark tells 0x65 from '5' (0x35):
  // both give Key_5 and the text '5'.
  if (code >= 0x60 && code <= 0x69) {  // keypad digits
    k.qt_key = Qt::Key_0 + (code - 0x60);
    k.keypad = 1;
    k.text = static_cast<char>('0' + (code - 0x60));
    return k;
  }
  // Relies on Qt numbering its function keys consecutively: 0x87 - 0x70 = 23, which gives F24. The
  // text stays 0.
  if (code >= 0x70 && code <= 0x87) {  // F1 to F24
    k.qt_key = Qt::Key_F1 + (code - 0x70);
    return k;
  }
  struct Named {
    int32_t code;
    int32_t qt_key;
    int32_t keypad;
    char text;
  };
  // Two codes may share a Qt key (0x2A and 0x2C, 0x5B and 0x5C), so the mapping cannot be
  // reversed.
  static const Named named[] = {
      {0x03, Qt::Key_Cancel, 0, 0},     {0x08, Qt::Key_Backspace, 0, 0}, {0x09, Qt::Key_Tab, 0, 0},
      {0x0C, Qt::Key_Clear, 0, 0},      {0x0D, Qt::Key_Return, 0, 0},    {0x10, Qt::Key_Shift, 0, 0},
      {0x11, Qt::Key_Control, 0, 0},    {0x12, Qt::Key_Alt, 0, 0},       {0x13, Qt::Key_Pause, 0, 0},
      {0x14, Qt::Key_CapsLock, 0, 0},   {0x1B, Qt::Key_Escape, 0, 0},    {0x20, Qt::Key_Space, 0, ' '},
      {0x21, Qt::Key_PageUp, 0, 0},     {0x22, Qt::Key_PageDown, 0, 0},  {0x23, Qt::Key_End, 0, 0},
      {0x24, Qt::Key_Home, 0, 0},       {0x25, Qt::Key_Left, 0, 0},      {0x26, Qt::Key_Up, 0, 0},
      {0x27, Qt::Key_Right, 0, 0},      {0x28, Qt::Key_Down, 0, 0},      {0x29, Qt::Key_Select, 0, 0},
      {0x2A, Qt::Key_Print, 0, 0},      {0x2B, Qt::Key_Execute, 0, 0},   {0x2C, Qt::Key_Print, 0, 0},
      {0x2D, Qt::Key_Insert, 0, 0},     {0x2E, Qt::Key_Delete, 0, 0},    {0x2F, Qt::Key_Help, 0, 0},
      {0x5B, Qt::Key_Meta, 0, 0},       {0x5C, Qt::Key_Meta, 0, 0},      {0x5D, Qt::Key_Menu, 0, 0},
      {0x5F, Qt::Key_Sleep, 0, 0},      {0x6A, Qt::Key_Asterisk, 1, '*'}, {0x6B, Qt::Key_Plus, 1, '+'},
      {0x6C, Qt::Key_Comma, 1, ','},    {0x6D, Qt::Key_Minus, 1, '-'},   {0x6E, Qt::Key_Period, 1, '.'},
      {0x6F, Qt::Key_Slash, 1, '/'},
  };
  for (const Named& n : named) {
    if (n.code != code) continue;
    k.qt_key = n.qt_key;
    k.keypad = n.keypad;
    k.text = n.text;
    return k;
  }
  // An unmatched code, such as 0x3A or a negative one, leaves the defaults, so callers must test
  // qt_key for 0.
  return k;
}
