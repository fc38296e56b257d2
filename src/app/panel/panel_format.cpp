// Texts of the information panel's value cells (see panel_format.h).
#include "app/panel/panel_format.h"

#include <cmath>
#include <cstdio>

#include "platform/text_format.h"

namespace {

// Turns numbers into the texts of the panel's cells and block line. The unit divisor selects the
// decimals, and the special cells fall back on the common length format when their own case does
// not apply. Leading tabs are layout marks that draw_parts later splits on.
const char* length_format(int32_t divisor) {
  if (divisor == 1000) return "\t\t%9.3f";
  if (divisor == 100) return "\t\t%8.2f";
  return "\t\t%10.4f";
}

// The format must take exactly one double.
std::string with_format(const char* format, double value) { return plat_format(format, value); }

}  // namespace

std::string panel_format_length(int32_t divisor, double value) { return with_format(length_format(divisor), value); }

std::string panel_format_point(int32_t divisor, double value, int32_t locked) {
  std::string text = panel_format_length(divisor, value);
  // The star goes before the tabs, so it lands in the left part while the number stays
  // right-aligned: "*\t\t   12.500".
  return locked ? "*" + text : text;
}

std::string panel_format_cylinder(int32_t divisor, double value) {
  // Divisor 100 keeps two decimals but gets a field one character wider than the length format.
  return divisor == 100 ? with_format("\t\t%9.2f", value) : panel_format_length(divisor, value);
}

std::string panel_format_plane_radius(int32_t divisor, double value) {
  // The absolute value makes -10000 a plane too; 9999.9 is still printed as a number.
  if (std::fabs(value) >= PANEL_RADIUS_LIMIT) return "\t*PLANE*";
  return panel_format_length(divisor, value);
}

std::string panel_format_line_radius(int32_t divisor, double value) {
  if (std::fabs(value) >= PANEL_RADIUS_LIMIT) return "\t*LINE*";
  // Only an exact zero gives the dash; 0.0001 with divisor 1000 prints as 0.000.
  if (value == 0.0) return "\t-";
  return panel_format_length(divisor, value);
}

std::string panel_format_pitch(double pitch, int32_t english) {
  return with_format(english ? "\tPitch:%5.3f\t" : "\t精度:%5.3f\t", pitch);
}

std::string panel_format_reader_move(int32_t kind, const double end[3], double feed, int32_t with_ijk,
                                     const double ijk[3]) {
  // Only kinds 0 and 1 read ijk; arcs with with_ijk set use the plain form below.
  if (with_ijk && kind == 0)
    return plat_format("RAPID:%9.3f,%9.3f,%9.3f IJK:%.3f,%.3f,%.3f", end[0], end[1], end[2], ijk[0], ijk[1], ijk[2]);
  if (with_ijk && kind == 1)
    return plat_format("LINE:%9.3f,%9.3f,%9.3f IJK:%.3f,%.3f,%.3f FEED=%9.3f", end[0], end[1], end[2], ijk[0], ijk[1],
                       ijk[2], feed);
  if (kind == 0) return plat_format("RAPID:%9.3f,%9.3f,%9.3f", end[0], end[1], end[2]);
  const char* name = kind == 1 ? "LINE" : kind == 2 ? "ARC(CW)" : kind == 3 ? "ARC(CCW)" : "OTHER";
  return plat_format("%s:%9.3f,%9.3f,%9.3f , FEED=%9.3f", name, end[0], end[1], end[2], feed);
}

std::string panel_format_picked_move(int32_t kind, const double point[3]) {
  // Names are padded to nine characters so that the coordinates start in the same column for each
  // kind.
  const char* name = kind == 0   ? "RAPID    "
                     : kind == 1 ? "LINE     "
                     : kind == 2 ? "ARC(CW)  "
                     : kind == 3 ? "ARC(CCW) "
                                 : "OTHER    ";
  return plat_format("%s%9.3f,%9.3f,%9.3f", name, point[0], point[1], point[2]);
}
