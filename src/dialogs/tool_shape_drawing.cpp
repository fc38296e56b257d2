// Tool pictures of the tool display (see tool_shape_drawing.h).
#include "dialogs/tool_shape_drawing.h"

#include <QColor>
#include <QPen>
#include <QString>
#include <QStaticText>
#include <QFont>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "dialogs/tool_display_layout.h"
#include "run/modal_state.h"
#include "run/command_line_flags.h"
#include "run/run_state.h"
#include "definitions/tool_profile_values.h"
#include "definitions/tools.h"

namespace {

// Radians per degree, pi / 180: the angles in the tool and segment records are in degrees.
constexpr double kDeg = 0.0174532925199433;
constexpr double kPi = 3.14159265358979323846;

// A tool length in pixels: scaled, +0.5 and truncated toward zero.
int to_pixels(double mm, double scale) { return static_cast<int>(mm * scale + 0.5); }

// Keeps the argument of asin in its domain, as rounding can push a ratio just past 1 and asin
// would then return NaN.
double clamp_unit(double q) {
    if (!(q >= -1.0)) return -1.0;  // NaN too
    return q > 1.0 ? 1.0 : q;
}

// Points that fall on the same pixel as the one before are left out, so a small picture gets a
// shorter list and count can be less than the number of steps. A full list ignores further points.
void add_point(ToolArcPoints& out, double r, double z, double scale) {
    if (out.count >= TOOL_ARC_POINT_MAX) return;
    const QPoint p(to_pixels(r, scale), to_pixels(z, scale));
    if (out.count > 0 && out.points[out.count - 1] == p) return;
    out.points[out.count++] = p;
}

QRgb rgb_of(int32_t bgr) { return qRgb(cfg_colour_red(bgr), cfg_colour_green(bgr), cfg_colour_blue(bgr)); }

// The stock pens and brushes of the pictures.
const QPen& white_pen() { return dlg_cached_pen(qRgb(255, 255, 255)); }
const QPen& grey_pen() { return dlg_cached_pen(qRgb(127, 127, 127)); }
const QPen& dotted_grey_pen() { return dlg_cached_pen(qRgb(127, 127, 127), Qt::DotLine); }
const QPen& light_grey_pen() { return dlg_cached_pen(qRgb(191, 191, 191)); }
const QColor kGreyBrush(128, 128, 128);

// Longest outline of one side: the bottom, a radius mill's circle and the T-throw's two arcs with the
// lines between them stay well below this.
constexpr int32_t OUTLINE_POINT_MAX = 128;

// One side of a picture as pixel offsets from the tip (x to the right, y upward), each point reached
// by a line or by a move, with the pen of the line that reaches it.
enum OutlinePen : int8_t { PEN_BASE = 0, PEN_DOTTED = 1 };
// The three arrays run in parallel: entry i tells how point i is reached from point i - 1. Set
// scale before adding points. The points are already pixels, while r and z keep the end in mm so
// that build_shank can go on from the end of the outline.
struct Outline {
    int32_t count = 0;
    QPoint points[OUTLINE_POINT_MAX];
    bool moved[OUTLINE_POINT_MAX];
    int8_t pen[OUTLINE_POINT_MAX];
    double scale = 1.0;
    double r = 0.0, z = 0.0;  // the last point in mm

