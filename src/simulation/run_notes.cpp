// The run's notes for the summary and the batch log (see run_notes.h).
#include "simulation/run_notes.h"

#include <cstdio>
#include <string>
#include <vector>
#include <filesystem>
#include <system_error>

#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "nc/codes_not_read.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "platform/shell_values.h"
#include "platform/text_format.h"
#include "simulation/alarm_messages.h"
#include "simulation/automation_log.h"
#include "simulation/interference_log.h"
#include "simulation/run_control.h"
#include "simulation/fit_top_lines.h"
#include "workmodel/work_rapid_by_grid.h"

namespace {

// Writes one note as its own log line, with the program's path in front so that a log holding
// several programs stays readable. It writes to automation_log without testing it, so a caller
// must have made sure that the log is open: sim_log_run_notes returns on null,
// sim_log_window_run_notes opens it first.
void log_line(const std::string& text)
{
    // The line break goes in front of the note, not behind it. That is why
    // sim_log_window_run_notes puts one more break after the last note.
    std::fputc('\n', automation_log);
    macro_write_log_line((std::string(nc_file_path) + " - " + text).c_str());
}

// The interference entries gone past and the tool warnings, one log line each.
void log_entries_and_warnings()
{
    for (const std::string& entry : interference_entry_lines) log_line(entry);
    // The count can be larger than the list of entry texts. With 25 entries and 20 texts, the 20
    // are written and then "and 5 more interference entries", so the log still accounts for the
    // full number.
    const int32_t more = interference_entry_count - static_cast<int32_t>(interference_entry_lines.size());
    if (more > 0)
        log_line(ui_english ? "and " + std::to_string(more) + " more interference entries"
                            : "ほか " + std::to_string(more) + " 件の干渉");
    // These builders are the same ones sim_run_note_count adds up. A new kind of note belongs in
    // both places, or the number shown to the user no longer fits the log.
    for (const std::string& warning : sim_tool_warning_lines()) log_line(warning);
    for (const std::string& note : sim_stock_note_lines()) log_line(note);
    for (const std::string& note : sim_base_point_note_lines()) log_line(note);
    for (const std::string& note : sim_rapid_check_note_lines()) log_line(note);
}

}  // namespace

// Builds the tool warnings afresh from the run's warning lists at each call and changes none of
// them, so the same lines can be counted first and logged afterwards. The language is the one
// ui_english selects at the time of the call.
std::vector<std::string> sim_tool_warning_lines()
{
    std::vector<std::string> lines;
    for (int32_t n : tool_range_warned)
        lines.push_back(ui_english ? "T" + std::to_string(n) + " lies outside the tool table: the tool before it was kept"
                                   : "T" + std::to_string(n) + " は工具テーブルの範囲外: 前の工具のまま");
    for (int32_t n : tool_undefined_warned)
        lines.push_back(ui_english ? "T" + std::to_string(n) + " is not defined in the tool table: it cut and checked nothing"
                                   : "T" + std::to_string(n) + " は工具テーブルに未定義: 切削もチェックもなし");
    for (const std::string& name : tool_undefined_names_warned)
        lines.push_back(ui_english ? "\"" + name + "\" names no tool of the tool table: the call left the spindle empty"
                                   : "\"" + name + "\" は工具テーブルにない工具名: 呼び出しで主軸は空");
    // Zero means that no feed move was made with an empty spindle. A single line number is held,
    // hence the wording "from line".
    if (tool_empty_spindle_feed_line > 0) {
        const std::string at = std::to_string(tool_empty_spindle_feed_line);
        lines.push_back(ui_english ? "T0 (no tool in the spindle) fed from line " + at + ": it cut and checked nothing"
                                   : "T0 (主軸に工具なし) で " + at + " 行目から送り移動: 切削もチェックもなし");
    }
    return lines;
}

