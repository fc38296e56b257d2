// The paint and pen commands of the main window: paint the whole work (32789), strip its paint
// (32790), strip pen colours (32820, dialog 219, or in silent mode the pen code of lparam, 16 = all
// pens) and load a vice STL model (32904). The base shape (32851) and the difference painting (32893)
// have their own files. Paint and strip paint do nothing without a work; stripping pens needs a work
// and a pen code of 1-16, and says so otherwise (a log line in unattended runs).
//
// UI thread only. The vice command reads the vice mesh; nothing else is allocated.
#pragma once

#include <cstdint>

constexpr int32_t APP_CMD_PAINT_WORK = 32789;
constexpr int32_t APP_CMD_REMOVE_PAINT = 32790;
constexpr int32_t APP_CMD_REMOVE_PEN_COLOURS = 32820;
constexpr int32_t APP_CMD_VICE_STL = 32904;

// Runs one of the four commands; returns 0 (also for ids it does not know).
int32_t app_work_paint_command(int32_t id, intptr_t lparam);

// Paint all (paint 1) or strip the paint (paint 0): 1 when done, 0 without a work.
int32_t app_paint_work(int32_t paint);
// Strips the pen code pen (1-15) or every pen code (16): 1 when done, negative (told) without a
// work or for any other code.
int32_t app_strip_pen_code(intptr_t pen);
