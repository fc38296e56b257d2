// Block stop test (see block_stop.h).
#include "nc/block_stop.h"

#include <cctype>
#include <cstring>

#include "definitions/controller.h"
#include "nc/block_parser.h"
#include "nc/comment_tools.h"
#include "run/plugin_exports.h"
#include "run/worker_flags.h"

namespace {

// Scans the block for its last M word, passing the comments on. optional: M01 mode, where the
// HEIDENHAIN dialect only takes M words whose first digit is 0 or 1. Returns the last M number
// read, -1 when none.
int32_t last_m_word(const char* line, bool optional)
{
    const int32_t len = int32_t(std::strlen(line));
    int32_t m = -1;
    int32_t i = 0;
    while (i < len - 1) {
        const char c = line[i];
        if (c == 'M') {
            const char next = line[i + 1];
            const bool digit_ok = optional ? (next == '0' || next == '1') : next == '0';
            if (dialect_heidenhain && !digit_ok) {
                ++i;
                continue;
            }
            int32_t j = i + 1;
            int32_t value = 0;
            bool any = false;
            while (j < len && std::isdigit(static_cast<unsigned char>(line[j]))) {
                if (value < 100000) value = value * 10 + (line[j] - '0');
                any = true;
                ++j;
            }
            if (any) m = value;
            // Continue at the next letter, "(" or line feed.
            while (j < len && !std::isalpha(static_cast<unsigned char>(line[j])) && line[j] != '(' && line[j] != '\n') ++j;
            i = j;
            continue;
        }
        if (c == '(') {
            if (reader_plugin_index < 0) nc_plugin_define_tool_from_line();
            nc_read_comment_directive(line + i + 1);
            const int32_t close = nc_comment_close(line, i);
            if (close < 0) break;
            i = close + 1;
            continue;
        }
        if (c == ';') {
            // A comment to the end of the line in every dialect (as the block parser reads it).
            if (dialect_siemens || dialect_heidenhain) nc_read_comment_directive(line + i + 1);
            break;
        }
        ++i;
    }
    return m;
}

}  // namespace

int32_t nc_check_block_stop(const char* line)
{
    if (!line) return 0;
    if (hold_next_block.load(std::memory_order_acquire) || pause_requested.load(std::memory_order_acquire)) {
        hold_next_block.store(0, std::memory_order_release);
        return 1;
    }
    switch (block_stop_mode) {
        case 1:
            if (reader_plugin_index >= 0 || !std::strstr(line, "M0")) return 0;
            return last_m_word(line, false) == 0 ? 1 : 0;
        case 2: {
            if (reader_plugin_index >= 0 || !std::strchr(line, 'M')) return 0;
            const int32_t m = last_m_word(line, true);
            return (m == 0 || m == 1) ? 1 : 0;
        }
        case 3:
            return 1;
        case 4:
            if (reader_plugin_index >= 0 || stop_string_count <= 0) return 0;
            for (int32_t k = 0; k < stop_string_count && k < CTL_STOP_STRING_MAX; ++k)
                if (stop_strings[k][0] && std::strstr(line, stop_strings[k])) return 1;
            return 0;
        default:
            return 0;
    }
}
