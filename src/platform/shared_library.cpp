// Shared libraries (see shared_library.h).
#include "platform/shared_library.h"

#include <dlfcn.h>

#include "platform/platform.h"

std::string plat_library_folder;

void* plat_library_open(const std::string& base_name) {
  const std::string file = base_name + ".so";
  const std::string folder = plat_library_folder.empty() ? plat_program_folder() : plat_library_folder;
  std::string first = folder;
  // A folder set without its final slash still joins correctly to the file name.
  if (!first.empty() && first.back() != '/') first += '/';
  void* h = dlopen((first + file).c_str(), RTLD_NOW | RTLD_LOCAL);
  // A name without a slash makes dlopen use the loader's search path; this also runs when the
  // first file exists but fails to load.
  if (h == nullptr) h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  return h;
}

void* plat_library_symbol(void* library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  return dlsym(library, name);
}

void plat_library_close(void* library) {
  if (library != nullptr) dlclose(library);
}
