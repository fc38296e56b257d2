// The status bar's run-state texts and the main title (see status_texts.h).
#include "simulation/status_texts.h"

#include "run/status_display.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "platform/platform.h"
#include "simulation/interference_log.h"
#include "run/progress.h"
#include "simulation/run_policy.h"
#include "run/run_state.h"
#include "simulation/worker_state.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "nc/frame_state.h"
#include "nc/position_routines.h"
#include "nc/program_file.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/worker_flags.h"


namespace {
// Part 9's source, under its own lock.
std::mutex macro_lock;
// Kind and text change together under macro_lock, so a rewrite of part 9 cannot pair the kind of
// one message with the text of another.
int32_t macro_kind = MACRO_STATUS_NONE;
std::string macro_text;

// Erases from the last dot on when the extension is not wanted: "a.b.ttl" gives "a.b", and a name
// without a dot stays whole.
std::string file_name(const std::string& path, bool with_extension)
{
    std::string name = plat_path_name(plat_normalize_path(path));
    if (!with_extension) {
        const size_t dot = name.find_last_of('.');
        if (dot != std::string::npos) name.erase(dot);
    }
    return name;
}

// A mode outside the letter string gives 'S' instead of an index past its end, so a new mode value
// needs both its letter and a larger count at the call.
char letter(int32_t mode, const char* letters, int32_t count)
{
    return (mode >= 0 && mode < count) ? letters[mode] : 'S';
}
}  // namespace

std::string sim_check_letters()
{
    // The order of the four letters is fixed. Rapid 1, holder 0, length 2 and bottom 1 read
    // "YNYO"; the 'O' stands at mode 1, the value that makes report_tool_report_wanted ask for the
    // tool report.
    std::string s;
    s += letter(rapid_check_mode, "NY", 2);
    s += letter(holder_check_mode, "NOCY", 4);
    s += letter(length_check_mode, "NOY", 3);
    s += letter(bottom_check_mode, "NOY", 3);
    return s;
}

std::string sim_main_title_text()
{
    // Joined in a fixed order: machine name, NC file, work file, the three tables without their
    // extensions, run state, check letters. A skip run of 5 blocks thus ends in " - Cutting :
    // Skip:5 Check-YYNY".
    const bool en = ui_english != 0;
    std::string t = std::string(machine_name) + " - ";
    if (nc_file_path[0] != '\0') t += file_name(nc_file_path, true);
    else t += en ? "Not Selected" : "NCデータ未選択";
    if (!title_work_file_path.empty()) t += "/" + file_name(title_work_file_path, true);
    t += "(" + file_name(tool_table_path, false) + "," + file_name(controller_file_path, false) + "," +
         file_name(machine_file_path, false) + ")";
    char buffer[64];
    // Run modes 1 and 2 show different counters and mode 3 shows none. Any other mode falls to the
    // progress caption, which adds no " - " when it is empty.
    switch (run_mode) {
        case 1:
            std::snprintf(buffer, sizeof buffer, "%d", skip_view_count);
            t += std::string(" - ") + (en ? "Cutting : Real:" : "加工 : 実切削:") + buffer;
            break;
        case 2:
            std::snprintf(buffer, sizeof buffer, "%d", skip_block_count);
            t += std::string(" - ") + (en ? "Cutting : Skip:" : "加工 : スキップ:") + buffer;
            break;
        case 3: t += std::string(" - ") + (en ? "Cutting : Result" : "加工 : 結果表示"); break;
        default:
            if (!progress_caption.empty()) t += " - " + progress_caption;
            break;
    }
    // The check letters stand apart from the files and the run state, as in the Japanese title.
    t += en ? " Check-" : " 干渉チェック-";
    t += sim_check_letters();
    return t;
}

void sim_update_main_title()
{
    // Both conditions are needed: with run_mode 0 the title is rewritten even in title progress
    // mode.
    if (title_progress_mode_active && run_mode > 0) return;
    sim_status_set_title(sim_main_title_text());
}

std::string sim_work_offset_text()
{
    const bool en = ui_english != 0;
    char buffer[64];
    const int32_t i = work_offset_index;
    if (i == 0) return en ? "No Workpiece" : "座標系なし";
    if (controller_dialect == 0) {
        // The format already holds the 5 of G5x, so index 1 prints G54 (1 + 3) and index 6 prints
        // G59. From index 7 on the count starts again at P1. The other dialects print the index as
        // it is.
        if (i <= 6) std::snprintf(buffer, sizeof buffer, en ? "Workpiece(G5%d)" : "座標系(G5%d)", i + 3);
        else std::snprintf(buffer, sizeof buffer, en ? "Workpiece(P%d)" : "座標系(P%d)", i - 6);
    } else {
        std::snprintf(buffer, sizeof buffer, en ? "Workpiece%d" : "座標系%d", i);
    }
    return buffer;
}

