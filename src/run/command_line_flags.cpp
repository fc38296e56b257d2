/*
 * Holds the start-up flags and rebuilds the command line as one string from the argument array.
 */
#include "run/command_line_flags.h"

#include <string>

CommandLineFlags command_line_flags;
std::string command_line_text;
int32_t command_line_tool_number = 0;
int32_t silent_mode = 0;

void set_command_line_text(int argc, char** argv) {
  command_line_text.clear();
  for (int i = 0; i < argc && argv != nullptr; ++i) {
    if (argv[i] == nullptr) continue;
    if (!command_line_text.empty()) command_line_text += ' ';
    const std::string word = argv[i];
    // The words /opt/my tools/zorvek and -x become "/opt/my tools/zorvek" -x, so the space inside
    // the path does not split it.
    const bool quoted = word.find_first_of(" \t") != std::string::npos;
    if (quoted) command_line_text += '"';
    command_line_text += word;
    if (quoted) command_line_text += '"';
  }
}
