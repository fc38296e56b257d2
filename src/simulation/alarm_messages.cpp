// Alarm messages of the run result codes (see alarm_messages.h).
#include "simulation/alarm_messages.h"

#include <cstdarg>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/platform.h"
#include "platform/text_format.h"
#include "simulation/cut_at_position.h"
#include "simulation/run_policy.h"
#include "run/run_state.h"
#include "simulation/worker_state.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"

std::FILE* automation_log = nullptr;

namespace {

// The program's start code: the controller's end-of-record character (its EOR line), whose line a
// program reaches before its first block is run.
std::string start_code_text() { return std::string(1, end_of_record_char); }

std::mutex failure_lock;
std::string failed_file;
std::string first_failed_file;  // kept across runs until the state reset
std::atomic<int32_t> failure_state{0};  // 0 none, 1 noted, 2 told
std::mutex logged_alarm_lock;
std::string last_logged_alarm;

void note_logged_alarm(const std::string& english)
{
    std::lock_guard<std::mutex> lock(logged_alarm_lock);
    last_logged_alarm = "line " + std::to_string(nc_line_number) + ": " + english;
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string out = plat_format_list(fmt, args);
    va_end(args);
    return out;
}

struct PairText {
    int32_t code;
    const char* en;
    const char* ja;
};
const PairText pair_texts[] = {
    {11, "TOOLvsVICE interfered.", "工具とバイスが干渉しています。"},
    {12, "TOOLvsTABLE2 interfered.", "工具とTABLE2が干渉しています。"},
    {13, "TOOLvsTABLE1 interfered.", "工具とTABLE1が干渉しています。"},
    {14, "TOOLvsTABLE interfered.", "工具とTABLEが干渉しています。"},
    {17, "TOOLvsBASIC interfered.", "TOOLとBASICが干渉しています。"},
    {18, "ARBORvsVICE interfered.", "ARBORとVICEが干渉しています。"},
    {19, "ARBORvsTABLE2 interfered.", "ARBORとTABLE2が干渉しています。"},
    {20, "ARBORvsTABLE1 interfered.", "ARBORとTABLE1が干渉しています。"},
    {21, "ARBORvsTABLE interfered.", "ARBORとTABLEが干渉しています。"},
    {24, "ARBORvsBASIC interfered.", "ARBORとBASICが干渉しています。"},
    {25, "HEAD2vsWORK interfered.", "HEAD2とWORKが干渉しています。"},
    {26, "HEAD2vsVICE interfered.", "HEAD2とVICEが干渉しています。"},
    {27, "HEAD2vsTABLE interfered.", "HEAD2とTABLEが干渉しています。"},
    {30, "HEAD2vsBASIC interfered.", "HEAD2とBASICが干渉しています。"},
    {31, "HEAD1vsWORK interfered.", "HEAD1とWORKが干渉しています。"},
    {32, "HEAD1vsVICE interfered.", "HEAD1とVICEが干渉しています。"},
    {33, "HEAD1vsTABLE1 interfered.", "HEAD1とTABLE1が干渉しています。"},
    {34, "HEAD1vsTABLE interfered.", "HEAD1とTABLEが干渉しています。"},
    {37, "HEAD1vsBASIC interfered.", "HEAD1とBASICが干渉しています。"},
    {38, "HEADvsWORK interfered.", "HEADとWORKが干渉しています。"},
    {39, "HEADvsVICE interfered.", "HEADとVICEが干渉しています。"},
    {40, "HEADvsTABLE2 interfered.", "HEADとTABLE2が干渉しています。"},
    {41, "HEADvsTABLE1 interfered.", "HEADとTABLE1が干渉しています。"},
    {42, "HEADvsTABLE interfered.", "HEADとTABLEが干渉しています。"},
    {45, "HEADvsBASIC interfered.", "HEADとBASICが干渉しています。"},
};

bool grouped(int32_t n) { return n >= 0 && n < TOOL_LAYOUT_ENTRIES && tool_layout_flags[n] != 0; }

// Japanese text of a tool change between grouped tools for codes 1, 2, 4 and 5.
const char* group_switch_ja(int32_t code)
{
    switch (code) {
        case 1: return "工具交換(T%02d→T%02d)中にT%02dが干渉\n";
        case 2: return "工具交換(T%02d→T%02d)中にT%02dの工具保持具が干渉しました\n";
        case 4: return "工具交換(T%02d→T%02d)中にT%02dの内径無効部分で切削しました\n";
        case 5: return "工具交換(T%02d→T%02d)中にT%02dの工具側テーパー部が干渉しました\n";
        default: return nullptr;
    }
}

void write_log(const std::string& message)
{
    const std::string line = "(" + std::to_string(nc_line_number) + ") - " + message;
    if (automation_log != nullptr) {
        std::fputs(line.c_str(), automation_log);
        std::fflush(automation_log);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

}  // namespace

void report_alarm_texts(int32_t code, int32_t log_form, std::string& en, std::string& ja)
{
    en.clear();
    ja.clear();
    switch (code) {
        case 1:
            if (run_mode == 0) {
                en = "The tool was dameged.";
                ja = "工具が干渉しました";
            } else {
                en = "The tool was dameged. (G00 interference)";
                ja = "工具が破損しました(G00干渉)";
            }
            break;
        case 2: en = "Arbor interfered."; ja = "工具保持具が干渉しました"; break;
        case 3: en = "Cut in an invalid part of tool length."; ja = "有効刃長を越えて切削しました"; break;
        case 4: en = "Cut in an invalid part of bottom."; ja = "内径の無効部分で切削しました"; break;
        case 5: en = "Tool side (*tapa*) interfered."; ja = "工具側テーパ部が干渉しました"; break;
        case 6: en = "RAPID Interference(Too fast Feedrate)."; ja = "早送り干渉(送り速度が速すぎます)"; break;
        case 7: en = "Too heavy Cutting. Tool was dameged."; ja = "工具が過負荷で破損しました"; break;
        case 8: en = "Attachment interfered"; ja = "アタッチメントが干渉しました"; break;
        case 9: en = "Spindle Stop"; ja = "主軸回転停止中に干渉しました"; break;
        case 10:
            if (spindle_speed < minimum_spindle_speed) {
                en = "Low Spindle Speed";
                ja = "主軸回転数が指定範囲より少ないです";
            } else {
                en = "Over Spindle Speed";
                ja = "主軸回転数が指定範囲を超えています";
            }
            break;
        case 91: {
            const char letter = overtravel_axis >= 0 && overtravel_axis < 5
                                    ? (overtravel_axis < 3 ? "XYZ"[overtravel_axis] : rotary_axis_letters[overtravel_axis - 3])
                                    : '?';
            en = format("Over Stroke of %c-axis!", letter);
            ja = format("%c軸の可動範囲を越えました!", letter);
            break;
        }
        case 101: en = "G02/G03 IJK Error - Invalid IJK Value."; ja = "G02/G03 IJK Error - 始点の半径と終点の半径が大きく異なる"; break;
        case 102: en = "Zero Feedrate!"; ja = "送り速度が0です!"; break;
        case 103:
            if (log_form) {
                en = format("Start Code(%s) is Not Found !", start_code_text().c_str());
                ja = format("開始コード(%s)が見つかりません!", start_code_text().c_str());
            } else {
                en = "Start Code(" + start_code_text() + ") is not Fonud !";
                ja = "開始コード(" + start_code_text() + ")が見つかりません!";
            }
            break;
        case 104:
            en = format("%d\"%c\" - Invalid Character!", error_column, invalid_character);
            ja = format("%d文字目\"%c\" - 不正文字検出!", error_column, invalid_character);
            break;
        case 110:  // a line longer than the line buffer, as read or after the REPLACE rules
        case 111:  // a number that no word holds
        case 112:  // a jump whose target never came
            en = nc_error_message(code - 100, 1);
            ja = nc_error_message(code - 100, 0);
            break;
        case 105:
            en = format("%dth - Double decimal points!", error_column);
            ja = format("%d文字目 - 小数点重複!", error_column);
            break;
        case 106:
            en = format("Over Offset - Reverse Arc!(%dLine)", nc_line_number);
            ja = format("過剰オフセット - 円弧が反転!(%d行目)", nc_line_number);
            break;
        case 107:
            en = format("Over Offset - Alarm(%dLine)", nc_line_number);
            ja = format("過剰オフセット - アラーム(%d行目)", nc_line_number);
            break;
        case 108:
        case 109: {
            const char letter = rotary_axis_letters[code - 108];
            en = format("%c-Axis Lock(%dLine)", letter, nc_line_number);
            ja = format("%c軸Lock中!(%d行目)", letter, nc_line_number);
            break;
        }
        default:
            for (const PairText& p : pair_texts) {
                if (p.code == code) {
                    en = p.en;
                    ja = p.ja;
                }
            }
            return;
    }
    if (group_tool_shift_active && ((code == 1 && run_mode != 0) || code == 2 || code == 4 || code == 5)) {
        ja = format(group_switch_ja(code), group_tool_change_from, current_tool_number, current_tool_number);
    }
    if (code == 1 && run_mode != 0 && !log_form) ja += " --- Jキーで干渉位置と往復";
}

std::string report_alarm_text(int32_t code, int32_t log_form)
{
    std::string en, ja;
    report_alarm_texts(code, log_form, en, ja);
    return ui_english ? en : ja;
}

void report_show_message_or_log(int32_t batch, const char* text, const std::string& en, const std::string& ja)
{
    if (batch) {
        write_log(ui_english ? en : ja);
        return;
    }
    // The reason is what the user must read: it goes in the body, above the program's path; the
    // caption only says that this is an alarm.
    const std::string where = text != nullptr && text[0] != 0 ? std::string("\n\n") + text : std::string();
    plat_show_message(PLAT_MESSAGE_WARNING, "Alarm", "アラーム", (en + where).c_str(), (ja + where).c_str());
}

int32_t report_show_group_tool_alarm(int32_t batch, int32_t code)
{
    for (int32_t i = 0; i < tool_layout_count && i < TOOL_LAYOUT_ENTRIES; ++i) {
        const int32_t n = tool_layout_number(i);
        if (n < 0 || n >= TOOL_GROUP_HIT_COUNT || tool_group_hits[n].kind == 0) continue;
        const ToolGroupHit& hit = tool_group_hits[n];
        std::string en, ja;
        if (hit.group_tool_shift) {
            en = format("T%02d interference during tool change(T%02d→T%02d).\n", n, group_tool_change_from, current_tool_number);
            ja = format("工具交換(T%02d→T%02d)中にT%02dが干渉\n", group_tool_change_from, current_tool_number, n);
        } else if (run_mode != 0) {
            en = format("T%02d interference during cutting by T%02d.\n", n, current_tool_number);
            ja = format("T%02dによる加工動作中にT%02dが干渉\n", current_tool_number, n);
        } else if (current_tool_number != 0) {
            en = format("T%02d interference in selecting T%02d\n", n, current_tool_number);
            ja = format("T%02d選択状態でT%02dが干渉\n", current_tool_number, n);
        } else {
            en = format("T%02d interference when tool isn't chosen.\n", n);
            ja = format("工具未選択状態でT%02dが干渉\n", n);
        }
        const char* cap_en = "KUSHIHA interfered";
        const char* cap_ja = "くし刃干渉";
        switch (code) {
            case 11: cap_en = "KUSHIHA and VICE interfered"; cap_ja = "くし刃とバイスの干渉"; break;
            case 12: cap_en = "KUSHIHA and TABLE2 interfered"; cap_ja = "くし刃とTABLE2の干渉"; break;
            case 13: cap_en = "KUSHIHA and TABLE1 interfered"; cap_ja = "くし刃とTABLE1の干渉"; break;
            case 14: cap_en = "KUSHIHA and TABLE interfered"; cap_ja = "くし刃とTABLEの干渉"; break;
            default: break;
        }
        if (batch) write_log(ui_english ? cap_en : cap_ja);
        else plat_show_message(PLAT_MESSAGE_WARNING, cap_en, cap_ja, en.c_str(), ja.c_str());
        return 1;
    }
    return 0;
}

void report_show_alarm(int32_t batch, const char* text, int32_t code)
{
    if (code == 8 || (code >= 11 && code <= 14)) {
        const int32_t t = current_tool_number;
        if (shared_position_tool_found == 0 && (grouped(t) || (t == 0 && grouped(1)))) {
            report_show_group_tool_alarm(batch, code);
            return;
        }
    }
    std::string en, ja;
    report_alarm_texts(code, batch, en, ja);
    if (en.empty()) return;
    // The summary of an unattended run names the alarm that ended it in the log's words, also
    // when the alarm was shown rather than logged (-X2 to -X4 without a display).
    if (batch) {
        note_logged_alarm(en);
    } else {
        std::string log_en, log_ja;
        report_alarm_texts(code, 1, log_en, log_ja);
        note_logged_alarm(log_en.empty() ? en : log_en);
    }
    report_show_message_or_log(batch, text, en, ja);
}

void report_show_first_interference_alarm()
{
    report_show_alarm(0, nc_file_path, sim_first_interference_code());
}

void report_note_file_failure(const char* name)
{
    std::lock_guard<std::mutex> lock(failure_lock);
    if (first_failed_file.empty() && name != nullptr) first_failed_file = name;
    if (failure_state.load(std::memory_order_relaxed) != 0) return;
    failed_file = name ? name : "";
    failure_state.store(1, std::memory_order_release);
}

int32_t report_tell_file_failures(int32_t batch)
{
    if (failure_state.load(std::memory_order_acquire) != 1) return 0;
    std::string name;
    {
        std::lock_guard<std::mutex> lock(failure_lock);
        name = failed_file;
        failure_state.store(2, std::memory_order_release);
    }
    const std::string en = "The report file could not be written: " + name;
    const std::string ja = "レポートファイルを書き込めません: " + name;
    if (batch) write_log(ui_english ? en : ja);
    else plat_show_message(PLAT_MESSAGE_WARNING, "Report", "レポート", en.c_str(), ja.c_str());
    return 1;
}

std::string report_last_logged_alarm()
{
    std::lock_guard<std::mutex> lock(logged_alarm_lock);
    return last_logged_alarm;
}

void report_forget_logged_alarm()
{
    std::lock_guard<std::mutex> lock(logged_alarm_lock);
    last_logged_alarm.clear();
}

std::string report_first_failed_file()
{
    std::lock_guard<std::mutex> lock(failure_lock);
    return first_failed_file;
}

void report_forget_failed_files()
{
    std::lock_guard<std::mutex> lock(failure_lock);
    first_failed_file.clear();
}

void report_reset_file_failures()
{
    std::lock_guard<std::mutex> lock(failure_lock);
    failed_file.clear();
    failure_state.store(0, std::memory_order_release);
}