    void push(QPoint p, bool move, int8_t pen_kind) {
        if (count >= OUTLINE_POINT_MAX) return;
        points[count] = p;
        moved[count] = move;
        pen[count] = pen_kind;
        ++count;
    }
    void start(double rr, double zz) {
        r = rr;
        z = zz;
        push(QPoint(to_pixels(rr, scale), to_pixels(zz, scale)), true, PEN_BASE);
    }
    void line(double rr, double zz, int8_t pen_kind = PEN_BASE) {
        r = rr;
        z = zz;
        push(QPoint(to_pixels(rr, scale), to_pixels(zz, scale)), false, pen_kind);
    }
    void move(double rr, double zz) {
        r = rr;
        z = zz;
        push(QPoint(to_pixels(rr, scale), to_pixels(zz, scale)), true, PEN_BASE);
    }
    // Generated points: a move to the first (it meets the current point) and lines through the rest.
    void arc(const ToolArcPoints& list) {
        // These points come in pixels, so r and z stay as they were. After an arc the caller must
        // add a line or a move, or set r and z itself, or the next part starts from an old
        // position.
        for (int32_t i = 0; i < list.count; ++i) push(list.points[i], i == 0, PEN_BASE);
    }
};

// Screen y grows downward, hence the minus. With the origin at (100, 200), the offset (10, 20)
// becomes (110, 180) on side 1 and (90, 180) on side -1.
QPoint at(QPoint origin, QPoint offset, int side) {
    return QPoint(origin.x() + side * offset.x(), origin.y() - offset.y());
}

// Draws an outline on the right (side 1, first to last) or mirrored on the left (side -1, last to
// first, so that it runs back toward the tip).
void draw_outline(QPainter& painter, QPoint origin, const Outline& o, int side, const QPen& base) {
    if (o.count == 0) return;
    const QPen& dotted = dotted_grey_pen();
    // Matches no pen kind, so the first line drawn sets its pen; after that the pen changes only
    // when the kind does.
    int8_t current = -1;
    auto use = [&](int8_t kind) {
        if (kind == current) return;
        painter.setPen(kind == PEN_DOTTED ? dotted : base);
        current = kind;
    };
    if (side > 0) {
        for (int32_t i = 1; i < o.count; ++i) {
            if (o.moved[i]) continue;
            use(o.pen[i]);
            painter.drawLine(at(origin, o.points[i - 1], 1), at(origin, o.points[i], 1));
        }
    } else {
        // Backward too, the line between i - 1 and i is described by entry i, so the flags are
        // read at the upper index in both directions.
        for (int32_t i = o.count - 1; i >= 1; --i) {
            if (o.moved[i]) continue;
            use(o.pen[i]);
            painter.drawLine(at(origin, o.points[i], -1), at(origin, o.points[i - 1], -1));
        }
    }
}

// The right outline of every type but the custom profile, from the tip to the top of the flank.
void build_outline(const ToolEntry& t, const ToolProfileValues& v, double s, Outline& o) {
    const int32_t type = t.type;
    // The start point differs by type: RADIUS begins on the axis at corner_height, VERTICAL beside
    // the axis, vertical_value inside the corner start radius, and the others at the tip.
    if (type == RADIUS) o.start(0.0, t.corner_height);
    else if (type == VERTICAL) o.start(v.tool_corner_start_radius - t.vertical_value, 0.0);
    else o.start(0.0, 0.0);

    // Bottom.
    if (type == T_THROW) {
        o.line(v.tool_corner_centre_radius, 0.0);
    } else if (type == RADIUS) {
        o.line(t.corner_offset, t.corner_height);
    } else if (type != OVAL && v.tool_corner_start_radius > 0.0) {
        // The bottom is flat out to tool_bottom_flat_radius and sloped from there: a flat radius
        // of 2, a start radius of 5 and a slope of 0.1 end at a height of 0.3. Without a flat part
        // the slope begins at the axis.
        if (v.tool_bottom_flat_radius > 0.0) o.line(v.tool_bottom_flat_radius, 0.0);
        o.line(v.tool_corner_start_radius,
               v.tool_bottom_slope * (v.tool_corner_start_radius - v.tool_bottom_flat_radius));
    }

    ToolArcPoints arc;
    if (type == OVAL) {
        dlg_oval_tool_arc_points(t.diameter, t.corner_offset, t.corner_height, v, s, arc);
        o.arc(arc);
        // Closes the gap that pixel rounding may leave after the arc and brings r and z up to
        // date.
        o.line(v.tool_corner_start_radius, v.tool_oval_end_height);
        if (t.corner_offset > t.diameter / 2.0f) {
            dlg_tool_corner_arc_points(OVAL, t, v, s, arc);
            if (arc.count > 0) {
                o.arc(arc);
                o.line(v.tool_corner_end_radius, v.tool_corner_centre_height);
            }
        }
    } else if (v.tool_corner_end_radius > 0.0 && v.tool_corner_end_radius > v.tool_corner_start_radius) {
        // Corner.
        if (t.corner_radius > 0.0f && v.tool_corner_radius > 0.0) {
            dlg_tool_corner_arc_points(type, t, v, s, arc);
            o.arc(arc);
            if (type == T_THROW) {
                o.line(v.lower_arc_end[0], v.lower_arc_end[1]);
            } else if (type == RADIUS) {
                // The whole circle ends where it began; the side goes on from its outer point.
                o.move(v.tool_corner_centre_radius + v.tool_corner_radius, v.tool_corner_centre_height);
            } else {
                const double R = v.tool_corner_radius;
                // q is the sine of the angle at which the corner arc ends, measured from straight
                // down, so the end lies R * cos below the centre. With R = 5, a centre radius of 3
                // and an end radius of 7, q is 0.8 and the end lies 3 below the centre height. The
                // clamp keeps the root real.
                const double q = std::clamp((v.tool_corner_end_radius - v.tool_corner_centre_radius) / R, 0.0, 1.0);
                o.line(v.tool_corner_end_radius, v.tool_corner_centre_height - R * std::sqrt(1.0 - q * q));
            }
        } else {
            // A negative corner radius gives a hollow quarter arc: up to c below the centre
            // height, round the arc, then out to the end radius. With a radius of zero c is 0 and
            // the arc list is empty, which leaves a square step.
            const double c = std::fabs(static_cast<double>(t.corner_radius));
            o.line(v.tool_corner_start_radius, v.tool_corner_centre_height - c);
            dlg_tool_quarter_arc_points(t.corner_radius, v, s, arc);
            o.arc(arc);
            o.line(v.tool_corner_end_radius, v.tool_corner_centre_height);
        }
    }

    if (type == T_THROW) {
        const double D = t.diameter, D2 = t.max_diameter, u = t.upper_corner_radius, a = t.t_throw_height;
        if (v.flank_length > 0.0) {
            // With an upper diameter of its own the side runs to flank_top; otherwise it rises
            // straight from the end of the lower arc.
            const bool own_top = D2 != 0.0 && D2 != D;
            o.line(own_top ? v.flank_top[0] : v.lower_arc_end[0], v.flank_top[1]);
        }
        if (u > 0.0) {
            dlg_tool_upper_arc_points(u, a, v, s, arc);
            o.arc(arc);
            o.r = v.upper_arc_centre_radius;  // the arc ends on the top face
            o.z = a;
        }
        const double axis = t.shank_diameter;
        // g / 2 is how far the shank reaches out over the upper corner arc, past the flat part of
        // the top face. There the shank must start on the arc, not on the top face. With D = 20, u
        // = 5, a = 10 and an axis diameter of 16, g is 6, the root is 4 and the shank starts at a
        // height of 9.
        const double g = axis - (D - 2.0 * u);
        if ((D2 == 0.0 || D2 == D) && g > 0.0 && axis < D && u > 0.0) {
            const double h = a - (u - std::sqrt(std::max(0.0, u * u - (g / 2.0) * (g / 2.0))));
            o.move(axis / 2.0, h);
        } else {
            o.line(axis / 2.0, o.z);
        }
        // The side of a T_THROW is already complete here; the common flank below must not be added
        // to it.
        return;
    }

    // Flank.
    if (v.tool_corner_end_radius < v.tool_flank_top_radius)
        o.line(v.tool_flank_top_radius, v.tool_flank_slope * v.tool_flank_top_radius + v.tool_flank_offset);
}

// The shank by length kind, upward on the right from the outline's end (r0, z0). top is set when a
// line across the top closes it.
void build_shank(const ToolEntry& t, const ToolLengthEntry& len, const HolderProfile& holder,
                 const ToolProfileValues& v, double r0, double z0, Outline& o, bool& top) {
    top = false;
    o.start(r0, z0);
    const int32_t kind = len.kind;
    // L0 is the height at which the first holder section begins. In the branches below b is a
    // height above the tip, c the taper length on top of it and d the shank diameter.
    const double L0 = v.tool_holder_heights[0];
    const double F = t.length;
    const double b = len.values[1], c = len.values[2], d = len.values[5];
    // Three cases follow: a neck radius other than the cutting radius draws a stepped neck, a zero
    // one draws a dotted line in its place, and one equal to the cutting radius lets the shank go
    // straight on.
    const bool neck = v.tool_neck_radius != 0.0 && v.tool_neck_radius != v.tool_cutting_radius;
    const bool bare_neck = v.tool_neck_radius == 0.0 && v.tool_neck_radius != v.tool_cutting_radius;
    const bool with_holder = holder.defined == 1;

    if (kind == TOOL_LENGTH_1) {
        if (neck) {
            o.line(r0, F);
            o.line(v.tool_neck_radius, F);
            o.line(v.tool_neck_radius, L0);
        } else if (bare_neck) {
            o.line(r0, F);
            o.line(r0, L0, PEN_DOTTED);
        } else if (z0 < L0) {
            // Nothing is added when the outline already reaches the holder; top then stays false
            // and no line crosses the picture.
            o.line(r0, L0);
            top = with_holder;
        }
        return;
    }
    if (kind == TOOL_LENGTH_2 || kind == TOOL_LENGTH_2A || kind == TOOL_LENGTH_3 || kind == TOOL_LENGTH_3A) {
        if (neck) {
            o.line(r0, F);
            o.line(v.tool_neck_radius, F);
            o.line(v.tool_neck_radius, b);
            o.line(v.tool_cutting_radius, b);
        } else if (bare_neck) {
            o.line(r0, F);
            o.line(r0, b, PEN_DOTTED);
        } else {
            o.line(r0, b);
        }
        if (kind == TOOL_LENGTH_2 || kind == TOOL_LENGTH_2A) {
            // The taper is given by its length here: from height b to b + c the line runs to the
            // shank radius, then straight up to the holder.
            o.line(d / 2.0, b + c);
            o.line(d / 2.0, L0);
        } else {
            double w = d / 2.0;
            if (!neck && !bare_neck && v.tool_flank_top_radius < d / 2.0) w = v.tool_shank_radius;
            o.line(v.tool_taper_start_radius, b + c);
            // The taper is given by a slope here, as height per unit of radius: from a taper start
            // radius of 5 to a shank radius of 8 with a slope of 4 it rises by 12.
            o.line(w, b + c + (v.tool_shank_radius - v.tool_taper_start_radius) * v.tool_taper_slope);
            o.line(w, L0);
        }
        // The closing line is drawn only for a shank without a neck that meets a defined holder.
        top = !neck && !bare_neck && with_holder;
        return;
    }
    // No length record: a short open shank up to 6 x the flank top radius.
    o.line(r0, 6.0 * v.tool_flank_top_radius);
}

// The custom profile of an IMPORT_TOOL on one side: segment by segment, the pen turning solid grey
// at the shank segment and light grey at the holder segment (where a line from the axis marks the
// holder's bottom). Returns the end of the last segment drawn (mm).
void draw_profile_side(QPainter& painter, QPoint origin, const ToolEntry& t, int side, double s,
                       double& end_r, double& end_z) {
    // Neither count is relied on alone: the smaller one is taken and held within
    // 0..TOOL_PROFILE_SEGMENT_MAX before it bounds the loop over the segments.
    const int32_t drawn = std::clamp(std::min(t.used_segment_count, t.segment_count), 0, TOOL_PROFILE_SEGMENT_MAX);
    // Set before the early return, so the caller gets the tip as the end of a profile that draws
    // nothing.
    end_r = end_z = 0.0;
    if (drawn <= 0 || t.segments == nullptr) return;
    auto px = [&](double r, double z) { return QPoint(origin.x() + side * to_pixels(r, s), origin.y() - to_pixels(z, s)); };
    painter.setPen(white_pen());
    QPoint cur = px(t.segments[0].start[0], t.segments[0].start[1]);
    for (int32_t i = 0; i < drawn; ++i) {
        const ToolProfileSegment& seg = t.segments[i];
        if (i == t.group_start[1]) painter.setPen(grey_pen());
        // Besides changing the pen this moves the current point to the holder's own start, so no
        // line joins the end of the shank to the holder.
        if (i == t.group_start[2]) {
            painter.setPen(light_grey_pen());
            painter.drawLine(px(0.0, seg.start[1]), px(seg.start[0], seg.start[1]));
            cur = px(seg.start[0], seg.start[1]);
        }
        // Such a segment draws nothing and leaves the end point alone, but a change of pen at its
        // index has already taken effect.
        if (seg.kind < 1) continue;
        if (seg.kind >= 2) {
            double sweep = seg.end_angle - seg.start_angle;
            // Kind 2 turns toward smaller angles and kind 3 toward larger ones, across 0 degrees
            // if need be: from 10 to 350 kind 2 sweeps -20, and from 350 to 10 kind 3 sweeps 20.
            if (seg.kind == 2 && seg.end_angle > seg.start_angle) sweep -= 360.0;
            else if (seg.kind == 3 && seg.end_angle < seg.start_angle) sweep += 360.0;
            // Only the nine points between are computed; the tenth step is the line to the stored
            // end point below, so that the arc meets the next segment exactly.
            for (int k = 1; k <= 9; ++k) {
                const double a = (seg.start_angle + k * sweep / 10.0) * kDeg;
                const QPoint p = px(seg.centre[0] + seg.radius * std::cos(a), seg.centre[1] + seg.radius * std::sin(a));
                painter.drawLine(cur, p);
                cur = p;
            }
        }
        const QPoint e = px(seg.end[0], seg.end[1]);
        painter.drawLine(cur, e);
        cur = e;
        end_r = seg.end[0];
        end_z = seg.end[1];
    }
}

void draw_holder(QPainter& painter, QPoint origin, const ToolLengthEntry& len, const HolderProfile& hp,
                 const ToolProfileValues& v, double s) {
    const int32_t n = std::min(hp.point_count, HOLDER_POINT_MAX);
    if (hp.defined != 1 || n <= 0) return;
    painter.setPen(light_grey_pen());
    painter.setBrush(kGreyBrush);
    // The size is rounded before the sign is applied. to_pixels truncates toward zero, so -2.6
    // would give -2 where 2.6 gives 3, and the two sides of the holder would not match.
    auto px = [&](double r, double z) { return QPoint(origin.x() + to_pixels(std::fabs(r), s) * (r < 0 ? -1 : 1), origin.y() - to_pixels(z, s)); };
    double top_half = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        // Each section is a cylinder unless the kind changes one end. HOLDER_ARBOR2 starts each
        // section at the diameter of the one before, the first at the tool itself. HOLDER_ARBOR3
        // ends a section at the next diameter when its step is nonzero.
        double bottom = hp.diameters[i] / 2.0, top = bottom;
        if (hp.kind == HOLDER_ARBOR2) {
            if (i > 0) bottom = hp.diameters[i - 1] / 2.0;
            else bottom = len.kind == TOOL_LENGTH_1 ? v.tool_flank_top_radius : len.values[5] / 2.0;
        } else if (hp.kind == HOLDER_ARBOR3) {
            if (hp.steps[i] != 0 && hp.diameters[i + 1] > 0.0f) top = hp.diameters[i + 1] / 2.0;
        }
        // Section i lies between heights i and i + 1, so n sections need n + 1 heights.
        const double z0 = v.tool_holder_heights[i], z1 = v.tool_holder_heights[i + 1];
        const QPoint quad[4] = {px(bottom, z0), px(top, z1), px(-top, z1), px(-bottom, z0)};
        painter.drawPolygon(quad, 4);
        top_half = top;
    }
    // When the last section is a cylinder but a further diameter follows, a line on each side
    // shows the face from the section's edge out to that diameter.
    if (hp.kind == HOLDER_ARBOR3 && hp.steps[n - 1] == 0 && hp.diameters[n] > 0.0f) {
        const double z = v.tool_holder_heights[n], out = hp.diameters[n] / 2.0;
        painter.drawLine(px(top_half, z), px(out, z));
        painter.drawLine(px(-top_half, z), px(-out, z));
    }
    painter.setBrush(Qt::NoBrush);
}

