// Program directive: a comment "ZORVEK:" followed by a command for the simulation run. The one
// command switches on the save of the work at the end of every process.
// Called by the block parser and the block stop test on the interpreter's thread. Allocates nothing.
#include <cctype>
#include <cstring>

#include "nc/block_parser.h"
#include "nc/comment_tools.h"
#include "nc/process_table.h"
#include "nc/program_file.h"
#include "run/run_state.h"
#include "definitions/tool_table.h"

namespace {

bool starts_with_nocase(const char* text, const char* word)
{
    for (size_t i = 0; word[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return true;
}

}  // namespace

void nc_apply_directive(const char* text)
{
    if (!text) return;
    if (!starts_with_nocase(text, "SAVE WORK AT EACH PROCESS") && !starts_with_nocase(text, "SAVE DME AT EACH PROCESS"))
        return;
    nc_start_process_table(0, current_tool_number);
    process_save_enabled = 1;
    nc_set_process_save_base(nc_file_path);
}

void nc_read_comment_directive(const char* text)
{
    if (run_mode == 0 || !text) return;
    if (text[0] == ' ') ++text;
    // The first letter exactly, the rest without regard to case.
    if (text[0] != 'Z' || !starts_with_nocase(text + 1, "ORVEK:")) return;
    nc_apply_directive(text + 7);
}
