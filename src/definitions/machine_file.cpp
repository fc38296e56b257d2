// Machine definition file reader.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "definitions/machine_file.h"
#include "run/core_hooks.h"
#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/refused_numbers.h"
#include "platform/panel_layout.h"
#include "platform/shell_files.h"
#include "run/axis_position.h"
#include "run/plugin_exports.h"

// 0 until a read is tried, 1 once the file has been opened and its values restored, -1 when it
// could not be opened.
int32_t machine_file_loaded = 0;
int64_t machine_file_time = 0;

int32_t atc_type = ATC_DIRECT;
// Becomes 4 when an ATC TYPE line gives DIRECT with a T part and 0 to 9 offset digits, otherwise
// stays 0. tool_word_offset_digits is set together with it.
int32_t tool_word_split = 0;
int32_t tool_word_offset_digits = 0;
// Set by a TOOL CHANGE POSITION line. The reader turns the route text into steps only when this is
// 1; without it the steps stay cleared.
int32_t tool_change_position_set = 0;
AxisPosition tool_change_position = {{0, 0, 0, 0, 0}};
// The route as written in the file. It is kept as text because its rotary letters can be resolved
// only after the ROTARY AXIS lines are known.
char tool_change_route_text[TOOL_CHANGE_ROUTE_TEXT_MAX + 1] = "";
// Each step holds one flag per axis: 0 to 2 for X, Y, Z and 3, 4 for the first and second rotary
// axis. Only the first tool_change_route_length entries belong to the route.
ToolChangeStep tool_change_steps[TOOL_CHANGE_STEP_MAX] = {};
int32_t tool_change_route_length = 0;
int32_t tool_change_step_count = 0;
int32_t tool_change_step_index = 0;
// The letters that the ROTARY AXIS lines give the two axes, ' ' for none. They can differ from
// rotary_axis_letters, which keeps a letter that was already in force, such as the controller's.
char machine_rotary_letters[2] = {' ', ' '};

// These start-up values, down to the head slide flags, are written a second time in
// restore_file_values. Change both places together, or a second machine file starts from other
// defaults than the first.
float rapid_feedrates[3] = {10000.0f, 10000.0f, 10000.0f};
float rapid_accelerations[3] = {0.1f, 0.1f, 0.1f};
float max_feedrates[3] = {10000.0f, 10000.0f, 10000.0f};
float max_accelerations[3] = {0.3f, 0.3f, 0.3f};
float tool_change_time = 1.0f;

char machine_name[MACHINE_NAME_MAX + 1] = "";
int32_t machine_name_length = 0;

int32_t table1_kind = PART_KIND_PLANE;
int32_t table2_kind = PART_KIND_CIRCLE;
// The three head kinds stay 2 unless their TYPE line says NO, which makes them 0.
int32_t head_kind = 2;
int32_t head1_kind = 2;
int32_t head2_kind = 2;
// [0] is the tool and arbor joint: 1 when it slides. [1] is the arbor and head joint: 1 when it
// slides, 2 when it is fixed. 0 means the file gave no such word.
int32_t head_slide_flags[2] = {0, 0};