// A plus of five pixels.
void plus_mark(QPainter& painter, QPoint c) {
    painter.drawPoint(c);
    painter.drawPoint(c.x() + 1, c.y());
    painter.drawPoint(c.x() - 1, c.y());
    painter.drawPoint(c.x(), c.y() + 1);
    painter.drawPoint(c.x(), c.y() - 1);
}

// Short texts (numbers) of the pictures, laid out once and kept: a repaint of the same pockets lays
// out nothing again. The oldest entry makes room for a new text.
struct CachedText {
    // The text is part of the key and is stored cut to 63 bytes, so a longer one is never found
    // again and is laid out on each call.
    char text[64];
    double point_size;
    int pixel_size;
    QStaticText layout;
};
constexpr int TEXT_CACHE_SIZE = 96;
CachedText text_cache[TEXT_CACHE_SIZE];
int text_cache_used = 0, text_cache_next = 0;

}  // namespace

// The key is the text with the two font sizes, not the family or style, so callers must keep to
// one font apart from its size. A font sized in points reports -1 as its pixel size and the other
// way round, hence both are compared. The reference holds this text only until its slot is used
// again.
const QStaticText& dlg_cached_text(const QFont& font, const char* text) {
    const double point_size = font.pointSizeF();
    const int pixel_size = font.pixelSize();
    for (int i = 0; i < text_cache_used; ++i) {
        const CachedText& c = text_cache[i];
        if (c.point_size == point_size && c.pixel_size == pixel_size && std::strcmp(c.text, text) == 0) return c.layout;
    }
    CachedText& c = text_cache[text_cache_used < TEXT_CACHE_SIZE ? text_cache_used++ : text_cache_next];
    if (text_cache_used == TEXT_CACHE_SIZE) text_cache_next = (text_cache_next + 1) % TEXT_CACHE_SIZE;
    std::snprintf(c.text, sizeof c.text, "%s", text);
    c.point_size = point_size;
    c.pixel_size = pixel_size;
    c.layout = QStaticText(QString::fromUtf8(c.text));
    c.layout.setTextFormat(Qt::PlainText);
    // Lays the text out now for this font; without it size(), which callers read before drawing,
    // would not be measured with this font.
    c.layout.prepare(QTransform(), font);
    return c.layout;
}

