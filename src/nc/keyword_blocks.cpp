// HEIDENHAIN and SIEMENS keyword blocks (L, CC, CP, C, CYCL DEF, BLK, the SIEMENS A2= to C3= and
// CYCLE800 words). The frame and cycle keywords (CYCL DEF, CYCL CALL, PLANE, CYCLE800) lead into
// the dialect sub-parsers; the other keywords come with the keyword blocks.
#include <cstring>

#include "nc/block_parser.h"
#include "nc/frame_words.h"
#include "definitions/display_flags.h"

void nc_heidenhain_cycle_call();

namespace {

// Two-word keyword, with or without the blank; returns its length or 0.
int32_t keyword_length(const char* t, const char* with_blank)
{
    const int32_t n = int32_t(std::strlen(with_blank));
    if (nc_text_equals_nocase(t, with_blank, n)) return n;
    char without[32];
    int32_t k = 0;
    for (int32_t i = 0; i < n && k < 31; ++i)
        if (with_blank[i] != ' ') without[k++] = with_blank[i];
    without[k] = 0;
    return nc_text_equals_nocase(t, without, k) ? k : 0;
}

}  // namespace

int32_t nc_parse_heidenhain_keyword(int32_t& pos, const char* line)
{
    const char* t = line + pos;
    if (int32_t n = keyword_length(t, "CYCL DEF")) {
        pos += n;
        nc_parse_heidenhain_cycle_definition(pos, line);
        pos = nc_scan_end;
        return 1;
    }
    if (int32_t n = keyword_length(t, "CYCL CALL")) {
        pos += n + 1;
        nc_heidenhain_cycle_call();
        if (pos > nc_scan_end) pos = nc_scan_end;
        return 1;
    }
    if (nc_text_equals_nocase(t, "PLANE ", 6)) {
        pos += 6;
        nc_parse_heidenhain_plane(pos, line);
        pos = nc_scan_end;
        return 1;
    }
    // Other keywords come with the keyword blocks.
    return 0;
}

int32_t nc_parse_siemens_keyword(int32_t& pos, const char* line)
{
    if (!nc_text_equals_nocase(line + pos, "CYCLE800", 8)) return 0;  // others: keyword blocks
    pos += 8;
    if (line[pos] != 0 && line[pos] != '\n') ++pos;
    if (nc_parse_cycle800(pos, line)) {
        tilted_plane_mode = 4;
        block_command = 682;
        tilted_plane_state = 1;
        tilted_plane_changed = 1;
        coordinate_axes_dirty = 1;
    } else {
        block_command = 69;
        tool_length_comp_active = 0;
        tilted_plane_state = -1;
        tilted_plane_mode = 0;
    }
    if (pos > nc_scan_end) pos = nc_scan_end;
    return 1;
}