std::string sim_plane_mode_text()
{
    // The first test that holds decides the text, so the order below is the priority when several
    // modes are active: tool centre point, tilted plane, tool tilt offset, rotation, polar,
    // cylindrical. "Normal" is left for the case that none of them holds.
    const bool en = ui_english != 0;
    if (tcp_mode == 1) {
        if (dialect_siemens) return en ? "TCL(AXIS-ROT)" : "先端点制御(AXIS-ROT)";
        return en ? "TCL TYPE1" : "先端点制御タイプ1";
    }
    if (tcp_mode == 2) {
        if (!dialect_siemens) return en ? "TCL TYPE2" : "先端点制御タイプ2";
        // The vector form is told before the angle mode is looked at, as that mode only matters
        // for orientation by angles. Angle modes other than 1 and 2 read as EULER.
        if (!orientation_by_angles) return en ? "TCL(VECTOR)" : "先端点制御(VECTOR)";
        if (orientation_angle_mode == 1) return en ? "TCL(RPY)" : "先端点制御(RPY)";
        if (orientation_angle_mode == 2) return en ? "TCL(RPY2)" : "先端点制御(RPY2)";
        return en ? "TCL(EULER)" : "先端点制御(EULER)";
    }
    // The tilted working plane (G68.2, G254, the dialects' planes) before the coordinate rotation
    // (G68, OSP G69/G127) that tilted_plane_active counts.
    const bool rotation = tilted_plane_active == 2;
    // Returns before the rotation is looked at, so a rotation that is active at the same time is
    // not shown.
    if (tilted_plane_state == 1) return en ? "Work Plane" : "傾斜面加工";
    // The OSP tool tilt offset (G353).
    if (tilted_tool_offset_state > 0 && dialect_osp) {
        // This text alone marks a rotation active at the same time, because returning here skips
        // the rotation's own text below.
        std::string text = en ? "Angle Correction" : "旋回補正";
        if (rotation) text += en ? "(Rot)" : "(回転)";
        return text;
    }
    if (rotation) {
        if (en) return "Coordinate Rotation";
        return dialect_osp ? "傾斜加工" : "3次元座標変換";
    }
    if (osp_coordinate_mode) {
        if (en) return "Polar Coordinate";
        return dialect_osp ? "座標変換(G137)" : "極座標補間";
    }
    if (!cylindrical_interpolation) return en ? "Normal" : "通常加工モード";
    // The sign of the plane number plays no part: 18 and -18 both give Z-C, any other plane C-Z.
    const bool zc = std::abs(active_plane) == 18;
    if (en) return zc ? "Cylindrical(Z-C)" : "Cylindrical(C-Z)";
    if (dialect_osp) return zc ? "側面創成加工(内面選択)" : "側面創成加工(外面選択)";
    return zc ? "円筒補間(ZC)" : "円筒補間(CZ)";
}

namespace {
// The texts the worker last wrote into parts 5 and 6 (the worker's thread during a run).
std::string followed_offset_text;
std::string followed_mode_text;
// Marks the first call after a reset, which the empty strings alone would not tell from texts
// already shown.
bool mode_texts_followed = false;
}  // namespace

void sim_follow_run_mode_texts()
{
    // Both texts are built on every call, but the status record is written only for one that
    // changed, so frequent calls with unchanged modes cost no status write.
    std::string offset = sim_work_offset_text();
    std::string mode = sim_plane_mode_text();
    const bool first = !mode_texts_followed;
    mode_texts_followed = true;
    if (first || offset != followed_offset_text) {
        // After the move the text lives in the kept copy, so that copy is handed on and not the
        // moved-from local.
        followed_offset_text = std::move(offset);
        sim_status_set_part(5, followed_offset_text);
    }
    if (first || mode != followed_mode_text) {
        followed_mode_text = std::move(mode);
        sim_status_set_part(6, followed_mode_text);
    }
}

void sim_forget_run_mode_texts()
{
    // These three values have no lock, so this must not run while the worker is inside
    // sim_follow_run_mode_texts.
    followed_offset_text.clear();
    followed_mode_text.clear();
    mode_texts_followed = false;
}

