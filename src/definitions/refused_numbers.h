// Numbers the text-field scanners and whole-value conversions refused: a number of 80 characters
// or more (400 digits), and in the floating forms one of more than nine whole digits or out of the
// double range (1e400, 99999999999), in the integer forms one outside int32, reads as 0, as a
// missing one does, and is counted on the reading thread, so that its reader can name the line
// that held it instead of using a value no one wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// How many numbers this thread's scans and conversions refused since the last call; the count
// starts again from 0. A reader calls it before its first line and after each line.
int32_t cfg_take_refused_numbers();

// A line longer than its reader keeps is cut after its first `length` characters (no new line among
// them). When the cut falls inside a number (the kept text ends in its digits or point and `next`, the
// first character cut off, goes on with one), the number's kept head is no number written: it is
// removed from the text, so the reader finds none there instead of reading a shorter one. The
// text's new length is returned.
size_t cfg_drop_cut_number(char* line, size_t length, int next);

// The lines of one file read that held a refused number, for one message at the read's end.
struct CfgRefusedLines {
  int32_t count = 0;         // lines that held one
  int32_t first_number = 0;  // 1-based number of the first such line (0 when none)
  std::string first;         // its text (at most 200 characters)
  int32_t cut_count = 0;         // lines longer than the reader keeps
  int32_t first_cut_number = 0;  // 1-based number of the first of them (0 when none)
  int32_t cut_length = 0;        // the characters the reader keeps of a line
  // Call after each line: takes this thread's refused count and notes the line when it held one.
  void after_line(const char* line, int32_t number);
  // Call for a line the reader cut after `kept` characters (the rest ignored).
  void after_cut_line(int32_t number, int32_t kept);
  // "<file>: <count> line(s) hold ... The first, line <n>:\n<text>", and for cut lines "<file>:
  // <count> line(s) longer than <kept> characters ...", in English or Japanese; empty when none.
  std::string message(const std::string& file, bool japanese) const;
  bool any() const { return count > 0 || cut_count > 0; }
};
