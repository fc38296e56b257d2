// Numbers the text-field scanners and whole-value conversions refused: a number of 80 characters
// or more (400 digits), and in the floating forms one of more than nine whole digits or out of the
// double range (1e400, 99999999999), in the integer forms one outside int32, reads as 0, as a
// missing one does, and is counted on the reading thread, so that its reader can name the line
// that held it instead of using a value no one wrote.
#pragma once

#include <cstdint>
#include <string>

// How many numbers this thread's scans and conversions refused since the last call; the count
// starts again from 0. A reader calls it before its first line and after each line.
int32_t cfg_take_refused_numbers();

// The lines of one file read that held a refused number, for one message at the read's end.
struct CfgRefusedLines {
  int32_t count = 0;         // lines that held one
  int32_t first_number = 0;  // 1-based number of the first such line (0 when none)
  std::string first;         // its text (at most 200 characters)
  // Call after each line: takes this thread's refused count and notes the line when it held one.
  void after_line(const char* line, int32_t number);
  // "<file>: <count> line(s) hold ... The first, line <n>:\n<text>", in English or Japanese; empty
  // when none.
  std::string message(const std::string& file, bool japanese) const;
};
