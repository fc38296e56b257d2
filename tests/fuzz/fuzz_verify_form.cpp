// libFuzzer harness of the verification report's template reader: any bytes as "verify_form.def",
// every $-keyword written with the check values of a small program.
// Build with clang: clang++ -fsanitize=fuzzer,address (linking zorvek_core); the corpus replay test
// runs it over the seeds in corpus/verify_form/.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "nc/machining_time.h"
#include "nc/process_table.h"
#include "simulation/verify_report.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  verify_check = VerifyCheckValues{};
  verify_check.process_tools = {1, 150};
  verify_check.process_times = {12.0, 400000.0};
  verify_check.feed_time = 1e7;
  verify_check.g_used[54] = verify_check.m_used[199] = verify_check.d_used[999] = 1;
  const std::string form(reinterpret_cast<const char*>(data), size);
  std::FILE* out = std::fopen("/dev/null", "w");
  if (out == nullptr) return 0;
  report_write_verify_text(out, &form, 1.5);
  std::fclose(out);
  return 0;
}
