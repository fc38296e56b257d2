// NC comments: the comment word of the block parser, the comment directive reader and the
// NC-comment tool plug-in.
// Called by the block parser on the interpreter's thread (see block_parser.h); allocates nothing.
#include "nc/block_parser.h"
#include "simulation/plugin_exports.h"

// Real body comes with the NC comment tools.
void nc_read_comment_directive(const char*) {}

void nc_parse_comment(int32_t& pos, const char* line)
{
    if (reader_plugin_index < 0) nc_read_comment_directive(line + pos + 1);
    while (pos < nc_scan_end && line[pos] != ')') ++pos;
    if (pos < nc_scan_end) ++pos;  // after the ")"; a comment without one ends at the line end
}
