// Interference and load-limit files (see interference_log.h).
#include "simulation/interference_log.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "machine/interference_checks.h"
#include "platform/platform.h"
#include "simulation/alarm_messages.h"
#include "simulation/alarm_sounds.h"
#include "simulation/check_policy.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "simulation/position_update.h"
#include "simulation/run_policy.h"
#include "run/run_state.h"
#include "simulation/worker_state.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/program_file.h"
#include "platform/shell_files.h"
#include "platform/shell_values.h"
#include "run/interference_file.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/program_index.h"
#include "run/worker_flags.h"

// Turns pause flags and hit flags into report text and files. Normally
// report_write_interference_entry describes pause_report_flags, appends to "interference.txt",
// clears the flags and sets interference_pause_pending. When an "interference2.txt" already
// exists, report_alarm_step_files can write each alarm step there instead, from the live hit
// values. Both modes share interference_file, and interference2_active tells which file it is.
// Load-limit lines take their own path through limit_file. The close functions must follow the
// last write, since a later one would open the file anew and empty it.
int32_t interference2_active = 0;
int32_t last_interference2_line = 0;
char interference_kinds_text[INTERFERENCE_KINDS_TEXT_MAX + 1] = {};
// Keeps counting past INTERFERENCE_ENTRY_LINES_MAX, where interference_entry_lines stops growing,
// so the two can differ.
int32_t interference_entry_count = 0;
std::vector<std::string> interference_entry_lines;
std::vector<std::string> interference_files_written;
std::FILE* limit_file = nullptr;
int32_t limit_line_count = 0;
int32_t limit_file_kind = 0;

