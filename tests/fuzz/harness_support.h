// Shared pieces of the fuzz harnesses: a scratch folder of the harness's own (the process works in
// it), files written into it from the input, and one reset of every reader's process-wide state.
// Single-threaded: the harnesses call these from LLVMFuzzerTestOneInput only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Creates the scratch folder on the first call (a fresh folder under the system's temporary
// folder, removed at exit), makes it the current folder, and empties it on every call, so no file
// of an earlier input is seen by a later one. Returns the folder, ending in '/'.
const std::string& fuzz_scratch_folder();

// Writes size bytes to name inside the scratch folder and returns the full path.
std::string fuzz_write_file(const std::string& name, const uint8_t* data, size_t size);
std::string fuzz_write_file(const std::string& name, const std::string& text);

// Restores every reader's process-wide state to start-up (freeing tables and meshes) and silences
// messages (they are counted, not printed).
void fuzz_reset_readers();

// Splits an input into files: the text before the first line "@@@ <name>" goes to first_name,
// the text after each such line up to the next one to <name>. A name may hold letters, digits,
// '.', '_', '-' and one folder level ("models/head.stl"); other names are skipped. Writes them
// into the scratch folder.
void fuzz_write_bundle(const uint8_t* data, size_t size, const std::string& first_name);
