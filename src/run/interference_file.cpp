/*
 * Defines the shared log handle, which starts out null.
 */
#include "run/interference_file.h"

std::FILE* interference_file = nullptr;
