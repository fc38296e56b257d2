// DXF tool profiles: the LINE and ARC entities of a half outline, normalised and chained from the
// tip outwards, then split into cutting edge, neck and holder by line style.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/platform.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "definitions/refused_numbers.h"
#include "platform/shell_files.h"

namespace {

constexpr int32_t kLinetypeMax = 200;
constexpr size_t kLinetypeNameMax = 63;
constexpr int32_t kStyleMax = 20;
// Largest gap per axis, exclusive, at which two end points still count as joined.
constexpr double kJoin = 1e-4;

struct Linetype {
    char name[kLinetypeNameMax + 1];
    int32_t element_count;
};

enum Entity { ENTITY_NONE, ENTITY_LTYPE, ENTITY_LINE, ENTITY_ARC };

// Rounds to float precision and returns a double. End points of lines and arcs all pass through
// here, so equal coordinates written with different trailing digits become exactly equal and can
// be compared with ==.
double to_single(double v) { return static_cast<double>(static_cast<float>(v)); }

// A radius cut to whole ten-thousandths. A value written with four decimals or fewer (0.57) can lie
// a hair below its decimal in binary; it keeps its written value instead of losing 0.0001.
double cut_to_four_decimals(double v) {
    const double q = v * 10000.0;
    const double nearest = std::nearbyint(q);
    // Conversion and product are each correctly rounded: their error stays far below 1e-12 of q.
    const bool binary_noise = std::fabs(q - nearest) <= 1e-12 * std::max(1.0, std::fabs(q));
    // 0.57 * 10000 comes out just below 5700; plain truncation would give 0.5699, while the noise
    // test restores 0.57. A real fifth decimal is still cut: 0.12345 gives 1234.5 and then 0.1234.
    return (binary_noise ? nearest : std::trunc(q)) / 10000.0;
}

// Reads one line of at most 257 characters (a longer line is consumed whole). False at the end.
// cut_number is set when the line was cut inside a number: its kept head is no number written.
bool read_line(FILE* f, std::string& out, bool& cut_number) {
    char buf[258];
    cut_number = false;
    if (app_read_text_line(buf, sizeof buf, f) == nullptr) return false;
    size_t len = std::strlen(buf);
    // A missing line end means either a full buffer or a last line without one. The next character
    // tells them apart, and it is put back so that skipping the rest starts at the right place,
    // even when that rest is only the line end.
    if (len > 0 && buf[len - 1] != '\n') {
        const int next = std::getc(f);
        if (next != EOF) std::ungetc(next, f);
        const size_t kept = cfg_drop_cut_number(buf, len, next);
        cut_number = kept != len;
        if (next != EOF) app_skip_rest_of_line(f);
    }
    out = buf;
    return true;
}

// Name as kept in the linetype table: at most 63 characters.
std::string table_name(const std::string& v) { return v.substr(0, kLinetypeNameMax); }

// Turns a segment round so that it runs from its old end to its old start. Centre and radius stay,
// and the changed kind records that the arc is now walked against its drawn direction, which later
// decides the sign of the corner radius.
void reverse_segment(ToolProfileSegment& s) {
    std::swap(s.start[0], s.end[0]);
    std::swap(s.start[1], s.end[1]);
    if (s.kind != SEGMENT_LINE) {
        std::swap(s.start_angle, s.end_angle);
        s.kind = SEGMENT_ARC_REVERSED;
    }
}

// Compares each axis on its own rather than the distance, so the match area is a small square
// around the point.
bool near(const double a[2], const double b[2]) {
    return std::fabs(a[0] - b[0]) < kJoin && std::fabs(a[1] - b[1]) < kJoin;
}

}  // namespace

