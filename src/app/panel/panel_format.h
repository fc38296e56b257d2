// Texts of the information panel's value cells: lengths by the controller's unit divisor, the
// radius cells of the measurement, the work pitch and the reader plug-in's move line. A tab before
// a text centres it in its cell, two tabs align it to the right. Pure functions without any
// toolkit; any thread; each returns a new string (the number is formatted into a local buffer).
#pragma once

#include <cstdint>
#include <string>

// Radii of this size or more are shown as a plane ("*PLANE*") or a line ("*LINE*").
constexpr double PANEL_RADIUS_LIMIT = 10000.0;

// A length by the unit divisor: 1000 "\t\t%9.3f", 100 "\t\t%8.2f", any other "\t\t%10.4f".
std::string panel_format_length(int32_t divisor, double value);
// The same with "*" in front when `locked` is nonzero (a point coordinate of a locked axis).
std::string panel_format_point(int32_t divisor, double value, int32_t locked);
// The cylindrical-interpolation cells: "\t\t%9.2f" with divisor 100, otherwise the length format.
std::string panel_format_cylinder(int32_t divisor, double value);
// 2-D radius: "\t*PLANE*" from PANEL_RADIUS_LIMIT on (either sign), else the length format.
std::string panel_format_plane_radius(int32_t divisor, double value);
// 3-D radius: "\t*LINE*" from PANEL_RADIUS_LIMIT on, "\t-" when exactly 0, else the length format.
std::string panel_format_line_radius(int32_t divisor, double value);
// The work row's pitch cell: "\tPitch:%5.3f\t" in English, "\t精度:%5.3f\t" in Japanese.
std::string panel_format_pitch(double pitch, int32_t english);
// The block line of a reader plug-in's move: kind 0 RAPID, 1 LINE, 2 ARC(CW), 3 ARC(CCW), others
// OTHER, with the end point and the feed; with_ijk adds the tool axis to kinds 0 and 1.
std::string panel_format_reader_move(int32_t kind, const double end[3], double feed, int32_t with_ijk,
                                     const double ijk[3]);
// The block line of a picked path point of the reader plug-in (kind and point, no feed).
std::string panel_format_picked_move(int32_t kind, const double point[3]);