namespace {

void tell_open_failure(const char* name) { report_note_file_failure(name); }

// Mode "w" empties an existing file, so a report has to stay open while entries are added. A name
// is listed once however often it is opened, and a failed open is told but not listed.
std::FILE* open_report(const char* name)
{
    std::FILE* f = app_open_file(name, "w");
    if (f == nullptr) tell_open_failure(name);
    else if (std::find(interference_files_written.begin(), interference_files_written.end(), name) ==
             interference_files_written.end())
        interference_files_written.emplace_back(name);
    return f;
}

const char* nc_file_name()
{
    const char* p = nc_file_path;
    for (const char* c = nc_file_path; *c; ++c)
        if (*c == '/' || *c == '\\') p = c + 1;
    return p;
}

// Callers index the nesting tables with subprogram_depth - 1, so depth 0 must fail here, as must a
// depth beyond NC_NESTING_LEVELS; both count as the main program.
bool in_subprogram() { return subprogram_depth > 0 && subprogram_depth <= NC_NESTING_LEVELS; }
int32_t current_line() { return in_subprogram() ? nesting_line_counters[subprogram_depth - 1] : nc_line_number; }

// A group of pairs: the machine part, its members' targets and their pair indices.
struct PairGroup {
    // Place m of targets belongs to place m of index, and only the first count places are filled.
    const char* part;
    int32_t count;
    const char* targets[6];
    int32_t index[6];
};
// Order of "interference.txt" and the status text.
const PairGroup log_groups[] = {
    {"ARBOR", 5, {"VICE", "TABLE2", "TABLE1", "TABLE", "BASIC"},
     {PAIR_ARBOR_VICE, PAIR_ARBOR_TABLE2, PAIR_ARBOR_TABLE1, PAIR_ARBOR_TABLE, PAIR_ARBOR_BASIC}},
    {"HEAD2", 4, {"WORK", "VICE", "TABLE", "BASIC"}, {PAIR_HEAD2_WORK, PAIR_HEAD2_VICE, PAIR_HEAD2_TABLE, PAIR_HEAD2_BASIC}},
    {"HEAD1", 5, {"WORK", "VICE", "TABLE1", "TABLE", "BASIC"},
     {PAIR_HEAD1_WORK, PAIR_HEAD1_VICE, PAIR_HEAD1_TABLE1, PAIR_HEAD1_TABLE, PAIR_HEAD1_BASIC}},
    {"HEAD", 6, {"WORK", "VICE", "TABLE2", "TABLE1", "TABLE", "BASIC"},
     {PAIR_HEAD_WORK, PAIR_HEAD_VICE, PAIR_HEAD_TABLE2, PAIR_HEAD_TABLE1, PAIR_HEAD_TABLE, PAIR_HEAD_BASIC}},
};
// Order of "interference2.txt" (no BASIC pairs).
const PairGroup log2_groups[] = {
    {"ARBOR", 4, {"VICE", "TABLE", "TABLE1", "TABLE2"}, {PAIR_ARBOR_VICE, PAIR_ARBOR_TABLE, PAIR_ARBOR_TABLE1, PAIR_ARBOR_TABLE2}},
    {"HEAD", 5, {"WORK", "VICE", "TABLE", "TABLE1", "TABLE2"},
     {PAIR_HEAD_WORK, PAIR_HEAD_VICE, PAIR_HEAD_TABLE, PAIR_HEAD_TABLE1, PAIR_HEAD_TABLE2}},
    {"HEAD1", 4, {"WORK", "VICE", "TABLE", "TABLE1"}, {PAIR_HEAD1_WORK, PAIR_HEAD1_VICE, PAIR_HEAD1_TABLE, PAIR_HEAD1_TABLE1}},
    {"HEAD2", 3, {"WORK", "VICE", "TABLE"}, {PAIR_HEAD2_WORK, PAIR_HEAD2_VICE, PAIR_HEAD2_TABLE}},
};

// The place in this list is the place in pause_report_flags, so the order must stay in step with
// the PAUSE_ constants.
const char* const load_kind_names[10] = {"RAPID(G00)", "ARBOR", "OVER LENGTH", "OVER CHIP", "TAPER",
                                         "TOO FAST", "ATTACHMENT", "SPINDLE", "LOW SPINDLE", "OVER SPINDLE"};
const char* const tool_targets[5] = {"VICE", "TABLE2", "TABLE1", "TABLE", "BASIC"};
const int32_t tool_pairs[5] = {PAIR_TOOL_VICE, PAIR_TOOL_TABLE2, PAIR_TOOL_TABLE1, PAIR_TOOL_TABLE, PAIR_TOOL_BASIC};

// Pair flags share pause_report_flags with the load kinds; a pair's place is its result code plus
// 7.
bool flag_of_pair(int32_t pair) { return pause_report_flags[pair_result_codes[pair] + 7] != 0; }

// Kinds are joined with " + ", but further members of a group follow its first with a comma: flags
// for rapid, TOOL-VICE, ARBOR-VICE and ARBOR-TABLE give "RAPID(G00) + VICE + ARBORvsVICE,TABLE".
std::string kinds_of_flags()
{
    std::string out;
    auto add = [&out](const std::string& s) {
        if (!out.empty()) out += " + ";
        out += s;
    };
    for (int32_t k = 0; k < 10; ++k)
        if (pause_report_flags[k]) add(load_kind_names[k]);
    for (int32_t k = 0; k < 5; ++k)
        if (flag_of_pair(tool_pairs[k])) add(tool_targets[k]);
    for (const PairGroup& g : log_groups) {
        bool first = true;
        for (int32_t m = 0; m < g.count; ++m) {
            if (!flag_of_pair(g.index[m])) continue;
            if (first) add(std::string(g.part) + "vs" + g.targets[m]);
            else out += std::string(",") + g.targets[m];
            first = false;
        }
    }
    return out;
}

// One more entry of the run, with its line and block for the summary and the log.
void note_entry(const std::string& kinds)
{
    ++interference_entry_count;
    if (static_cast<int32_t>(interference_entry_lines.size()) >= INTERFERENCE_ENTRY_LINES_MAX) return;
    std::string block = nc_line_buffer;
    while (!block.empty() && (block.back() == '\n' || block.back() == '\r')) block.pop_back();
    std::string where = "line " + std::to_string(current_line());
    if (in_subprogram()) where = std::string(nesting_names[subprogram_depth - 1]) + " " + where;
    interference_entry_lines.push_back(where + ": " + kinds + " - " + block);
}

void write_position_tail(std::FILE* f)
{
    std::fprintf(f, "X%fY%fZ%f%c%f%c%f", tool_tip_work_position[0], tool_tip_work_position[1],
                 tool_tip_work_position[2], rotary_axis_letters[0], machine_position[3], rotary_axis_letters[1],
                 machine_position[4]);
}

}  // namespace

