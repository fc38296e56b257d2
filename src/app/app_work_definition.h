// The work definition commands of the main window: a new stock from the definition dialogs — a
// block between two corner points (32787), a block placed per axis around the active work origin
// (32911), a cylinder or pipe (32896). Each runs its dialog through app_dialog_runner (templates
// 148, 286, 278), then throws the old work away and builds the new one with the pitch of the
// definition (an automatic pitch chosen for the stock being defined). A pitch of 0 or less is refused before anything changes. UI thread only; allocates
// the new work.
#pragma once

#include <cstdint>

constexpr int32_t APP_CMD_DEFINE_WORK_TWO_POINTS = 32787;
constexpr int32_t APP_CMD_DEFINE_WORK_BY_ORIGIN = 32911;
constexpr int32_t APP_CMD_DEFINE_CYLINDER_WORK = 32896;

// Runs one of the three commands; returns 0 (also for ids it does not know).
int32_t app_work_definition_command(int32_t id);

// The block of the by-origin definition: per axis, side code -1 puts the origin on the lower side,
// 0 in the middle and 1 on the upper side of the size; the margins widen the block outwards.
// The origin is the active work offset (external offset plus the selected entry).
void app_block_by_origin(double box[6]);
// The cylinder's start point and length: a negative length moves the base point back along the
// axis by that length and the cylinder runs forward from there.
void app_cylinder_start(double start[3], double* length);
// The box around the cylinder of the settings (its length along the axis, its outer diameter
// across): the stock an automatic pitch is chosen for.
void app_cylinder_box(double box[6]);