std::string sim_display_flags_text()
{
    std::string disp = ui_english ? "Disp" : "描画";
    // Three marks follow the word: table, perspective, head. A '|' on the left (no table pieces)
    // or on the right (ROTARY_HEAD) wins over the bracket of the view flag. With table pieces,
    // another rotary type, no view flags and perspective on, the text is "Disp ◎ ".
    disp += table1_piece_count == 0 ? "|" : view_no_reversal_offsets ? "[" : " ";
    disp += perspective_view ? "◎" : "○";
    disp += rotary_type == ROTARY_HEAD ? "|" : view_table_not_turned ? "]" : " ";
    return disp;
}

void sim_status_publish_macro(int32_t kind, const char* line)
{
    const bool en = ui_english != 0;
    // Built before the lock is taken, which keeps the locked part down to two assignments. A null
    // line counts as empty. MACRO_STATUS_NONE empties the stored text but leaves part 9 as it is
    // on the bar.
    std::string text;
    if (kind == MACRO_STATUS_RUNNING) text = std::string(en ? "Running macro: " : "マクロ実行中:") + (line ? line : "");
    else if (kind == MACRO_STATUS_BREAK) text = std::string(en ? "Break Macro: " : "マクロ中断:") + (line ? line : "");
    else if (kind == MACRO_STATUS_COMPLETE) text = en ? "Complete Macro" : "マクロ正常終了";
    {
        std::lock_guard<std::mutex> lock(macro_lock);
        macro_kind = kind;
        macro_text = text;
    }
    // Shown now; a break or the completion stays until the next rewrite after this one.
    if (kind != MACRO_STATUS_NONE) sim_status_set_part(9, text);
}

std::string sim_status_macro_text()
{
    std::lock_guard<std::mutex> lock(macro_lock);
    return macro_text;
}

void sim_update_status_bar()
{
    const bool en = ui_english != 0;
    // While held, part 3 gives one reason, the offset alarm before the interference kinds before
    // the plain stop, and parts 2 and 9 are not blanked.
    if (worker_paused.load(std::memory_order_acquire) != 0) {
        std::string part3;
        if (radius_offset_alarm) part3 = "OFFSET ALARM";
        else if (interference_pause_pending.load(std::memory_order_acquire)) part3 = interference_kinds_text;
        else part3 = en ? "STOP" : "停止";
        sim_status_set_part(3, part3);
        // Phase 1 shows the hint and any other phase blanks it, so it blinks as the phase changes
        // between rewrites.
        sim_status_set_part(4, hold_blink_phase.load(std::memory_order_acquire) == 1 ? "G or ESC" : "");
    } else {
        // Blanks first and refills afterwards: parts 5 and 6, and 9 if a macro text is due, are
        // set again below, while 2, 3 and 4 stay empty. Moved further down, this would wipe the
        // new texts.
        for (int32_t p : {2, 3, 4, 5, 6, 9}) sim_status_set_part(p, "");
    }
    {
        // Part 9: a running macro's line; a break or the completion is shown once.
        std::string part9;
        // The text is copied under the lock and shown after its release, so the publishing thread
        // does not wait for the status record.
        bool show = false;
        {
            std::lock_guard<std::mutex> lock(macro_lock);
            if (macro_kind == MACRO_STATUS_RUNNING) {
                part9 = macro_text;
                show = true;
            } else if (macro_kind != MACRO_STATUS_NONE && !title_progress_mode_active) {
                // In title progress mode this branch is skipped with the kind kept, so the message
                // waits for a later rewrite.
                part9 = macro_text;
                show = true;
                // Dropping the kind makes this the only showing by a rewrite; macro_text stays for
                // sim_status_macro_text.
                macro_kind = MACRO_STATUS_NONE;
            }
        }
        if (show) sim_status_set_part(9, part9);
    }
    sim_status_set_part(7, std::string(en ? "Basic:" : "基準:") + (basic_model_title.empty() ? "NONE" : basic_model_title));
    sim_status_set_part(8, sim_display_flags_text());
    sim_status_set_part(5, sim_work_offset_text());
    sim_status_set_part(6, sim_plane_mode_text());
}

void sim_reset_status_display()
{
    sim_forget_run_mode_texts();
    sim_reset_status_record();
    std::lock_guard<std::mutex> lock(macro_lock);
    macro_kind = MACRO_STATUS_NONE;
    macro_text.clear();
}
