// The cell model of the information panel (see panel_cells.h).
#include "app/panel/panel_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/panel/panel_format.h"
#include "app/panel/panel_run_values.h"
#include "app/panel/panel_state.h"
#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "machine/kinematics.h"
#include "nc/program_file.h"
#include "platform/panel_layout.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/plugin_exports.h"
#include "run/program_index.h"
#include "run/run_state.h"
#include "run/worker_flags.h"
#include "simulation/run_threads.h"
#include "view/measurement.h"
#include "view/path_pick.h"
#include "view/picking.h"
#include "workmodel/geometry.h"
#include "workmodel/work_model.h"

// Builds the information panel as a table of cells in memory: setters compare each new rectangle,
// text, frame and colour with the stored one and raise the cell's dirty flag only on a difference.
// panel_place_cells supplies the rectangles, and the group builders fill in the looks from global
// program state and from panel_run. panel_apply_run_values is the polling path: it stores the new
// run values first, because the builders read panel_run, and then rebuilds just the groups that
// depend on them. Dirty flags stay up until panel_clear_dirty, so changes from several builders
// add up. The axis row count has to be the same for placing and building, so cells are placed
// again when it changes.
PanelCell panel_cells[PANEL_CELL_COUNT];
uint8_t panel_cell_dirty[PANEL_CELL_COUNT] = {};
uint8_t panel_cell_pressed[PANEL_CELL_COUNT] = {};
PanelTextWidth panel_text_width = nullptr;

