// Alarm log (see alarm_log.h).
#include "nc/alarm_log.h"

#include "definitions/controller.h"
#include "run/modal_state.h"
#include "platform/platform.h"
#include "run/command_line_flags.h"
#include "platform/shell_files.h"
#include "platform/shell_open.h"

FILE* nc_alarm_log = nullptr;

void nc_write_radius_offset_alarm(double radius, int32_t line_number, const char* line)
{
    if (radius_offset_log_mode > 0 && !nc_alarm_log) {
        nc_alarm_log = app_open_file(NC_ALARM_LOG_NAME, "w");
        if (nc_alarm_log) std::fputs("<<< ALARM INFORMATION >>>\n--------------", nc_alarm_log);
    }
    // Null here means logging is off or the open failed; the alarm flag is still raised.
    if (nc_alarm_log) {
        std::fprintf(nc_alarm_log, "\nINTERFERENCE IN RADIUS(%.3f) OFFSET\n", radius);
        std::fprintf(nc_alarm_log, "%d:%s", line_number, line ? line : "");
    }
    radius_offset_alarm = 1;
}

void nc_discard_alarm_log()
{
    if (nc_alarm_log) std::fclose(nc_alarm_log);
    // Lets the next alarm open the log again, whose "w" mode then overwrites the old entries.
    nc_alarm_log = nullptr;
}

void nc_close_alarm_log()
{
    radius_offset_alarm = 0;
    // With no open log, a file left from earlier is not shown.
    if (!nc_alarm_log) return;
    // Closing flushes the entries before the shell opens the file.
    nc_discard_alarm_log();
    if (!silent_mode && radius_offset_log_mode == 2) plat_shell_open(NC_ALARM_LOG_NAME);
}
