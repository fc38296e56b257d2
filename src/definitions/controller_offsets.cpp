// Offset memory lines of the controller file: reading, work offset selection, and the rewrite of
// the D, H and work offset lines in place.
#include "run/core_hooks.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "definitions/controller_internal.h"
#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "platform/shell_files.h"
#include "run/axis_position.h"

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

int32_t clamp_pos(const char* line, int32_t pos)
{
    const int32_t len = int32_t(std::strlen(line));
    return pos > len ? len : pos;
}

// End of the decimal number that starts at pos (sign, digits, point, digits, exponent).
int32_t number_end(const char* line, int32_t pos)
{
    int32_t n = pos;
    if (line[n] == '+' || line[n] == '-') ++n;
    while (is_digit(line[n])) ++n;
    if (line[n] == '.') {
        ++n;
        while (is_digit(line[n])) ++n;
    }
    if ((line[n] == 'e' || line[n] == 'E') &&
        (is_digit(line[n + 1]) || ((line[n + 1] == '+' || line[n + 1] == '-') && is_digit(line[n + 2])))) {
        n += 2;
        while (is_digit(line[n])) ++n;
    }
    return n;
}

// Position of the memory word after "MEMORY" (blanks and "=" skipped).
int32_t memory_word_pos(const char* line, int32_t pos)
{
    pos = clamp_pos(line, pos);
    cfg_skip_blanks_and_equals(pos, line);
    return pos;
}

// D, H or F code after the letter at letter_pos: the code (truncated), with value_pos set just
// past the code's number, so that zero-padded codes (D007) and codes with a decimal part read
// their value and not the code's last digits. Returns -1 when no code number is there.
int32_t read_offset_code(const char* line, int32_t letter_pos, int32_t& value_pos)
{
    int32_t pos = letter_pos + 1;
    double v = 0.0;
    const int32_t before = pos;
    cfg_scan_double(pos, line, v);
    if (pos == before && !(is_digit(line[pos]) || line[pos] == '-' || line[pos] == '.')) {
        value_pos = pos;
        return -1;
    }
    if (!(v > -1e9 && v < 1e9)) v = -1;
    const int32_t n = int32_t(v);
    value_pos = clamp_pos(line, number_end(line, pos));
    return n;
}

// Geometry and wear values of a D or H line from value_pos.
void read_geometry_and_wear(const char* line, int32_t pos, float& geometry, float& wear)
{
    geometry = 0.0f;
    wear = 0.0f;
    cfg_scan_float(pos, line, geometry);
    const char* start = line + pos;
    if (*start == '\n' || *start == 0) return;
    int32_t end = number_end(line, pos);
    const char c = line[end];
    if (c == ',' || c == ' ' || c == '\t') {
        int32_t next = end;
        cfg_scan_float(next, line, wear);
    }
}

void read_five(const char* line, int32_t pos, double out[5])
{
    cfg_scan_double(pos, line, out[0]);
    for (int i = 1; i < 5; ++i) cfg_scan_double_after_comma(pos, line, out[i]);
}

// WK: the entry number after "WK" and the position past its digits.
int32_t read_wk_number(const char* line, int32_t pos, int32_t& after)
{
    int32_t n = 0;
    const int32_t before = pos;
    cfg_scan_int(pos, line, n);
    if (pos == before && !is_digit(line[pos]) && line[pos] != '-') {
        after = pos;
        return -1;
    }
    if (line[pos] == '-') ++pos;
    while (is_digit(line[pos])) ++pos;
    after = pos;
    return n;
}

void warn(int32_t line_number, const char* what)
{
    controller_read_warnings.push_back("line " + std::to_string(line_number) + ": " + what);
}

bool starts_ci(const char* s, const char* word)
{
    return cfg_value_is(s, word) != 0;
}

bool all_zero(const AxisPosition& p)
{
    for (double v : p.v)
        if (v != 0.0) return false;
    return true;
}

void report_rewrite_failure(const std::string& path, const char* why_en, const char* why_ja)
{
    const std::string en = std::string("The offsets could not be written; the controller file is unchanged.\n") +
                           why_en + "\n" + path;
    const std::string ja = std::string("オフセットを書き込めませんでした。コントローラファイルは変更していません。\n") +
                           why_ja + "\n" + path;
    plat_show_message(PLAT_MESSAGE_ERROR, "Controller file", "コントローラファイル", en.c_str(), ja.c_str());
}