namespace {

// Index of the layout rectangles as the settings reader lays them out.
enum LayoutIndex : int32_t {
  LAYOUT_BLOCK_LABEL = 0,
  LAYOUT_BLOCK_TEXT = 1,
  LAYOUT_COLUMN = 2,
  LAYOUT_FILL = 3,
  LAYOUT_NAME = 4,
  LAYOUT_MODE_TITLE = 5,
  // Row i starts at 6 + 4 * i, so the third row (i = 2) uses rectangles 14 to 17.
  // panel_place_cells relies on this order within a row.
  LAYOUT_AXIS_ROWS = 6,  // 4 a row: jog plus, jog minus, label, value
  LAYOUT_BUTTONS = LAYOUT_AXIS_ROWS + 4 * PANEL_AXIS_ROWS,  // D, H, Workpiece, GET, PUT, 4 modes, STOP, ESC
  LAYOUT_MEASURE = LAYOUT_BUTTONS + 11,                     // 2 a row, 13 rows
  LAYOUT_WORK = LAYOUT_MEASURE + 26,                        // 2 a row, 7 rows
};
// With five axis rows the groups start at 6, 26, 37 and 63, and the 14 work rectangles end the
// table at 77. A changed row count or group size stops the build here instead of shifting every
// later rectangle.
static_assert(LAYOUT_WORK + 14 == PANEL_LAYOUT_RECT_COUNT, "panel layout table");

// Kept outside the cells so that panel_place_cells, which starts from the layout table again,
// preserves an edge that a long sub-program name has pushed to the right.
int32_t block_edge = PANEL_BLOCK_EDGE;
// Client width from the last panel_place_cells call; set_block_edge needs it to stretch the text
// cell without being given the window size.
int32_t client_right = 0;

// The language is chosen at each call, so a switch of ui_english reaches a cell only when its
// group is built again.
const char* tr(const char* english, const char* japanese) { return ui_english ? english : japanese; }

// A pressed button is sunken whatever frame the builder asks for, so after a change of
// panel_cell_pressed its group must be built again to show it. A hidden cell becomes visible and
// dirty even when its text is unchanged. The kind is not touched here; builders of cells that are
// not framed set it themselves.
void set_cell(int32_t id, const std::string& text, int32_t frame, int32_t colour = -1) {
  PanelCell& c = panel_cells[id];
  if (panel_cell_pressed[id]) frame = PANEL_FRAME_SUNKEN;
  if (c.text != text || c.frame != frame || c.colour != colour || !c.visible) {
    c.text = text;
    c.frame = frame;
    c.colour = colour;
    c.visible = 1;
    panel_cell_dirty[id] = 1;
  }
}

// Text, frame and colour stay stored. The dirty flag is raised once, on the change from visible to
// hidden, so repeated calls cost no repaint.
void hide_cell(int32_t id) {
  if (panel_cells[id].visible) {
    panel_cells[id].visible = 0;
    panel_cell_dirty[id] = 1;
  }
}

void set_rect(int32_t id, PanelRect r) {
  PanelCell& c = panel_cells[id];
  if (c.rect.left != r.left || c.rect.top != r.top || c.rect.right != r.right || c.rect.bottom != r.bottom) {
    c.rect = r;
    panel_cell_dirty[id] = 1;
  }
}

// Packs red, green and blue into 0xRRGGBB. Each part is held to 0..255 first, since a larger value
// would spill into its neighbour: 300, 128, 0 gives 0xFF8000.
int32_t rgb(const int32_t c[3]) {
  auto byte = [](int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
  return (byte(c[0]) << 16) | (byte(c[1]) << 8) | byte(c[2]);
}

// Moves the shared edge of the block line's two cells.
void set_block_edge(int32_t edge) {
  // Stored first, so that the next placement uses the same edge. Top and bottom come from the
  // cells' present rectangles, so panel_place_cells must have run before.
  block_edge = edge;
  PanelRect label = panel_cells[PANEL_CELL_BLOCK_LABEL].rect;
  PanelRect text = panel_cells[PANEL_CELL_BLOCK_TEXT].rect;
  label.right = edge;
  text.left = edge;
  // Keeps the text cell from getting a negative width when the edge lies beyond the client area;
  // it is then empty.
  text.right = std::max(client_right, edge);
  set_rect(PANEL_CELL_BLOCK_LABEL, label);
  set_rect(PANEL_CELL_BLOCK_TEXT, text);
  // The picked cells lie exactly over the block line's two cells, so they have to move with them.
  set_rect(PANEL_CELL_PICKED_LABEL, label);
  set_rect(PANEL_CELL_PICKED_TEXT, text);
}

int32_t text_width(const char* text) {
  if (panel_text_width != nullptr) return panel_text_width(text);
  // Counts bytes, not characters, so Japanese text in a multi-byte encoding comes out wider than
  // its character count suggests.
  return static_cast<int32_t>(std::strlen(text)) * 7;
}

// The row of the axis label table for the current modes.
int32_t label_row(const PanelRunValues& v) {
  if (panel_coordinate_mode == 1 || panel_coordinate_mode == 2) return panel_coordinate_mode;
  if (v.tcp_mode != 0) return 3;
  if (v.work_plane_active) return 4;
  if (v.angle_correction_mode == 1 || v.angle_correction_mode == 2) return v.coordinate_rotation_active ? 10 : 9;
  if (v.coordinate_rotation_active) return 5;
  if (v.polar_interpolation_active) return 6;
  // The sign of the active plane does not matter: 18 and -18 both take row 7, any other plane row
  // 8.
  if (v.cylindrical_interpolation_active) return std::abs(v.active_plane) == 18 ? 7 : 8;
  return 0;
}

}  // namespace

// Placing and building both take their row count from here. The lower limit of 1 keeps the first
// row even for a count of 0, and a count of 5 without rotary axes gives 3.
int32_t panel_axis_row_count() {
  // A machine file without rotary axes describes a 3-axis machine: X, Y and Z only.
  if (rotary_type == ROTARY_NONE) return std::min(3, std::clamp(machine_axis_count, 1, PANEL_AXIS_ROWS));
  return std::clamp(machine_axis_count, 1, PANEL_AXIS_ROWS);
}

void panel_mark_all_dirty() { std::fill(std::begin(panel_cell_dirty), std::end(panel_cell_dirty), uint8_t{1}); }
void panel_clear_dirty() { std::fill(std::begin(panel_cell_dirty), std::end(panel_cell_dirty), uint8_t{0}); }

void panel_place_cells(int32_t client_width, int32_t client_height) {
  const int32_t n = panel_axis_row_count();
  // Three axes leave two rows unused, so everything below the axis block moves up by 30 pixels;
  // five axes give no shift.
  const int32_t shift = 15 * (PANEL_AXIS_ROWS - n);
  const PanelRect* L = panel_layout_rects;
  auto below = [shift](PanelRect r) { return PanelRect{r.left, r.top - shift, r.right, r.bottom - shift}; };
  client_right = client_width;
  PanelRect column = L[LAYOUT_COLUMN];
  column.bottom = client_height;
  set_rect(PANEL_CELL_COLUMN, column);
  PanelRect fill = L[LAYOUT_FILL];
  fill.bottom = client_height - 1;
  set_rect(PANEL_CELL_FILL, fill);
  set_rect(PANEL_CELL_NAME, L[LAYOUT_NAME]);
  set_rect(PANEL_CELL_MODE_TITLE, L[LAYOUT_MODE_TITLE]);
  for (int32_t i = 0; i < PANEL_AXIS_ROWS; ++i) {
    set_rect(PANEL_CELL_JOG_PLUS + i, L[LAYOUT_AXIS_ROWS + 4 * i]);
    set_rect(PANEL_CELL_JOG_MINUS + i, L[LAYOUT_AXIS_ROWS + 4 * i + 1]);
    set_rect(PANEL_CELL_AXIS_LABEL + i, L[LAYOUT_AXIS_ROWS + 4 * i + 2]);
    set_rect(PANEL_CELL_AXIS_VALUE + i, L[LAYOUT_AXIS_ROWS + 4 * i + 3]);
  }
  // Runs through D-Code to ESC in one go, which works because the cell ids and the layout
  // rectangles list these 11 cells in the same order. A button inserted in one list must go into
  // the other at the same place.
  for (int32_t k = 0; k < 11; ++k) set_rect(PANEL_CELL_D_CODE + k, below(L[LAYOUT_BUTTONS + k]));
  for (int32_t r = 0; r < 13; ++r) {
    set_rect(PANEL_CELL_MEASURE_LABEL + r, below(L[LAYOUT_MEASURE + 2 * r]));
    PanelRect value = below(L[LAYOUT_MEASURE + 2 * r + 1]);
    if (value.left < 0) value.left = 5;  // row 0: the title's full width
    set_rect(PANEL_CELL_MEASURE_VALUE + r, value);
  }
  for (int32_t w = 0; w < 7; ++w) {
    set_rect(PANEL_CELL_WORK_LABEL + w, below(L[LAYOUT_WORK + 2 * w]));
    set_rect(PANEL_CELL_WORK_VALUE + w, below(L[LAYOUT_WORK + 2 * w + 1]));
  }
  PanelRect label = L[LAYOUT_BLOCK_LABEL], text = L[LAYOUT_BLOCK_TEXT];
  label.right = block_edge;
  text.left = block_edge;
  text.right = std::max(client_width, block_edge);
  set_rect(PANEL_CELL_BLOCK_LABEL, label);
  set_rect(PANEL_CELL_BLOCK_TEXT, text);
  set_rect(PANEL_CELL_PICKED_LABEL, label);
  set_rect(PANEL_CELL_PICKED_TEXT, text);
  // The builders only touch the first n rows, so rows left over from a machine with more axes
  // would stay on screen if they were not hidden here.
  for (int32_t i = n; i < PANEL_AXIS_ROWS; ++i)
    for (int32_t id : {PANEL_CELL_JOG_PLUS, PANEL_CELL_JOG_MINUS, PANEL_CELL_AXIS_LABEL, PANEL_CELL_AXIS_VALUE})
      hide_cell(id + i);
}

// Modes 0 and 1 are tested; every other value shows the tool point title.
void panel_build_mode_title() {
  const char* text = panel_coordinate_mode == 0   ? tr("\tControl Point", "\t制御点座標値")
                     : panel_coordinate_mode == 1 ? tr("\tMachine(Ctrl-Pt)", "\t機械座標(指令位置)")
                                                  : tr("\tMachine(Tool-Pt)", "\t機械座標(工具先端)");
  set_cell(PANEL_CELL_MODE_TITLE, text, PANEL_FRAME_RAISED);
}

void panel_build_axis_cells() {
  const int32_t row = label_row(panel_run);
  for (int32_t i = 0; i < panel_axis_row_count(); ++i) {
    const char* label = panel_axis_labels[row][i];
    // The length limit lets a label fill its whole table entry without a terminating zero.
    set_cell(PANEL_CELL_AXIS_LABEL + i, std::string(label, strnlen(label, PANEL_LABEL_SIZE)), PANEL_FRAME_SUNKEN);
  }
}

void panel_build_axis_positions() {
  // Only silent mode 1 stops this builder, while the stop cells and the block line are skipped for
  // any nonzero silent mode.
  if (silent_mode == 1) return;
  const PanelRunValues& v = panel_run;
  const int32_t n = panel_axis_row_count();
  for (int32_t i = 0; i < n; ++i) {
    std::string text;
    if (panel_coordinate_mode == 0) {
      // During cylindrical interpolation the row of the cylinder axis shows the program position
      // divided by the angle divisor. A divisor of 0 counts as 1, which avoids a division by zero
      // and shows the position unchanged. This test comes before the one for row 4, so a cylinder
      // axis in that row shows its position, not the radius.
      if (v.cylindrical_interpolation_active && i == v.cylinder_axis_index) {
        const double divisor = v.cylinder_angle_divisor != 0.0 ? v.cylinder_angle_divisor : 1.0;
        text = panel_format_cylinder(length_unit_divisor, v.program_position[i] / divisor);
      } else if (v.cylindrical_interpolation_active && i == 4) {
        // The fifth row carries the cylinder radius; on a machine with fewer rows shown the radius
        // does not appear.
        text = panel_format_cylinder(length_unit_divisor, v.cylinder_radius);
      } else if (v.work_plane_active && i >= 3) {
        // With an active work plane the first three rows stay in program coordinates and the
        // remaining rows show machine positions.
        text = panel_format_length(length_unit_divisor, v.machine_position[i]);
      } else {
        text = panel_format_length(length_unit_divisor, v.program_position[i]);
      }
    } else if (panel_coordinate_mode == 1) {
      text = panel_format_length(length_unit_divisor, v.machine_position[i]);
    } else {
      // The tool tip has values for the three linear rows only; the other rows repeat the machine
      // position.
      text = panel_format_length(length_unit_divisor, i < 3 ? v.tool_tip[i] : v.machine_position[i]);
    }
    // Only a changed text marks its cell: a poll repaints just the axes that moved.
    set_cell(PANEL_CELL_AXIS_VALUE + i, text, PANEL_FRAME_SUNKEN);
  }
}

void panel_build_buttons() {
  const int32_t n = panel_axis_row_count();
  for (int32_t i = 0; i < n; ++i) {
    set_cell(PANEL_CELL_JOG_PLUS + i, "\t+", PANEL_FRAME_RAISED);
    set_cell(PANEL_CELL_JOG_MINUS + i, "\t-", PANEL_FRAME_RAISED);
  }
  set_cell(PANEL_CELL_D_CODE, tr("\tD-Code", "\t径補正値"), PANEL_FRAME_RAISED);
  set_cell(PANEL_CELL_H_CODE, tr("\tH-Code", "\t長補正値"), PANEL_FRAME_RAISED);
  set_cell(PANEL_CELL_WORKPIECE, tr("\tWorkpiece", "\tﾜｰｸ座標"), PANEL_FRAME_RAISED);
  // Needs both the availability flag and the matching export, so GET can be shown without PUT. A
  // hidden button is also skipped by panel_cell_at and takes no clicks.
  if (sync_exchange_available && sync_get_export != nullptr) set_cell(PANEL_CELL_GET, "\tGET", PANEL_FRAME_RAISED);
  else hide_cell(PANEL_CELL_GET);
  if (sync_exchange_available && sync_put_export != nullptr) set_cell(PANEL_CELL_PUT, "\tPUT", PANEL_FRAME_RAISED);
  else hide_cell(PANEL_CELL_PUT);
}

void panel_build_stop_mode() {
  if (silent_mode) return;
  auto mode_cell = [](int32_t id, int32_t mode, const char* text) {
    set_cell(id, text, block_stop_mode == mode ? PANEL_FRAME_SUNKEN : PANEL_FRAME_RAISED);
  };
  mode_cell(PANEL_CELL_STOP_M01, 2, "\tM01");
  mode_cell(PANEL_CELL_STOP_SINGLE, 3, tr("\tSingle", "\tｼﾝｸﾞﾙ"));
  mode_cell(PANEL_CELL_STOP_DEFINE, 4, tr("\tDefine", "\t指定"));
  mode_cell(PANEL_CELL_STOP_NONE, 0, tr("\tNone", "\tﾉﾝｽﾄｯﾌﾟ"));
  const PanelRunValues& v = panel_run;
  if (v.held) {
    // While the run is held the text alternates with an empty one, so each change of blink_phase
    // marks both cells dirty. The frame stays raised in both phases.
    set_cell(PANEL_CELL_RUN_STOP, v.blink_phase ? "\tGO" : "\t", PANEL_FRAME_RAISED);
    set_cell(PANEL_CELL_RUN_ESC, v.blink_phase ? "\tESC" : "\t", PANEL_FRAME_RAISED);
  } else {
    // Without a run the two buttons are drawn sunken, the same look as a pressed button.
    const int32_t frame = v.run_mode > 0 ? PANEL_FRAME_RAISED : PANEL_FRAME_SUNKEN;
    set_cell(PANEL_CELL_RUN_STOP, "\tSTOP", frame);
    set_cell(PANEL_CELL_RUN_ESC, "\tESC", frame);
  }
}

void panel_build_point_labels() {
  const char suffix = points_in_work_coordinates ? 'w' : 'm';
  for (int32_t k = 0; k < 3; ++k) {
    std::string text = "\t";
    // A zero letter would put a NUL byte into the text, so a space takes its place.
    text += machine_axis_letters[k] != 0 ? machine_axis_letters[k] : ' ';
    text += suffix;
    set_cell(PANEL_CELL_MEASURE_LABEL + 2 + k, text, PANEL_FRAME_SUNKEN);
  }
}

void panel_build_point_row() {
  char count[64];
  std::snprintf(count, sizeof count, "\t\t%5ld", static_cast<long>(measure_point_count));
  set_cell(PANEL_CELL_MEASURE_VALUE + 1, count, PANEL_FRAME_SUNKEN);
  // A negative count is still shown in the count cell, but the three coordinate cells keep their
  // last content.
  if (measure_point_count < 0) return;
  const int32_t stored = static_cast<int32_t>(measure_points.size() / 3);
  // The count is also checked against the points the buffer really holds, so an empty buffer gives
  // dashes instead of a read past its end.
  if (measure_point_count > 0 && measure_point_count <= stored) {
    // Points lie one after another as X, Y, Z, so a count of 3 reads elements 6, 7 and 8: the last
    // counted point.
    const double* p = measure_points.data() + 3 * static_cast<size_t>(measure_point_count - 1);
    double shown[3] = {p[0], p[1], p[2]};
    if (points_in_work_coordinates) kin_to_work_system(p, shown);
    for (int32_t k = 0; k < 3; ++k)
      set_cell(PANEL_CELL_MEASURE_VALUE + 2 + k,
               panel_format_point(length_unit_divisor, shown[k], measure_axis_locks[k]), PANEL_FRAME_SUNKEN);
  } else {
    // No counted point (also in the point-picking mouse mode, whose uncounted point is not shown).
    for (int32_t k = 0; k < 3; ++k) set_cell(PANEL_CELL_MEASURE_VALUE + 2 + k, "\t-", PANEL_FRAME_SUNKEN);
  }
}

// Rows 2 to 4 are left out because their labels depend on the coordinate choice and come from
// panel_build_point_labels. Row 0 is a title without a frame.
void panel_build_measurement_labels() {
  set_cell(PANEL_CELL_MEASURE_LABEL, tr("\tMeasured Data", "\t計測位置のデータ"), PANEL_FRAME_NONE);
  set_cell(PANEL_CELL_MEASURE_LABEL + 1, tr("\tCount", "\t点数"), PANEL_FRAME_SUNKEN);
  set_cell(PANEL_CELL_MEASURE_LABEL + 5, tr("\tDelta-X", "\tX増分"), PANEL_FRAME_SUNKEN);
  set_cell(PANEL_CELL_MEASURE_LABEL + 6, tr("\tDelta-Y", "\tY増分"), PANEL_FRAME_SUNKEN);
  set_cell(PANEL_CELL_MEASURE_LABEL + 7, tr("\tDelta-Z", "\tZ増分"), PANEL_FRAME_SUNKEN);
  set_cell(PANEL_CELL_MEASURE_LABEL + 8, tr("\tDis", "\t距離"), PANEL_FRAME_SUNKEN);
  set_cell(PANEL_CELL_MEASURE_LABEL + 9, "\tR(2D-X)", PANEL_FRAME_SUNKEN);
  set_cell(PANEL_CELL_MEASURE_LABEL + 10, "\tR(2D-Y)", PANEL_FRAME_SUNKEN);
  set_cell(PANEL_CELL_MEASURE_LABEL + 11, "\tR(2D-Z)", PANEL_FRAME_SUNKEN);
  set_cell(PANEL_CELL_MEASURE_LABEL + 12, "\tR(3D)", PANEL_FRAME_SUNKEN);
}

void panel_build_measurement() {
  // Rows 5 to 12 take results 0 to 7: three increments and the distance as lengths, three plane
  // radii, then the line radius. For example, row 9 shows result 4 with the plane radius format.
  for (int32_t r = 5; r <= 12; ++r) {
    std::string text;
    const double v = measure_results[r - 5];
    if (measure_point_count == 0) text = "\t-";
    else if (r <= 8) text = panel_format_length(length_unit_divisor, v);
    else if (r <= 11) text = panel_format_plane_radius(length_unit_divisor, v);
    else text = panel_format_line_radius(length_unit_divisor, v);
    set_cell(PANEL_CELL_MEASURE_VALUE + r, text, PANEL_FRAME_SUNKEN);
  }
}

void panel_build_extent_labels() {
  // Maxima come first, in rows 1 to 3, then minima in rows 4 to 6; panel_build_work_extent writes
  // its values in the same order.
  static const char* const names[6] = {"\tMaxX", "\tMaxY", "\tMaxZ", "\tMinX", "\tMinY", "\tMinZ"};
  for (int32_t k = 0; k < 6; ++k)
    set_cell(PANEL_CELL_WORK_LABEL + 1 + k, std::string(names[k]) + (extent_in_work_coordinates ? "w" : "m"),
             PANEL_FRAME_SUNKEN);
}

void panel_build_work_pitch() {
  set_cell(PANEL_CELL_WORK_LABEL, tr("\tWork\t", "\t被切削材\t"), PANEL_FRAME_RAISED);
  set_cell(PANEL_CELL_WORK_VALUE, panel_format_pitch(work_pitch, ui_english), PANEL_FRAME_RAISED);
}

// The worker cuts the work's lines, and moves them to new blocks, while a run is on: the UI reads
// them only while the worker stands still (no worker, or the worker waiting at its redraw hand-over
// or at a hold). Otherwise the cells keep the extent last read.
namespace {
bool work_lines_at_rest() {
  // The acquire loads keep the caller's later reads of the work lines from moving ahead of these
  // tests.
  return !sim_thread_running(THREAD_WORKER) || redraw_requested.load(std::memory_order_acquire) != 0 ||
         worker_paused.load(std::memory_order_acquire) != 0;
}
}  // namespace

void panel_build_work_extent() {
  if (silent_mode == 1) return;
  const WorkModel& work = work_models[current_work_index];
  // Tested before any member of the work is read; binding the reference above reads nothing from
  // it.
  if (!work_lines_at_rest()) return;
  if (!work_defined || work.nx <= 0) {
    for (int32_t k = 1; k <= 6; ++k) set_cell(PANEL_CELL_WORK_VALUE + k, "\tundefined", PANEL_FRAME_SUNKEN);
    return;
  }
  double minimum[3], maximum[3];
  if (extent_in_work_coordinates) panel_get_work_extent(work, minimum, maximum);
  else work_get_extent(work, minimum, maximum);
  for (int32_t k = 0; k < 3; ++k) {
    set_cell(PANEL_CELL_WORK_VALUE + 1 + k, panel_format_length(length_unit_divisor, maximum[k]), PANEL_FRAME_SUNKEN);
    set_cell(PANEL_CELL_WORK_VALUE + 4 + k, panel_format_length(length_unit_divisor, minimum[k]), PANEL_FRAME_SUNKEN);
  }
}

void panel_build_block_line() {
  if (silent_mode) return;
  const PanelRunValues& v = panel_run;
  const char* program_label = tr("\tNcdata\t", "\tNCﾃﾞｰﾀ\t");
  // Removes the overlay of an earlier pick. In state 6 the cells are shown again below, and since
  // hiding them has made them differ, they are repainted on every call.
  hide_cell(PANEL_CELL_PICKED_LABEL);
  hide_cell(PANEL_CELL_PICKED_TEXT);
  switch (panel_block_display_state) {
    case 0:
      set_cell(PANEL_CELL_BLOCK_LABEL, program_label, PANEL_FRAME_SUNKEN);
      set_cell(PANEL_CELL_BLOCK_TEXT, tr("- Not Selected -", "- 未選択 -"), PANEL_FRAME_SUNKEN);
      break;
    case 1:
      set_block_edge(PANEL_BLOCK_EDGE);
      set_cell(PANEL_CELL_BLOCK_LABEL, program_label, PANEL_FRAME_SUNKEN);
      set_cell(PANEL_CELL_BLOCK_TEXT, std::string(nc_file_path, strnlen(nc_file_path, NC_FILE_PATH_SIZE)),
               PANEL_FRAME_SUNKEN);
      picked_line_number = 0;
      break;
    case 2: {
      std::string label = "\t\t";
      if (v.subprogram_depth > 0) {
        const std::string name(v.subprogram_name, strnlen(v.subprogram_name, PANEL_SUBPROGRAM_NAME_CHARS));
        label += name;
        // The label grows only for long names: at 7 pixels a byte, 10 bytes give 70 + 150 = 220,
        // the normal edge, and 12 bytes give 234.
        set_block_edge(std::max(PANEL_BLOCK_EDGE, text_width(name.c_str()) + 150));
      } else {
        label += std::to_string(v.block_line) + ":";
        set_block_edge(PANEL_BLOCK_EDGE);
      }
      std::string text;
      if (!v.reader_plugin) {
        if (v.subprogram_depth > 0) {
          char number[32];
          std::snprintf(number, sizeof number, "%8ld:", static_cast<long>(v.block_line));
          text = number;
        }
        text.append(v.block_text, strnlen(v.block_text, PANEL_BLOCK_TEXT_CHARS));
      } else {
        // With a reader plug-in the text is put together from the move's values instead of being
        // copied from the block text.
        text = panel_format_reader_move(v.motion_kind, v.move_end, v.feed, v.reader_ijk, v.tool_axis);
      }
      set_cell(PANEL_CELL_BLOCK_LABEL, label, PANEL_FRAME_SUNKEN);
      set_cell(PANEL_CELL_BLOCK_TEXT, text, PANEL_FRAME_SUNKEN);
      picked_line_number = 0;
      break;
    }
    case 3:
      set_cell(PANEL_CELL_BLOCK_LABEL, "", PANEL_FRAME_SUNKEN);
      set_cell(PANEL_CELL_BLOCK_TEXT, tr("Not Cut", "そこは選択中のNCデータで切削されていません"), PANEL_FRAME_SUNKEN);
      break;
    case 4:
      set_cell(PANEL_CELL_BLOCK_LABEL, "", PANEL_FRAME_SUNKEN);
      set_cell(PANEL_CELL_BLOCK_TEXT, "-", PANEL_FRAME_SUNKEN);
      picked_line_number = 0;
      break;
    case 5:
      set_cell(PANEL_CELL_BLOCK_LABEL, "", PANEL_FRAME_SUNKEN);
      set_cell(PANEL_CELL_BLOCK_TEXT, "", PANEL_FRAME_SUNKEN);
      break;
    case 6: {
      set_cell(PANEL_CELL_BLOCK_LABEL, "", PANEL_FRAME_SUNKEN);
      set_cell(PANEL_CELL_BLOCK_TEXT, "", PANEL_FRAME_SUNKEN);
      char number[32];
      // The sign of the picked line number selects the colour only: 42 and -42 both show "42: ",
      // the first in red, the second in yellow.
      std::snprintf(number, sizeof number, "\t\t%ld: ", std::labs(static_cast<long>(picked_line_number)));
      set_cell(PANEL_CELL_PICKED_LABEL, number, PANEL_FRAME_NONE, picked_line_number > 0 ? 0xFF0000 : 0xFFFF00);
      // Set after set_cell, which leaves the kind alone. As plain cells they are passed over by
      // panel_cell_at, so a click there finds the framed block line cells underneath.
      panel_cells[PANEL_CELL_PICKED_LABEL].kind = PANEL_KIND_PLAIN;
      // The picked block's text (empty with a reader plug-in: the line number only).
      set_cell(PANEL_CELL_PICKED_TEXT, std::string(current_block_text, strnlen(current_block_text, CURRENT_BLOCK_TEXT_SIZE)),
               PANEL_FRAME_NONE);
      panel_cells[PANEL_CELL_PICKED_TEXT].kind = PANEL_KIND_PLAIN;
      break;
    }
    default: break;
  }
}

// Fills in looks, not rectangles: panel_place_cells has to provide those.
void panel_build_all() {
  if (silent_mode) return;
  set_cell(PANEL_CELL_COLUMN, "", PANEL_FRAME_RAISED);
  set_cell(PANEL_CELL_FILL, "", PANEL_FRAME_NONE, rgb(controller_name_background));
  panel_cells[PANEL_CELL_FILL].kind = PANEL_KIND_FILL;
  // Held to the name buffer's size because the length is then used as the limit for reading the
  // name.
  const int32_t length = std::clamp(controller_name_length, 0, static_cast<int32_t>(CTL_NAME_MAX));
  set_cell(PANEL_CELL_NAME, std::string(controller_name, strnlen(controller_name, length)), PANEL_FRAME_NONE,
           rgb(controller_name_colour));
  panel_cells[PANEL_CELL_NAME].kind = PANEL_KIND_NAME;
  panel_build_mode_title();
  panel_build_buttons();
  panel_build_axis_cells();
  panel_build_axis_positions();
  panel_build_stop_mode();
  panel_build_point_labels();
  panel_build_measurement_labels();
  panel_build_point_row();
  panel_build_measurement();
  panel_build_work_pitch();
  panel_build_extent_labels();
  panel_build_work_extent();
  panel_build_block_line();
}

int32_t panel_apply_run_values(const PanelRunValues& values) {
  int32_t before = 0;
  // Counts the flags already raised, so the result covers only cells that became dirty in this
  // call; one still waiting to be painted is not counted again.
  for (uint8_t d : panel_cell_dirty) before += d;
  panel_run = values;
  // Done in silent mode too, so the block line is in the right state when it is next built.
  if (values.new_block) panel_block_display_state = 2;
  if (!silent_mode) {
    panel_build_axis_cells();
    panel_build_axis_positions();
    panel_build_stop_mode();
    if (values.new_block) panel_build_block_line();
  }
  int32_t after = 0;
  for (uint8_t d : panel_cell_dirty) after += d;
  return after - before;
}

void panel_get_work_extent(const WorkModel& work, double minimum[3], double maximum[3]) {
  for (int32_t k = 0; k < 3; ++k) {
    // Start values beyond any expected coordinate, so the first point replaces both bounds. They
    // remain when no line has material.
    minimum[k] = 1e12;
    maximum[k] = -1e12;
  }
  if (work.nx <= 0 || work.z_counts == nullptr) return;
  // One description for the three line directions, so a single loop serves them all. The pointers
  // belong to the work, which must not change while the loop runs.
  struct Grid {
    int32_t axis_i, axis_j, axis_line, count_i, count_j;
    const double *coords_i, *coords_j;
    int32_t capacity;
    const int32_t* counts;
    const double* positions;
  };
  // The axes rotate from grid to grid: lines along Z over X and Y, along X over Y and Z, along Y
  // over Z and X. Counts, coordinates and capacity in each row must follow the same rotation.
  const Grid grids[3] = {
      {0, 1, 2, work.nx, work.ny, work.coords_x, work.coords_y, work.capacity_z, work.z_counts, work.z_positions},
      {1, 2, 0, work.ny, work.nz, work.coords_y, work.coords_z, work.capacity_x, work.x_counts, work.x_positions},
      {2, 0, 1, work.nz, work.nx, work.coords_z, work.coords_x, work.capacity_y, work.y_counts, work.y_positions},
  };
  // The bounds are taken after both transformations, since a rotated placement can turn the
  // smallest stored coordinate into the largest shown one.
  auto extend = [&](const double point[3]) {
    double machine[3], shown[3];
    geom_mat34_apply(work.placement, point, machine);
    kin_to_work_system(machine, shown);
    for (int32_t k = 0; k < 3; ++k) {
      minimum[k] = std::min(minimum[k], shown[k]);
      maximum[k] = std::max(maximum[k], shown[k]);
    }
  };
  for (const Grid& g : grids) {
    if (g.counts == nullptr || g.positions == nullptr) continue;
    for (int32_t j = 0; j < g.count_j; ++j)
      for (int32_t i = 0; i < g.count_i; ++i) {
        // The first axis runs fastest: i = 5, j = 2 with 100 cells a row is cell 205. The 64-bit
        // product avoids overflow on large grids.
        const int64_t cell = i + static_cast<int64_t>(j) * g.count_i;
        const int32_t n = g.counts[cell];
        if (n <= 0) continue;
        const double* p = work_cell_positions(g.positions, g.counts, cell, g.capacity);
        double point[3];
        point[g.axis_i] = g.coords_i[i];
        point[g.axis_j] = g.coords_j[j];
        // Both ends go to both bounds: under a turned placement the first end can be the larger.
        point[g.axis_line] = p[0];
        extend(point);
        // Only the first and last positions of a line are used, so gaps between them have no
        // effect on the extent.
        point[g.axis_line] = p[n - 1];
        extend(point);
      }
  }
}

// Right and bottom edges are exclusive, so neighbours sharing an edge never both match: with the
// edge at 220, x = 220 belongs to the text cell and 219 to the label. Where cells overlap, the
// lowest id wins.
int32_t panel_cell_at(int32_t x, int32_t y) {
  for (int32_t id = PANEL_CELL_MODE_TITLE; id < PANEL_CELL_COUNT; ++id) {
    const PanelCell& c = panel_cells[id];
    if (c.visible && c.kind == PANEL_KIND_FRAMED && x >= c.rect.left && x < c.rect.right && y >= c.rect.top &&
        y < c.rect.bottom)
      return id;
  }
  return -1;
}
