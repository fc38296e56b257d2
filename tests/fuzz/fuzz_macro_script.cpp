// libFuzzer harness of the macro-script interpreter: any bytes as a script, each line (cut at the
// reader's 512-byte limit) executed without a host, so no command reaches a window. EXEC and SLEEP
// lines are left out: they start programs and wait by design.
// Build with clang: clang++ -fsanitize=fuzzer,address (linking zorvek_core); the corpus replay test
// runs it over the seeds in corpus/macro_script/.
#include <cstddef>
#include <cstdint>
#include <string>
#include <strings.h>

#include "simulation/macro_script.h"
#include "simulation/sim_reset.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sim_reset_state();
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start).substr(0, MACRO_LINE_BYTES);
    const size_t nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    if (strncasecmp(line.c_str(), "EXEC", 4) != 0 && strncasecmp(line.c_str(), "SLEEP", 5) != 0)
      macro_execute_line(line.c_str());
    start = end + 1;
  }
  sim_reset_state();
  return 0;
}
