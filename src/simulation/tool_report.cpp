// The tool report (see tool_report.h).
#include "simulation/tool_report.h"

#include <cstdarg>
#include <filesystem>

#include "definitions/tool_type_names.h"
#include "platform/platform.h"
#include "platform/text_format.h"
#include "simulation/alarm_messages.h"
#include "run/run_state.h"
#include "simulation/worker_state.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/program_file.h"
#include "platform/shell_files.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"

std::FILE* tool_report_file = nullptr;
std::string tool_report_path;
int32_t tool_report_requested = 0;

namespace {

// A length far past the machine is written whole, never cut to a shorter number.
void append(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void append(std::string& out, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    out += plat_format_list(fmt, args);
    va_end(args);
}

// A null table fails the test too, so tool_entries may be indexed right after it. The holder and
// length tables can still be null and are tested apart.
bool magazine_ok(int32_t t) { return tool_entries != nullptr && t >= 0 && t < tool_table_entry_count; }

// The tool's own holder counts first. The default holder serves each tool without one, also a
// number outside the table.
bool has_arbor(int32_t t)
{
    if (magazine_ok(t) && holder_profiles != nullptr && holder_profiles[t].defined) return true;
    return default_holder.defined != 0;
}

}  // namespace

int32_t report_tool_report_wanted()
{
    // Only the value 1 asks for the report; the other check modes leave it off.
    return (holder_check_mode == 1 || length_check_mode == 1 || bottom_check_mode == 1) ? 1 : 0;
}

std::string report_tool_report_name(const char* nc_path)
{
    // Mode 2 puts the report beside the NC program and uses neither report_folder nor the
    // language.
    if (length_naming_mode == 2) {
        std::string path = nc_path ? nc_path : "";
        const size_t slash = path.find_last_of("/\\");
        const size_t dot = path.find_last_of('.');
        // A dot counts only behind the last slash, so a folder name is never cut: "/v1.2/PART"
        // gives "/v1.2/PART_length.txt" and "/nc/A.nc" gives "/nc/A_length.txt".
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
        return path + "_length.txt";
    }
    std::string name;
    // One file takes the figures of all the checks that are on, so the first active one names it:
    // holder, then length, then bottom.
    if (length_naming_mode == 1 || holder_check_mode == 1) name = ui_english ? "length.txt" : "突出し長.txt";
    else if (length_check_mode == 1) name = ui_english ? "height.txt" : "有効刃長.txt";
    else name = ui_english ? "chip-w.txt" : "チップ幅.txt";
    // Mode 1 has the same name in both languages and replaces the localized one chosen above.
    if (length_naming_mode == 1) name = "length.txt";
    if (report_folder.empty()) return name;
    std::string folder = report_folder;
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder + name;
}

int32_t report_open_tool_report()
{
    // Closes a report still open from an earlier run, whose handle would otherwise be lost when
    // the new one is assigned.
    report_close_tool_report();
    tool_report_requested = 0;
    if (!report_tool_report_wanted() || run_mode >= 4) return 0;
    tool_report_requested = 1;
    tool_report_path = plat_normalize_path(report_tool_report_name(nc_file_path));
    const std::string folder = plat_path_folder(tool_report_path);
    std::error_code ec;
    // The error goes into ec instead of being thrown; a folder that could not be made shows up as
    // a failed open below.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    tool_report_file = app_open_file(tool_report_path, length_file_append ? "a" : "w");
    // Cleared before the failure return as well, so the run starts with fresh measurements whether
    // or not there is a file.
    sim_reset_tool_measurements();
    tool_line_pending = 0;
    if (tool_report_file == nullptr) {
        report_note_file_failure(tool_report_path.c_str());
        return -1;
    }
    std::fprintf(tool_report_file, "%s\n", nc_file_path);
    return 1;
}

int32_t report_close_tool_report()
{
    if (tool_report_file == nullptr) return 0;
    // A write that failed (a full disk) leaves the report short: noted like a file that cannot be
    // opened.
    const bool failed = std::ferror(tool_report_file) != 0;
    // The error flag was read first because the stream is gone after fclose. fclose stands first
    // in the condition so that it runs even when a write had already failed.
    if (std::fclose(tool_report_file) != 0 || failed) report_note_file_failure(tool_report_path.c_str());
    tool_report_file = nullptr;
    return 1;
}

void report_write_pair_target(int32_t t, std::string& out)
{
    // Writes the target and the bracket that closes the text the caller opened. Codes up to 3 are
    // all the work, and codes from 8 on are the basic shape.
    if (t <= 3) out += "WORK)";
    else if (t == 4) out += "VICE)";
    else if (t == 5) out += "TABLE)";
    else if (t == 6) out += "TABLE1)";
    else if (t == 7) out += "TABLE2)";
    else out += "BASIC)";
}

void report_write_taper_pair(std::string& out)
{
    if (taper_report_pair_code <= 0) return;
    out += "(TAPERvs";
    report_write_pair_target(taper_report_pair_code, out);
}

void report_write_arbor_head_pair(std::string& out)
{
    const int32_t c = arbor_head_report_pair_code;
    if (c <= 0) return;
    // The tens of the code name the moving part and the units the target: 5 gives
    // "(ARBORvsTABLE)", 14 gives "(HEADvsVICE)" and 26 gives "(HEAD1vsTABLE1)".
    if (c <= 9) out += "(ARBORvs";
    else if (c <= 19) out += "(HEADvs";
    else if (c <= 29) out += "(HEAD1vs";
    else if (c <= 39) out += "(HEAD2vs";
    report_write_pair_target(c < 40 ? c % 10 : c, out);
}

std::string report_tool_display_name(int32_t t)
{
    if (!magazine_ok(t)) return "";
    const ToolEntry& e = tool_entries[t];
    if (e.name != nullptr && e.name[0] != '\0') return e.name;
    return tool_type_keyword(e.type);
}

void report_write_tool_line()
{
    if (!report_tool_report_wanted() || run_mode >= 4 || tool_line_pending != 1) return;
    if (tool_report_file != nullptr) {
        const bool en = ui_english != 0;
        const int32_t t = current_tool_number;
        std::string line;
        const std::string name = report_tool_display_name(t);
        // A tool taken from a comment is marked TMP in place of its number.
        if (tool_from_comment) append(line, "TMP:%s", name.c_str());
        else append(line, "T%02d:%s", t, name.c_str());
        if (holder_check_mode == 1) {
            if (has_arbor(t)) {
                // The printed length is the needed one plus 1 mm, so 85.2 is written as 86.200.
                // The neck, Lt and height figures get the same addition.
                append(line, en ? ":Length=%8.3f" : ":突出=%8.3f以上", needed_length + 1.0);
                report_write_arbor_head_pair(line);
            } else {
                line += en ? ":ARBOR not defined " : ":ARBOR未定義（算出不能） ";
            }
            // Kind 0 stands in for a tool without a length entry and skips the neck field; kinds 2
            // to 9 get it.
            const int32_t kind = magazine_ok(t) && tool_length_entries ? tool_length_entries[t].kind : 0;
            if (kind >= 2 && kind <= 9) {
                const double lu = needed_taper_length;
                // A recorded taper pair gives Lu alone. Without one, an Lu of exactly 0.0 reads as
                // unsettled, a negative needed_neck_length makes the Lt half NG, and otherwise
                // both are given: 12.5 and 20.0 print as 13.500 or 21.000.
                if (taper_report_pair_code > 0) append(line, en ? ":Lu=%7.3f" : ":首下=%7.3f以上", lu + 1.0);
                else if (lu == 0.0) line += en ? ":Lu= Unsettled or Lt= Unsettled" : ":首下= 不定 or Lt= 不定";
                else if (needed_neck_length < 0.0) append(line, en ? ":Lu=%7.3f or Lt= NG" : ":首下=%7.3f or Lt= NG", lu + 1.0);
                else append(line, en ? ":Lu=%7.3f or Lt=%7.3f" : ":首下=%7.3f or Lt=%7.3f以上", lu + 1.0, needed_neck_length + 1.0);
            }
            report_write_taper_pair(line);
        }
        if (length_check_mode == 1) append(line, en ? ":Height=%8.3f" : ":刃長=%8.3f以上", measured_height + 1.0);
        if (bottom_check_mode == 1) {
            // A tool outside the table gets type -1, which matches neither type below and ends in
            // the NOT VERTICAL text.
            const int32_t type = magazine_ok(t) ? tool_entries[t].type : -1;
            // Tip width and centre height are printed as measured, without the 1 mm that the
            // lengths get.
            if (type == VERTICAL) append(line, en ? ":TipW=%8.3f" : ":チップ幅=%8.3f以上", measured_tip_width);
            else if (type == RADIUS) append(line, en ? ":CenterH=%8.3f" : ":中心高さ=%8.3f以上", measured_centre_height);
            else line += en ? ":NOT VERTICAL " : ":NOT VERTICAL（算出不能）";
        }
        line += "\n";
        std::fputs(line.c_str(), tool_report_file);
    }
    // Comes after the line is written, because the figures printed above belong to the tool just
    // finished.
    sim_reset_tool_measurements();
    tool_line_pending = 0;
}
