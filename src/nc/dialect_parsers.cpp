// Dialect sub-parsers: tool names and tool-call options of the SIEMENS and HEIDENHAIN forms, and
// the tilted-plane frames of the dialects.
// Called by the block parser on the interpreter's thread (see block_parser.h); allocates nothing.
#include <cstdint>

// Real body comes with the dialect sub-parsers.
int32_t nc_find_tool_by_name(const char*, int32_t) { return 0; }