// One line of the old file: what to write instead. Returns false to copy it unchanged.
using LineRewriter = bool (*)(const char* line, std::string& replacement);

// Copies the controller file into ".new", letting rewrite replace lines, then append the rest;
// only when the new file is complete and closed is it put in place, the old one kept as ".bak".
int rewrite_controller_file(LineRewriter rewrite, void (*append)(std::string& out))
{
    namespace fs = std::filesystem;
    const std::string path = plat_resolve_path(controller_file_path);
    const std::string new_path = path + ".new";
    const std::string bak_path = path + ".bak";
    FILE* in = app_open_file(path, "rb");
    if (!in) {
        report_rewrite_failure(path, "The controller file cannot be opened.", "コントローラファイルを開けません。");
        return CTL_ERR_NO_FILE;
    }
    FILE* out = app_open_file(new_path, "wb");
    if (!out) {
        std::fclose(in);
        report_rewrite_failure(new_path, "The new file cannot be created.", "新しいファイルを作成できません。");
        return CTL_ERR_CREATE_NEW;
    }
    bool ok = true;
    bool open_line = false;  // the text written so far ends inside a line (no line end yet)
    std::string line, replacement;
    auto put = [&](const std::string& text) {
        if (text.empty()) return true;
        open_line = text.back() != '\n';
        return std::fwrite(text.data(), 1, text.size(), out) == text.size();
    };
    while (ok && ctl_next_line(in, line)) {
        replacement.clear();
        // The line as the reader sees it decides; every other line is copied byte for byte.
        const std::string head = line.substr(0, CTL_LINE_MAX - 1);
        ok = rewrite(head.c_str(), replacement) ? put(replacement) : put(line);
    }
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    if (ok) {
        std::string tail;
        append(tail);
        // A last line without line end gets one, so that the appended lines stand on their own.
        if (!tail.empty() && open_line) tail.insert(tail.begin(), '\n');
        if (!tail.empty() && !put(tail)) ok = false;
    }
    if (std::fflush(out) != 0 || std::ferror(out)) ok = false;
    if (std::fclose(out) != 0) ok = false;
    std::error_code ec;
    if (!ok) {
        fs::remove(new_path, ec);
        report_rewrite_failure(new_path, "Writing the new file failed.", "新しいファイルの書き込みに失敗しました。");
        return CTL_ERR_WRITE_NEW;
    }
    // The controller file stays in place until the complete new file replaces it in one rename.
    fs::copy_file(path, bak_path, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        fs::remove(new_path, ec);
        report_rewrite_failure(bak_path, "The backup copy cannot be written.", "バックアップを書き込めません。");
        return CTL_ERR_ROTATE;
    }
    fs::rename(new_path, path, ec);
    if (ec) {
        fs::remove(new_path, ec);
        report_rewrite_failure(path, "The new file cannot replace the controller file.",
                               "新しいファイルでコントローラファイルを置き換えられません。");
        return CTL_ERR_ROTATE;
    }
    // Our own rewrite is not an outside change: the reload watch compares with this time.
    controller_file_time = plat_file_time(path);
    return CTL_OK;
}

// ----- D and H lines -------------------------------------------------------------------------

int32_t tool_kind = 0;
bool tool_marks[CTL_OFFSET_CODE_COUNT];

void format_tool_line(int32_t n, std::string& out)
{
    const float* geometry = tool_kind == 0 ? radius_offsets : length_offsets;
    const float* wear = tool_kind == 0 ? radius_wear_offsets : length_wear_offsets;
    const char letter = tool_kind == 0 ? 'D' : 'H';
    char text[160];
    if (g10_mode >= 2) {
        if (geometry[n] == 0.0f && wear[n] == 0.0f) return;
        std::snprintf(text, sizeof text, "MEMORY %c%02d= %f,%f\n", letter, n, double(geometry[n]), double(wear[n]));
    } else {
        if (geometry[n] == 0.0f) return;
        std::snprintf(text, sizeof text, "MEMORY %c%02d= %f\n", letter, n, double(geometry[n]));
    }
    out += text;
}

