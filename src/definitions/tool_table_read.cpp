// Tool table file (.TTL): initial tool, default holder, and per magazine number a tool type with
// its sizes and name, length line, holder, SHIFT, PEN, load limits, OPT-F values and layout.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

#include "definitions/tool_table.h"
#include "run/core_hooks.h"
#include "platform/platform.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "definitions/refused_numbers.h"
#include "platform/dialog_values.h"
#include "platform/shell_files.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/modal_state.h"
#include "run/run_state.h"

// Reads the tool table line by line into the per-magazine records and then selects the initial
// tool. A MAGAZINE line picks the entry that it and the lines after it fill; each such line is
// scanned for one tool type word and for keywords such as LENGTH, ARBOR or PEN. Holder lines
// before the first MAGAZINE set the default holder, which each accepted MAGAZINE line copies. A
// read begins by releasing the old entries and ends by settling values that depend on the whole
// file: length kinds, layout, base point shifts and the current tool.
int32_t current_tool_number = 1;
int32_t standby_tool_number = 1;
int32_t start_tool_number = 1;
int32_t highest_magazine_number = 11;
int64_t tool_table_file_time = 0;
int32_t tool_table_loaded = 0;
int32_t tool_picture_mode = 0;

namespace {

// Longest line the file format allows; longer lines are cut there and the rest is skipped.
constexpr int32_t kLineMax = 1024;
// Longest default holder file name.
constexpr size_t kDefaultHolderNameMax = 255;
// Longest IMPORT-TOOL name (the file title of the DXF path).
constexpr size_t kToolTitleMax = 255;

// Profile buffer of the read, allocated at the first IMPORT-TOOL line and released at the end.
ToolProfileSegment* profile_scratch = nullptr;

// A finite float: NaN gives 0, values beyond the float range are limited to the largest float.
float finite_float(double v) {
    // Tested first, because comparisons with NaN are false and it would reach the cast unchanged.
    if (std::isnan(v)) return 0.0f;
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(v);
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Matches the start of the text at pos, not a whole word, so "LENGTH" also fits "LENGTH2A".
// Callers therefore try the longer of two such words first.
bool word_at(const char* line, int32_t pos, const char* word) { return cfg_value_is(line + pos, word) != 0; }

// Cuts toward zero: 2.9 gives 2 and -2.9 gives -2. The limits are tested before the cast, since
// converting a double outside the int32_t range is undefined.
int32_t truncate_to_int(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Allocated with new[], because the release of an entry uses delete[] on its name and path. The
// caller owns the result.
char* copy_text(const std::string& text) {
    char* p = new char[text.size() + 1];
    std::memcpy(p, text.c_str(), text.size() + 1);
    return p;
}

// The handle must be null or own its text, as the old text is released before the new one is
// stored.
void set_text(char*& handle, const std::string& text) {
    cfg_release_string(handle);
    handle = copy_text(text);
}

// A file named in the table: a relative name is looked for beside the table first.
std::string beside_table(const std::string& name) {
    if (name.empty()) return name;
    const std::string normal = plat_normalize_path(name);
    // Absolute means a leading "/" or a drive letter with ":" in second place; such a name is
    // returned as written.
    const bool absolute = normal[0] == '/' || (normal.size() > 1 && normal[1] == ':');
    if (absolute) return name;
    const std::string folder = plat_path_folder(plat_normalize_path(tool_table_path));
    if (!folder.empty()) {
        // Folder and name are joined as they stand, so the folder has to end with its separator.
        // If no such file exists the name is returned unchanged and is not looked for here again.
        const std::string candidate = folder + normal;
        if (plat_file_exists(plat_resolve_path(candidate))) return candidate;
    }
    return name;
}

// The rest of the line after blanks, tabs, "=" and full-width blanks, without the line end and
// trailing blanks.
std::string rest_of_line(const char* line, int32_t pos) {
    // Unsigned, since a plain char may be negative and would then never equal 0x81. The second
    // byte is looked at just after a 0x81, so the loop cannot step over the end of the text.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(line) + pos;
    for (;;) {
        if (*p == ' ' || *p == '\t' || *p == '=') ++p;
        else if (p[0] == 0x81 && p[1] == 0x40) p += 2;
        else break;
    }
    std::string text(reinterpret_cast<const char*>(p));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

// Reads one line of at most kLineMax characters, ending in '\n' (CR LF becomes LF). The rest of a
// longer line is skipped. false at the end of the file.
bool read_line(FILE* f, char* line, bool& cut) {
    cut = false;
    // The size counts the terminator: 1024 characters fill the buffer this far, and the caller's
    // kLineMax + 2 bytes leave room for the '\n' added below.
    if (app_read_text_line(line, kLineMax + 1, f) == nullptr) return false;
    size_t n = std::strlen(line);
    if (n > 0 && line[n - 1] != '\n') {
        // The last line of a file may end without a new line; any other line that fills the
        // buffer is cut there, and a number the cut splits is not read.
        const int next = std::getc(f);
        if (next != EOF) std::ungetc(next, f);
        // A line of exactly 1024 characters followed by its line end is complete, not cut; the
        // look at the next character tells the two apart.
        if (next != EOF && next != '\n' && next != '\r') {
            cut = true;
            n = cfg_drop_cut_number(line, n, next);
        }
        // Also consumes the line end itself, so the next call starts on a fresh line.
        if (next != EOF) app_skip_rest_of_line(f);
        line[n++] = '\n';
        // Text that reads as empty becomes a bare new line, so callers can count on a '\n' before
        // the terminator.
        line[n] = '\0';
    } else if (n == 0) {
        line[0] = '\n';
        line[1] = '\0';
        n = 1;
    }
    if (n >= 2 && line[n - 2] == '\r') {
        line[n - 2] = '\n';
        line[n - 1] = '\0';
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tool type words
// ---------------------------------------------------------------------------------------------

void clear_shape(ToolEntry& e) {
    // Clears sizes and angles but not name, type, offsets or segments, so a type word that reads
    // no value for a size leaves it at 0.
    e.diameter = e.corner_radius = e.upper_corner_radius = 0.0f;
    e.corner_offset = e.corner_height = 0.0f;
    e.bottom_angle = e.bottom_angle_extra = e.side_angle = 0.0f;
    e.max_diameter = e.vertical_value = e.t_throw_height = 0.0f;
    e.shank_diameter = e.length = 0.0f;
}

// An absent field gives 0, so a caller cannot tell it from a written 0.
float next_number(int32_t& pos, const char* line) {
    float v = 0.0f;
    cfg_scan_float_after_comma(pos, line, v);
    return v;
}

float first_number(int32_t& pos, const char* line) {
    float v = 0.0f;
    cfg_scan_float(pos, line, v);
    return v;
}

// The ";" value of the field just read, or 0 when there is none.
float semicolon_number(int32_t& pos, const char* line, bool& given) {
    // A moved position is the sign that a value was there; this keeps a written 0 apart from no
    // value, which also returns 0.
    const int32_t before = pos;
    float v = -1.0f;
    cfg_scan_optional_float(pos, line, v);
    given = pos != before;
    return given ? v : 0.0f;
}

// Diameter at which the flank, extended down from its tangent point on the ball, meets the height
// of the tip. The tangent point lies at radius r cos(beta) and height r - r sin(beta). For r 5 and
// beta 30 the result is 5.7735; for beta 0 it is the ball's own 10.
double taper_ball_diameter(double r, double beta) {
    const double b = beta * M_PI / 180.0;
    const double t = tool_tan_deg(beta);
    return 2.0 * r * (std::cos(b) + std::sin(b) * t - t);
}

// BALL is tested before BULL, because a corner radius of half the diameter would satisfy both.
// Diameter 20 with radius 10 is a BALL, with 3 a BULL and with 0 a FLAT. Other shapes, a negative
// radius included, end as DRILL.
int32_t classify_cutter(const ToolEntry& e) {
    const float D = e.diameter, r = e.corner_radius, a = e.bottom_angle, b = e.side_angle;
    if (D == 2.0f * r && a == 0.0f && b == 0.0f) return BALL;
    if (D > 0.0f && a == 0.0f && b == 0.0f) {
        if (r == 0.0f) return FLAT;
        if (r > 0.0f) return BULL;
    }
    if (r > 0.0f && r == e.corner_height && e.corner_offset == 0.0f && a == 0.0f && b > 0.0f) {
        // The written diameter is rounded, hence the tolerance: radius 5 and side angle 30 need
        // 5.773503, so 5.7735 is a TAPERBALL and 5.77 is a DRILL.
        const double diff = std::fabs(D - taper_ball_diameter(r, b));
        return diff < 1e-5 ? TAPERBALL : DRILL;
    }
    return DRILL;
}

void release_segments(ToolEntry& e) {
    delete[] e.segments;
    e.segments = nullptr;
    e.segment_count = 0;
    e.used_segment_count = 0;
    // The group starts index the released segments, so they go with them.
    e.group_start[0] = e.group_start[1] = e.group_start[2] = -1;
}

void read_import_tool(int32_t n, ToolEntry& e, const std::string& written) {
    e.diameter = 10.0f;
    e.length = 10.0f;
    const std::string path = beside_table(written);
    set_text(e.source_path, path);
    // One buffer of the maximum size serves all IMPORT-TOOL lines of a read; finish_read releases
    // it.
    if (profile_scratch == nullptr) {
        profile_scratch = new (std::nothrow) ToolProfileSegment[TOOL_PROFILE_SEGMENT_MAX];
        if (profile_scratch == nullptr) return;
    }
    int32_t count = 0;
    double extent[2] = {0.0, 0.0};
    tool_import_dxf_profile(path, count, profile_scratch, extent);
    if (count < 1) return;
    count = std::min(count, TOOL_PROFILE_SEGMENT_MAX);
    // The entry gets its own array of the exact count, as the scratch buffer is overwritten by the
    // next tool.
    ToolProfileSegment* segments = new (std::nothrow) ToolProfileSegment[count];
    if (segments == nullptr) return;
    std::memcpy(segments, profile_scratch, sizeof(ToolProfileSegment) * static_cast<size_t>(count));
    // Must come before the segments are classified: it sets the group starts to -1, and would wipe
    // the result if it ran later.
    release_segments(e);
    e.type = IMPORT_TOOL;
    e.segments = segments;
    e.segment_count = count;
    e.profile_extent[0] = extent[0];
    e.profile_extent[1] = extent[1];
    tool_classify_profile_segments(count, e.group_start, e.segments);
    ToolLengthEntry& len = tool_length_entries[n];
    HolderProfile& holder = holder_profiles[n];
    // The profile also supplies length values 0 and 5 and the first holder point, so a LENGTH or
    // ARBOR word read later replaces what is set here.
    tool_import_profile_sizes(count, e.group_start, e.segments, e.diameter, e.corner_radius, e.length, len.values[5],
                              len.values[0], holder.diameters[0], holder.lengths[0]);
    e.used_segment_count = count;
    std::string title = plat_path_name(plat_normalize_path(written));
    if (title.size() > kToolTitleMax) title.resize(kToolTitleMax);
    set_text(e.name, title);
}

void read_import_mesh(ToolEntry& e) {
    const int32_t got = tool_load_import_mesh(e, 0);
    if (got <= 0) return;
    // The mean of the X and Y extents: 20 by 22 gives 21. The mesh is read unturned, so its Z
    // extent is the length. When the reading fails, both stay at the 0 that clear_shape left.
    e.diameter = finite_float(((tool_mesh_max[0] - tool_mesh_min[0]) + (tool_mesh_max[1] - tool_mesh_min[1])) / 2.0);
    e.length = finite_float(tool_mesh_max[2] - tool_mesh_min[2]);
}

// Tries the tool type words at pos. Returns the position where the word's reading stopped, or -1
// when none matches.
int32_t type_word(int32_t n, const char* line, int32_t pos) {
    // The word must stand exactly at pos. Sizes are cleared once a word matches, so a second type
    // word on a later line replaces the shape instead of adding to it.
    ToolEntry& e = tool_entries[n];
    struct Word {
        const char* text;
        int32_t id;
    };
    enum { W_CUTTER, W_DRILL, W_BALL, W_FLAT, W_BULL, W_KEGAKI, W_TAPERBALL, W_VERTICAL, W_OVALR, W_OVAL,
           W_T_THROW, W_SPHERE, W_RADIUS, W_IMPORT_TOOL, W_IMPORT };
    // Order counts here: OVALR stands before OVAL and IMPORT-TOOL before IMPORT, since the first
    // entry that fits is taken.
    static const Word words[] = {{"CUTTER", W_CUTTER},       {"DRILL", W_DRILL},       {"BALL", W_BALL},
                                 {"FLAT", W_FLAT},           {"BULL", W_BULL},         {"KEGAKI", W_KEGAKI},
                                 {"TAPERBALL", W_TAPERBALL}, {"VERTICAL", W_VERTICAL}, {"OVALR", W_OVALR},
                                 {"OVAL", W_OVAL},           {"T-THROW", W_T_THROW},   {"SPHERE", W_SPHERE},
                                 {"RADIUS", W_RADIUS},       {"IMPORT-TOOL", W_IMPORT_TOOL}, {"IMPORT", W_IMPORT}};
    const Word* w = nullptr;
    for (const Word& candidate : words)
        if (word_at(line, pos, candidate.text)) {
            w = &candidate;
            break;
        }
    if (w == nullptr) return -1;
    pos += static_cast<int32_t>(std::strlen(w->text));

    // Saved before clear_shape sets it to 0; the DRILL case uses it.
    const float old_side_angle = e.side_angle;
    clear_shape(e);
    bool given = false;
    switch (w->id) {
        case W_CUTTER: {
            e.diameter = first_number(pos, line);
            e.corner_radius = next_number(pos, line);
            e.corner_offset = next_number(pos, line);
            e.corner_height = next_number(pos, line);
            e.bottom_angle = next_number(pos, line);
            // The ";" part is looked for just after a positive angle, and the same holds for the
            // maximum diameter after the side angle.
            if (e.bottom_angle > 0.0f) e.bottom_angle_extra = semicolon_number(pos, line, given);
            e.side_angle = next_number(pos, line);
            bool dmax_given = false;
            if (e.side_angle > 0.0f) e.max_diameter = semicolon_number(pos, line, dmax_given);
            e.length = next_number(pos, line);
            cfg_scan_quoted_string(pos, line, e.name);
            // Classification needs all the sizes, so it follows the last field. The taper limits
            // after it change max_diameter alone, which the classification does not use.
            e.type = classify_cutter(e);
            if (e.side_angle > 0.0f && e.max_diameter > 0.0f)
                tool_taper_extent(e.diameter, e.corner_radius, e.bottom_angle, e.side_angle, e.length, e.max_diameter);
            break;
        }
        case W_DRILL: {
            e.diameter = first_number(pos, line);
            e.bottom_angle = next_number(pos, line);
            e.length = next_number(pos, line);
            e.corner_offset = e.diameter / 2.0f;
            e.corner_height = finite_float(e.diameter / 2.0 * tool_tan_deg(old_side_angle));
            cfg_scan_quoted_string(pos, line, e.name);
            if (e.name == nullptr || e.name[0] == '\0') set_text(e.name, ui_english ? "Drill" : "ドリル");
            e.type = DRILL;
            break;
        }
        case W_BALL:
            e.diameter = first_number(pos, line);
            e.length = next_number(pos, line);
            e.corner_radius = e.corner_height = e.diameter / 2.0f;
            cfg_scan_quoted_string(pos, line, e.name);
            e.type = BALL;
            break;
        case W_FLAT:
            e.diameter = first_number(pos, line);
            e.length = next_number(pos, line);
            cfg_scan_quoted_string(pos, line, e.name);
            // A FLAT whose name begins with KEGAKI, in capitals or not, becomes a KEGAKI tool; the
            // name therefore has to be read before the type is set.
            e.type = (e.name != nullptr && strncasecmp(e.name, "KEGAKI", 6) == 0) ? KEGAKI : FLAT;
            break;
        case W_BULL: {
            e.diameter = first_number(pos, line);
            const float r = next_number(pos, line);
            e.length = next_number(pos, line);
            e.corner_radius = r;
            // The sign of the radius chooses the type. Diameter 20 with radius 3 is a BULL with
            // corner offset 7 and height 3; radius -3 is a DRILL with corner height 3, and its
            // corner radius stays negative; 0 is a FLAT.
            if (r > 0.0f) {
                e.corner_offset = e.diameter / 2.0f - r;
                e.corner_height = r;
                e.type = BULL;
            } else if (r < 0.0f) {
                e.corner_height = -r;
                e.type = DRILL;
            } else {
                e.type = FLAT;
            }
            cfg_scan_quoted_string(pos, line, e.name);
            break;
        }
        case W_KEGAKI:
            e.diameter = first_number(pos, line);
            e.length = next_number(pos, line);
            cfg_scan_quoted_string(pos, line, e.name);
            e.type = KEGAKI;
            break;
        case W_TAPERBALL: {
            e.corner_radius = first_number(pos, line);
            e.side_angle = next_number(pos, line);
            e.max_diameter = semicolon_number(pos, line, given);
            e.length = next_number(pos, line);
            // The table gives the ball radius and side angle, and the tip diameter follows from
            // them. It has to be known before the limits of the maximum diameter are worked out.
            e.diameter = finite_float(taper_ball_diameter(e.corner_radius, e.side_angle));
            if (e.max_diameter > 0.0f)
                tool_taper_extent(e.diameter, e.corner_radius, 0.0f, e.side_angle, e.length, e.max_diameter);
            cfg_scan_quoted_string(pos, line, e.name);
            e.type = TAPERBALL;
            break;
        }
        case W_VERTICAL:
            e.diameter = first_number(pos, line);
            e.vertical_value = next_number(pos, line);
            e.length = next_number(pos, line);
            cfg_scan_quoted_string(pos, line, e.name);
            e.type = VERTICAL;
            break;
        case W_OVALR:
        case W_OVAL:
            e.diameter = first_number(pos, line);
            e.corner_height = next_number(pos, line);
            e.corner_offset = next_number(pos, line);
            // OVALR has one field more than OVAL, between the corner offset and the length; for
            // OVAL the radius stays 0.
            if (w->id == W_OVALR) e.corner_radius = next_number(pos, line);
            e.length = next_number(pos, line);
            cfg_scan_quoted_string(pos, line, e.name);
            e.type = OVAL;
            break;
        case W_T_THROW: {
            e.diameter = first_number(pos, line);
            e.max_diameter = semicolon_number(pos, line, given);
            e.t_throw_height = next_number(pos, line);
            e.length = e.t_throw_height;
            e.corner_radius = next_number(pos, line);
            e.upper_corner_radius = next_number(pos, line);
            e.shank_diameter = next_number(pos, line);
            cfg_scan_quoted_string(pos, line, e.name);
            e.type = T_THROW;
            // Needs the type and all sizes in place, and is run for the neck height tested next. A
            // negative neck height drops both corner radii to 0.
            tool_derive_taper_geometry(e);
            if (t_throw_neck_height < 0.0) e.corner_radius = e.upper_corner_radius = 0.0f;
            break;
        }
        case W_SPHERE:
            e.diameter = first_number(pos, line);
            e.shank_diameter = next_number(pos, line);
            e.length = finite_float(5.0 * e.diameter);
            cfg_scan_quoted_string(pos, line, e.name);
            e.type = SPHERE;
            break;
        case W_RADIUS: {
            e.diameter = first_number(pos, line);
            const double r = e.corner_radius = next_number(pos, line);
            const double f = e.corner_height = next_number(pos, line);
            // With diameter 20 and corner radius 4, a height of 4 or more leaves an inner radius
            // of 10 - 8 = 2. A height of 2 leaves 10 - 4 - sqrt(16 - 4), about 2.54. The inner max
            // keeps the root from a negative value when the height is negative.
            const double half = e.diameter / 2.0;
            // The inner radius; corners wider than a quarter of the diameter meet at the axis and
            // leave no inner part (a negative radius would act as a hollow core of its size).
            e.corner_offset = finite_float(std::max(
                0.0, f >= r ? half - 2.0 * r : half - r - std::sqrt(std::max(0.0, r * r - (r - f) * (r - f)))));
            e.length = e.corner_radius;
            cfg_scan_quoted_string(pos, line, e.name);
            e.type = RADIUS;
            break;
        }
        case W_IMPORT_TOOL: {
            std::string written;
            cfg_scan_quoted_text(pos, line, written);
            read_import_tool(n, e, written);
            break;
        }
        case W_IMPORT: {
            std::string written;
            cfg_scan_quoted_text(pos, line, written);
            // For this type the name is the mesh path, which tool_load_import_mesh opens. Name and
            // offsets must be set before the mesh is read at the end of the case.
            set_text(e.name, beside_table(written));
            e.placement_offset[0] = next_number(pos, line);
            e.placement_offset[1] = next_number(pos, line);
            e.placement_offset[2] = next_number(pos, line);
            e.shank_diameter = next_number(pos, line);
            e.type = IMPORT;
            read_import_mesh(e);
            break;
        }
        default:
            break;
    }
    return pos;
}

// ---------------------------------------------------------------------------------------------
// Per-tool keywords
// ---------------------------------------------------------------------------------------------

// 1 when a "%" stands between pos and the next "," (or the line end).
bool percent_in_field(int32_t pos, const char* line) {
    // Unlike tool_percent_before_comma this accepts a "%" with no "," after it, which suits the
    // last field of a line.
    for (int32_t i = pos; line[i] != '\0' && line[i] != ','; ++i)
        if (line[i] == '%') return true;
    return false;
}

void read_limits(int32_t n, const char* line, int32_t& pos, int32_t kind) {
    ToolLimitEntry& lim = tool_load_limits[n];
    lim.kind = kind;
    // A percentage is taken of the circle of the tool's diameter, so the type word has to be read
    // before the limits. For diameter 10, 50% gives 50 x 100 x pi / 400, about 39.27.
    const double d = tool_entries[n].diameter;
    auto area = [d](float v, bool percent) {
        return percent ? finite_float(v * d * d * M_PI / 400.0) : v;
    };
    float v = first_number(pos, line);
    // No comma in the rest of the line means a single value, and it fills all the limits.
    if (std::strchr(line + pos, ',') == nullptr) {
        const float value = area(v, percent_in_field(pos, line));
        for (float& l : lim.limits) l = value;
        return;
    }
    lim.limits[0] = area(v, tool_percent_before_comma(pos, line) != 0);
    for (int i = 1; i < 3; ++i) {
        v = next_number(pos, line);
        lim.limits[i] = area(v, tool_percent_before_comma(pos, line) != 0);
    }
    v = next_number(pos, line);
    lim.limits[3] = area(v, percent_in_field(pos, line));
}

void read_opt_feed(int32_t n, const char* line, int32_t word_pos, int32_t& pos) {
    const int32_t length = static_cast<int32_t>(std::strlen(line));
    int32_t variant = 0;
    if (word_pos + 6 < length) {
        // The letter stands one character after the five of "OPT-F", as in "OPT-F-D"; any other
        // character, or a line too short, selects variant 0.
        const char c = line[word_pos + 6];
        variant = c == 'D' ? 3 : c == 'U' ? 2 : c == 'V' ? 1 : 0;
    }
    ToolOptFeedTable& t = opt_feed_tables[n];
    t.present[variant] = 1;
    for (float& v : t.values[variant]) v = 0.0f;
    for (float& v : t.firsts[variant]) v = 0.0f;
    // The list is one value followed by pairs. "100, 2, 80, 5, 60" stores the values 100, 80 and
    // 60 and the firsts 2 and 5, with a pair count of 2. A 0 or absent number in either half ends
    // the list, and that pair is not stored.
    t.values[variant][0] = first_number(pos, line);
    int32_t pairs = 0;
    while (pairs < 19) {
        const float a = next_number(pos, line);
        if (a == 0.0f) break;
        const float b = next_number(pos, line);
        if (b == 0.0f) break;
        t.firsts[variant][pairs] = a;
        t.values[variant][pairs + 1] = b;
        ++pairs;
    }
    t.pair_count[variant] = pairs;
}

void read_layout(int32_t n, const char* line, int32_t& pos) {
    // The numbers are read before the refusals below, so that pos moves past them and the scan
    // goes on behind the field.
    const double x = first_number(pos, line);
    const double y = next_number(pos, line);
    const double z = next_number(pos, line);
    if (n >= TOOL_LAYOUT_ENTRIES) return;  // the layout tables hold magazine numbers 0 to 200
    // A tool enters the list once; a repeated LAYOUT1 just replaces its position. The list is
    // filled from index 1, so one entry less than its size fits.
    if (!tool_layout_flags[n]) {
        if (tool_layout_count >= TOOL_LAYOUT_ENTRIES - 1) return;
        tool_layout_list[++tool_layout_count] = n;
    }
    tool_layout_flags[n] = 1;
    tool_layout_positions[n][0] = x;
    tool_layout_positions[n][1] = y;
    tool_layout_positions[n][2] = z;
}

// Steps every length keyword takes first; false when the kind is not to be set.
bool length_prologue(ToolEntry& e) {
    // With a length line, an imported profile is drawn by its first group alone: 12 segments with
    // group 1 starting at 8 leave 8 in use.
    if (e.type == IMPORT_TOOL && e.group_start[1] > 0) e.used_segment_count = std::min(e.group_start[1], e.segment_count);
    // A KEGAKI tool takes no length kind. The callers still read the numbers, so that the scan
    // continues behind them.
    return e.type != KEGAKI;
}

// KEY_END_OF_LINE tells the scan to leave the rest of the line alone, because the word took it
// whole.
enum KeywordResult { KEY_NONE = 0, KEY_DONE = 1, KEY_END_OF_LINE = 2 };

// Tries the per-tool keywords at pos; on KEY_DONE stop is where the reading stopped.
int32_t keyword(int32_t n, const char* line, int32_t pos, int32_t& stop) {
    ToolEntry& e = tool_entries[n];
    ToolLengthEntry& len = tool_length_entries[n];
    auto after = [&](const char* word) { return pos + static_cast<int32_t>(std::strlen(word)); };
    bool given = false;

    // The LENGTH words go from the longest to the shortest, since plain LENGTH would fit all of
    // them. Whatever the word, the last diameter goes to values[5], which is the one enlarged for
    // arbor clearance.
    if (word_at(line, pos, "LENGTH2A")) {
        int32_t p = after("LENGTH2A");
        const bool set = length_prologue(e);
        const float a = first_number(p, line), b = next_number(p, line), c = next_number(p, line),
                    d = next_number(p, line);
        // VERTICAL, SPHERE and RADIUS tools get the plain kind instead, though the four numbers
        // are stored alike.
        if (set) len.kind = (e.type == VERTICAL || e.type == SPHERE || e.type == RADIUS) ? TOOL_LENGTH_2 : TOOL_LENGTH_2A;
        len.values[0] = a;
        len.values[1] = b;
        len.values[2] = c;
        len.values[5] = d;
        len.semicolon_value = -1.0f;
        // The length is raised but never lowered: 30 + 25 makes a 40 long tool 55 long, while a 60
        // long one stays 60.
        e.length = std::max(e.length, finite_float(static_cast<double>(b) + c));
        stop = p;
        return KEY_DONE;
    }
    if (word_at(line, pos, "LENGTH2")) {
        int32_t p = after("LENGTH2");
        const bool set = length_prologue(e);
        const float a = first_number(p, line);
        semicolon_number(p, line, given);  // read, then replaced
        const float b = next_number(p, line);
        // Of the two ";" values the one after the second number is kept; -1 records that none was
        // written.
        const float y = semicolon_number(p, line, given);
        len.semicolon_value = given ? y : -1.0f;
        len.values[0] = a;
        len.values[1] = b;
        len.values[2] = next_number(p, line);
        len.values[5] = next_number(p, line);
        if (set) len.kind = TOOL_LENGTH_2;
        stop = p;
        return KEY_DONE;
    }
    if (word_at(line, pos, "LENGTH3A")) {
        int32_t p = after("LENGTH3A");
        const bool set = length_prologue(e);
        len.values[0] = first_number(p, line);
        for (int i = 1; i < 6; ++i) len.values[i] = next_number(p, line);
        len.semicolon_value = -1.0f;
        // The same replacement as for LENGTH2A, with T_THROW added to the types that get the plain
        // kind.
        if (set)
            len.kind = (e.type == VERTICAL || e.type == T_THROW || e.type == SPHERE || e.type == RADIUS) ? TOOL_LENGTH_3
                                                                                                       : TOOL_LENGTH_3A;
        stop = p;
        return KEY_DONE;
    }
    if (word_at(line, pos, "LENGTH3")) {
        int32_t p = after("LENGTH3");
        const bool set = length_prologue(e);
        len.values[0] = first_number(p, line);
        semicolon_number(p, line, given);
        len.values[1] = next_number(p, line);
        const float y = semicolon_number(p, line, given);
        len.semicolon_value = given ? y : -1.0f;
        for (int i = 2; i < 6; ++i) len.values[i] = next_number(p, line);
        if (set) len.kind = TOOL_LENGTH_3;
        stop = p;
        return KEY_DONE;
    }
    if (word_at(line, pos, "LENGTH")) {
        int32_t p = after("LENGTH");
        const bool set = length_prologue(e);
        len.values[0] = first_number(p, line);
        const float x = semicolon_number(p, line, given);
        len.semicolon_value = given ? x : -1.0f;
        // A ";" value brings the tool's own diameter along as values[5], so the type word must
        // come before LENGTH.
        if (given) len.values[5] = e.diameter;
        if (set) len.kind = TOOL_LENGTH_1;
        stop = p;
        return KEY_DONE;
    }
    static const struct {
        const char* word;
        int32_t kind;
    } holders[] = {{"ARBOR3", HOLDER_ARBOR3}, {"ARBOR2", HOLDER_ARBOR2}, {"ARBOR", HOLDER_ARBOR}};
    for (const auto& h : holders) {
        if (!word_at(line, pos, h.word)) continue;
        HolderProfile& holder = holder_profiles[n];
        stop = tool_parse_holder_words(h.kind, after(h.word), line, holder);
        // A KEGAKI tool's holder words are read past, but its holder is not marked as defined
        // here.
        if (e.type != KEGAKI) holder.defined = 1;
        return KEY_DONE;
    }
    if (word_at(line, pos, "ATL")) {
        // The file name is the whole rest of the line and may hold blanks, so nothing can follow
        // it.
        std::string name = rest_of_line(line, after("ATL"));
        if (!name.empty()) atl_read_holder_file(name, holder_profiles[n]);
        return KEY_END_OF_LINE;
    }
    if (word_at(line, pos, "SHIFT")) {
        int32_t p = after("SHIFT");
        tool_shift[n] = first_number(p, line);
        stop = p;
        return KEY_DONE;
    }
    if (word_at(line, pos, "PEN")) {
        int32_t p = after("PEN");
        double v = 0.0;
        cfg_scan_double(p, line, v);
        const int32_t pen = truncate_to_int(v);
        // Limits the pen to 0 to 15, which set_pen can turn into an 8-bit attribute without loss
        // (15 x 16 = 240). 3.7 gives 3, 20 gives 15 and -2 gives 0.
        tool_pen[n] = pen < 1 ? 0 : (pen > 15 ? 15 : pen);
        stop = p;
        return KEY_DONE;
    }
    if (word_at(line, pos, "LIMITS") || word_at(line, pos, "LIMIT")) {
        const bool plural = word_at(line, pos, "LIMITS");
        int32_t p = after(plural ? "LIMITS" : "LIMIT");
        const bool report = line[p] == 'P' || line[p] == 'p';
        // The kind packs two choices: 1 for LIMIT or 2 for LIMITS, plus 10 with a P directly after
        // the word. LIMITSP gives 12.
        read_limits(n, line, p, (plural ? 2 : 1) + (report ? 10 : 0));
        stop = p;
        return KEY_DONE;
    }
    if (word_at(line, pos, "OPT-F")) {
        int32_t p = after("OPT-F");
        read_opt_feed(n, line, pos, p);
        stop = p;
        return KEY_DONE;
    }
    if (word_at(line, pos, "LAYOUT1")) {
        int32_t p = after("LAYOUT1");
        read_layout(n, line, p);
        stop = p;
        return KEY_DONE;
    }
    // Stops the scan so that words inside the name are not taken for tool types or keywords.
    if (word_at(line, pos, "NAME=")) return KEY_END_OF_LINE;
    return KEY_NONE;
}

// Word scan of a MAGAZINE or continuation line from pos.
void scan_words(int32_t n, const char* line, int32_t pos) {
    // Tries a type word and then the keywords at each position, and moves on by one character when
    // nothing fits, so unknown text is passed over. One type word is taken per line; a
    // continuation line may bring a new one.
    const int32_t length = static_cast<int32_t>(std::strlen(line));
    bool type_taken = false;
    while (pos >= 0 && pos < length) {
        int32_t stop = -1;
        if (!type_taken) {
            stop = type_word(n, line, pos);
            if (stop >= 0) type_taken = true;
        }
        if (stop < 0) {
            const int32_t r = keyword(n, line, pos, stop);
            if (r == KEY_END_OF_LINE) return;
            if (r == KEY_NONE) stop = -1;
        }
        if (stop < 0) {
            ++pos;
            continue;
        }
        // Going at least one character past pos guarantees progress even if a reading did not
        // move. The scan then jumps over digits, commas and blanks to the next place a word could
        // start.
        int32_t q = std::max(stop, pos + 1);
        while (q < length && !is_letter(line[q]) && line[q] != '(' && line[q] != '\n') ++q;
        // The last character is the '\n' that read_line puts there, so nothing is left to read.
        if (q >= length - 1) return;
        pos = q;
    }
}

// ---------------------------------------------------------------------------------------------
// Start and end of a read
// ---------------------------------------------------------------------------------------------

void start_read() {
    tool_picture_mode = 0;
    std::memset(tool_layout_flags, 0, sizeof tool_layout_flags);
    std::memset(tool_layout_positions, 0, sizeof tool_layout_positions);
    std::memset(tool_layout_list, 0, sizeof tool_layout_list);
    tool_layout_count = 0;

    // Has to run before the entries are zeroed further down, which would lose the buffer
    // addresses.
    tool_free_entry_buffers();
    delete[] import_tool_triangles;
    import_tool_triangles = nullptr;
    // The current tool borrows the entry's buffers: they are gone now.
    current_tool.name = current_tool.source_path = nullptr;
    current_tool.segments = nullptr;
    current_tool.segment_count = current_tool.used_segment_count = 0;
    current_tool.group_start[0] = current_tool.group_start[1] = current_tool.group_start[2] = -1;

    for (int32_t n = 0; n < tool_table_entry_count; ++n) tool_reset_entry(n);

    holder_file_loaded = 0;
    tool_mesh_triangle_count = 0;
    interference_position_snapshot.tool_number = -1;
    highest_magazine_number = 11;
    current_tool_number = standby_tool_number = start_tool_number = 1;
}

void apply_tool_base_point() {
    if (tool_base_point <= 0) return;
    for (int32_t n = 0; n < tool_table_entry_count; ++n) {
        const ToolEntry& e = tool_entries[n];
        // A tool without a length line keeps its shift, except IMPORT, which needs none.
        if (tool_length_entries[n].kind == TOOL_LENGTH_NONE && e.type != IMPORT) continue;
        double offset = 0.0;
        switch (tool_base_point) {
            case TOOL_BASE_BALL_CENTER:
                if (e.type == BALL || e.type == TAPERBALL) offset = e.corner_radius;
                break;
            case TOOL_BASE_F_CENTER:
                // The centre height exists just for the current tool, so each tool is selected in
                // turn, with pitch 0 to leave out the clearance. This overwrites the current tool;
                // finish_read selects the right one afterwards.
                tool_select_current(n, 0.0);
                offset = tool_centre_height;
                break;
            case TOOL_BASE_R_HEIGHT:
                if (e.bottom_angle == 0.0f) offset = e.corner_radius;
                break;
            case TOOL_BASE_LENGTH_TOP:
                offset = tool_length_entries[n].values[0];
                break;
            case TOOL_BASE_ARBOR_TOP:
                tool_select_current(n, 0.0);
                offset = tool_gauge_length;
                break;
            default:
                break;
        }
        // Adds to the SHIFT of the table: a shift of 2 on a ball of radius 5 measured to its
        // centre becomes 7.
        tool_shift[n] = finite_float(tool_shift[n] + offset);
    }
}

void finish_read() {
    // Done after the whole file, because a later line can still change the type: a LENGTH read
    // before KEGAKI would otherwise leave its kind set. The holder is dropped second, as it
    // depends on the kind.
    for (int32_t n = 0; n < tool_table_entry_count; ++n) {
        if (tool_entries[n].type == KEGAKI) tool_length_entries[n].kind = TOOL_LENGTH_NONE;
        if (tool_length_entries[n].kind == TOOL_LENGTH_NONE) holder_profiles[n].defined = 0;
    }
    tool_alloc_rings();
    // A layout of a single tool is discarded.
    if (tool_layout_count == 1) {
        std::memset(tool_layout_flags, 0, sizeof tool_layout_flags);
        std::memset(tool_layout_positions, 0, sizeof tool_layout_positions);
        std::memset(tool_layout_list, 0, sizeof tool_layout_list);
        tool_layout_count = 0;
    }
    // Must precede the final selection, which copies the shift into the current tool length and
    // replaces the tools selected along the way.
    apply_tool_base_point();
    // A tool number from the command line takes precedence over the "I" line; the start tool then
    // follows whichever won.
    if (command_line_tool_number >= 1) current_tool_number = standby_tool_number = command_line_tool_number;
    start_tool_number = current_tool_number;
    tool_select_current(current_tool_number, work_pitch);
    // A mesh tool needs its per-line crossing lists once a work exists.
    prepare_mesh_tool_lists_hook();
    tool_display_range_mode = 0;
    keep_comment_tool = 0;
    delete[] profile_scratch;
    profile_scratch = nullptr;
}

void report_magazine_beyond_tables(int32_t n) {
    const std::string number = std::to_string(n);
    plat_show_message(PLAT_MESSAGE_WARNING, "Tool table", "工具テーブル",
                      ("MAGAZINE " + number + " lies beyond the tool tables of this session; the tool is skipped.")
                          .c_str(),
                      ("MAGAZINE " + number + " は現在の工具テーブルの範囲外です。この工具は読み飛ばします。").c_str());
}

}  // namespace

int32_t tool_percent_before_comma(int32_t pos, const char* line) {
    // "5%,3" at position 0 gives 1; "5%" gives 0 for lack of a comma, and "5,3%" gives 0 because
    // the "%" belongs to the next field.
    if (line == nullptr || pos < 0 || static_cast<size_t>(pos) > std::strlen(line)) return 0;
    for (int32_t i = pos; line[i] != '\0' && line[i] != ','; ++i)
        if (line[i] == '%') return std::strchr(line + i, ',') != nullptr ? 1 : 0;
    return 0;
}

void tool_taper_extent(float diameter, float corner_radius, float bottom_angle, float side_angle, float length,
                       float& max_diameter) {
    const double D = diameter, r = corner_radius, a = bottom_angle, b = side_angle, h = length;
    double m = max_diameter;
    // For diameter 10, no corner radius, side angle 45 and length 50 the bounds are 10 and 2 x (50
    // + 5) = 110, so 200 becomes 110 and 4 becomes 10. The upper bound is applied last and wins if
    // the two conflict.
    const double tan_g = tool_tan_deg(45.0 + (a + b) / 2.0);
    if (tan_g != 0.0) {
        const double t = 2.0 * (D / 2.0 + r * std::sin(b * M_PI / 180.0) / tan_g);
        if (std::isfinite(t)) m = std::max(m, t);
    }
    const double u = 2.0 * ((h - (D / 2.0) * tool_tan_deg(a)) * tool_tan_deg(b) + D / 2.0);
    if (std::isfinite(u)) m = std::min(m, u);
    max_diameter = finite_float(m);
}

void ttl_read_tool_table() {
    tool_forget_range_warnings();  // the new table may hold the numbers reported before
    // Allocates on the first read and reuses the tables afterwards, so a changed maximum does not
    // resize them here.
    if (tool_table_entry_count <= 0 && tool_alloc_tables() != TOOL_OK) {
        tool_table_loaded = -1;
        return;
    }
    start_read();
    const std::string resolved = plat_resolve_path(tool_table_path);
    tool_table_file_time = plat_file_time(resolved);
    FILE* f = tool_table_path.empty() ? nullptr : app_open_file(tool_table_path, "r");
    if (f == nullptr) {
        tool_table_loaded = -1;
        return;
    }
    tool_table_loaded = 1;
    default_holder.defined = 0;

    // Magazine numbers above the allocated tables (MAX MAGAZINE changed since start-up) are refused.
    const int32_t last_magazine = std::min(max_magazine, tool_table_entry_count - 1);
    int32_t magazine = -1;  // tool of the continuation lines; -1 none
    bool magazine_seen = false;
    char line[kLineMax + 2];
    CfgRefusedLines refused;
    cfg_take_refused_numbers();
    // Each line's refused numbers are noted after it, also after the branches that continue.
    bool cut = false;
    int32_t stop_line = 0;      // the MAGAZINE line that ended the reading (0: none)
    std::string stop_number;   // its number as written
    for (int32_t line_number = 1; read_line(f, line, cut); refused.after_line(line, line_number++)) {
        if (cut) refused.after_cut_line(line_number, kLineMax);
        // An "I" in the first column makes this the initial tool line, whatever follows it, also
        // after a MAGAZINE line.
        if (line[0] == 'I') {
            int32_t pos = 1;
            double v = 0.0;
            cfg_scan_double(pos, line, v);
            current_tool_number = standby_tool_number = truncate_to_int(v);
            continue;
        }
        if (line[0] == '#') continue;
        // ATL and ARBOR lines describe the default holder until the first MAGAZINE line; after it
        // they belong to a tool and are left to scan_words.
        if (!magazine_seen) {
            if (word_at(line, 0, "ATL")) {
                std::string name = rest_of_line(line, 3);
                if (name.size() > kDefaultHolderNameMax) {
                    plat_show_message(PLAT_MESSAGE_WARNING, "Tool table", "工具テーブル",
                                      "The default holder file name is longer than 255 characters; it is ignored.",
                                      "既定のホルダファイル名が255文字を超えているため無視します。");
                } else if (!name.empty()) {
                    atl_read_holder_file(name, default_holder);
                }
                continue;
            }
            bool holder_line = false;
            static const struct {
                const char* word;
                int32_t kind;
            } holders[] = {{"ARBOR3", HOLDER_ARBOR3}, {"ARBOR2", HOLDER_ARBOR2}, {"ARBOR", HOLDER_ARBOR}};
            for (const auto& h : holders) {
                if (!word_at(line, 0, h.word)) continue;
                tool_parse_holder_words(h.kind, static_cast<int32_t>(std::strlen(h.word)), line, default_holder);
                default_holder.defined = 1;
                holder_line = true;
                break;
            }
            if (holder_line) continue;
        }
        if (word_at(line, 0, "MAGAZINE")) {
            magazine_seen = true;
            const char* p = line + 8;
            while (*p == ' ' || *p == '\t') ++p;
            const long value = std::strtol(p, nullptr, 10);
            // Where long has 64 bits its value may not fit, and a plain cast could turn a huge
            // number into a valid one. Text without digits gives 0, which is refused below.
            const int32_t n = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
            if (n < 1 || n > max_magazine) {
                // The tools after it are not read: say where the reading ended and why.
                const char* e = p + (*p == '+' || *p == '-' ? 1 : 0);
                while (*e >= '0' && *e <= '9') ++e;
                stop_number.assign(p, static_cast<size_t>(std::min<ptrdiff_t>(e - p, 24)));
                if (e - p > 24) stop_number += "...";
                stop_line = line_number;
                // The break skips the loop's own step, so the refused numbers of this line are
                // noted by hand.
                refused.after_line(line, line_number);
                break;
            }
            if (n > last_magazine) {
                report_magazine_beyond_tables(n);
                // Without this the continuation lines of the skipped tool would be added to the
                // tool before it.
                magazine = -1;
                continue;
            }
            magazine = n;
            highest_magazine_number = std::max(highest_magazine_number, n);
            ToolEntry& e = tool_entries[n];
            e.defined = 1;
            // A number named twice starts again with the default holder and no length, shift, pen
            // or OPT-F values; its limits and layout stay until a word replaces them.
            tool_length_entries[n].kind = TOOL_LENGTH_NONE;
            if (default_holder.defined) holder_profiles[n] = default_holder;
            else holder_profiles[n].defined = 0;
            tool_shift[n] = 0.0f;
            tool_pen[n] = 0;
            for (int32_t& present : opt_feed_tables[n].present) present = 0;
            // Ten characters cover "MAGAZINE", a blank and the first digit. In "MAGAZINE 12 BALL"
            // the scan starts at the 2 and passes over it; the minimum keeps a shorter line in
            // bounds.
            int32_t pos = std::min<int32_t>(10, static_cast<int32_t>(std::strlen(line)));
            cfg_skip_blanks_and_equals(pos, line);
            scan_words(n, line, pos);
            continue;
        }
        if (magazine >= 0) scan_words(magazine, line, 0);
    }
    std::fclose(f);
    if (stop_line > 0) {
        const std::string at = std::to_string(stop_line), max = std::to_string(max_magazine);
        const std::string written = stop_number.empty() ? std::string("(no number)") : stop_number;
        plat_show_message(PLAT_MESSAGE_WARNING, "Tool table", "工具テーブル",
                          (tool_table_path + ": line " + at + ": MAGAZINE " + written +
                           " is no magazine number from 1 to " + max + "; the reading ends there and the lines after it are not read.")
                              .c_str(),
                          (tool_table_path + ": " + at + " 行目: MAGAZINE " + written + " は 1 から " + max +
                           " の工具番号ではありません。読み込みをここで終え、以降の行は読みません。")
                              .c_str());
    }
    if (refused.any())
        plat_show_message(PLAT_MESSAGE_WARNING, "Tool table", "工具テーブル",
                          refused.message(tool_table_path, false).c_str(), refused.message(tool_table_path, true).c_str());
    // Also runs when a bad number ended the reading early, so the tools read up to there can be
    // used.
    finish_read();
}

// Resets this table's own values; the tool records and the mesh buffer are released by
// tool_reset_state.
void ttl_reset_state() {
    tool_forget_range_warnings();
    current_tool_number = standby_tool_number = start_tool_number = 1;
    highest_magazine_number = 11;
    tool_table_file_time = 0;
    tool_table_loaded = 0;
    tool_picture_mode = 0;
    delete[] profile_scratch;
    profile_scratch = nullptr;
    for (int i = 0; i < 3; ++i) tool_mesh_min[i] = tool_mesh_max[i] = 0.0;
    std::memset(tool_mesh_box_corners, 0, sizeof tool_mesh_box_corners);
}
