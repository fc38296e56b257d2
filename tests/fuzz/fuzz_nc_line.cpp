// libFuzzer harness of the path pick's NC line reader: any bytes as the NC file, its lines read by
// number (the first, the second, one past a long line, the last byte's line and one beyond) into
// the panel's block text. The text must stay terminated inside its 256 bytes whatever the lines
// hold (long lines, CR without LF, NUL bytes, no line end at all).
// Build with clang: clang++ -fsanitize=fuzzer,address (linking zorvek_core and zorvek_view); the
// corpus replay test runs it over the seeds in corpus/nc_line/.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "harness_support.h"
#include "view/path_pick.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_scratch_folder();
  const std::string path = fuzz_write_file("picked.nc", data, size);
  int32_t lines = 1;
  for (size_t k = 0; k < size; ++k) lines += data[k] == '\n' ? 1 : 0;
  const int32_t wanted[5] = {1, 2, lines / 2 + 1, lines, lines + 1};
  for (int32_t n : wanted) {
    char text[CURRENT_BLOCK_TEXT_SIZE + 8];
    std::memset(text, 0x55, sizeof text);
    int64_t offset = -1;
    const int32_t found = view_read_nc_line(path.c_str(), n, text, CURRENT_BLOCK_TEXT_SIZE, &offset);
    if (found != 1 && found != 0) std::abort();
    if (std::memchr(text, 0, CURRENT_BLOCK_TEXT_SIZE) == nullptr) std::abort();
    for (size_t k = CURRENT_BLOCK_TEXT_SIZE; k < sizeof text; ++k)
      if (static_cast<uint8_t>(text[k]) != 0x55) std::abort();
    if (found == 1 && (offset < 0 || static_cast<size_t>(offset) > size)) std::abort();
  }
  return 0;
}