namespace {

// A short text in box: centred or right-aligned horizontally, at the top or centred vertically.
// Draws text in box by flags; with a backdrop the text first gets a plate of that colour a little
// larger than itself, so that the lines of the picture beneath do not run through it.
void draw_text(QPainter& painter, const QRect& box, int flags, const char* text, const QColor* backdrop = nullptr) {
    const QStaticText& layout = dlg_cached_text(painter.font(), text);
    const QSizeF size = layout.size();
    double x = box.x();
    if (flags & Qt::AlignHCenter) x = box.x() + (box.width() - size.width()) / 2.0;
    else if (flags & Qt::AlignRight) x = box.x() + box.width() - size.width();
    double y = box.y();
    if (flags & Qt::AlignVCenter) y = box.y() + (box.height() - size.height()) / 2.0;
    // Whole pixels keep the text sharp and its plate aligned with it.
    const QPointF at(std::floor(x), std::floor(y));
    if (backdrop != nullptr) painter.fillRect(QRectF(at, size).adjusted(-2, -1, 2, 1), *backdrop);
    painter.drawStaticText(at, layout);
}

}  // namespace

const QPen& dlg_cached_pen(QRgb rgb, Qt::PenStyle style) {
    // A handful of colours are in use at a time; the oldest entry makes room for a new one.
    struct Entry {
        QRgb rgb;
        Qt::PenStyle style;
        QPen pen;
    };
    static Entry entries[16];
    static int used = 0, next = 0;
    for (int i = 0; i < used; ++i)
        if (entries[i].rgb == rgb && entries[i].style == style) return entries[i].pen;
    Entry& e = entries[used < 16 ? used++ : next];
    if (used == 16) next = (next + 1) % 16;
    e.rgb = rgb;
    e.style = style;
    // Width 0 makes a cosmetic pen, one pixel wide whatever the painter's transform. The returned
    // reference remains this pen only until its slot is used again.
    e.pen = QPen(QColor::fromRgb(rgb), 0, style);
    return e.pen;
}

