// Shared libraries loaded at run time: "<base name>.so" from a folder (the program folder unless
// told otherwise), then from the loader's search path; symbols looked up by their plain C name.
#pragma once

#include <string>

// Folder searched first (ends in "/"); empty means the program folder.
extern std::string plat_library_folder;

// Loads "<base_name>.so" with all symbols resolved now and kept local; null when it is missing or
// does not load.
void* plat_library_open(const std::string& base_name);
// Address of the exported symbol, or null.
void* plat_library_symbol(void* library, const char* name);
// The exported function `name` as a pointer of the caller's type: true when it was found (call is
// null otherwise, also for a null library).
template <typename F>
bool plat_library_find(void* library, const char* name, F& call) {
  call = reinterpret_cast<F>(plat_library_symbol(library, name));
  return call != nullptr;
}
// Unloads a library (null is ignored).
void plat_library_close(void* library);
