#include "nc/tooltable_nc.h"

int32_t tool_from_comment = 0;
int32_t keep_comment_tool = 0;
AxisPosition move_end = {{0.0, 0.0, 0.0, 0.0, 0.0}};
int32_t nc_control_point_offset_calls = 0;
int32_t nc_tilted_tool_offset_calls = 0;

void nc_reset_tooltable_state() {
    tool_from_comment = 0;
    keep_comment_tool = 0;
    move_end = AxisPosition{{0.0, 0.0, 0.0, 0.0, 0.0}};
    nc_control_point_offset_calls = 0;
    nc_tilted_tool_offset_calls = 0;
}