// Names two kinds at most. In English, VICE alone gives "VICE Collide", VICE and TABLE give
// "2)VICE,TABLE Collide", and a third kind adds ",etc..." and drops the "2)". Collisions come
// before load kinds, and the collide word closes the collision part: VICE with SPINDLE gives
// "2)VICE Collide,SPINDLE".
void report_interference_kinds_text(char* buffer, int32_t size)
{
    if (buffer == nullptr || size <= 0) return;
    const bool en = ui_english != 0;
    const char* collide = en ? " Collide" : "干渉";
    std::string text;
    int32_t count = 0;
    bool ended = false;
    auto take = [&](const std::string& kind) {
        if (count == 0) text = kind;
        else text += "," + kind;
        ++count;
    };
    // Collision kinds.
    std::string names[40];
    // At most 4 load kinds, 5 tool pairs and 5 + 4 + 5 + 6 = 20 group pairs are collected, 29 in
    // all, within the 40 places of names. Longer tables have to keep to that.
    int32_t n = 0;
    const int32_t collision_loads[4] = {PAUSE_RAPID, PAUSE_ARBOR, PAUSE_TAPER, PAUSE_ATTACHMENT};
    for (int32_t k : collision_loads)
        if (pause_report_flags[k]) names[n++] = load_kind_names[k];
    for (int32_t k = 0; k < 5; ++k)
        if (flag_of_pair(tool_pairs[k])) names[n++] = tool_targets[k];
    for (const PairGroup& g : log_groups)
        for (int32_t m = 0; m < g.count; ++m)
            if (flag_of_pair(g.index[m])) names[n++] = std::string(g.part) + "vs" + g.targets[m];
    for (int32_t i = 0; i < n && !ended; ++i) {
        if (count == 2) {
            text += collide;
            text += ",etc...";
            ended = true;
        } else {
            take(names[i]);
        }
    }
    if (!ended && count > 0) text += collide;
    // Load kinds continue the count.
    const int32_t load_kinds[6] = {PAUSE_OVER_LENGTH, PAUSE_OVER_CHIP, PAUSE_TOO_FAST, PAUSE_SPINDLE,
                                   PAUSE_LOW_SPINDLE, PAUSE_OVER_SPINDLE};
    for (int32_t k : load_kinds) {
        if (ended || !pause_report_flags[k]) continue;
        if (count == 2) {
            text += ",etc...";
            ended = true;
        } else {
            take(load_kind_names[k]);
        }
    }
    if (!ended && count == 2) text = "2)" + text;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", text.c_str());
}

void report_write_interference_entry()
{
    // Runs before the flags are cleared below, and in the interference2 mode too, so the count and
    // the summary cover both modes.
    note_entry(kinds_of_flags());
    if (interference2_active == 0) {
        if (interference_file == nullptr) {
            // The first entry opens the file, which stays open for later ones. The heading ends
            // without a line break because each entry begins with one.
            interference_file = open_report("interference.txt");
            if (interference_file != nullptr)
                std::fprintf(interference_file, "<<< INTERFERENCE INFORMATION >>>\n-------------- (%s)", nc_file_name());
        }
        if (interference_file != nullptr) {
            std::fprintf(interference_file, "\n%s\n", kinds_of_flags().c_str());
            if (in_subprogram())
                std::fprintf(interference_file, "%s:%d:%s", nesting_names[subprogram_depth - 1],
                             nesting_line_counters[subprogram_depth - 1], nc_line_buffer);
            else
                std::fprintf(interference_file, "%d:%s", nc_line_number, nc_line_buffer);
            std::fflush(interference_file);
        }
    }
    step_cut_state = STEP_NONE;
    // Built from the flags, so this has to come before they are cleared.
    report_interference_kinds_text(interference_kinds_text, sizeof interference_kinds_text);
    std::memset(pause_report_flags, 0, sizeof pause_report_flags);
    tool_display_repaint_requested.store(1, std::memory_order_release);
    sim_play_interference_sound();
    // Stored last with release order: a thread that reads this 2 with acquire order also sees the
    // finished kinds text and the cleared flags.
    interference_pause_pending.store(2, std::memory_order_release);
}

