// The message for a work refused because the memory cannot hold it.
#pragma once

#include <string>

// "Memory over!" and, when the last work was refused for its size (work_size_refusal), what it
// would need and why it cannot be made: its grid lines, the memory they need and the memory free.
std::string app_memory_over_text(bool english);