bool rewrite_tool_line(const char* line, std::string& replacement)
{
    const char want = tool_kind == 0 ? 'D' : 'H';
    const char want_lower = char(want + ('a' - 'A'));
    int32_t p = 0;
    if (starts_ci(line, "MEMORY")) {
        p = memory_word_pos(line, 6);
        if (line[p] != want && line[p] != want_lower) return false;
    } else if (!((line[0] == want || line[0] == want_lower) && is_digit(line[1]))) {
        // Only MEMORY lines and bare lines such as D05= 2.5 hold memories of this kind. A bare
        // line is rewritten too: left as it was, it would give back its old value on the next
        // read (a memory set to 0, or a bare line after the MEMORY line of its code).
        return false;
    }
    int32_t value_pos = 0;
    const int32_t n = read_offset_code(line, p, value_pos);
    if (n < 1 || n >= CTL_OFFSET_CODE_COUNT) return false;  // outside the table: kept as it is
    if (tool_marks[n]) return true;                          // a repeated code: written once
    tool_marks[n] = true;
    format_tool_line(n, replacement);
    return true;
}

void append_tool_lines(std::string& out)
{
    for (int32_t n = 1; n < CTL_OFFSET_CODE_COUNT; ++n)
        if (!tool_marks[n]) format_tool_line(n, out);
}

// ----- work offset lines ---------------------------------------------------------------------

bool work_marks[CTL_WORK_OFFSET_COUNT];

void format_work_line(const char* head, int32_t entry, std::string& out)
{
    if (all_zero(work_offsets[entry])) return;
    out += head;
    out += ctl_format_offset_text(work_offsets[entry].v);
}

bool rewrite_work_line(const char* line, std::string& replacement)
{
    if (!starts_ci(line, "MEMORY")) return false;
    const int32_t p = memory_word_pos(line, 6);
    char head[40];
    int32_t entry;
    if (starts_ci(line + p, "WK")) {
        int32_t after = 0;
        entry = read_wk_number(line, p + 2, after);
        if (entry < 0 || entry >= CTL_WORK_OFFSET_COUNT) return false;
        std::snprintf(head, sizeof head, "MEMORY WK%d= ", entry);
    } else if (starts_ci(line + p, "G5")) {
        const char d = line[p + 2];
        if (d < '3' || d > '9') return false;
        entry = d - '0' - 3;
        std::snprintf(head, sizeof head, "MEMORY G5%c= ", d);
    } else if (starts_ci(line + p, "EXOFS")) {
        entry = 0;
        std::snprintf(head, sizeof head, "MEMORY EXOFS= ");
    } else {
        return false;
    }
    if (work_marks[entry]) return true;
    work_marks[entry] = true;
    format_work_line(head, entry, replacement);
    return true;
}

void append_work_lines(std::string& out)
{
    char head[40];
    for (int32_t e = 0; e < CTL_WORK_OFFSET_COUNT; ++e) {
        if (work_marks[e]) continue;
        if (e == 0) std::snprintf(head, sizeof head, "MEMORY EXOFS= ");
        else if (e <= 6 && controller_dialect == 0) std::snprintf(head, sizeof head, "MEMORY G5%d= ", e + 3);
        else std::snprintf(head, sizeof head, "MEMORY WK%d= ", e);
        format_work_line(head, e, out);
    }
}

}  // namespace

bool ctl_next_line(FILE* file, std::string& line)
{
    line.clear();
    int c;
    while ((c = std::getc(file)) != EOF) {
        line.push_back(char(c));
        if (c == '\n') break;
        if (c == '\r') {
            // CR LF, or a CR alone: either ends the line (kept as written, for the rewrite).
            const int next = std::getc(file);
            if (next == '\n') line.push_back('\n');
            else if (next != EOF) std::ungetc(next, file);
            break;
        }
    }
    return !line.empty();
}

void ctl_clear_offset_memories()
{
    for (int i = 0; i < CTL_OFFSET_CODE_COUNT; ++i) {
        radius_offsets[i] = 0.0f;
        radius_wear_offsets[i] = 0.0f;
        length_offsets[i] = 0.0f;
        length_wear_offsets[i] = 0.0f;
    }
    for (AxisPosition& w : work_offsets) w = AxisPosition{};
    for (int32_t& f : reference_point_set) f = 0;
}