namespace {

// "line 9", "lines 9 and 12", "lines 9, 12, 15 and 4 more" (the first few of count lines).
std::string lines_text(const std::vector<int32_t>& lines, int32_t count)
{
    // The empty text lets a caller leave out the brackets around the line list.
    if (lines.empty()) return "";
    std::string list;
    // count is the full number of lines and the vector may hold just the first of them. A result
    // of zero or less means that nothing was left out.
    const int32_t more = count - static_cast<int32_t>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) list += ui_english && i + 1 == lines.size() && more <= 0 ? " and " : ", ";
        list += std::to_string(lines[i]);
    }
    if (!ui_english) return list + " 行目" + (more > 0 ? " ほか " + std::to_string(more) + " 行" : "");
    return (count > 1 ? "lines " : "line ") + list + (more > 0 ? " and " + std::to_string(more) + " more" : "");
}

// A line number of zero or less stands for an unknown line and gives an empty text.
std::string line_text(int32_t line) { return line > 0 ? lines_text({line}, 1) : ""; }

std::string height_text(double z) { return plat_format("%.3f", z); }

}  // namespace

// Turns the stock fit's guesses into notes. The flags and heights come from two records,
// work_fit_top_guess and work_fit_top_lines, and each flag yields its own note, so one fit can
// give several. Nothing is changed here, and with no flag set the list is empty.
std::vector<std::string> sim_stock_note_lines()
{
    const WorkFitTopGuess& g = work_fit_top_guess;
    const WorkFitTopLines& d = work_fit_top_lines;
    std::vector<std::string> lines;
    // The highest cut and the move that showed it: " of line 9".
    const std::string cut_line =
        d.highest_cut_line > 0 ? (ui_english ? " of " : " ") + line_text(d.highest_cut_line) : "";
    const std::string rapid = line_text(d.rapid_line);
    if (g.set) {
        // The distance is taken from the unrounded heights and then printed to three decimals, so
        // it can differ in the last digit from the printed ones: top 10.0006 and cut 0.0004 show
        // as 10.001 and 0.000, but the distance as 10.000.
        const std::string above = height_text(g.top - g.highest_cut), cut = height_text(g.highest_cut),
                          top = height_text(g.top);
        std::string line;
        if (ui_english) {
            line = g.at_zero ? std::string("Fitted stock: top taken at the program's Z0")
                             : std::string("Fitted stock: top taken at Z") + top + " (the program's Z0, lowered under a rapid)";
            line += std::string(", ") + above + " mm above the highest cut (Z" + cut + ")" + cut_line +
                    ": no cut shows where the top is";
            // A top at Z0 was not moved for a rapid, so the rapid is named just for a lowered top,
            // and then if its line is known.
            if (!g.at_zero && !rapid.empty()) line += ", and the rapid of " + rapid + " passes over the stock at Z" + top;
        } else {
            line = g.at_zero ? std::string("最適素材: 上面をプログラムのZ0と仮定")
                             : std::string("最適素材: 上面をZ") + top + "と仮定 (プログラムのZ0を早送りの下へ)";
            line += std::string(", 最も高い切削 (Z") + cut + cut_line + ") の " + above + " mm 上: 上面を示す切削なし";
            if (!g.at_zero && !rapid.empty()) line += "、" + rapid + "の早送りがZ" + top + "で素材の上を通過";
        }
        lines.push_back(line);
    }
    if (d.lowered_set) {
        const std::string top = height_text(d.lowered_top), cut = height_text(d.highest_cut),
                          above = height_text(d.lowered_top - d.highest_cut);
        lines.push_back(ui_english ? "Fitted stock: top lowered to Z" + top + " under the rapid of " + rapid + ", " +
                                         above + " mm above the highest cut (Z" + cut + ")" + cut_line
                                   : "最適素材: 上面を" + rapid + "の早送りの下のZ" + top + "へ, 最も高い切削 (Z" +
                                         cut + cut_line + ") の " + above + " mm 上");
    }
    if (d.crest_set) {
        const std::string cut = height_text(d.highest_cut);
        const bool span = d.crest_from > 0 && d.crest_from != d.highest_cut_line;
        const std::string from_to =
            !span ? line_text(d.highest_cut_line)
                  : ui_english ? "lines " + std::to_string(d.crest_from) + " to " + std::to_string(d.highest_cut_line)
                               : std::to_string(d.crest_from) + "～" + std::to_string(d.highest_cut_line) + " 行目";
        lines.push_back(ui_english ? "Fitted stock: the highest cut (Z" + cut + ") is the crest of the feed path of " +
                                         from_to + ", taken as material: the tool rises over it and comes back down"
                                   : "最適素材: 最も高い切削 (Z" + cut + ") は " + from_to +
                                         "の送り経路の頂点: 上って下りるため素材と仮定");
    }
    if (g.air_set) {
        const std::string air = height_text(g.air_height);
        const std::string which = lines_text(d.air_lines, d.air_line_count);
        lines.push_back(ui_english ? "Fitted stock: the feed moves at Z" + air +
                                         " taken as moves in the air: the program only moves across there and goes down from there" +
                                         (which.empty() ? "" : " (" + which + ")")
                                   : "最適素材: Z" + air + " の送り移動を空中と仮定: その高さでは横移動と下降のみ" +
                                         (which.empty() ? "" : " (" + which + ")"));
    }
    // The opposite decision to the air note above: a rapid running below these feed moves is the
    // reason they count as material.
    if (d.held_set) {
        const std::string held = height_text(d.held_height);
        const std::string which = lines_text(d.held_lines, d.held_line_count);
        const std::string under = line_text(d.held_rapid_line);
        lines.push_back(ui_english ? "Fitted stock: the feed moves at Z" + held + " (" + which +
                                         ") taken as material, not as moves in the air: the rapid of " + under +
                                         " runs below them"
                                   : "最適素材: Z" + held + " の送り移動 (" + which + ") を切削と仮定 (空中ではない): " +
                                         under + "の早送りがその下を通る");
    }
    // The plain note gives the top as highest cut plus margin. It is held back when a guessed or
    // lowered top has been reported, so that the notes do not explain the top twice.
    if (d.plain_set && !g.set && !d.lowered_set) {
        const std::string top = height_text(d.plain_top), cut = height_text(d.highest_cut),
                          above = height_text(d.plain_top - d.highest_cut);
        lines.push_back(ui_english ? "Fitted stock: top taken at Z" + top + ", " + above +
                                         " mm (WORK MARGIN) above the highest cut (Z" + cut + ")" + cut_line
                                   : "最適素材: 上面をZ" + top + "に設定, 最も高い切削 (Z" + cut + cut_line + ") の " +
                                         above + " mm 上 (WORK MARGIN)");
    }
    return lines;
}

