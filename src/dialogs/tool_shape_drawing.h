// Tool pictures of the tool display: one tool of the magazine drawn as a line drawing on black into a
// rectangle (its outline by tool type, its shank from the length record, its holder as grey blocks,
// a cross at its control point, its diameter, length and magazine number). The same routine draws
// the large picture of the current tool and the small picture of each ring cell; the outline comes
// from the tool's own profile values (tool_profile_values), so no tool has to be made current.
//
// UI thread only (or any thread that owns the QPainter and its device). Pure geometry: point lists
// live in fixed arrays on the stack, nothing is allocated by the drawing itself.
#pragma once

#include <QPainter>
#include <QPen>
#include <QRgb>
#include <QStaticText>
#include <QFont>
#include <QPoint>
#include <QRect>

#include <cstdint>

#include "definitions/tool_profile_values.h"
#include "definitions/tools.h"

// Longest point list of a generator: a radius mill's full circle of 41 points.
constexpr int32_t TOOL_ARC_POINT_MAX = 41;

// A generated point list: integer offsets from the tip, already multiplied by the scale and rounded
// (x to the right of the axis, y upward).
struct ToolArcPoints {
    int32_t count = 0;
    QPoint points[TOOL_ARC_POINT_MAX];
};

// A cosmetic pen of one colour and style, made once and kept (pens are shared, not copied, so that
// drawing allocates none).
const QPen& dlg_cached_pen(QRgb rgb, Qt::PenStyle style = Qt::SolidLine);

// A short UTF-8 text (at most 63 bytes) laid out in font once and kept for later repaints.
const QStaticText& dlg_cached_text(const QFont& font, const char* text);

// The corner arc: angles from a to b in k equal steps, point (sin t x R + centre radius,
// centre height - cos t x R). A radius mill (RADIUS) draws the whole circle (41 points), a T_THROW its
// lower arc, an OVAL the part of its corner arc after the oval, the others the arc from the bottom
// angle to 90 degrees less the side angle. No points for a zero corner radius of an OVAL or an empty
// angle range. Equal consecutive points are dropped.
void dlg_tool_corner_arc_points(int32_t type, const ToolEntry& tool, const ToolProfileValues& v, double scale,
                                ToolArcPoints& out);
// The concave quarter circle of a negative corner radius (11 points); none otherwise.
void dlg_tool_quarter_arc_points(double corner_radius, const ToolProfileValues& v, double scale,
                                 ToolArcPoints& out);
// An oval mill's oval arc of B radius b (horizontal) and A radius c (vertical), 11 points from the tip.
void dlg_oval_tool_arc_points(double diameter, double b, double c, const ToolProfileValues& v, double scale,
                              ToolArcPoints& out);
// A T_THROW's upper corner arc of radius u (11 points ending at the top); none for u <= 0.
void dlg_tool_upper_arc_points(double u, double thickness, const ToolProfileValues& v, double scale,
                               ToolArcPoints& out);

// Draws a point list from origin (x added, y subtracted): a move to the first point and lines
// through the rest. dlg_draw_polyline_reversed mirrors it on the left of the axis and runs from the
// last point back to the first.
void dlg_draw_polyline(QPainter& painter, QPoint origin, const ToolArcPoints& list);
void dlg_draw_polyline_reversed(QPainter& painter, QPoint origin, const ToolArcPoints& list);

// The picture's extent in mm (V the width, H the height) for tool_picture_mode; both 0 when the tool
// gives no extent to draw.
void dlg_tool_picture_extent(const ToolEntry& tool, const ToolLengthEntry& lengths, const HolderProfile& holder,
                             const ToolProfileValues& v, double& width, double& height);

// Draws magazine entry `magazine` into rect of painter: tool, lengths and holder are copies of its
// records, v its profile values, control_point_height the height of its control point above the tip
// (mm) and pen_number its PEN (0-15). Nothing is drawn in silent mode, for an undefined tool, for an
// extent of 0 or less, or for a rectangle of 10 pixels or less on a side. The painter is left without
// clipping and brush, its pen at the last colour drawn.
void dlg_draw_tool_shape(QPainter& painter, const QRect& rect, int32_t magazine, const ToolEntry& tool,
                         const ToolLengthEntry& lengths, const HolderProfile& holder, const ToolProfileValues& v,
                         double control_point_height, int32_t pen_number);
