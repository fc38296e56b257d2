// libFuzzer harness of the macro-script interpreter: any bytes as a script, read line by line by
// the script's own line reader and each line executed without a host, so no command reaches a
// window; a line the reader refuses as too long ends the script, as in a run. EXEC and SLEEP lines
// are left out: they start programs and wait by design.
// Build with clang: clang++ -fsanitize=fuzzer,address (linking zorvek_core); the corpus replay test
// runs it over the seeds in corpus/macro_script/.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <strings.h>

#include "simulation/macro_script.h"
#include "simulation/sim_reset.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sim_reset_state();
  if (size == 0) return 0;
  std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (f == nullptr) return 0;
  char line[MACRO_LINE_BYTES + 1];
  for (int32_t read; (read = macro_read_script_line(f, line)) > 0;) {
    if (strncasecmp(line, "EXEC", 4) != 0 && strncasecmp(line, "SLEEP", 5) != 0 && macro_execute_line(line) == 0)
      break;
  }
  std::fclose(f);
  sim_reset_state();
  return 0;
}