std::vector<std::string> sim_base_point_note_lines()
{
    // The note is for a base point that was assumed. Setting it explicitly, even to ARBOR-TOP,
    // silences the note, and so does a machine other than the head type.
    if (tool_base_point != TOOL_BASE_ARBOR_TOP || tool_base_point_given || rotary_type != ROTARY_HEAD) return {};
    // The adjacent literals join into a single note. A comma between them would make separate
    // entries and raise the note count.
    if (ui_english)
        return {"TOOL BASE POINT not set: ARBOR-TOP taken for the HEAD machine, so programmed points are the holder's "
                "top and the tool tip lies its length lower unless the length offset (G43 H) holds that length "
                "(set TOOL BASE POINT=BOTTOM in the settings where the program gives the tool tip)"};
    return {"TOOL BASE POINT 未設定: ヘッド型の機械のため ARBOR-TOP。プログラムの点はホルダ上端で、工具長補正 "
            "(G43 H) が工具長を持たない限り工具先端はその長さだけ下 (プログラムが工具先端を指すときは設定で "
            "TOOL BASE POINT=BOTTOM)"};
}

// The batch counterpart of sim_log_window_run_notes: it needs batch_alarm_logging and a log that
// is already open, and neither opens nor closes it. The window function returns at once in batch
// logging, so the two never both log the same run.
void sim_log_run_notes()
{
    if (!batch_alarm_logging || automation_log == nullptr) return;
    log_entries_and_warnings();
}