// An "interference2.txt" already on disk is what switches this mode on, and opening it then
// empties it. While no pause kind has fired, nothing changes. Setting the last line to 0 lets the
// first entry write its program line.
void report_open_interference2_file()
{
    if (!sim_pause_kind_fired()) return;
    if (!plat_file_exists("interference2.txt")) {
        interference2_active = 0;
        return;
    }
    interference2_active = 1;
    interference_file = open_report("interference2.txt");
    if (interference_file != nullptr)
        std::fprintf(interference_file, "<<< INTERFERENCE2 INFORMATION >>>\n-------------- (%s)", nc_file_name());
    last_interference2_line = 0;
}

// Writes the program line once for successive steps on the same line, then the kinds of this step.
// The text ends with ":" and no line break, because report_write_interference2_position completes
// the line.
void report_write_interference2_entry()
{
    if (interference_file == nullptr) return;
    std::FILE* f = interference_file;
    const int32_t line = current_line();
    if (line != last_interference2_line) {
        if (in_subprogram())
            std::fprintf(f, "\n%s:%d:%s", nesting_names[subprogram_depth - 1], line, nc_line_buffer);
        else
            std::fprintf(f, "\n%d:%s", nc_line_number, nc_line_buffer);
    }
    last_interference2_line = line;
    std::string out;
    auto add = [&out](const char* s, const char* sep) {
        if (!out.empty()) out += sep;
        out += s;
    };
    const bool removed = material_removed > 0;
    // The mode numbers differ between the checks below: a kind is written when its own setting has
    // exactly the value tested. Removal at a rapid and removal at too high a feed exclude each
    // other.
    if (rapid_check_mode == 2 && removed) {
        if (motion_kind != 0 && block_feed >= rapid_feedrate_threshold) add("TOO FAST", "+");
        else if (motion_kind == 0) add("RAPID(G00)", "+");
    }
    if (length_check_mode == 3 && length_exceeded_hit) add("LENGTH", "+");
    if (bottom_check_mode == 3 && bottom_cut_hit) add("CHIP", "+");
    if (holder_check_mode == 4) {
        if (taper_hit) add("TAPER", "+");
        else if (arbor_hit) add("ARBOR", "+");
    }
    // The speed limits are tested for direction 1 only, and a speed equal to a limit passes: with
    // a minimum of 500, a speed of 500 gives nothing and 499 gives LOW SPINDLE.
    if (spindle_check_mode == 2 && removed) {
        if (spindle_direction == 0) add("SPINDLE", "+");
        else if (spindle_range_check == 1 && spindle_direction == 1) {
            if (spindle_speed < minimum_spindle_speed) add("LOW SPINDLE", "+");
            else if (spindle_speed > maximum_spindle_speed) add("OVER SPINDLE", "+");
        }
    }
    // Only pairs set to PAIR_CHECK_PAUSE are written, so a pair with another mode is left out even
    // when it hit.
    auto stop_hit = [](int32_t pair) {
        return pair_check_modes[pair] == PAIR_CHECK_PAUSE && interference_hit_flags[pair].load(std::memory_order_relaxed);
    };
    const int32_t tool_order[4] = {PAIR_TOOL_VICE, PAIR_TOOL_TABLE, PAIR_TOOL_TABLE1, PAIR_TOOL_TABLE2};
    const char* const tool_names[4] = {"VICE", "TABLE", "TABLE1", "TABLE2"};
    for (int32_t k = 0; k < 4; ++k)
        if (stop_hit(tool_order[k])) add(tool_names[k], "+");
    for (const PairGroup& g : log2_groups) {
        bool first = true;
        for (int32_t m = 0; m < g.count; ++m) {
            if (!stop_hit(g.index[m])) continue;
            if (first) add((std::string(g.part) + "vs" + g.targets[m]).c_str(), "+");
            else out += std::string(",") + g.targets[m];
            first = false;
        }
    }
    out += ":";
    std::fputs(out.c_str(), f);
}

void report_write_interference2_position(int64_t j, int64_t n)
{
    // Testing interference2_active as well keeps positions out of "interference.txt", which uses
    // the same file pointer.
    if (interference_file == nullptr || !interference2_active) return;
    std::fprintf(interference_file, "%lld/%lld:", static_cast<long long>(j), static_cast<long long>(n));
    write_position_tail(interference_file);
    std::fputc('\n', interference_file);
}