// Gives exact results at the quarter turns, where the library cosine of 90 degrees would leave
// about 6e-17 instead of 0. An arc end straight above its centre thus keeps exactly the centre's
// X.
void tool_angle_cos_sin(double angle, double& c, double& s) {
    if (angle == 0.0 || angle == 360.0 || angle == -360.0) {
        c = 1.0;
        s = 0.0;
    } else if (angle == 90.0 || angle == -270.0) {
        c = 0.0;
        s = 1.0;
    } else if (angle == 180.0 || angle == -180.0) {
        c = -1.0;
        s = 0.0;
    } else if (angle == 270.0 || angle == -90.0) {
        c = 0.0;
        s = -1.0;
    } else {
        const double a = angle * M_PI / 180.0;
        c = std::cos(a);
        s = std::sin(a);
    }
}

// Turns a tiny angle such as 0.000001 into exactly 0, so that tool_angle_cos_sin takes its exact
// branch.
void tool_snap_zero_angle(double& angle) {
    if (std::fabs(angle) < 1e-5) angle = 0.0;
}

// Only end points are measured, so the bulge of an arc beyond its ends does not count. With no
// segments the result is the inverted box 1e9 to -1e9.
void tool_profile_bounds(int32_t count, const ToolProfileSegment* segments, double min[2], double max[2]) {
    min[0] = min[1] = 1e9;
    max[0] = max[1] = -1e9;
    for (int32_t i = 0; i < count; ++i) {
        const ToolProfileSegment& s = segments[i];
        for (const double* p : {s.start, s.end}) {
            for (int a = 0; a < 2; ++a) {
                if (p[a] < min[a]) min[a] = p[a];
                if (p[a] > max[a]) max[a] = p[a];
            }
        }
    }
}