// The angle t is measured from straight down: 0 is the lowest point of the corner circle, pi / 2
// its outermost. Usually the arc runs from the bottom angle to 90 degrees less the side angle, so
// angles of 10 and 5 give 10..85, and it meets the bottom and the flank without a kink.
void dlg_tool_corner_arc_points(int32_t type, const ToolEntry& tool, const ToolProfileValues& v, double scale,
                                ToolArcPoints& out) {
    out.count = 0;
    const double R = v.tool_corner_radius;
    if (!(R > 0.0)) return;
    double a, b;
    int k = 10;
    if (type == RADIUS) {
        a = 0.0;
        b = 2.0 * kPi;
        k = 40;
    } else if (type == T_THROW) {
        a = 0.0;
        b = v.lower_arc_end_angle;
    } else if (type == OVAL) {
        // The arc starts at the radius where the ellipse of dlg_oval_tool_arc_points stops.
        a = std::asin(clamp_unit((v.tool_corner_start_radius - v.tool_corner_centre_radius) / R));
        b = kPi / 2.0;
    } else {
        a = tool.bottom_angle * kDeg;
        b = kPi / 2.0 - tool.side_angle * kDeg;
    }
    if (!(a < b)) return;
    for (int i = 0; i <= k; ++i) {
        // The last point uses b itself, so rounding in the steps cannot move the end.
        const double t = i == k ? b : a + i * (b - a) / k;
        add_point(out, std::sin(t) * R + v.tool_corner_centre_radius, v.tool_corner_centre_height - std::cos(t) * R,
                  scale);
    }
}

