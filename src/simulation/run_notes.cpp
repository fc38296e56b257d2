// The run's notes for the summary and the batch log (see run_notes.h).
#include "simulation/run_notes.h"

#include <cstdio>

#include "definitions/tool_table.h"
#include "nc/program_file.h"
#include "platform/shell_values.h"
#include "simulation/alarm_messages.h"
#include "simulation/automation_log.h"
#include "simulation/interference_log.h"
#include "simulation/run_control.h"

namespace {

void log_line(const std::string& text)
{
    std::fputc('\n', automation_log);
    macro_write_log_line((std::string(nc_file_path) + " - " + text).c_str());
}

}  // namespace

std::vector<std::string> sim_tool_warning_lines()
{
    std::vector<std::string> lines;
    for (int32_t n : tool_range_warned)
        lines.push_back(ui_english ? "T" + std::to_string(n) + " lies outside the tool table: the tool before it was kept"
                                   : "T" + std::to_string(n) + " は工具テーブルの範囲外: 前の工具のまま");
    for (int32_t n : tool_undefined_warned)
        lines.push_back(ui_english ? "T" + std::to_string(n) + " is not defined in the tool table: it cut and checked nothing"
                                   : "T" + std::to_string(n) + " は工具テーブルに未定義: 切削もチェックもなし");
    return lines;
}

void sim_log_run_notes()
{
    if (!batch_alarm_logging || automation_log == nullptr) return;
    for (const std::string& entry : interference_entry_lines) log_line(entry);
    const int32_t more = interference_entry_count - static_cast<int32_t>(interference_entry_lines.size());
    if (more > 0)
        log_line(ui_english ? "and " + std::to_string(more) + " more interference entries"
                            : "ほか " + std::to_string(more) + " 件の干渉");
    for (const std::string& warning : sim_tool_warning_lines()) log_line(warning);
}