void ctl_read_memory_line(const char* line, int32_t pos, int32_t line_number)
{
    const int32_t p = memory_word_pos(line, pos);
    const char c = line[p];
    const char u = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    if (u == 'D' || u == 'H') {
        int32_t value_pos = 0;
        const int32_t n = read_offset_code(line, p, value_pos);
        if (n < 1 || n >= CTL_OFFSET_CODE_COUNT) {
            warn(line_number, u == 'D' ? "D code outside 1-999 skipped" : "H code outside 1-999 skipped");
            return;
        }
        float geometry, wear;
        read_geometry_and_wear(line, value_pos, geometry, wear);
        (u == 'D' ? radius_offsets : length_offsets)[n] = geometry;
        (u == 'D' ? radius_wear_offsets : length_wear_offsets)[n] = wear;
        return;
    }
    if (u == 'F') {
        int32_t value_pos = 0;
        const int32_t n = read_offset_code(line, p, value_pos);
        if (n < 0 || n >= CTL_FEED_MEMORY_COUNT) {
            warn(line_number, "F code outside 0-99 skipped");
            return;
        }
        value_pos = clamp_pos(line, value_pos);
        cfg_scan_float(value_pos, line, feed_memory[n]);
        return;
    }
    if (starts_ci(line + p, "EXOFS")) {
        read_five(line, p + 5, work_offsets[0].v);
        return;
    }
    if (starts_ci(line + p, "WK")) {
        int32_t after = 0;
        const int32_t n = read_wk_number(line, p + 2, after);
        if (n < 0 || n >= CTL_WORK_OFFSET_COUNT) {
            warn(line_number, "WK number outside 0-200 skipped");
            return;
        }
        read_five(line, after, work_offsets[n].v);
        return;
    }
    if (starts_ci(line + p, "G5")) {
        const char d = line[p + 2];
        if (d < '3' || d > '9') {
            warn(line_number, "work offset other than G53-G59 skipped");
            return;
        }
        read_five(line, p + 4 <= int32_t(std::strlen(line)) ? p + 4 : p + 3, work_offsets[d - '0' - 3].v);
        return;
    }
    if (starts_ci(line + p, "REF-PT")) {
        int32_t q = p + 6;
        int32_t point = 0;
        if (line[q] >= '1' && line[q] <= '4') {
            point = line[q] - '1';
            ++q;
        }
        reference_point_set[point] = 1;
        float* r = reference_points[point];
        cfg_scan_float(q, line, r[0]);
        for (int i = 1; i < 5; ++i) cfg_scan_float_after_comma(q, line, r[i]);
        return;
    }
    // Any other memory word: ignored.
}

void ctl_select_work_offset()
{
    const int32_t index = work_offset_index;
    for (int i = 0; i < 5; ++i) {
        active_work_offset.v[i] = work_offsets[0].v[i];
        if (index > 0 && index < CTL_WORK_OFFSET_COUNT) active_work_offset.v[i] += work_offsets[index].v[i];
    }
    activate_work_offset_hook();
}

std::string ctl_format_offset_text(const double values[5])
{
    std::string out = "(";
    for (int i = 0; i < 5; ++i) {
        char text[400];  // "%f" of the largest double: 309 digits, sign, point and six decimals
        std::snprintf(text, sizeof text, "%f", values[i]);
        std::string v = text;
        if (v.find('.') != std::string::npos) {
            while (!v.empty() && v.back() == '0') v.pop_back();
            if (!v.empty() && v.back() == '.') v.pop_back();
        }
        if (v == "-0") v = "0";
        if (i > 0) out += ",";
        out += v;
    }
    out += ")\n";
    return out;
}

void ctl_format_offset_values(FILE* out, const double values[5])
{
    if (!out) return;
    std::fputs(ctl_format_offset_text(values).c_str(), out);
}

int ctl_write_tool_offsets(int32_t kind)
{
    if (kind != 0 && kind != 1) return CTL_ERR_BAD_KIND;
    tool_kind = kind;
    std::memset(tool_marks, 0, sizeof tool_marks);
    return rewrite_controller_file(rewrite_tool_line, append_tool_lines);
}

int ctl_write_work_offsets()
{
    std::memset(work_marks, 0, sizeof work_marks);
    return rewrite_controller_file(rewrite_work_line, append_work_lines);
}

void ctl_reset()
{
    ctl_read_controller_file_at(std::string());
    controller_file_loaded = 0;
    controller_file_time = 0;
    r_tolerance = 1000000.0f;
    smooth_angle = 2.0f;
    for (float& f : feed_memory) f = 0.0f;
    for (double& v : view_center) v = 0.0;
    for (auto& r : reference_points)
        for (float& v : r) v = 0.0f;
    for (auto& r : rotary_ranges) r[0] = r[1] = 0.0;
    xy_plane_first_axis = 0;
    xy_plane_second_axis = 1;
    xy_plane_normal_axis = 2;
    controller_read_warnings.clear();
}