// Only a negative radius gives points. For -2 with a centre radius of 3 and a centre height of 4
// the arc goes from (3, 2) up and out to (5, 4).
void dlg_tool_quarter_arc_points(double corner_radius, const ToolProfileValues& v, double scale, ToolArcPoints& out) {
    out.count = 0;
    if (!(corner_radius < 0.0)) return;
    const double c = -corner_radius;
    for (int i = 0; i <= 10; ++i) {
        const double t = i * kPi / 20.0;
        add_point(out, v.tool_corner_centre_radius + c - std::cos(t) * c, v.tool_corner_centre_height - c + std::sin(t) * c,
                  scale);
    }
}

// Part of an ellipse that starts at the tip, with b as its half axis across and c upward. When b
// exceeds half the diameter it stops at the corner start radius: b = 10 and a start radius of 5
// end at 30 degrees. Otherwise it is a full quarter.
void dlg_oval_tool_arc_points(double diameter, double b, double c, const ToolProfileValues& v, double scale,
                              ToolArcPoints& out) {
    out.count = 0;
    if (!(b > 0.0)) return;
    const double e = b > diameter / 2.0 ? std::asin(clamp_unit(v.tool_corner_start_radius / b)) : kPi / 2.0;
    for (int i = 0; i <= 10; ++i) {
        const double t = i == 10 ? e : i * e / 10.0;
        add_point(out, std::sin(t) * b, c - std::cos(t) * c, scale);
    }
}

void dlg_tool_upper_arc_points(double u, double thickness, const ToolProfileValues& v, double scale,
                               ToolArcPoints& out) {
    out.count = 0;
    if (!(u > 0.0)) return;
    // The arc covers the last A radians up to pi / 2 and so ends on the top face, at the height
    // thickness and the arc's centre radius; build_outline stores just that point as its end.
    const double A = v.upper_arc_angle;
    for (int i = 0; i <= 10; ++i) {
        const double t = i == 10 ? kPi / 2.0 : kPi / 2.0 - A + i * A / 10.0;
        add_point(out, std::cos(t) * u + v.upper_arc_centre_radius, std::sin(t) * u + thickness - u, scale);
    }
}

void dlg_draw_polyline(QPainter& painter, QPoint origin, const ToolArcPoints& list) {
    for (int32_t i = 1; i < list.count; ++i)
        painter.drawLine(at(origin, list.points[i - 1], 1), at(origin, list.points[i], 1));
}

void dlg_draw_polyline_reversed(QPainter& painter, QPoint origin, const ToolArcPoints& list) {
    for (int32_t i = list.count - 1; i >= 1; --i)
        painter.drawLine(at(origin, list.points[i], -1), at(origin, list.points[i - 1], -1));
}

