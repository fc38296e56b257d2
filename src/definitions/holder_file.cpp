// Holder files (.ATL): one holder shape written as an ARBOR, ARBOR2 or ARBOR3 line.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "definitions/tools.h"
#include "platform/platform.h"
#include "definitions/settings.h"
#include "definitions/refused_numbers.h"
#include "platform/shell_files.h"

namespace {

// Clears the shape only; kind and defined are left to the callers.
void clear_holder_shape(HolderProfile& holder) {
    holder.point_count = 0;
    for (float& d : holder.diameters) d = 0.0f;  // d0 to d10
    for (float& l : holder.lengths) l = 0.0f;
    for (int32_t& t : holder.steps) t = 0;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// Reads the numbers after the keyword, starting at pos, in the layout that kind selects, and
// returns the position reached. The previous shape is cleared first, so a shorter list leaves no
// old points behind.
int32_t tool_parse_holder_words(int32_t kind, int32_t pos, const char* line, HolderProfile& holder) {
    clear_holder_shape(holder);
    holder.kind = kind;
    float value = 0.0f;
    cfg_scan_float(pos, line, value);
    holder.diameters[0] = value;
    int32_t count = 0;
    if (kind == HOLDER_ARBOR3) {
        // d0, then triples (length, step integer, next diameter).
        while (count < HOLDER_POINT_MAX) {
            float l = 0.0f, d = 0.0f;
            int32_t t = 0;
            cfg_scan_float_after_comma(pos, line, l);
            cfg_scan_int_after_comma(pos, line, t);
            cfg_scan_float_after_comma(pos, line, d);
            // For 40,10,0,50,20,1,60 the diameters are 40, 50, 60, the lengths 10, 20 and the
            // count 2. There is one more diameter than there are lengths.
            if (l == 0.0f && d == 0.0f) break;
            holder.lengths[count] = l;
            holder.steps[count] = t;
            holder.diameters[count + 1] = d;
            ++count;
        }
    } else if (kind == HOLDER_ARBOR2) {
        // Pairs (d, l); a zero diameter after a zero length ends the list and drops that pair.
        float d = value;
        while (count < HOLDER_POINT_MAX) {
            // A zero diameter after a non-zero length is kept as a point. For 40,10,30,0,0 the
            // pair (30, 0) is removed again and only (40, 10) remains.
            if (count > 0 && d == 0.0f && holder.lengths[count - 1] == 0.0f) {
                --count;
                holder.diameters[count] = 0.0f;
                holder.lengths[count] = 0.0f;
                break;
            }
            float l = 0.0f;
            cfg_scan_float_after_comma(pos, line, l);
            holder.diameters[count] = d;
            holder.lengths[count] = l;
            ++count;
            // The next diameter is read only while there is room for it, so pos stops after the
            // last pair used.
            if (count < HOLDER_POINT_MAX) cfg_scan_float_after_comma(pos, line, d);
        }
    } else {
        // Pairs (d, l); a zero diameter ends the list.
        float d = value;
        // For 40,10,30,20,0 two points result; a first diameter of 0 gives none.
        while (count < HOLDER_POINT_MAX && d != 0.0f) {
            float l = 0.0f;
            cfg_scan_float_after_comma(pos, line, l);
            holder.diameters[count] = d;
            holder.lengths[count] = l;
            ++count;
            if (count < HOLDER_POINT_MAX) cfg_scan_float_after_comma(pos, line, d);
        }
    }
    holder.point_count = count;
    return pos;
}

// Reads the first holder line of the file into holder. A bare name is extended in place, so the
// caller gets the path that was used. defined becomes 1 only when such a line was found.
void atl_read_holder_file(std::string& name, HolderProfile& holder) {
    holder.defined = 0;
    clear_holder_shape(holder);

    bool has_folder = false;
    for (char c : name) has_folder = has_folder || is_separator(c);
    if (!has_folder) {
        size_t cut = std::string::npos;
        for (size_t i = 0; i < tool_table_path.size(); ++i)
            if (is_separator(tool_table_path[i])) cut = i;
        // With the tool table at /data/t.tbl the name h.atl becomes /data/h.atl.
        if (cut != std::string::npos) name = tool_table_path.substr(0, cut + 1) + name;
    }

    // The default holder is recognised by its address; only for it are the shared path, time and
    // load state updated.
    const bool is_default = (&holder == &default_holder);
    if (is_default) {
        holder_file_path = plat_resolve_path(name);
        holder_file_time = plat_file_time(holder_file_path);
    }

    FILE* f = app_open_file(name, "r");
    if (f == nullptr) {
        if (is_default) holder_file_loaded = -1;
        return;
    }
    // Records that the file could be opened, even if no holder line follows.
    if (is_default) holder_file_loaded = 1;

    char line[1028];
    int32_t line_number = 0;
    CfgRefusedLines refused;
    while (app_read_text_line(line, sizeof line, f) != nullptr) {
        ++line_number;
        // A line longer than the buffer: its rest is skipped, not taken for a line of its own, and
        // a number the cut splits is not read.
        const size_t len = std::strlen(line);
        bool cut = false;
        if (len == sizeof line - 1 && line[len - 1] != '\n') {
            const int next = std::getc(f);
            if (next != EOF) std::ungetc(next, f);
            // If only the line end did not fit, no text was lost and the line is not marked as
            // cut. The line end is still skipped below, as it would otherwise be counted as a
            // line.
            if (next != EOF && next != '\n' && next != '\r') {
                cfg_drop_cut_number(line, len, next);
                cut = true;
            }
            if (next != EOF) app_skip_rest_of_line(f);
        }
        if (line[0] == '#') continue;
        int32_t kind = -1;
        int32_t pos = 0;
        // The longer keywords are tested first, because ARBOR also matches the beginning of ARBOR2
        // and ARBOR3.
        if (strncasecmp(line, "ARBOR3", 6) == 0) {
            kind = HOLDER_ARBOR3;
            pos = 6;
        } else if (strncasecmp(line, "ARBOR2", 6) == 0) {
            kind = HOLDER_ARBOR2;
            pos = 6;
        } else if (strncasecmp(line, "ARBOR", 5) == 0) {
            kind = HOLDER_ARBOR;
            pos = 5;
        }
        if (kind < 0) continue;
        if (cut) refused.after_cut_line(line_number, static_cast<int32_t>(sizeof line - 1));
        // Clears older refusals, so that the message covers this line alone.
        cfg_take_refused_numbers();
        tool_parse_holder_words(kind, pos, line, holder);
        holder.defined = 1;
        refused.after_line(line, line_number);
        if (refused.any())
            plat_show_message(PLAT_MESSAGE_WARNING, "Holder file", "ホルダファイル", refused.message(name, false).c_str(),
                              refused.message(name, true).c_str());
        break;
    }
    std::fclose(f);
}
