// RGBA colour tables that the view draws with, converted from the applied colour set of
// definitions/colour_sets.h (0x00BBGGRR values), and the applying of the working set: each changed
// colour is copied into the applied set, converted with the alpha of its group, and the rebuild
// flags of the lists that draw with it are raised.
//
// A colour change raises its lists' flags whether or not their display is on: a hidden list is
// rebuilt when it is shown again (the frame renderer defers the rebuild of a hidden list), so a list
// never shows a colour older than the applied one.
//
// Threads: UI thread only (the colour dialog, dropped colour files, start-up). Allocates nothing.
#pragma once

#include <cstdint>

#include "definitions/colours.h"

struct RgbaColour {
  float r, g, b, a;
};

extern RgbaColour work_rgba;
extern RgbaColour pen_rgbas[15];  // pens 1 to 15
extern RgbaColour paint_rgba;
extern RgbaColour base_shape_rgba;
extern RgbaColour top_path_rgba;
extern RgbaColour cut_path_rgba;
extern RgbaColour construction_rgba;
extern RgbaColour tool_top_rgba;
extern RgbaColour tool_side_rgba;
extern RgbaColour arbor_rgba;
extern RgbaColour head_rgba;
extern RgbaColour head_axis_rgba;   // HEAD(X), HEAD(Y), HEAD(Z) parts
extern RgbaColour head_axes_rgba;   // HEAD(XY), HEAD(YZ), HEAD(ZX) parts
extern RgbaColour head1_rgba;
extern RgbaColour head2_rgba;
extern RgbaColour table_rgba;
extern RgbaColour table_axis_rgba;  // TABLE(X), TABLE(Y), TABLE(Z) parts
extern RgbaColour table1_rgba;
extern RgbaColour table2_rgba;
extern RgbaColour vice_rgba;
extern RgbaColour basic_model_rgba;
// Clear colour of the view; alpha always 1.
extern RgbaColour background_rgba;

// r = red byte / 255, g = green byte / 255, b = blue byte / 255 of 0x00BBGGRR, a = alpha.
void view_colour_to_rgba(int32_t colour, float alpha, RgbaColour& out);
// The RGBA table of a colour slot and the alpha of its group; null for the tool display's text
// colours, which have no table.
RgbaColour* view_colour_table_of(int32_t slot);
float view_colour_alpha_of(int32_t slot);
// Converts every applied colour into its table (start-up, and after an alpha changed).
void view_convert_applied_colours();
// The tables of one alpha group, converted from the applied colours with the group's alpha (after
// that alpha changed): the work colour, pens 1-15 and the paint colour with work_alpha; the tool
// top, side and arbor with tool_alpha; every machine part with machine_alpha.
void view_convert_pen_sets();
void view_convert_tool_colours();
void view_convert_machine_colours();
// Applies the working colour set: copies and converts every changed colour and raises the rebuild
// flags of what draws with it. An unchanged set changes nothing and raises nothing. The caller
// repaints the view afterwards; nothing is rebuilt here.
void view_apply_colour_settings();

// Converts the applied set into the tables (part of view_reset_state).
void view_reset_colour_tables();