// Gives the width V and height H in mm that must fit into the picture. Both come back as zero when
// either is not positive or not finite, which tells the caller to draw nothing.
void dlg_tool_picture_extent(const ToolEntry& t, const ToolLengthEntry& len, const HolderProfile& hp,
                             const ToolProfileValues& v, double& V, double& H) {
    V = 2.0 * std::max(v.tool_flank_top_radius, v.tool_shank_radius);
    H = 0.0;
    const bool has_length = len.kind != TOOL_LENGTH_NONE;
    const int32_t n = std::clamp(hp.point_count, 0, HOLDER_POINT_MAX);
    // Mode 2 asks only for as much height as width, so the picture shows the tip at the largest
    // scale; mode 1 goes up to the start of the holder.
    if (tool_picture_mode == 2) {
        H = V;
    } else if (tool_picture_mode == 1) {
        H = has_length ? std::max(v.tool_holder_heights[0], V) : 3.0 * V;
    } else if (t.type == IMPORT_TOOL && !has_length) {
        V = 2.0 * t.profile_extent[0];
        H = t.profile_extent[1];
    } else if (!has_length) {
        // 3 x V equals the 6 x flank top radius of the open shank in build_shank when the flank
        // top is the widest radius.
        H = 3.0 * V;
    } else if (hp.defined == 1 && n > 0) {
        // The last holder section sets the width, or the diameter after it when that section ends
        // in a cone.
        double m = hp.diameters[n - 1];
        if (hp.kind == HOLDER_ARBOR3 && hp.steps[n - 1] != 0 && hp.diameters[n] > 0.0f) m = hp.diameters[n];
        V = std::max(V, m);
        H = v.tool_holder_heights[n];
    } else {
        H = std::max(v.tool_holder_heights[0], V);
    }
    if (!(V > 0.0) || !(H > 0.0) || !std::isfinite(V) || !std::isfinite(H)) V = H = 0.0;
}

