// libFuzzer harness of the English caption file reader: any bytes as a caption file, read for the
// whole menu and the command bar, then applied to the command bar slots.
// Build with clang: clang++ -fsanitize=fuzzer,address (linking zorvek_app); the corpus replay test
// runs it over the seeds in corpus/caption_file/.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "app/app_captions.h"
#include "app/app_menu_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (f == nullptr) return 0;
  CaptionFileContents contents;
  app_read_caption_file(f, static_cast<size_t>(app_menu_caption_count()), contents);
  std::fclose(f);
  app_apply_command_bar_lines(contents.command_bar_lines);
  app_reset_captions();
  return 0;
}