// Reads the file into buffer, drops the axis line, moves the outline to the origin and chains the
// segments in place. The buffer must have room for TOOL_PROFILE_SEGMENT_MAX segments. On return
// only the first count entries are valid; a count of 0 means that nothing usable was read.
void tool_import_dxf_profile(const std::string& path, int32_t& count, ToolProfileSegment* buffer,
                             double extent[2]) {
    count = 0;
    if (buffer == nullptr) return;
    FILE* f = app_open_file(path, "r");
    if (f == nullptr) return;

    Linetype linetypes[kLinetypeMax];
    int32_t linetype_count = 0;
    Entity entity = ENTITY_NONE;
    std::string entity_linetype;
    ToolProfileSegment cur{};
    std::string code_line, value;
    int32_t pair = 0;

    // Discards refusals left over from earlier conversions, which would otherwise be blamed on the
    // first line of this file.
    cfg_take_refused_numbers();
    bool code_cut = false, value_cut = false;
    // A DXF file is a sequence of line pairs, a group code and then its value. A code without a
    // value at the end of the file ends the loop.
    while (count < TOOL_PROFILE_SEGMENT_MAX && read_line(f, code_line, code_cut) && read_line(f, value, value_cut)) {
        ++pair;
        // Group codes and values through the bounded conversions: a code or value of more than
        // nine whole digits or 80 characters makes the whole profile unreadable, never another
        // code or a huge size.
        const int code = cfg_text_to_int(code_line.c_str());
        // Taking the count also clears it, so the code and the value can be judged separately and
        // the message can name the right line.
        const bool code_too_long = cfg_take_refused_numbers() > 0;
        const bool code_refused = code_too_long || code_cut;
        // Only the values read as numbers count: names and handles may hold long digit runs.
        const bool numeric = code == 10 || code == 20 || code == 11 || code == 21 || code == 40 || code == 50 ||
                             code == 51 || code == 62 || code == 73;
        // The value is converted both ways, since the coordinates, radius and angles need a double
        // while the colour (62) and the element count (73) need an integer.
        const double number = numeric ? cfg_text_to_double(value.c_str()) : 0.0;
        const int32_t element_count = numeric ? cfg_text_to_int(value.c_str()) : 0;
        // A number cut by the end of an over-long line is refused as a too long one is.
        const bool value_too_long = cfg_take_refused_numbers() > 0;
        const bool value_refused = value_too_long || (numeric && value_cut);
        // Named by the cut only when the kept digits were no refused number of their own.
        const bool cut = code_refused ? code_cut && !code_too_long : value_refused && !value_too_long;
        if (code_refused || value_refused) {
            std::fclose(f);
            // Segments already stored are given up as well, so the caller never gets part of an
            // outline.
            count = 0;
            const std::string at = std::to_string(code_refused ? 2 * pair - 1 : 2 * pair);
            const std::string en =
                (cut ? "The DXF file holds a number cut by the end of a line of more than 257 characters at line "
                     : "The DXF file holds a number of more than nine whole digits or 80 characters at line ") +
                at + "; the profile is not read.\n" + path;
            const std::string ja = "DXF ファイルの " + at +
                                   (cut ? " 行目に 257 文字を超える行の端で切れた数値があるため、形状を読みません。\n"
                                        : " 行目に 9 桁を超える整数部または 80 文字以上の数値があるため、形状を読みません。\n") +
                                   path;
            plat_show_message(PLAT_MESSAGE_WARNING, "DXF file", "DXFファイル", en.c_str(), ja.c_str());
            return;
        }
        if (code == 0) {
            entity = ENTITY_NONE;
            // Only the beginning is compared, because read_line leaves the line end on the value.
            if (strncasecmp(value.c_str(), "LTYPE", 5) == 0) entity = ENTITY_LTYPE;
            else if (strncasecmp(value.c_str(), "LINE", 4) == 0) entity = ENTITY_LINE;
            else if (strncasecmp(value.c_str(), "ARC", 3) == 0) entity = ENTITY_ARC;
            // Starts from an empty segment, so values of an entity that never became complete
            // cannot leak into the next one.
            cur = ToolProfileSegment{};
            entity_linetype.clear();
            continue;
        }
        if (entity == ENTITY_LTYPE) {
            // Names beyond the table's capacity are not kept.
            if (linetype_count >= kLinetypeMax) continue;
            if (code == 2) {
                std::string n = table_name(value);
                // The name was cut to 63 characters, so it fits the 64-byte field together with
                // its terminator.
                std::memcpy(linetypes[linetype_count].name, n.c_str(), n.size() + 1);
                linetypes[linetype_count].element_count = 0;
            } else if (code == 73) {
                linetypes[linetype_count].element_count = element_count;
                // An entry counts only once its element count has arrived. A linetype without code
                // 73 leaves the slot to be overwritten by the next one.
                ++linetype_count;
                entity = ENTITY_NONE;
            }
            continue;
        }
        if (entity != ENTITY_LINE && entity != ENTITY_ARC) continue;
        bool complete = false;
        switch (code) {
            case 6: entity_linetype = table_name(value); break;
            case 62: cur.colour = element_count; break;
            case 10:
                if (entity == ENTITY_LINE) cur.start[0] = to_single(number);
                else cur.centre[0] = number;
                break;
            case 20:
                if (entity == ENTITY_LINE) cur.start[1] = to_single(number);
                else cur.centre[1] = number;
                break;
            case 11:
                if (entity == ENTITY_LINE) cur.end[0] = to_single(number);
                break;
            case 21:
                if (entity == ENTITY_LINE) {
                    cur.end[1] = to_single(number);
                    cur.kind = SEGMENT_LINE;
                    // The end Y completes a line, so the style, the colour and the other three
                    // coordinates must come before code 21 in the file. Later pairs of the entity
                    // are ignored.
                    complete = true;
                }
                break;
            case 40:
                if (entity == ENTITY_ARC) cur.radius = cut_to_four_decimals(number);
                break;
            case 50:
                if (entity == ENTITY_ARC) {
                    cur.start_angle = number;
                    tool_snap_zero_angle(cur.start_angle);
                }
                break;
            case 51:
                if (entity == ENTITY_ARC) {
                    cur.end_angle = number;
                    tool_snap_zero_angle(cur.end_angle);
                    // The end angle completes an arc, so the centre, radius and start angle must
                    // have been read by now. Centre (0, 5) with radius 5 and angles 270 to 0 gives
                    // the start (0, 0) and the end (5, 5).
                    cur.kind = SEGMENT_ARC;
                    double c, s;
                    tool_angle_cos_sin(cur.start_angle, c, s);
                    cur.start[0] = to_single(cur.centre[0] + cur.radius * c);
                    cur.start[1] = to_single(cur.centre[1] + cur.radius * s);
                    tool_angle_cos_sin(cur.end_angle, c, s);
                    cur.end[0] = to_single(cur.centre[0] + cur.radius * c);
                    cur.end[1] = to_single(cur.centre[1] + cur.radius * s);
                    complete = true;
                }
                break;
            default: break;
        }
        if (!complete) continue;
        // A segment with no linetype, or one not in the table, takes entry 0. If the table is
        // empty, its element count becomes 0 and it is treated as continuous.
        cur.linetype_index = 0;
        for (int32_t i = 0; i < linetype_count; ++i) {
            // Both names went through table_name, so long names were cut at the same length and
            // still match.
            if (std::strlen(linetypes[i].name) == entity_linetype.size() &&
                strcasecmp(linetypes[i].name, entity_linetype.c_str()) == 0) {
                cur.linetype_index = i;
                break;
            }
        }
        cur.linetype_element_count = linetype_count > 0 ? linetypes[cur.linetype_index].element_count : 0;
        cur.group = SEGMENT_UNPLACED;
        buffer[count++] = cur;
        cur = ToolProfileSegment{};
        entity = ENTITY_NONE;
    }
    std::fclose(f);
    if (count == 0) return;

    double mn[2], mx[2];
    tool_profile_bounds(count, buffer, mn, mx);
    double previous[2] = {mx[0], mx[1]};

    // The axis line: a line lying on the smallest X.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        const ToolProfileSegment& s = buffer[i];
        // Only a line with both ends on the smallest X is dropped; a bottom edge from X 0 to X 5
        // stays. Left in, the axis line would also touch the tip, and the chain could run up the
        // axis instead of along the outline.
        if (s.kind == SEGMENT_LINE && s.start[0] == mn[0] && s.end[0] == mn[0]) continue;
        // Compacting in place works because kept never passes i, so no unread segment is
        // overwritten.
        buffer[kept++] = s;
    }
    count = kept;
    if (count == 0) return;

    // Measured again, because the dropped lines may have set the old limits.
    tool_profile_bounds(count, buffer, mn, mx);
    for (int32_t i = 0; i < count; ++i) {
        ToolProfileSegment& s = buffer[i];
        // Moves the smallest X to 0 and, below, the smallest Y to 0. With minima of 10 and -3 the
        // point (14, -3) becomes (4, 0). Arc centres move along; lines have none.
        if (mn[0] != 0.0) {
            s.start[0] -= mn[0];
            s.end[0] -= mn[0];
            if (s.kind != SEGMENT_LINE) s.centre[0] -= mn[0];
        }
        if (mn[1] != 0.0) {
            s.start[1] -= mn[1];
            s.end[1] -= mn[1];
            if (s.kind != SEGMENT_LINE) s.centre[1] -= mn[1];
        }
    }
    tool_profile_bounds(count, buffer, mn, mx);
    // With the minima now at 0, the maxima are the width and height of the half outline. The
    // earlier returns leave extent untouched.
    if (extent != nullptr) {
        extent[0] = mx[0];
        extent[1] = mx[1];
    }

    // Start: the lowest, innermost end point of a continuous element.
    double point[2] = {1e8, 1e8};
    for (int32_t i = 0; i < count; ++i) {
        const ToolProfileSegment& s = buffer[i];
        if (s.linetype_element_count != 0) continue;
        for (const double* p : {s.start, s.end}) {
            // A point replaces the candidate only if neither coordinate is larger. A tip at (0, 0)
            // therefore wins against every other point, as no shifted coordinate is below 0.
            // Without a continuous element the start stays at 1e8, nothing joins it and the count
            // ends at 0.
            if (p[0] <= point[0] && p[1] <= point[1]) {
                point[0] = p[0];
                point[1] = p[1];
            }
        }
    }

    // Chain from the start point, never stepping straight back to the previous point.
    int32_t k = 0;
    // Before each pass, entries 0 to k - 1 form the chain in path order and the entries from k on
    // are still unplaced. point is the free end of the chain.
    while (k < count) {
        bool placed = false;
        for (int32_t j = k; j < count && !placed; ++j) {
            ToolProfileSegment& s = buffer[j];
            if (s.group != SEGMENT_UNPLACED) continue;
            const bool forward = near(s.start, point) && !near(s.end, previous);
            // A segment may be drawn either way round. With the chain at (5, 0), one drawn from
            // (5, 8) to (5, 0) matches by its end and is turned to run upwards.
            const bool backward = !forward && near(s.end, point) && !near(s.start, previous);
            if (!forward && !backward) continue;
            std::swap(buffer[k], buffer[j]);
            // The swap has moved the match to slot k, while s still refers to slot j, so the
            // reversal has to address buffer[k].
            if (backward) reverse_segment(buffer[k]);
            placed = true;
        }
        // No remaining segment touches the free end, so the chain stops here and whatever is left
        // is cut off by count = k.
        if (!placed) break;
        ToolProfileSegment& s = buffer[k];
        s.group = k;
        previous[0] = s.start[0];
        previous[1] = s.start[1];
        point[0] = s.end[0];
        point[1] = s.end[1];
        ++k;
    }
    count = k;
}