void dlg_draw_tool_shape(QPainter& painter, const QRect& rect, int32_t magazine, const ToolEntry& t,
                         const ToolLengthEntry& len, const HolderProfile& hp, const ToolProfileValues& v,
                         double control_point_height, int32_t pen_number) {
    if (silent_mode || !t.defined) return;
    const int left = rect.x(), top = rect.y(), right = rect.x() + rect.width(), bottom = rect.y() + rect.height();
    double V, H;
    dlg_tool_picture_extent(t, len, hp, v, V, H);
    // A rectangle without room inside its 5-pixel margins, or a tool without extent, gives no picture
    // (no scale of zero, of a negative size or through a division by zero).
    if (V <= 0.0 || H <= 0.0 || right - left <= 10 || bottom - top <= 10) return;
    // The tighter direction decides, so both fit: a rectangle of 110 x 210 with V = 20 and H = 100
    // allows 5 across and 2 upward, and 2 is used.
    const double s = std::min((bottom - top - 10) / H, (right - left - 10) / V);
    if (!(s > 0.0) || !std::isfinite(s)) return;

    // Needed because modes 1 and 2 leave parts of the tool out of the extent; these would
    // otherwise run over the neighbouring cells.
    painter.setClipRect(rect);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // The tip stands in the middle, five pixels above the lower edge; all offsets count from here.
    const QPoint origin((left + right) / 2, bottom - 5);
    const QPen& base = t.type == IMPORT ? dotted_grey_pen() : white_pen();

    double end_r = 0.0, end_z = 0.0;
    if (t.type == IMPORT_TOOL) {
        if (t.segment_count > 0) {
            draw_profile_side(painter, origin, t, 1, s, end_r, end_z);
            double lr, lz;
            // The left side ends at the mirror of the right one, so its end is not needed; the
            // shank starts from the right side's end.
            draw_profile_side(painter, origin, t, -1, s, lr, lz);
        }
        if (len.kind != TOOL_LENGTH_NONE) {
            Outline shank;
            shank.scale = s;
            bool across = false;
            build_shank(t, len, hp, v, end_r, end_z, shank, across);
            draw_outline(painter, origin, shank, 1, white_pen());
            if (across) {
                painter.setPen(white_pen());
                painter.drawLine(at(origin, shank.points[shank.count - 1], 1), at(origin, shank.points[shank.count - 1], -1));
            }
            draw_outline(painter, origin, shank, -1, white_pen());
        }
    } else {
        Outline outline;
        outline.scale = s;
        build_outline(t, v, s, outline);
        Outline shank;
        shank.scale = s;
        bool across = false;
        // The outline must be built first: the shank starts at the end it leaves in r and z.
        // Drawing then goes up the right side, across the top and down the left.
        build_shank(t, len, hp, v, outline.r, outline.z, shank, across);
        draw_outline(painter, origin, outline, 1, base);
        draw_outline(painter, origin, shank, 1, base);
        if (across) {
            painter.setPen(base);
            painter.drawLine(at(origin, shank.points[shank.count - 1], 1), at(origin, shank.points[shank.count - 1], -1));
        }
        if (len.kind == TOOL_LENGTH_NONE) {
            // The short open shank comes down on the left at the cutting radius.
            painter.setPen(base);
            const double zt = 6.0 * v.tool_flank_top_radius;
            painter.drawLine(at(origin, QPoint(to_pixels(v.tool_cutting_radius, s), to_pixels(zt, s)), -1),
                             at(origin, QPoint(to_pixels(v.tool_cutting_radius, s), to_pixels(outline.z, s)), -1));
        } else {
            draw_outline(painter, origin, shank, -1, base);
        }
        draw_outline(painter, origin, outline, -1, base);
    }

    // Drawn after the tool because its filled sections must cover the part of the shank inside the
    // holder.
    draw_holder(painter, origin, len, hp, v, s);

    // The mark of the control point is left out when the base point is the arbor top with a
    // positive holder offset.
    if (!(tool_base_point == TOOL_BASE_ARBOR_TOP && tool_holder_offset > 0.0)) {
        const int32_t pen = std::clamp(pen_number, 0, PEN_COLOUR_COUNT - 1);
        painter.setPen(dlg_cached_pen(rgb_of(applied_colours[COLOUR_WORK + pen])));
        const double raised = std::floor(control_point_height * s);
        // The height is limited before the cast, as converting a double outside the range of int
        // is undefined. A height that is not finite puts the mark at the tip.
        const int cy = origin.y() - (std::isfinite(raised) ? static_cast<int>(std::clamp(raised, -1e6, 1e6)) : 0);
        const QPoint c(origin.x(), cy);
        // Two diagonals of five pixels; k = 0 is skipped because the shared centre is drawn once
        // after the loop.
        for (int k = -2; k <= 2; ++k) {
            if (k == 0) continue;
            painter.drawPoint(c.x() + k, c.y() + k);
            painter.drawPoint(c.x() + k, c.y() - k);
        }
        painter.drawPoint(c);
    }

    // Texts.
    if (tool_display_enlarged) {
        // These sizes are shared state, set again at each picture so that a change of the enlarged
        // layout takes effect; they place the length and the pocket number below.
        pocket_number_box_width = dlg_zoomed_size(POCKET_NUMBER_BOX_WIDTH_BASE, tool_display_zoom);
        pocket_number_box_height = dlg_zoomed_size(POCKET_NUMBER_BOX_HEIGHT_BASE, tool_display_zoom);
    } else {
        pocket_number_box_width = POCKET_NUMBER_BOX_WIDTH_BASE;
        pocket_number_box_height = POCKET_NUMBER_BOX_HEIGHT_BASE;
    }
    char text[40];
    // A TAPERBALL shows its corner radius, just as its parameter fields give no plain diameter.
    const double shown = t.type == TAPERBALL ? t.corner_radius : t.diameter;
    std::snprintf(text, sizeof text, "%5.2f", shown);
    // The values stand on plates of the picture's black ground: the holder's lines run beneath them.
    const QColor plate(Qt::black);
    painter.setPen(dlg_cached_pen(rgb_of(applied_colours[COLOUR_DIAMETER_VALUE])));
    draw_text(painter, QRect(left, top, right - left, bottom - top), Qt::AlignHCenter | Qt::AlignTop, text, &plate);
    std::snprintf(text, sizeof text, "%5.2f", v.tool_profile_length);
    painter.setPen(dlg_cached_pen(rgb_of(applied_colours[COLOUR_LENGTH_VALUE])));
    // One number box below the diameter. Ten more pixels on each side leave the centre where it
    // was.
    draw_text(painter, QRect(left - 10, top + pocket_number_box_height, right - left + 20, bottom - top),
              Qt::AlignHCenter | Qt::AlignTop, text, &plate);
    if (!tool_from_comment) {
        std::snprintf(text, sizeof text, "%02d", magazine);
        painter.setPen(dlg_cached_pen(rgb_of(applied_colours[COLOUR_MAGAZINE_NUMBER])));
        draw_text(painter,
                  QRect(right - pocket_number_box_width, bottom - pocket_number_box_height, pocket_number_box_width,
                        pocket_number_box_height),
                  Qt::AlignRight | Qt::AlignVCenter, text);
    }

    // The interference marks: the snapshot keeps no positions of its own for them, so both fall on
    // the tip of the tool that caused the interference.
    if (magazine == interference_position_snapshot.tool_number) {
        painter.setPen(dlg_cached_pen(qRgb(255, 0, 0)));
        const double marks[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
        for (const auto& m : marks)
            plus_mark(painter, QPoint(origin.x() + static_cast<int>(m[0] * s), origin.y() - static_cast<int>(m[1] * s)));
    }
    // The painter goes on to other cells, which the clip of this picture would cut off.
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
}
