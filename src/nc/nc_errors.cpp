// Error codes, messages and the alarm list of the NC interpreter (see nc_errors.h).
#include "nc/nc_errors.h"

#include <cstdio>

#include "platform/shell_files.h"
#include "platform/shell_values.h"
#include "nc/program_file.h"
#include "run/program_index.h"

int32_t nc_error_code = 0;
int32_t nc_line_too_long_as_read = 0;
std::vector<std::string> nc_alarm_lines;
int32_t nc_alarm_count = 0;
int32_t inch_blocks_seen = 0;
int32_t inch_first_line = 0;

// Each case formats from globals left by the code that raised the error (nc_line_number,
// error_column, invalid_character, goto_line_number), so the message has to be built before
// anything changes them. snprintf cuts a text that would exceed the buffer.
std::string nc_error_message(int32_t code, int32_t english)
{
    if (english < 0) english = ui_english;
    char text[160];
    switch (code) {
    case NC_ERROR_LINE_TOO_LONG:
        // The limits quoted differ by one: NC_LINE_TEXT_MAX - 1 characters for a line as read,
        // NC_LINE_TEXT_MAX for a line after replacement.
        if (nc_line_too_long_as_read) {
            std::snprintf(text, sizeof text,
                          english ? "Line %d is too long (more than %d characters)!"
                                     : "%d行目 - 行が長すぎます(%d文字を超えます)!",
                          nc_line_number, NC_LINE_TEXT_MAX - 1);
            return text;
        }
        std::snprintf(text, sizeof text,
                      english ? "Line %d is too long after replacement (more than %d characters)!"
                                 : "%d行目 - 置換後の行が長すぎます(%d文字を超えます)!",
                      nc_line_number, NC_LINE_TEXT_MAX);
        return text;
    case NC_ERROR_NUMBER_RANGE:
        std::snprintf(text, sizeof text,
                      english ? "%d\"%c\" - Number out of range!" : "%d文字目\"%c\" - 数値が範囲外です!", error_column,
                      invalid_character);
        return text;
    case NC_ERROR_GOTO_TARGET:
        std::snprintf(text, sizeof text,
                      english ? "GOTO of line %d - Target %s not found after it!"
                              : "%d行目のGOTO - 以降に飛び先%sがありません!",
                      goto_line_number, goto_target_label);
        return text;
    default:
        return "";
    }
}

void nc_alarm(const char* text_en, const char* text_ja)
{
    // Counting comes before the limit check, so after 250 alarms the count is 250 while the list
    // stops at 200 lines.
    ++nc_alarm_count;
    if (int32_t(nc_alarm_lines.size()) >= NC_ALARM_MAX) return;
    char head[32];
    std::snprintf(head, sizeof head, "line %d: ", executed_line_number);
    // The language is settled when the alarm is recorded; a later change of ui_english leaves the
    // kept lines as they are.
    nc_alarm_lines.push_back(std::string(head) + (ui_english ? text_en : text_ja));
}

void nc_reset_errors()
{
    nc_error_code = 0;
    nc_line_too_long_as_read = 0;
    nc_alarm_lines.clear();
    nc_alarm_count = 0;
    inch_blocks_seen = 0;
    inch_first_line = 0;
}
