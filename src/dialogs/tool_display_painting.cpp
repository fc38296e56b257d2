// The pictures of the tool display (see tool_display_painting.h).
#include "dialogs/tool_display_painting.h"

#include <QStaticText>

#include <cmath>
#include <cstdio>

#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/tool_profile_values.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "dialogs/tool_display_layout.h"
#include "dialogs/tool_parameter_text.h"
#include "dialogs/tool_shape_drawing.h"
#include "run/command_line_flags.h"
#include "run/modal_state.h"
#include "platform/shell_values.h"

namespace {

// Draws the large tool picture, the ring of pocket cells and the track between them with the
// caller's painter. The caller takes a ToolDisplayState first and passes it in, so tool numbers
// come from that snapshot, while tool records, colours and zoom are read live from shared tables.
// The ring is redrawn on every request and the picture only when asked for. Since live records are
// read, the calls belong where no other thread changes them.
const QColor kGrey(128, 128, 128);
const QRgb kRed = qRgb(255, 0, 0);

QRgb rgb_of(int32_t bgr) { return qRgb(cfg_colour_red(bgr), cfg_colour_green(bgr), cfg_colour_blue(bgr)); }

QRect to_qrect(const RingRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

// A short text in box: centred or right-aligned horizontally, at the top or centred vertically.
void draw_text(QPainter& painter, const QRect& box, int flags, const char* text) {
  // The laid-out text comes from a cache keyed by font and string, so the painter's font must be
  // set before the call. Without a flag the text stays at the left or top, and it is not clipped
  // to box.
  const QStaticText& layout = dlg_cached_text(painter.font(), text);
  const QSizeF size = layout.size();
  double x = box.x();
  if (flags & Qt::AlignHCenter) x = box.x() + (box.width() - size.width()) / 2.0;
  else if (flags & Qt::AlignRight) x = box.x() + box.width() - size.width();
  double y = box.y();
  if (flags & Qt::AlignVCenter) y = box.y() + (box.height() - size.height()) / 2.0;
  painter.drawStaticText(QPointF(std::floor(x), std::floor(y)), layout);
}

// The cell narrowed by one text line at its top and bottom: where "Used", "Ready" and "TMP" go.
QRect label_box(const RingRect& cell) {
  // A cell from 20 to 100 with 15 pixel lines gives a box from 35 to 85.
  const int h = tool_text_line_height;
  return QRect(cell.left, cell.top + h, cell.width(), cell.height() - 2 * h);
}

QRect number_box(const RingRect& cell) {
  return QRect(cell.right - pocket_number_box_width, cell.bottom - pocket_number_box_height, pocket_number_box_width,
               pocket_number_box_height);
}

void draw_pocket_number(QPainter& painter, const RingRect& cell, int32_t pocket) {
  char text[16];
  // At least two digits: pocket 5 shows as "05", while 120 keeps all three and, being
  // right-aligned, extends to the left.
  std::snprintf(text, sizeof text, "%02d", pocket);
  painter.setPen(dlg_cached_pen(rgb_of(applied_colours[COLOUR_MAGAZINE_NUMBER])));
  draw_text(painter, number_box(cell), Qt::AlignRight | Qt::AlignVCenter, text);
}

// Control point height of entry n: its SHIFT with the base point's offset (none for an empty spindle).
double control_point_height(int32_t n) {
  if (tool_shift == nullptr) return 0.0;
  // The marker stands in entry 0 in place of a shift and must not be used as a height.
  return (n == 0 && tool_shift[0] == no_tool_shift_marker) ? 0.0 : tool_shift[n];
}

// Draws magazine entry n into rect from its own records.
void draw_entry(QPainter& painter, const RingRect& rect, int32_t n) {
  // The check guards the table indexes below; a number outside the magazine leaves the rectangle
  // as the caller filled it.
  if (!tool_magazine_in_range(n)) return;
  ToolProfileValues v;
  tool_profile_values(tool_entries[n], tool_length_entries[n], holder_profiles[n], v);
  dlg_draw_tool_shape(painter, to_qrect(rect), n, tool_entries[n], tool_length_entries[n], holder_profiles[n], v,
                      control_point_height(n), tool_pen != nullptr ? tool_pen[n] : 0);
}

// Recomputed at each ring paint from the current zoom, because toggle_enlarged sets the text sizes
// but not this box.
void sync_number_box() {
  pocket_number_box_width = tool_display_enlarged ? dlg_zoomed_size(POCKET_NUMBER_BOX_WIDTH_BASE, tool_display_zoom)
                                                  : POCKET_NUMBER_BOX_WIDTH_BASE;
  pocket_number_box_height = tool_display_enlarged ? dlg_zoomed_size(POCKET_NUMBER_BOX_HEIGHT_BASE, tool_display_zoom)
                                                   : POCKET_NUMBER_BOX_HEIGHT_BASE;
}

void paint_picture(QPainter& painter, const ToolRingLayout& layout, const ToolDisplayState& s, const std::string* labels,
                   std::string* caption) {
  painter.fillRect(to_qrect(layout.picture), Qt::black);
  const int32_t n = s.current;
  draw_entry(painter, layout.picture, n);
  static ToolParameterFields fields;
  // Blank records stand in for a number outside the magazine: draw_entry then draws nothing, but
  // the parameter fields and the caption are still produced.
  static const ToolEntry no_tool{};
  static const ToolLengthEntry no_lengths{};
  static const HolderProfile no_holder{};
  const bool valid = tool_magazine_in_range(n) != 0;
  const ToolEntry& tool = valid ? tool_entries[n] : no_tool;
  const ToolLengthEntry& lengths = valid ? tool_length_entries[n] : no_lengths;
  const HolderProfile& holder = valid ? holder_profiles[n] : no_holder;
  ToolProfileValues v;
  tool_profile_values(tool, lengths, holder, v);
  dlg_tool_parameter_fields(tool, lengths, holder, v, labels, fields);
  dlg_draw_tool_parameters(painter, to_qrect(layout.picture), fields);
  if (caption != nullptr) *caption = dlg_tool_display_caption(tool, holder);
}

void paint_ring(QPainter& painter, const ToolRingLayout& layout, const ToolDisplayState& s) {
  sync_number_box();
  const RingRect& centre = layout.cells[TOOL_RING_CENTRE_CELL];
  // A tool defined from a comment belongs to no pocket, so all cells turn grey without numbers,
  // and the return comes before any pocket's record is read.
  if (s.from_comment) {
    for (const RingRect& cell : layout.cells) painter.fillRect(to_qrect(cell), kGrey);
    painter.setPen(dlg_cached_pen(kRed));
    draw_text(painter, label_box(centre), Qt::AlignHCenter | Qt::AlignTop, "TMP");
    return;
  }
  for (int32_t j = 0; j < TOOL_RING_CELL_COUNT; ++j) {
    const RingRect& cell = layout.cells[j];
    painter.fillRect(to_qrect(cell), Qt::black);
    // Cell j maps to a pocket relative to the standby one, so turning the ring changes only
    // s.standby; the cells stay put.
    const int32_t p = dlg_tool_ring_pocket(s.standby, j, s.pockets);
    // An empty pocket stays black with just its number.
    if (!(tool_magazine_in_range(p) && tool_entries[p].defined != 0)) {
      draw_pocket_number(painter, cell, p);
      continue;
    }
    // The spindle's tool is not drawn in its cell, as it is out of the magazine; a grey cell with
    // the number marks its place.
    const bool in_spindle = p == s.current;
    if (in_spindle) {
      painter.fillRect(to_qrect(cell), kGrey);
      draw_pocket_number(painter, cell, p);
    } else {
      draw_entry(painter, cell, p);
    }
    painter.setPen(dlg_cached_pen(kRed));
    // "Used" wins over "Ready": if the standby pocket is also the current one, the centre cell
    // shows only "Used".
    if (in_spindle) {
      draw_text(painter, label_box(cell), Qt::AlignHCenter | Qt::AlignTop, ui_english ? "Used" : "使用中");
    } else if (j == TOOL_RING_CENTRE_CELL) {
      draw_text(painter, label_box(cell).translated(0, 10), Qt::AlignHCenter | Qt::AlignTop,
                ui_english ? "Ready" : "待機中");
    }
  }
}

// The chain track: quarter circles from the rows' inner ends into the centre cell's top and bottom.
void paint_arcs(QPainter& painter, const ToolRingLayout& layout) {
  const RingRect& centre = layout.cells[TOOL_RING_CENTRE_CELL];
  const int L = layout.cells[4].left;
  const int c = (centre.left + centre.right) / 2;
  const int T = centre.top, B = centre.bottom;
  painter.setPen(dlg_cached_pen(qRgb(0, 0, 0)));
  painter.setBrush(Qt::NoBrush);
  // Both arcs centre on x = L and differ by 8 in radius, which makes the two edges of the track.
  // With L 100 and c 60 the radii are 44 and 36, so they meet the centre cell at x 56 and 64, 4
  // pixels either side of its middle.
  for (const int r : {L - (c - 4), L - (c + 4)}) {
    if (r <= 0) continue;
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock: this is
    // the upper left quarter, the next call the lower left.
    painter.drawArc(QRect(L - r, T - r, 2 * r, 2 * r), 90 * 16, 90 * 16);
    painter.drawArc(QRect(L - r, B - r, 2 * r, 2 * r), 180 * 16, 90 * 16);
  }
}

}  // namespace

// Copies the shared numbers in one go, so a whole paint works with one set. Call it where the
// worker cannot write them.
ToolDisplayState dlg_read_tool_display_state() {
  ToolDisplayState s;
  s.current = current_tool_number;
  s.standby = standby_tool_number;
  s.pockets = dlg_tool_ring_pockets(highest_magazine_number);
  s.from_comment = tool_from_comment != 0 ? 1 : 0;
  return s;
}

void dlg_paint_tool_display(QPainter& painter, const ToolRingLayout& layout, int32_t request, const ToolDisplayState& state,
                            const QFont& font, const std::string* labels, std::string* caption) {
  if (silent_mode) return;
  painter.setFont(font);
  if (labels == nullptr) labels = dlg_default_tool_parameter_labels();
  if (request == TOOL_PAINT_PICTURE || request == TOOL_PAINT_PICTURE_AND_RING)
    paint_picture(painter, layout, state, labels, caption);
  paint_ring(painter, layout, state);
  paint_arcs(painter, layout);
  // Resets what the drawing helpers may have left on the painter, so the caller can go on with it.
  painter.setClipping(false);
  painter.setBrush(Qt::NoBrush);
}

void dlg_paint_rotate_field(QPainter& painter, const RingRect& field, const char* text, bool sunken, const QFont& font) {
  const QRect r = to_qrect(field);
  // Too small for a border with anything inside it, so nothing is drawn.
  if (r.width() <= 2 || r.height() <= 2) return;
  painter.setFont(font);
  painter.fillRect(r, QColor(240, 240, 240));
  const QRgb light = qRgb(255, 255, 255), dark = qRgb(160, 160, 160);
  // Light comes from the upper left: a raised field has light top and left edges, and a sunken one
  // swaps the two colours and shifts its text by one pixel.
  painter.setPen(dlg_cached_pen(sunken ? dark : light));
  painter.drawLine(r.left(), r.top(), r.right(), r.top());
  painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
  painter.setPen(dlg_cached_pen(sunken ? light : dark));
  painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
  painter.setPen(dlg_cached_pen(qRgb(0, 0, 0)));
  draw_text(painter, sunken ? r.translated(1, 1) : r, Qt::AlignHCenter | Qt::AlignVCenter, text);
}

const std::string* dlg_default_tool_parameter_labels() {
  // The order is the label index, which must match the TOOL_LABEL constants; a table passed by the
  // caller needs the same order and length.
  static const std::string labels[TOOL_LABEL_COUNT] = {
      "直径", "角Ｒ", "Ｅ幅", "Ｆ高", "底角", "側角", "有効", "突出", "TopR", "Cp-w", "首下", "Tp-L", "Ｓ径",
      "ARad", "BRad", "Aang", "Bang", "内高", "下径", "上径", "厚み", "下Ｒ", "上Ｒ", "軸径", "MaxD"};
  return labels;
}
