// libFuzzer harness of the command-line parser: the input is one raw command line (quotes kept),
// parsed whole, and the same bytes split at new lines as separate arguments.
// Build with clang: clang++ -fsanitize=fuzzer,address (linking zorvek_core); the corpus replay test
// runs it over the seeds in corpus/command_line/.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "simulation/command_line.h"
#include "simulation/sim_reset.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  sim_reset_state();
  macro_parse_command_line(text.c_str());
  std::vector<std::string> args;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      args.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  args.push_back(cur);
  sim_reset_state();
  macro_parse_arguments(args);
  sim_reset_state();
  macro_parse_difference_argument(text.c_str());
  sim_reset_state();
  return 0;
}
