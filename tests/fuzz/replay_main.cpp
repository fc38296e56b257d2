// Replays a corpus through a harness without fuzzing: every file named on the command line, and
// every file of every folder named there (in name order), is fed once to LLVMFuzzerTestOneInput.
// Fails when no input was found, so an empty or misplaced corpus is never a silent pass.
//
// With `--hostile` it feeds, after each input, that input's hostile variants (hostile_variants.h)
// instead of the input alone, and fails when one of them takes longer than a limit. With
// `--write-hostile <folder>` it writes the variants there, one file each, and feeds nothing, so a
// libFuzzer program (scripts/fuzz.sh) can run them under its sanitizers.
// Environment: ZORVEK_HOSTILE_SEED (default 1) chooses the variants, ZORVEK_HOSTILE_CASES the
// tokens changed per input (default 8; 0 changes every token in turn), ZORVEK_HOSTILE_SECONDS the
// time one variant may take (default 10).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hostile_variants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

uint64_t env_number(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 10);
  return (end != nullptr && *end == '\0') ? v : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool hostile = false;
  std::string write_folder;
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--hostile") == 0) {
      hostile = true;
      continue;
    }
    if (std::strcmp(argv[i], "--write-hostile") == 0 && i + 1 < argc) {
      hostile = true;
      write_folder = fs::absolute(argv[++i]).string();
      fs::create_directories(write_folder);
      continue;
    }
    const fs::path arg = fs::absolute(argv[i]);
    if (fs::is_directory(arg)) {
      for (const auto& entry : fs::recursive_directory_iterator(arg))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    } else if (fs::is_regular_file(arg)) {
      inputs.push_back(arg);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) {
    std::fprintf(stderr, "no corpus input found\n");
    return 1;
  }
  const uint64_t seed = env_number("ZORVEK_HOSTILE_SEED", 1);
  const size_t per_input = static_cast<size_t>(env_number("ZORVEK_HOSTILE_CASES", 8));
  const double limit = static_cast<double>(env_number("ZORVEK_HOSTILE_SECONDS", 10));
  size_t fed = 0;
  size_t slow = 0;
  for (const fs::path& p : inputs) {
    std::ifstream in(p, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!hostile) {
      std::fprintf(stderr, "replay %s (%zu bytes)\n", p.filename().c_str(), bytes.size());
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      ++fed;
      continue;
    }
    const std::vector<HostileVariant> variants = hostile_variants(bytes, seed, per_input);
    for (size_t k = 0; k < variants.size(); ++k) {
      const HostileVariant& v = variants[k];
      if (!write_folder.empty()) {
        std::ofstream out(write_folder + "/" + p.filename().string() + "." + std::to_string(k), std::ios::binary);
        out.write(v.bytes.data(), static_cast<std::streamsize>(v.bytes.size()));
        ++fed;
        continue;
      }
      std::fprintf(stderr, "hostile %s #%zu %s\n", p.filename().c_str(), k, v.what.c_str());
      const auto start = std::chrono::steady_clock::now();
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(v.bytes.data()), v.bytes.size());
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (took > limit) {
        std::fprintf(stderr, "SLOW: %s #%zu (%s) took %.1f s\n", p.filename().c_str(), k, v.what.c_str(), took);
        ++slow;
      }
      ++fed;
    }
  }
  std::fprintf(stderr, "%zu inputs %s (seed %llu)\n", fed, write_folder.empty() ? "replayed" : "written",
               static_cast<unsigned long long>(seed));
  return slow == 0 ? 0 : 1;
}
