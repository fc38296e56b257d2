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
// Unloads a library (null is ignored).
void plat_library_close(void* library);