// A kind other than 11 or 12, or a number outside the tool table, leaves an open limit file as it
// is. Otherwise the earlier file is closed first and the line count starts again.
void report_open_limit_file(int32_t magazine)
{
    if (tool_load_limits == nullptr || magazine < 0 || magazine >= tool_table_entry_count) return;
    const int32_t kind = tool_load_limits[magazine].kind;
    const char* name = kind == 11 ? "limitp.txt" : kind == 12 ? "limitsp.txt" : nullptr;
    if (name == nullptr) return;
    if (limit_file != nullptr) std::fclose(limit_file);
    limit_file = open_report(name);
    limit_file_kind = kind == 11 ? 1 : 2;
    limit_line_count = 0;
}

void report_write_limit_line(int32_t kind, double value)
{
    // The first line opens the file by the current tool's kind; if none opens, the line is
    // dropped.
    if (limit_file == nullptr) report_open_limit_file(current_tool_number);
    if (limit_file == nullptr) return;
    if (kind == 11 && in_subprogram())
        std::fprintf(limit_file, "%s:%d:", nesting_names[subprogram_depth - 1], nesting_line_counters[subprogram_depth - 1]);
    else
        std::fprintf(limit_file, "%d:", nc_line_number);
    write_position_tail(limit_file);
    std::fprintf(limit_file, ":%f(A)\n", value);
    ++limit_line_count;
}

// Returns 1 when a file was open. shown_name may be null; otherwise it receives a string literal,
// which the caller must not free, or null when there is nothing to show.
int32_t report_close_interference_log(const char** shown_name)
{
    if (shown_name) *shown_name = nullptr;
    // A value of 1 marks an entry not written yet. Writing it may itself open the file, and sets
    // the value to 2, so the reset to 0 and the close have to follow.
    if (interference_pause_pending.load(std::memory_order_acquire) == 1) report_write_interference_entry();
    interference_pause_pending.store(0, std::memory_order_release);
    std::memset(pause_report_flags, 0, sizeof pause_report_flags);
    int32_t was_open = 0;
    if (interference_file != nullptr) {
        std::fclose(interference_file);
        interference_file = nullptr;
        was_open = 1;
        // Kept closed for the user (the command line's X5n, the macro's CUT): closed, not shown.
        if (shown_name && !command_line_flags.keep_interference_file_closed)
            *shown_name = interference2_active ? "interference2.txt" : "interference.txt";
    }
    interference2_active = 0;
    return was_open;
}

const char* report_close_limit_file()
{
    if (limit_file == nullptr) return nullptr;
    std::fclose(limit_file);
    limit_file = nullptr;
    // A file without lines is closed but not named. "limitsp.txt" is named only if the current
    // tool has kind 12 at this moment, while "limitp.txt" does not depend on the tool.
    if (limit_line_count <= 0) return nullptr;
    if (limit_file_kind == 1) return "limitp.txt";
    const int32_t t = current_tool_number;
    if (tool_load_limits != nullptr && t >= 0 && t < tool_table_entry_count && tool_load_limits[t].kind == 12)
        return "limitsp.txt";
    return nullptr;
}

// Closes without writing a pending entry, and leaves pause_report_flags and
// interference_pause_pending as they are.
void report_reset_interference_log()
{
    if (interference_file != nullptr) std::fclose(interference_file);
    interference_file = nullptr;
    if (limit_file != nullptr) std::fclose(limit_file);
    limit_file = nullptr;
    interference2_active = 0;
    last_interference2_line = 0;
    interference_kinds_text[0] = '\0';
    interference_entry_count = 0;
    interference_entry_lines.clear();
    interference_files_written.clear();
    limit_line_count = 0;
    limit_file_kind = 0;
}

// Tries to open the file while none is open. If "interference.txt" is open, interference2_active
// is 0 and nothing is written. The entry comes before the position, which ends its line.
void report_alarm_step_files(int64_t j, int64_t n)
{
    if (interference_file == nullptr) report_open_interference2_file();
    if (interference2_active && interference_file != nullptr) {
        report_write_interference2_entry();
        report_write_interference2_position(j, n);
    }
}