// Walks the chained outline once and marks each segment by its style and by what came before it.
// group_start receives the first index of edge, neck and holder, or -1 for a part not found. The
// segments must already be in order from the tip.
void tool_classify_profile_segments(int32_t count, int32_t group_start[3], ToolProfileSegment* segments) {
    group_start[0] = group_start[1] = group_start[2] = -1;
    if (count <= 0 || segments == nullptr) return;

    struct Style {
        int32_t index, elements, colour;
    };
    Style styles[kStyleMax];
    int32_t style_count = 0;
    auto style_of = [&](const ToolProfileSegment& s) -> int32_t {
        for (int32_t i = 0; i < style_count; ++i)
            if (styles[i].index == s.linetype_index && styles[i].elements == s.linetype_element_count &&
                styles[i].colour == s.colour)
                return i;
        return -1;
    };
    for (int32_t i = 0; i < count; ++i) {
        // Styles are numbered by first appearance along the outline. Those beyond the twentieth
        // are not stored and get no letter.
        if (style_of(segments[i]) >= 0 || style_count >= kStyleMax) continue;
        styles[style_count++] = {segments[i].linetype_index, segments[i].linetype_element_count, segments[i].colour};
    }
    // Style numbers 0 (A), 1 (B), 2 (C); with two styles of different kinds the continuous one is A.
    int32_t map_a = 0, map_b = 1;
    // If the outline starts with a dashed style of 4 elements and the other style has 0, the
    // mapping is swapped and the second one becomes A.
    if (style_count == 2 && styles[0].elements != styles[1].elements && styles[0].elements > 0) {
        map_a = 1;
        map_b = 0;
    }
    auto letter = [&](int32_t i) -> int32_t {
        const int32_t st = style_of(segments[i]);
        if (st < 0) return -1;
        if (st == map_a) return 0;
        if (st == map_b) return 1;
        if (st == 2) return 2;
        return -1;
    };

    // The state is 0 before any edge, 1 in the edge, 2 in the neck and 3 once past it. For the
    // letters A A B B C the starts become 0, 2 and 4; A A B B A gives the same, as an A after the
    // neck means holder.
    int32_t state = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t l = letter(i);
        int32_t mark;
        if (l == 0) {
            if (state <= 1) {
                mark = SEGMENT_GROUP_EDGE;
                if (group_start[0] < 0) group_start[0] = i;
                state = 1;
            } else {
                // A single A piece with B on both sides belongs to the neck and sets no holder
                // start.
                const bool inside = i > 0 && i < count - 1 && letter(i - 1) == 1 && letter(i + 1) == 1;
                if (inside) {
                    mark = SEGMENT_GROUP_NECK;
                } else {
                    mark = SEGMENT_GROUP_HOLDER;
                    if (state == 2 && group_start[2] < 0) group_start[2] = i;
                }
                state = 3;
            }
        } else if (l == 1) {
            if (state == 1 || state == 2) {
                mark = SEGMENT_GROUP_NECK;
                if (state == 1 && group_start[1] < 0) group_start[1] = i;
                state = 2;
            } else {
                // B has a meaning only after an edge or within the neck; elsewhere the segment
                // belongs to no group.
                mark = SEGMENT_GROUP_NONE;
            }
        } else if (l == 2) {
            mark = SEGMENT_GROUP_HOLDER;
            if (state == 2 && group_start[2] < 0) group_start[2] = i;
            state = 3;
        } else {
            mark = i;
        }
        segments[i].group = mark;
    }
}