namespace {

constexpr double kPi = 3.14159265358979323846;

// STROKE RANGE lines whose letter is not a linear axis letter, resolved against the machine's own
// rotary letters (its ROTARY AXIS lines) after the whole file.
struct PendingStroke {
    char letter;
    double min_value;
    double max_value;
};

// State of one read that the line handlers share.
struct ReadState {
    // AXIS1 ANGLE and AXIS2 ANGLE in degrees; 0 means no inclination. They wait here because
    // derive_axes needs the index and plane of the axis, and the ROTARY AXIS line may come later
    // in the file.
    double axis_angles[2] = {0, 0};
    PendingStroke pending[ROTARY_STROKE_LINE_MAX];
    int32_t pending_count = 0;
    std::string folder;
};

bool key_is(const char* line, const char* key) {
    return mtl_prefix_matches(line, key);
}

// Position of a value: after the key and the one character that follows it, blanks and "=" skipped.
int32_t value_position(const char* line, const char* key) {
    // For "NAME=ABC" the key ends at 4, the "=" is passed and the value starts at 5. When the line
    // ends right after the key, the position stays on the terminator instead of stepping past it.
    int32_t pos = static_cast<int32_t>(std::strlen(key));
    if (line[pos] != '\0') ++pos;
    cfg_skip_blanks_and_equals(pos, line);
    return pos;
}

bool word_is(const char* text, const char* word) {
    return mtl_prefix_matches(text, word);
}

// The same position runs through the scans, so the numbers are taken in the order they stand: the
// first directly, the others each after a comma.
void read_list(const char* line, int32_t pos, double* out, int n) {
    cfg_scan_double(pos, line, out[0]);
    for (int i = 1; i < n; ++i) cfg_scan_double_after_comma(pos, line, out[i]);
}

// Scans from the end of the key itself, unlike value_position, which passes one more character.
// The result is 0 when the scan stores nothing.
double read_number(const char* line, const char* key) {
    int32_t pos = static_cast<int32_t>(std::strlen(key));
    double v = 0;
    cfg_scan_double(pos, line, v);
    return v;
}

float read_float(const char* line, const char* key) {
    int32_t pos = static_cast<int32_t>(std::strlen(key));
    float v = 0;
    cfg_scan_float(pos, line, v);
    return v;
}

void warn(const std::string& en, const std::string& ja) {
    plat_show_message(PLAT_MESSAGE_WARNING, "Machine file", "マシンファイル", en.c_str(), ja.c_str());
}

// Sine and cosine of an angle in degrees, exact at multiples of 90 degrees.
void exact_sin_cos(double degrees, double& s, double& c) {
    // fmod keeps the sign of its first argument, so a negative angle needs a full turn added: -90
    // becomes 270 and gives s = -1, c = 0. The exact zeros matter because std::cos of 90 degrees
    // in radians is a tiny non-zero number, while the direction code compares components with 0.
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360.0;
    if (r == 0.0) { s = 0; c = 1; return; }
    if (r == 90.0) { s = 1; c = 0; return; }
    if (r == 180.0) { s = 0; c = -1; return; }
    if (r == 270.0) { s = -1; c = 0; return; }
    s = std::sin(degrees * kPi / 180.0);
    c = std::cos(degrees * kPi / 180.0);
}

// Words of the AXIS DIRECTION line and the view code each one selects. The first match is taken,
// and a text that matches none leaves view_code as it was.
const struct {
    const char* word;
    int32_t code;
} kViewCodes[] = {
    {"RIGHT-Y,BACK+X", 1},  {"RIGHT-X,BACK-Y", 2},  {"RIGHT+Y,BACK-X", 3},  {"RIGHT+Z,BACK+Y", 10},
    {"RIGHT+Z,BACK+X", 11}, {"RIGHT+Z,BACK-Y", 12}, {"RIGHT+Z,BACK-X", 13}, {"RIGHT-Z,BACK+Y", 20},
    {"RIGHT-Z,BACK+X", 21}, {"RIGHT-Z,BACK-Y", 22}, {"RIGHT-Z,BACK-X", 23}, {"RIGHT+X,BACK-Z", 30},
    {"RIGHT-Y,BACK-Z", 31}, {"RIGHT-X,BACK-Z", 32}, {"RIGHT+Y,BACK-Z", 33}, {"RIGHT+X,BACK+Z", 40},
    {"RIGHT-Y,BACK+Z", 41}, {"RIGHT-X,BACK+Z", 42}, {"RIGHT+Y,BACK+Z", 43},
};

// A word that is not in this list gives PART_KIND_NONE, not the start-up kind, so a misspelt TABLE
// TYPE changes the table's kind too.
int32_t part_kind_of(const char* text) {
    if (word_is(text, "PLANE")) return PART_KIND_PLANE;
    if (word_is(text, "CIRCLE")) return PART_KIND_CIRCLE;
    if (word_is(text, "AXIS")) return PART_KIND_AXIS;
    if (word_is(text, "LATHE")) return PART_KIND_LATHE;
    return PART_KIND_NONE;
}

// Returns the axis's letter (A, B or C), or ' ' when the line names none.
char set_rotary_axis(int axis, char letter) {
    int32_t index;
    char rotary_letter;
    // The line may name the axis by its rotary letter or by the linear axis it turns about, so A
    // and X both give index 0. Another letter returns before a value has been changed.
    switch (letter) {
        case 'X': case 'A': index = 0; rotary_letter = 'A'; break;
        case 'Y': case 'B': index = 1; rotary_letter = 'B'; break;
        case 'Z': case 'C': index = 2; rotary_letter = 'C'; break;
        default: return ' ';
    }
    // The two axes that span the plane of rotation, in cyclic order so that first x second points
    // along the axis: for B (index 1) they are Z and X. incline_axis leans the axis towards the
    // first one, so swapping a pair changes the geometry.
    static const int32_t planes[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    int32_t* plane = axis == 0 ? rotary_axis1_plane : rotary_axis2_plane;
    double* direction = axis == 0 ? rotary_axis1_direction : rotary_axis2_direction;
    (axis == 0 ? rotary_axis1_index : rotary_axis2_index) = index;
    plane[0] = planes[index][0];
    plane[1] = planes[index][1];
    // A letter already in force is kept; the machine's letter fills in only when there is none.
    // The flag records this, so that restore_file_values can take the letter back before another
    // machine is read.
    if (rotary_axis_letters[axis] == ' ' || rotary_axis_letters[axis] == '\0') {
        rotary_axis_letters[axis] = rotary_letter;
        rotary_letter_from_machine[axis] = 1;
    }
    // The axis starts out straight along its coordinate. incline_axis or tilt_axis replaces this
    // direction after the whole file has been read.
    for (int k = 0; k < 3; ++k) direction[k] = (k == index) ? 1.0 : 0.0;
    axis_label_table[3 + axis][0] = '\t';
    // The label shows the letter in force, while the function returns the machine's own letter.
    // With a controller that calls the axis A and a file that says C, the label is A and the
    // result is C.
    axis_label_table[3 + axis][1] = rotary_axis_letters[axis];
    axis_label_table[3 + axis][2] = '\0';
    return rotary_letter;
}

// Index 0 to 2 of a linear axis, or -1, which read_stroke_line takes as a sign that the letter may
// be a rotary one.
int32_t linear_axis_of(char letter) {
    for (int32_t i = 0; i < 3; ++i)
        if (machine_axis_letters[i] == letter) return i;
    return -1;
}

// config 0 is the plain STROKE RANGE and 1 to 5 are the numbered ones; axis is 0 to 2 for linear
// and 3 or 4 for rotary axes. The count reaches the highest config used plus one: config 3 alone
// gives 4, and the flags tell which ranges were really given.
void set_stroke(int32_t config, int32_t axis, double lo, double hi) {
    stroke_ranges[config][axis][0] = lo;
    stroke_ranges[config][axis][1] = hi;
    stroke_config_flags[config][axis] = 1;
    if (stroke_config_count < config + 1) stroke_config_count = config + 1;
}

void read_stroke_line(const char* line, ReadState& st) {
    const size_t base = std::strlen("STROKE RANGE");
    int32_t config;
    size_t letter_at;
    // "STROKE RANGE(X" is config 0 with its letter right after the bracket; "STROKE RANGE2(X" is
    // config 2 with its letter one place further on. Other forms are ignored.
    if (line[base] == '(') {
        config = 0;
        letter_at = base + 1;
    } else if (line[base] >= '1' && line[base] <= '5' && line[base + 1] == '(') {
        config = line[base] - '0';
        letter_at = base + 2;
    } else {
        return;
    }
    char letter = line[letter_at];
    // A line that ends at the bracket has no letter, and scanning from the next position would
    // begin beyond the terminator.
    if (letter == '\0') return;
    int32_t pos = static_cast<int32_t>(letter_at + 1);
    double lo = 0, hi = 0;
    cfg_scan_double(pos, line, lo);
    cfg_scan_double_after_comma(pos, line, hi);
    // A linear letter is stored at once. Other letters are kept for later only in config 0,
    // because the ROTARY AXIS line that explains them may still follow.
    int32_t axis = linear_axis_of(letter);
    if (axis >= 0) {
        set_stroke(config, axis, lo, hi);
    } else if (config == 0) {
        if (st.pending_count >= ROTARY_STROKE_LINE_MAX) {
            warn(std::string("Machine file: more than 8 stroke ranges of rotary axes; this line is ignored:\n") + line,
                 std::string("マシンファイル: 回転軸のストローク範囲が8行を超えています。この行は無視します:\n") + line);
            return;
        }
        st.pending[st.pending_count++] = {letter, lo, hi};
    }
}

void read_name(const char* line) {
    int32_t pos = value_position(line, "NAME");
    size_t end = std::strcspn(line + pos, "\n");
    // Files with CR LF line ends can leave a carriage return before the line feed; it must not
    // become part of the name. The test for end > 0 keeps an empty name from looking one character
    // back.
    if (end > 0 && line[pos + end - 1] == '\r') --end;
    if (end > MACHINE_NAME_MAX) end = MACHINE_NAME_MAX;  // a longer name is cut to what the record holds
    std::memcpy(machine_name, line + pos, end);
    machine_name[end] = '\0';
    machine_name_length = static_cast<int32_t>(end);
    // The plugin export is optional and is told the name as soon as the line is read, before the
    // rest of the machine is known.
    if (sync_get_name_export != nullptr) sync_get_name_export(machine_name, &sync_plugin_index);
}

void read_atc_type(const char* line) {
    int32_t pos = value_position(line, "ATC TYPE");
    const char* v = line + pos;
    if (word_is(v, "DIRECT")) {
        atc_type = ATC_DIRECT;
        size_t after = std::strlen("DIRECT");
        // One separator is expected between DIRECT and the T. It is tested for the terminator
        // first, so the character after it is looked at only when it belongs to the string.
        if (v[after] != '\0' && (v[after + 1] == 'T' || v[after + 1] == 't')) {
            // For "ATC TYPE=DIRECT,T4,2" the value starts at 9, so p is 9 + 6 + 2 = 17, just after
            // the T, and m becomes 2. A refused m leaves the split as it was, but atc_type is
            // DIRECT already.
            int32_t p = pos + static_cast<int32_t>(after) + 2;
            int32_t n = 0, m = 0;
            cfg_scan_int(p, line, n);
            cfg_scan_int_after_comma(p, line, m);
            if (m >= 0 && m <= 9) {
                tool_word_split = 4;
                tool_word_offset_digits = m;
            } else {
                warn(std::string("Machine file: the length offset digits of ATC TYPE must be 0 to 9:\n") + line,
                     std::string("マシンファイル: ATC TYPEの長さ補正桁数は0から9で指定してください:\n") + line);
            }
        }
    } else if (word_is(v, "WAIT2")) {
        // WAIT2 is tested before WAIT because it begins with the same letters and would otherwise
        // be taken for WAIT.
        atc_type = ATC_WAIT2;
    } else if (word_is(v, "WAIT")) {
        atc_type = ATC_WAIT;
    }
}

// Only copies the text, cut at TOOL_CHANGE_ROUTE_TEXT_MAX. A carriage return may be copied too; it
// does no harm, as mtl_build_tool_change_route stops at a character that is neither an axis nor
// "-".
void read_route_text(const char* line) {
    int32_t pos = value_position(line, "TOOL CHANGE ROUTE");
    int n = 0;
    while (n < TOOL_CHANGE_ROUTE_TEXT_MAX && line[pos + n] != '\0' && line[pos + n] != '\n') {
        tool_change_route_text[n] = line[pos + n];
        ++n;
    }
    tool_change_route_text[n] = '\0';
}

void read_angle_head(const char* line) {
    size_t at = std::strlen("ANGLE HEAD(");
    char letter = line[at];
    if (letter == '\0') return;
    int32_t pos = static_cast<int32_t>(at + 1);
    double v = 0;
    cfg_scan_double(pos, line, v);
    switch (letter) {
        case 'A': case 'X':
            angle_head_angles[0] = v;
            // A and B exclude each other and the later non-zero one wins: A 30 followed by B 90
            // leaves A 0 and B 90. A later value of 0 does not clear the other angle, and C is
            // independent of both.
            if (angle_head_angles[0] != 0 && angle_head_angles[1] != 0) angle_head_angles[1] = 0;
            break;
        case 'B': case 'Y':
            angle_head_angles[1] = v;
            if (angle_head_angles[0] != 0 && angle_head_angles[1] != 0) angle_head_angles[0] = 0;
            break;
        case 'C': case 'Z':
            angle_head_angles[2] = v;
            break;
        default:
            break;
    }
}

// One line; returns after the first key that matches.
void read_line(const char* line, ReadState& st) {
    static const char* const kAxisSuffix[3] = {"(X)", "(Y)", "(Z)"};
    // Keys are matched as prefixes, so the order of the tests counts wherever one key begins with
    // another. A new key must come before a shorter one that it starts with.
    if (key_is(line, "NAME")) return read_name(line);
    if (key_is(line, "ATC TYPE")) return read_atc_type(line);
    if (key_is(line, "TOOL CHANGE ROUTE")) return read_route_text(line);
    if (key_is(line, "TOOL CHANGE POSITION")) {
        tool_change_position_set = 1;
        read_list(line, static_cast<int32_t>(std::strlen("TOOL CHANGE POSITION")), tool_change_position.v, 5);
        return;
    }
    if (key_is(line, "TOOL CHANGE TIME")) {
        tool_change_time = read_float(line, "TOOL CHANGE TIME");
        return;
    }
    struct AxisKeys {
        const char* prefix;
        float* values;
    };
    const AxisKeys axis_keys[] = {
        {"RAPID", rapid_feedrates},
        {"RAPID ACCELERATION", rapid_accelerations},
        {"MAXIMUM FEEDRATE", max_feedrates},
    };
    for (const AxisKeys& a : axis_keys) {
        for (int k = 0; k < 3; ++k) {
            // The axis suffix is part of the key. It keeps "RAPID(X)" from matching a "RAPID
            // ACCELERATION(X)" line although RAPID is tried first.
            std::string key = std::string(a.prefix) + kAxisSuffix[k];
            if (key_is(line, key.c_str())) {
                const float v = read_float(line, key.c_str());
                // Rapid rates and accelerations divide the rapid profile: only positive values.
                if (a.values != max_feedrates && !(v > 0.0f)) {
                    // The negated comparison also catches NaN. The value in force stays, which is
                    // the start-up value unless an earlier line has set it. Maximum feedrates do
                    // not go through this check.
                    warn(key + " must be above 0: the value is ignored",
                         key + " は 0 より大きい値が必要です: 値を無視しました");
                    return;
                }
                a.values[k] = v;
                return;
            }
        }
    }
    // Must follow the loop above: tested earlier, it would take "MAXIMUM FEEDRATE(X)" lines as
    // well and set three axes. Later lines overwrite earlier ones, so 8000 for all and then 5000
    // for X gives 5000, 8000, 8000.
    if (key_is(line, "MAXIMUM FEEDRATE")) {
        float v = read_float(line, "MAXIMUM FEEDRATE");
        max_feedrates[0] = max_feedrates[1] = max_feedrates[2] = v;
        return;
    }
    // Both spellings set the same maximum accelerations; when a file has both, the later line
    // counts.
    for (const char* prefix : {"ACCELERATION", "MAXIMUM ACCELERATION"}) {
        for (int k = 0; k < 3; ++k) {
            std::string key = std::string(prefix) + kAxisSuffix[k];
            if (key_is(line, key.c_str())) {
                const float v = read_float(line, key.c_str());
                if (!(v > 0.0f)) {
                    plat_show_message(PLAT_MESSAGE_WARNING, "Machine file", "機械定義ファイル",
                                      (key + " must be above 0; the value is ignored").c_str(),
                                      (key + " は 0 より大きい値が必要です。値を無視します").c_str());
                    return;
                }
                max_accelerations[k] = v;
                return;
            }
        }
    }
    if (key_is(line, "AXIS DIRECTION")) {
        const char* v = line + value_position(line, "AXIS DIRECTION");
        for (const auto& vc : kViewCodes) {
            if (word_is(v, vc.word)) {
                view_code = vc.code;
                break;
            }
        }
        return;
    }
    if (key_is(line, "ROTARY TYPE")) {
        const char* v = line + value_position(line, "ROTARY TYPE");
        // -1 stands for an unknown word, which leaves both the rotary type and the tool base point
        // alone.
        int32_t type = -1;
        if (word_is(v, "HEAD")) type = ROTARY_HEAD;
        else if (word_is(v, "TABLE")) type = ROTARY_TABLE;
        else if (word_is(v, "MIX")) type = ROTARY_MIX;
        if (type >= 0) {
            rotary_type = type;
            // The rotary type chooses the base point only when none was given: 5 for a head, 0 for
            // a table or a mix.
            if (!tool_base_point_given) tool_base_point = (type == ROTARY_HEAD) ? 5 : 0;
        }
        return;
    }
    for (int axis = 0; axis < 2; ++axis) {
        const char* key = axis == 0 ? "ROTARY AXIS1" : "ROTARY AXIS2";
        if (key_is(line, key)) {
            // A line that names no usable letter returns ' ' and leaves the machine's letter for
            // this axis unchanged.
            const char own = set_rotary_axis(axis, line[value_position(line, key)]);
            if (own != ' ') machine_rotary_letters[axis] = own;
            return;
        }
    }
    for (int axis = 0; axis < 2; ++axis) {
        const char* key = axis == 0 ? "AXIS1 ANGLE" : "AXIS2 ANGLE";
        if (key_is(line, key)) {
            st.axis_angles[axis] = read_number(line, key);
            return;
        }
    }
    for (int axis = 0; axis < 2; ++axis) {
        const char* key = axis == 0 ? "AXIS1 VECTOR" : "AXIS2 VECTOR";
        if (key_is(line, key)) {
            double v[3] = {0, 0, 0};
            read_list(line, static_cast<int32_t>(std::strlen(key)), v, 3);
            double sq = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
            // A zero vector has no direction, and a NaN or an overflowing one fails the test as
            // well. The flag then stays off and the axis is not tilted.
            if (sq > 0 && std::isfinite(sq)) {
                axis_tilted_flags[axis] = 1;
                double* stored = axis == 0 ? axis1_vector : axis2_vector;
                for (int k = 0; k < 3; ++k) stored[k] = v[k] / sq;
            }
            return;
        }
    }
    if (key_is(line, "TABLE1 TYPE")) {
        table1_kind = part_kind_of(line + value_position(line, "TABLE1 TYPE"));
        return;
    }
    if (key_is(line, "TABLE TYPE")) {
        table1_kind = part_kind_of(line + value_position(line, "TABLE TYPE"));
        return;
    }
    if (key_is(line, "TABLE2 TYPE")) {
        table2_kind = part_kind_of(line + value_position(line, "TABLE2 TYPE"));
        return;
    }
    struct HeadTypeKey {
        const char* key;
        int32_t* kind;
    };
    const HeadTypeKey head_types[] = {{"HEAD1 TYPE", &head1_kind}, {"HEAD2 TYPE", &head2_kind}, {"HEAD TYPE", &head_kind}};
    for (const HeadTypeKey& h : head_types) {
        if (key_is(line, h.key)) {
            // NO is the one word that matters here; another word leaves the kind as it is.
            if (word_is(line + value_position(line, h.key), "NO")) *h.kind = 0;
            return;
        }
    }
    for (const char* key : {"TOOL AND ARBOR", "ARBOR AND TOOL"}) {
        if (key_is(line, key)) {
            if (word_is(line + value_position(line, key), "SLI")) head_slide_flags[0] = 1;
            return;
        }
    }
    for (const char* key : {"ARBOR AND HEAD", "HEAD AND ARBOR"}) {
        if (key_is(line, key)) {
            const char* v = line + value_position(line, key);
            if (word_is(v, "FIX")) head_slide_flags[1] = 2;
            else if (word_is(v, "SLIDE")) head_slide_flags[1] = 1;
            return;
        }
    }
    if (key_is(line, "ANGLE HEAD(")) return read_angle_head(line);
    struct ListKey {
        const char* key;
        double* values;
    };
    const ListKey lists[] = {
        {"TOOL DIRECTION", base_tool_direction}, {"TABLE POSITION", table_position},
        {"TABLE OFFSET", table_offset},          {"HEAD POSITION", head_position},
        {"HEAD OFFSET", head_offset},
    };
    for (const ListKey& l : lists) {
        if (key_is(line, l.key)) {
            read_list(line, static_cast<int32_t>(std::strlen(l.key)), l.values, 3);
            return;
        }
    }
    if (key_is(line, "TOOL HOLDER OFFSET")) {
        tool_holder_offset = read_number(line, "TOOL HOLDER OFFSET");
        return;
    }
    // The part model reader gets each line that no key above has claimed, with the folder of the
    // machine file. A result other than 1 lets the line go on to the keys below.
    if (mtl_read_part_model_line(line, st.folder) == 1) return;
    for (int k = 0; k < 3; ++k) {
        std::string key = std::string("MOVE") + kAxisSuffix[k];
        if (key_is(line, key.c_str())) {
            // TABLE marks the axis as one that moves the table; another word leaves the flag
            // untouched. mtl_read_machine_file counts the flags at the end.
            if (word_is(line + value_position(line, key.c_str()), "TABLE")) table_moved_axes[k] = 1;
            return;
        }
    }
    if (key_is(line, "STROKE RANGE")) return read_stroke_line(line, st);
    if (key_is(line, "VIEW CENTER")) {
        read_list(line, static_cast<int32_t>(std::strlen("VIEW CENTER")), machine_view_center, 3);
        machine_view_center_set = 1;
        return;
    }
}

// A stroke names a rotary axis by the letter this file's ROTARY AXIS line gives it, or else by the
// letter in force for it: a head whose axes are C and B keeps its B tilt range on its second axis
// when the controller calls the two A and C (by the controller's letters alone the tilt's range was
// dropped and C's +-360 put on the tilt, so a tilt past its stroke ran on without overtravel).
void resolve_rotary_strokes(const ReadState& st) {
    // Runs over the lines in file order, so the last range given for an axis stands. Rotary axis 0
    // or 1 goes to stroke slot 3 or 4, and a letter that belongs to neither axis is dropped.
    for (int32_t i = 0; i < st.pending_count; ++i) {
        const PendingStroke& p = st.pending[i];
        const int32_t axis = mtl_rotary_axis_of_letter(p.letter);
        if (axis >= 0) set_stroke(0, 3 + axis, p.min_value, p.max_value);
    }
}

void incline_axis(int axis, double angle) {
    double s, c;
    exact_sin_cos(angle, s, c);
    axis_inclined_flags[axis] = 1;
    axis_inclination_cos_sin[axis][0] = c;
    axis_inclination_cos_sin[axis][1] = s;
    int32_t index = axis == 0 ? rotary_axis1_index : rotary_axis2_index;
    const int32_t* plane = axis == 0 ? rotary_axis1_plane : rotary_axis2_plane;
    double* d = axis == 0 ? rotary_axis1_direction : rotary_axis2_direction;
    // The axis leans from its own coordinate towards the first axis of its plane. For B (index 1,
    // plane Z, X) at 45 degrees the direction becomes (0, 0.707, 0.707).
    d[0] = d[1] = d[2] = 0;
    d[index] = c;
    d[plane[0]] = s;
    // An inclined axis stays in that one plane, so its azimuth is 0, stored as cosine 1 and sine
    // 0.
    axis_azimuth_cos_sin[axis][0] = 1;
    axis_azimuth_cos_sin[axis][1] = 0;
}

// Direction of a tilted axis from its vector. The elevation is taken from the XY plane and the
// azimuth in the plane of the axis's own coordinate and the other horizontal one; an axis about Z
// uses the X, Y pair. A vertical vector has an elevation of +-90 degrees and azimuth 0.
void tilt_axis(int axis) {
    const double* v = axis == 0 ? axis1_vector : axis2_vector;
    int32_t index = axis == 0 ? rotary_axis1_index : rotary_axis2_index;
    double* d = axis == 0 ? rotary_axis1_direction : rotary_axis2_direction;
    // p is the horizontal coordinate the azimuth is measured from and q the other one: an axis
    // about Y has p = 1, q = 0, while axes about X and Z have p = 0, q = 1.
    int p = (index == 2) ? 0 : index;
    int q = 1 - p;
    // Only the ratios and signs of the components are used from here on, so the vector need not
    // have unit length.
    double horizontal = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    double ce, se;
    if (horizontal > 0) {
        double e = std::atan(v[2] / horizontal);
        ce = std::cos(e);
        se = std::sin(e);
    } else {
        ce = 0;
        se = v[2] > 0 ? 1 : -1;
    }
    axis_inclination_cos_sin[axis][0] = ce;
    axis_inclination_cos_sin[axis][1] = se;
    double az;
    // atan alone covers half a turn. For a negative v[p] half a turn is added or taken off by the
    // sign of v[q], and the branches with v[p] = 0 avoid the division.
    if (v[p] > 0) az = std::atan(v[q] / v[p]);
    else if (v[p] < 0) az = std::atan(v[q] / v[p]) + (v[q] > 0 ? kPi : -kPi);
    else if (v[q] > 0) az = kPi / 2;
    else if (v[q] < 0) az = -kPi / 2;
    else az = 0;
    double ca = std::cos(az), sa = std::sin(az);
    axis_azimuth_cos_sin[axis][0] = ca;
    axis_azimuth_cos_sin[axis][1] = sa;
    // Builds the direction in the plane of p and Z from the elevation, then turns it about Z by
    // the azimuth. For an axis about X with vector (1, 1, 0), the elevation is 0 and the azimuth
    // 45 degrees, which gives (0.707, 0.707, 0).
    d[0] = d[1] = d[2] = 0;
    d[p] = ce;
    d[2] = se;
    // Both components are copied first because each new one needs both old ones.
    double dp = d[p], dq = d[q];
    d[q] = dq * ca + dp * sa;
    d[p] = dp * ca - dq * sa;
}

void derive_axes(const ReadState& st) {
    // One axis at most is inclined: the second angle counts only when the first is 0. The vectors
    // are handled afterwards, so on an axis that has both an angle and a vector, the vector's
    // direction stands.
    if (st.axis_angles[0] != 0) incline_axis(0, st.axis_angles[0]);
    else if (st.axis_angles[1] != 0) incline_axis(1, st.axis_angles[1]);
    if (axis_tilted_flags[0]) {
        tilt_axis(0);
        axis_tilted_flags[1] = 0;  // only one axis is tilted
    } else if (axis_tilted_flags[1]) {
        tilt_axis(1);
    }
    // An angle head tilted by A or B overrides a TOOL DIRECTION line. The direction made from its
    // angles has unit length already, so the scaling below can be left out. A C angle alone does
    // not count here.
    if (angle_head_angles[0] != 0 || angle_head_angles[1] != 0) {
        angle_head_active = 1;
        mtl_tool_direction_from_angles(angle_head_angles, base_tool_direction);
        return;
    }
    // The kinematics lay the tool length along this direction and hand it on as the tool axis, so
    // it must be a unit vector: a TOOL DIRECTION of another length is scaled to one, and one
    // without a direction leaves the tool along the spindle.
    double* d = base_tool_direction;
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The negated test also catches NaN, which a plain length <= 0 would let through to the
    // division.
    if (!(length > 0) || !std::isfinite(length)) {
        d[0] = d[1] = 0;
        d[2] = 1;
    } else if (length != 1) {
        for (int k = 0; k < 3; ++k) d[k] /= length;
    }
    // Keeps the angles in step with the direction: (0, -2, 0) is scaled to (0, -1, 0) and gives A
    // = 90, C = 0. B needs no update, as it is 0 whenever this point is reached.
    if (base_tool_direction[0] != 0 || base_tool_direction[1] != 0 || base_tool_direction[2] != 1) {
        angle_head_active = 1;
        mtl_angles_from_tool_direction(base_tool_direction, &angle_head_angles[0], &angle_head_angles[2]);
    }
}

// Every value the file can set goes back to its start-up value before the lines are read: a key
// the new file leaves out never keeps the value of the machine read before it.
void restore_file_values() {
    mtl_restore_kinematics_defaults();
    atc_type = ATC_DIRECT;
    tool_word_split = 0;
    tool_change_position_set = 0;
    tool_change_position = AxisPosition{{0, 0, 0, 0, 0}};
    // The steps are cleared here because the route is rebuilt only for a file with a tool change
    // position; otherwise the old machine's route would remain.
    for (ToolChangeStep& s : tool_change_steps)
        for (int32_t& fl : s.move) fl = 0;
    tool_change_route_length = 0;
    tool_change_step_count = 0;
    tool_change_step_index = 0;
    for (int k = 0; k < 3; ++k) {
        rapid_feedrates[k] = 10000.0f;
        rapid_accelerations[k] = 0.1f;
        max_feedrates[k] = 10000.0f;
        max_accelerations[k] = 0.3f;
    }
    tool_change_time = 1.0f;
    // A rotary letter the machine before named (the controller file gave none) is not this one's.
    for (int k = 0; k < 2; ++k) {
        // A letter that did not come from a machine file stays in force across machines.
        if (rotary_letter_from_machine[k] == 0) continue;
        rotary_axis_letters[k] = ' ';
        axis_label_table[3 + k][1] = ' ';
        rotary_letter_from_machine[k] = 0;
    }
    // A base point that an earlier machine's rotary type chose does not carry over to this machine.
    if (!tool_base_point_given) tool_base_point = TOOL_BASE_BOTTOM;
    table1_kind = PART_KIND_PLANE;
    table2_kind = PART_KIND_CIRCLE;
    head_kind = head1_kind = head2_kind = 2;
    head_slide_flags[0] = head_slide_flags[1] = 0;
    tool_change_route_text[0] = '\0';
    machine_rotary_letters[0] = machine_rotary_letters[1] = ' ';
    tool_word_offset_digits = 0;
    machine_name[0] = '\0';
    machine_name_length = 0;
}

}  // namespace

// The one place where the reader's keys and words are compared; key_is and word_is both end here.
int32_t mtl_prefix_matches(const char* text, const char* prefix) {
    return cfg_value_is(text, prefix);
}

// Tilts the spindle direction (0, 0, 1) about X by A, or about Y by B when A is 0, and then turns
// the result about Z by C. A = 90 and C = 90 give (0, -1, 0) first and then (1, 0, 0).
void mtl_tool_direction_from_angles(const double angles[3], double direction[3]) {
    double x = 0, y = 0, z = 1, s, c;
    if (angles[0] != 0) {
        exact_sin_cos(angles[0], s, c);
        x = 0;
        y = -s;
        z = c;
    } else if (angles[1] != 0) {
        exact_sin_cos(angles[1], s, c);
        x = s;
        y = 0;
        z = c;
    }
    exact_sin_cos(angles[2], s, c);
    direction[0] = x * c - y * s;
    direction[1] = y * c + x * s;
    direction[2] = z;
    // -0 from the products reads as 0
    for (int k = 0; k < 3; ++k)
        if (direction[k] == 0) direction[k] = 0;
}

// Inverse of the forward conversion with B = 0: d = (sin A sin C, -sin A cos C, cos A), A in [0, 180].
void mtl_angles_from_tool_direction(const double direction[3], double* angle_a, double* angle_c) {
    double x = direction[0], y = direction[1], z = direction[2];
    double a, cdeg;
    if (x == 0 && y == 0) {
        // A vertical direction looks the same for every C, so C is set to 0 and A alone tells up
        // from down.
        a = z < 0 ? 180 : 0;
        cdeg = 0;
    } else {
        double h = std::sqrt(x * x + y * y);
        // h is above 0 here, so A lies strictly between 0 and 180. Directions along an axis get
        // their angles without trigonometry: (1, 0, 0) gives exactly A = 90, C = 90. The length of
        // the direction does not matter.
        a = (z == 0) ? 90 : std::atan2(h, z) * 180.0 / kPi;
        if (x == 0) cdeg = y < 0 ? 0 : 180;
        else if (y == 0) cdeg = x > 0 ? 90 : -90;
        else cdeg = std::atan2(x, -y) * 180.0 / kPi;
    }
    *angle_a = a;
    *angle_c = cdeg;
}

int32_t mtl_rotary_axis_of_letter(char letter) {
    // Unset letters are stored as ' ', so a blank would otherwise match an axis that has no
    // letter.
    if (letter == ' ' || letter == '\0') return -1;
    // Both machine letters are tried before either letter in force. With machine letters C, B and
    // controller letters A, C, the letter C gives axis 0; a single mixed loop could give the wrong
    // axis.
    for (int32_t k = 0; k < 2; ++k)
        if (letter == machine_rotary_letters[k]) return k;
    for (int32_t k = 0; k < 2; ++k)
        if (letter == rotary_axis_letters[k]) return k;
    return -1;
}

// The route's rotary letters are the machine file's own, as its strokes are: the head's "Z-CB-XY"
// read after a controller whose words call its axes A and C turns C and B after Z and then moves X
// and Y (by the controller's letters alone it turned the tilt for the C, stopped at the B and never
// moved X and Y, a route the machine does not take).
int32_t mtl_build_tool_change_route(const char* route_text) {
    for (ToolChangeStep& s : tool_change_steps)
        for (int32_t& f : s.move) f = 0;
    if (route_text == nullptr || route_text[0] == '\0') {
        // Without a route text the default is Z first, then X and Y together in the second step.
        tool_change_steps[0].move[2] = 1;
        tool_change_steps[1].move[0] = 1;
        tool_change_steps[1].move[1] = 1;
        tool_change_route_length = 2;
        return 1;
    }
    // Letters up to the next "-" share one step. "Z-CB-XY" on a machine with axes C and B sets
    // move[2] in step 0, move[3] and move[4] in step 1, move[0] and move[1] in step 2, and the
    // length is 3.
    int32_t step = 0;
    for (const char* p = route_text; *p != '\0'; ++p) {
        char ch = *p;
        int axis = -1;
        if (ch == 'X') axis = 0;
        else if (ch == 'Y') axis = 1;
        else if (ch == 'Z') axis = 2;
        else if (const int32_t rotary = mtl_rotary_axis_of_letter(ch); rotary >= 0) axis = 3 + rotary;
        if (axis >= 0) {
            tool_change_steps[step].move[axis] = 1;
        } else if (ch == '-') {
            // step is an index, so in the sixth step (index 5) a further "-" would lead past the
            // array. The steps filled so far remain usable although the result is -1.
            if (step + 1 >= TOOL_CHANGE_STEP_MAX) {
                tool_change_route_length = TOOL_CHANGE_STEP_MAX;
                std::string en = std::string("Machine file: TOOL CHANGE ROUTE has more than 6 steps; the route ends "
                                             "after the sixth step: ") + route_text;
                std::string ja = std::string("マシンファイル: TOOL CHANGE ROUTEの段数が6を超えています。"
                                             "6段目までで終わります: ") + route_text;
                warn(en, ja);
                return -1;
            }
            ++step;
        } else {
            // The first character that is neither an axis nor "-" ends the route, and what was
            // read before it counts.
            break;
        }
    }
    tool_change_route_length = step + 1;
    return 1;
}

// Reads the lines into the shared settings, then works out what depends on several of them. Since
// the keys may come in any order, rotary strokes, pivots, axis directions, the route and the
// plus-offset sums are made only after the last line. New values that are derived from more than
// one key belong in that second part.
void mtl_read_machine_file(int32_t keep_user_vice) {
    // These six are reset even when the file cannot be opened. The other values, and the models,
    // are given up only after a successful open, so a missing file leaves the rest of the previous
    // machine in place.
    atc_type = ATC_DIRECT;
    tool_word_split = 0;
    tool_change_step_count = 0;
    tool_change_step_index = 0;
    tool_change_position_set = 0;
    machine_view_center_set = 0;

    std::string resolved = plat_resolve_path(machine_file_path);
    if (plat_file_exists(resolved)) machine_file_time = plat_file_time(resolved);
    FILE* f = app_open_file(machine_file_path, "r");
    if (f == nullptr) {
        machine_file_loaded = -1;
        return;
    }
    restore_file_values();
    machine_file_loaded = 1;
    part_free_models();
    part_clear_model_names(keep_user_vice);

    ReadState st;
    st.folder = plat_path_folder(resolved);
    char line[MTL_LINE_MAX + 1];
    CfgRefusedLines refused;
    int32_t line_number = 0;
    cfg_take_refused_numbers();
    while (app_read_text_line(line, sizeof line, f) != nullptr) {
        ++line_number;
        size_t len = std::strlen(line);
        // The buffer has room for MTL_LINE_MAX characters and the terminator, so a full buffer
        // without a line feed may have been cut. The next character decides: at a line end or the
        // end of the file, the line fitted exactly and nothing is reported.
        if (len == MTL_LINE_MAX && line[len - 1] != '\n') {
            // An overlong line: what does not fit is dropped, not read as a line of its own, and a
            // number the cut splits is not read.
            const int next = std::getc(f);
            // Put back so that skipping the rest of the line starts with it. The skip is also
            // needed when only the line end is left, which would otherwise be read as an empty
            // line and shift the line numbers.
            if (next != EOF) std::ungetc(next, f);
            if (next != EOF && next != '\n' && next != '\r') {
                cfg_drop_cut_number(line, len, next);
                refused.after_cut_line(line_number, MTL_LINE_MAX);
            }
            if (next != EOF) app_skip_rest_of_line(f);
        }
        read_line(line, st);
        // Must follow read_line, because it is there that the numbers of the line are scanned.
        refused.after_line(line, line_number);
        view_set_rotation_centre();
    }
    if (refused.any()) warn(refused.message(resolved, false), refused.message(resolved, true));
    // Needs the complete set of machine letters, so it cannot run before the loop has ended.
    resolve_rotary_strokes(st);
    std::fclose(f);
    view_mark_machine_lists_dirty();

    for (int k = 0; k < 2; ++k) {
        char letter = rotary_axis_letters[k];
        // The sign follows the letter in force, not the machine's own letter. An axis without a
        // letter from A to C is not negated.
        rotary_axis_negated[k] = letter >= 'A' && letter <= 'C' ? rotary_code_negated[letter - 'A'] : 0;
    }
    if (rotary_type == ROTARY_TABLE) {
        // The pivot takes the table offset only in the plane in which the second axis turns; along
        // the axis it keeps the table position. For a C axis, position (0, 0, 0) and offset (10,
        // 20, 30) give (10, 20, 0).
        for (int k = 0; k < 3; ++k) table_second_axis_pivot[k] = table_position[k];
        table_second_axis_pivot[rotary_axis2_plane[0]] += table_offset[rotary_axis2_plane[0]];
        table_second_axis_pivot[rotary_axis2_plane[1]] += table_offset[rotary_axis2_plane[1]];
    }
    derive_axes(st);
    // Vices without an offset line take the last one given before their meshes are read, so that
    // each vice mesh stands where its recorded offset says.
    mtl_finish_vice_offsets();
    part_load_models();
    // Overrides the file's ATC TYPE for this dialect, so it has to come after the lines have been
    // read.
    if (dialect_heidenhain) atc_type = ATC_DIRECT;
    // A file that gives the position but no route passes an empty text and gets the default route.
    if (tool_change_position_set) mtl_build_tool_change_route(tool_change_route_text);
    panel_init_axis_labels();
    table_moved_axis_count = static_cast<uint8_t>((table_moved_axes[0] != 0) + (table_moved_axes[1] != 0) +
                                                  (table_moved_axes[2] != 0));
    build_setup_frame_hook();
    activate_work_offset_hook();
    // Unlike the pivot above, these sums take the offset in all three coordinates. They are
    // refreshed only for the rotary type that they belong to.
    if (rotary_type == ROTARY_HEAD)
        for (int k = 0; k < 3; ++k) head_position_plus_offset[k] = head_position[k] + head_offset[k];
    if (rotary_type == ROTARY_TABLE)
        for (int k = 0; k < 3; ++k) table_position_plus_offset[k] = table_position[k] + table_offset[k];
}

// Returns to the state before the first read, with the loaded flag at 0 rather than the 1 or -1
// that a read leaves.
void mtl_reset_machine_file_state() {
    machine_file_loaded = 0;
    machine_file_time = 0;
    machine_rotary_letters[0] = machine_rotary_letters[1] = ' ';
    restore_file_values();
}