std::vector<std::string> sim_rapid_check_note_lines()
{
    std::vector<std::string> lines;
    const std::string between = ui_english ? "; a rapid into material between the lines may pass unmet"
                                           : "。線の間の材料への早送りは見逃すことがある";
    // The reasons are bits tested independently, so one run can give several of these notes.
    if (rapid_by_grid_reasons & RAPID_BY_GRID_STOCK)
        lines.push_back(ui_english ? "Rapid check by the grid's lines: the work's stock is not known (a loaded work, or one "
                                     "a work operation changed)" + between
                                   : "早送りチェックはグリッドの線で判定: ワークの素材形状が不明 (読み込んだワーク、"
                                     "またはワーク操作で変えたワーク)" + between);
    if (rapid_by_grid_reasons & RAPID_BY_GRID_TURNING)
        lines.push_back(ui_english ? "Rapid check by the grid's lines on the turning part" + between
                                   : "早送りチェックは旋削部品でグリッドの線で判定" + between);
    // The tool list must hold something as well, since this note names the tools, as in "T3, T7".
    if ((rapid_by_grid_reasons & RAPID_BY_GRID_SHAPE) && !rapid_by_grid_tools.empty()) {
        std::string tools;
        for (size_t i = 0; i < rapid_by_grid_tools.size(); ++i)
            tools += (i > 0 ? ", T" : "T") + std::to_string(rapid_by_grid_tools[i]);
        lines.push_back(ui_english ? "Rapid check by the grid's lines for " + tools +
                                         ": the tool's shape is not followed exactly" + between
                                   : "早送りチェックは " + tools + " でグリッドの線で判定: 工具形状を厳密に追わない" +
                                         between);
    }
    return lines;
}

int32_t sim_run_note_count()
{
    // Negative counters count as zero, so they cannot cancel other notes.
    int32_t n = nc_alarm_count > 0 ? nc_alarm_count : 0;
    n += static_cast<int32_t>(nc_codes_not_read.size()) + (nc_codes_not_read_more > 0 ? nc_codes_not_read_more : 0);
    // Takes the full number of interference entries, including those without a text of their own,
    // so the total can exceed the number of log lines.
    n += interference_entry_count > 0 ? interference_entry_count : 0;
    n += static_cast<int32_t>(sim_tool_warning_lines().size());
    n += static_cast<int32_t>(sim_stock_note_lines().size());
    n += static_cast<int32_t>(sim_base_point_note_lines().size());
    n += static_cast<int32_t>(sim_rapid_check_note_lines().size());
    return n;
}

// Logs the notes of a windowed run and returns a text to append to the run's message. It starts
// with a line break and gives the count and the log's path, or is empty when there is nothing to
// tell.
std::string sim_log_window_run_notes()
{
    // Only a run shown in a window: without one the summary and standard error tell the notes.
    if (batch_alarm_logging || run_window_hooks.set_menus_for_run == nullptr) return "";
    // Counted before the log is opened, so a run without notes leaves the log alone.
    const int32_t count = sim_run_note_count();
    if (count <= 0) return "";
    // Remembers whether the log was open on entry: such a log stays open for its user, and one
    // opened here is closed again below.
    const bool was_open = automation_log != nullptr;
    macro_open_log();
    // If the log cannot be opened, the user still learns how many notes there were and which path
    // failed.
    if (automation_log == nullptr) {
        return ui_english ? "\n" + std::to_string(count) + " notes, which the log " + macro_log_path() + " could not take"
                          : "\nメモ " + std::to_string(count) + " 件 (ログ " + macro_log_path() + " に書けません)";
    }
    if (was_open) std::fputc('\n', automation_log);
    // The lines of a batch run: the program, its alarms and codes not read, what it went past.
    macro_write_log_line(nc_file_path);
    macro_log_interpreter_notes(nc_file_path, 1);
    log_entries_and_warnings();
    std::fputc('\n', automation_log);
    if (!was_open) macro_close_log();
    std::error_code ec;
    // The error code overload reports a failure through ec instead of throwing. The path is then
    // not usable, so the next line falls back to the name as macro_log_path gives it.
    std::string path = std::filesystem::absolute(macro_log_path(), ec).lexically_normal().string();
    if (ec) path = macro_log_path();
    return ui_english ? "\n" + std::to_string(count) + (count == 1 ? " note" : " notes") + " listed in " + path
                      : "\nメモ " + std::to_string(count) + " 件: " + path;
}