// Derives the tool sizes from the group starts found by tool_classify_profile_segments. X values
// are radii, so widths are doubled. With no segments the outputs keep their old values.
void tool_import_profile_sizes(int32_t count, const int32_t group_start[3], const ToolProfileSegment* segments,
                               float& diameter, float& corner_radius, float& length, float& length_value6,
                               float& length_value1, float& holder_d0, float& holder_l0) {
    if (count <= 0 || segments == nullptr) return;
    const int32_t g2 = group_start[1];
    const int32_t g3 = group_start[2];

    // The edge ends where the neck begins; without a neck the whole outline counts as edge.
    const int32_t cut_end = (g2 < 1 || g2 > count) ? count : g2;
    double max_x = 0.0, max_y = 0.0, r = 0.0;
    bool arc_found = false;
    for (int32_t i = 0; i < cut_end; ++i) {
        const ToolProfileSegment& s = segments[i];
        if (i == 0 || s.end[0] > max_x) max_x = s.end[0];
        if (i == 0 || s.end[1] > max_y) max_y = s.end[1];
        if (!arc_found && s.kind != SEGMENT_LINE) {
            arc_found = true;
            // Only the first arc from the tip counts. A radius of 2 gives 2 if the arc is walked
            // as drawn and -2 if the chain had to reverse it.
            r = s.kind == SEGMENT_ARC ? s.radius : -s.radius;
        }
    }
    diameter = static_cast<float>(2.0 * max_x);
    length = static_cast<float>(max_y);
    corner_radius = static_cast<float>(r);

    // With a neck and a holder the two values come from the point where the holder begins: (8, 60)
    // gives 16 and 60. Otherwise they come from the last segment.
    if (g2 >= 0 && g3 > g2 && g3 > 0 && g3 < count) {
        length_value6 = static_cast<float>(2.0 * segments[g3].start[0]);
        length_value1 = static_cast<float>(segments[g3].start[1]);
    } else {
        const ToolProfileSegment& last = segments[count - 1];
        length_value6 = static_cast<float>(2.0 * std::max(last.start[0], last.end[0]));
        length_value1 = static_cast<float>(last.end[1]);
    }

    if (g3 >= 1 && g3 < count) {
        double d = 0.0, l = 0.0;
        // Heights are measured from the end of the first holder segment. A shoulder from (8, 60)
        // to (20, 60) followed by a side up to (20, 100) gives a diameter of 40 and a length of
        // 40.
        const double base = segments[g3].end[1];
        for (int32_t i = g3; i < count; ++i) {
            if (i == g3 || segments[i].end[0] > d) d = segments[i].end[0];
            if (i == g3 || segments[i].end[1] - base > l) l = segments[i].end[1] - base;
        }
        holder_d0 = static_cast<float>(2.0 * d);
        holder_l0 = static_cast<float>(l);
    } else {
        holder_d0 = 0.0f;
        holder_l0 = 0.0f;
    }
}
