// The work transform commands of the main window: rotate the work (32826), move it (32827), offset
// its surface (32788), cut it to a coordinate box (32906), and delete it or mark it ignored (32905).
// Each opens its dialog through app_dialog_runner (templates 280, 224, 201, 216, 281), changes the
// current work through the work-editing services and has the view rebuild what it shows. Rotate and
// move skip their dialog in silent mode and offset skips it for an lparam above 0: the stored values
// (work_rotation_axis, work_rotation_angle, work_move_shift, work_offset_distance and direction) are
// used then. Only the XYZ cut keeps an undo level.
//
// UI thread only. The offset allocates the grown work (the old one is freed when it succeeded).
#pragma once

#include <cstdint>

constexpr int32_t APP_CMD_ROTATE_WORK = 32826;
constexpr int32_t APP_CMD_MOVE_WORK = 32827;
constexpr int32_t APP_CMD_OFFSET_WORK = 32788;
constexpr int32_t APP_CMD_XYZ_CUT = 32906;
constexpr int32_t APP_CMD_DELETE_WORK = 32905;

// Runs one of the five commands; returns 0 (also for ids it does not know).
int32_t app_work_transform_command(int32_t id, intptr_t lparam);

// The bodies, also run by the automation with its stored values (ask 0: no dialog). 1 when the work
// changed, 0 when nothing was to be done (dialog cancelled, zero shift or distance), negative when it
// could not be done (no work, values that are not numbers, no memory); every failure is told through
// the message sink (a log line in unattended runs).
int32_t app_rotate_work(int32_t ask);
int32_t app_move_work(int32_t ask);
int32_t app_offset_work(int32_t ask);
