// The frame renderer; see frame_renderer.h.
#include "view/frame_renderer.h"

#include <GL/gl.h>

#include "platform/platform.h"
#include "view/axes_markers.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/gl_lists.h"
#include "view/rebuild_guard.h"
#include "view/view_transform.h"
#include "view/work_lists.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "definitions/view_settings.h"
#include "platform/shell_values.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "simulation/run_threads.h"
#include "simulation/turning_spin.h"
#include "simulation/worker_state.h"
#include "workmodel/work_model.h"

// The frame turns this count into degrees by multiplying by 10, so step 3 is 30 degrees.
std::atomic<int32_t> spin_step{0};
uint8_t view_fix_table_linear = 0;
uint8_t view_fix_table_rotary = 0;
// The cut switch for which the tool list was last flagged; a frame that finds another value raises
// the tool flag.
int32_t cut_enabled_drawn = 1;
// Display units, that is millimetres divided by display_scale. The _mm arrays below keep the
// undivided values and leave out the tool layout offset.
double table_side_offset[3] = {0.0, 0.0, 0.0};
double head_side_offset[3] = {0.0, 0.0, 0.0};
double table_side_offset_mm[3] = {0.0, 0.0, 0.0};
double head_side_offset_mm[3] = {0.0, 0.0, 0.0};

namespace {

void call(int32_t number) { view_call_list(view_fixed_list_id(number)); }

// Turns about pivot p (millimetres) by angle degrees about direction d.
void turn(const double p[3], double angle, const double d[3]) {
  const double s = display_scale;
  // OpenGL applies the last issued transform to the vertices first: the pivot moves to the origin,
  // the turn happens, the pivot moves back. The result stays on the current matrix, so later parts
  // inherit it.
  glTranslated(p[0] / s, p[1] / s, p[2] / s);
  glRotated(angle, d[0], d[1], d[2]);
  glTranslated(-p[0] / s, -p[1] / s, -p[2] / s);
}

// Mode 1 is opaque and 2 is blended. Other values, such as 0 for a hidden object, leave the blend
// state as the previous object set it.
void set_blend(int32_t mode) {
  if (mode == 1) glDisable(GL_BLEND);
  else if (mode == 2) glEnable(GL_BLEND);
}

void set_light(int32_t code) {
  static const float ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
  static const float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  static const float specular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  float position[4];
  view_light_position(code, position);
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
  // OpenGL transforms the position by the model-view matrix in force at this call. The frame calls
  // it right after loading the identity, which keeps the light fixed to the viewer; after the view
  // transform it would turn with the model.
  glLightfv(GL_LIGHT0, GL_POSITION, position);
}

}  // namespace

// During a run the worker writes the position, spindle angle, cut switch and tool: the frame
// takes them, all from one publish, from the snapshot of its last redraw hand-over or hold. With
// no run the UI thread owns the live values.
void view_read_frame_inputs(FrameInputs& in) {
  // The worker thread is tested as well as run_mode, because it may still exist while run_mode is
  // not positive.
  if (run_mode > 0 || sim_thread_exists(THREAD_WORKER)) {
    const WorkerSnapshot snap = sim_read_snapshot();
    in.machine_position = snap.machine_position;
    in.spindle_angle = snap.spindle_angle;
    in.cut_enabled = snap.cut_enabled;
    in.current_tool = snap.tool_number;
  } else {
    in.machine_position = machine_position;
    in.spindle_angle = spindle_angle;
    in.cut_enabled = cut_enabled;
    in.current_tool = current_tool_number;
  }
  in.layout_offset_set = 0;
  in.layout_offset[0] = in.layout_offset[1] = in.layout_offset[2] = 0.0;
  // The tool number indexes the layout tables, so it is range-checked first; a number outside them
  // leaves the offset at zero.
  if (in.current_tool >= 0 && in.current_tool < TOOL_LAYOUT_ENTRIES && tool_layout_flags[in.current_tool] != 0) {
    in.layout_offset_set = 1;
    for (int i = 0; i < 3; ++i) in.layout_offset[i] = tool_layout_positions[in.current_tool][i];
  }
  // Shared with the view timer and the worker: atomic.
  in.spin_step = spin_step.load(std::memory_order_relaxed);
  in.spin_axis = spin_axis.load(std::memory_order_relaxed);
  // Display switches: written on the UI thread only.
  in.tool_display_mode = tool_display_mode;
  in.machine_display_mode = machine_display_mode;
  in.work_display_mode = work_display_mode;
  in.base_shape_display = base_shape_display;
  in.mesh_mode = mesh_mode;
  in.coordinate_axes_display = coordinate_axes_display;
  in.rotation_centre_display = rotation_centre_display;
  in.path_display = path_display;
  in.path_display_linear = path_display_linear;
  in.picked_point_marker = picked_point_marker;
  in.zoom_box_dragging = zoom_box_dragging;
  in.fix_table_linear = view_fix_table_linear;
  in.fix_table_rotary = view_fix_table_rotary;
}

// Codes that match no branch keep (0.5, 0.5, 1). Code 5, for example, gives (-0.5, 0.5, 1) and
// code 12 gives (1, 0.5, 0.5).
void view_light_position(int32_t code, float p[4]) {
  float x = 0.5f, y = 0.5f, z = 1.0f;
  if (code == 1 || (code >= 3 && code <= 9)) {
    x = -0.5f; y = 0.5f; z = 1.0f;
  } else if (code == 10 || code == 12) {
    x = 1.0f; y = 0.5f; z = 0.5f;
  } else if (code == 11 || code == 13) {
    x = 0.5f; y = -1.0f; z = 0.5f;
  } else if (code >= 30 && code <= 33) {
    x = -0.5f; y = -1.0f; z = 0.5f;
  }
  p[0] = x;
  p[1] = y;
  p[2] = z;
  // A zero fourth component makes the light directional: x, y and z are the direction towards it,
  // not a place.
  p[3] = 0.0f;
}

// A linear axis moves either the table or the head, and the other side gets 0. With display_scale
// 2 and a position of 10, a table axis gets -5 (-10 mm) and a head axis gets 5 (10 mm). The
// table's sign is reversed because it moves against the tool's relative motion.
void view_set_side_offsets(const FrameInputs& in) {
  const double s = display_scale;
  for (int i = 0; i < 3; ++i) {
    const double p = in.machine_position[i];
    if (table_moved_axes[i]) {
      table_side_offset_mm[i] = -p;
      head_side_offset_mm[i] = 0.0;
      table_side_offset[i] = -p / s;
      head_side_offset[i] = 0.0;
    } else {
      table_side_offset_mm[i] = 0.0;
      head_side_offset_mm[i] = p;
      table_side_offset[i] = 0.0;
      head_side_offset[i] = p / s;
    }
  }
  // Applied on all three axes, including those the table moves, and only to the scaled head
  // offsets.
  if (in.layout_offset_set)
    for (int i = 0; i < 3; ++i) head_side_offset[i] -= in.layout_offset[i] / s;
}

void view_render_frame(WorkModel& work, int32_t* list_ids) {
  // A paint that arrives while a frame or a rebuild runs (through a message pump) comes later.
  if (view_defer_paint()) return;
  // Paired with view_end_rebuild at the end of the frame. Nothing in between returns; an added
  // early return would have to end the rebuild first.
  view_begin_rebuild();
  FrameInputs in;
  view_read_frame_inputs(in);
  const bool machine = in.machine_display_mode > 0;
  const double* dir1 = rotary_axis1_direction;
  const double* dir2 = rotary_axis2_direction;
  const double spin = in.spin_step > 0 ? in.spin_step * 10.0 : 0.0;
  // The spin is added to the axis that spin_axis names: 3 is the first rotary axis, 4 the second.
  // With step 3, position 20 and sign 1 the angle is 50 degrees.
  const double a1 = rotary_axis_signs[0] * (in.machine_position[3] + (in.spin_axis == 3 ? spin : 0.0));
  const double a2 = rotary_axis_signs[1] * (in.machine_position[4] + (in.spin_axis == 4 ? spin : 0.0));
  // The mixed machine's table turns on the second rotary axis and takes the spin whatever
  // spin_axis holds.
  const double mix_table = rotary_axis_signs[1] * (in.spin_step * 10.0 + in.machine_position[4]);

  // 1-2. Tool list against the cut switch; side offsets.
  // The tool list is rebuilt for this frame's cut switch (while the tool is hidden its flag waits).
  if (in.cut_enabled != cut_enabled_drawn) {
    view_raise_dirty(tool_lists_dirty);
    cut_enabled_drawn = in.cut_enabled;
  }
  view_set_side_offsets(in);

  // 3. Lighting and blending.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_CULL_FACE);
  // Lit surfaces take their material from the current colour.
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  // The zoom scales the model-view matrix, and normals with it.
  glEnable(GL_NORMALIZE);
  set_light(view_code);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  // 4. Lists whose flags are raised.
  const int32_t level = work.current_level;
  // Lists are brought up to date before drawing starts, since the code below only calls them.
  if (work_defined) view_build_work_lists(work, list_ids, in.mesh_mode);
  view_update_fixed_lists();
  // Called directly on each frame that shows the centre, not through a raised flag.
  if (in.rotation_centre_display) view_build_rotation_centre_list();

  // 5. Clear.
  glClearColor(background_rgba.r, background_rgba.g, background_rgba.b, background_rgba.a);
  glViewport(0, 0, view_window_size[0], view_window_size[1]);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);

  // 6. Screen overlay: zoom box and axis triad.
  glPushMatrix();
  // With both matrices at identity, overlay coordinates are normalised device coordinates from -1
  // to 1, independent of zoom and rotation.
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  if (in.zoom_box_dragging) view_draw_zoom_box();
  call(FIXED_LIST_AXIS_TRIAD);
  // The pop acts on the stack of the selected matrix mode, so the projection is restored before
  // the mode changes and the model-view after it.
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glLoadIdentity();
  glEnable(GL_LIGHTING);

  // 7. View transform.
  view_apply_view_transform();

  // 8-9. Table held still.
  if (in.fix_table_rotary) {
    // Applies the inverse of the table-side turns further down, in reverse order: second axis,
    // then first, then the linear offset. With both switches on, everything cancels and the table
    // stands still. It lies outside the push below, so the head side inherits it and appears to
    // move instead.
    if (rotary_type == ROTARY_TABLE) {
      turn(table_second_axis_pivot, a2, dir2);
      turn(table_position, a1, dir1);
    } else if (rotary_type == ROTARY_MIX) {
      turn(table_position, mix_table, dir2);
    }
  }
  if (in.fix_table_linear) glTranslated(-table_side_offset[0], -table_side_offset[1], -table_side_offset[2]);

  // 10. Rotation centre.
  if (in.rotation_centre_display) {
    glDisable(GL_LIGHTING);
    call(FIXED_LIST_ROTATION_CENTRE);
    glEnable(GL_LIGHTING);
  }

  // 11. Basic models, in machine space.
  set_blend(in.machine_display_mode);
  // Drawn before the table and head offsets are applied, so these models follow neither side.
  if (machine && basic_model_count > 0) call(FIXED_LIST_BASIC_MODEL);

  // 12. Table side.
  glPushMatrix();
  const double* t = table_side_offset;
  if (machine) {
    const std::string* names[3] = {&table_x_model_name, &table_y_model_name, &table_z_model_name};
    for (int i = 0; i < 3; ++i) {
      // An empty model name means the carriage is absent. A carriage shifts along its own axis
      // alone, and the shift is undone before the next.
      if (names[i]->empty()) continue;
      double v[3] = {0.0, 0.0, 0.0};
      v[i] = t[i];
      glTranslated(v[0], v[1], v[2]);
      // Relies on the X, Y and Z table lists having consecutive numbers: i = 1 gives 23, the Y
      // list.
      call(FIXED_LIST_TABLE_X + i);
      glTranslated(-v[0], -v[1], -v[2]);
    }
    glTranslated(t[0], t[1], t[2]);
    call(FIXED_LIST_TABLE);
  } else {
    // The offset is needed with the machine hidden too, because the work, base shape and paths are
    // placed by it.
    glTranslated(t[0], t[1], t[2]);
  }
  if (rotary_type == ROTARY_TABLE) {
    // The turns nest: the second axis rides on the first, and what is drawn up to the pop rides on
    // both. They are applied even when the machine parts are not drawn.
    turn(table_position, -a1, dir1);
    if (machine) call(FIXED_LIST_TABLE1);
    turn(table_second_axis_pivot, -a2, dir2);
    if (machine) {
      call(FIXED_LIST_TABLE2);
      call(FIXED_LIST_VICE);
    }
  } else if (rotary_type == ROTARY_MIX) {
    turn(table_position, -mix_table, dir2);
    if (machine) {
      call(FIXED_LIST_TABLE1);
      call(FIXED_LIST_VICE);
    }
  } else if (rotary_type == ROTARY_HEAD) {
    if (machine) {
      call(FIXED_LIST_TABLE1);
      call(FIXED_LIST_VICE);
    }
  }

  // 13-14. Coordinate axes.
  if (in.machine_display_mode == 2) glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  if (in.coordinate_axes_display) call(FIXED_LIST_COORDINATE_AXES);
  glEnable(GL_LIGHTING);

  // 15. Work.
  if (in.work_display_mode > 0) {
    set_blend(in.work_display_mode);
    // Shaded blocks need lighting; line and point styles are drawn in their plain colours.
    if (in.mesh_mode == 0) glEnable(GL_LIGHTING);
    else glDisable(GL_LIGHTING);
    if (work_defined) {
      if (in.mesh_mode > 1) {
        view_call_list(static_cast<uint32_t>(point_marker_list_id));
      } else if (list_ids != nullptr && work.block_list_ids != nullptr && level >= 0) {
        // The counts and the ids share one layout, 1000 entries a level: block 7 of undo level 2
        // is entry 2007 in both. A count of 0 or below means there is no surface to draw.
        const int32_t* counts = view_block_mesh_counts(work, level);
        const int32_t* row = list_ids + int64_t{level} * VIEW_LEVEL_LIST_STRIDE;
        for (int32_t b = 0; b < work.block_count; ++b)
          if (counts[b] > 0) view_call_list(static_cast<uint32_t>(row[b]));
      }
    }
  }

  // 16. Base shape.
  if (in.base_shape_display > 0) {
    set_blend(in.base_shape_display);
    glEnable(GL_LIGHTING);
    // The list is deleted while no base shape is loaded, so nx is tested before the call.
    if (base_shape_model.nx > 0) call(FIXED_LIST_BASE_SHAPE);
  }

  // 17. Paths and the picked point.
  glDisable(GL_LIGHTING);
  // Still inside the table side's matrix, so paths and the picked point move and turn with the
  // work.
  if (in.path_display) call(FIXED_LIST_TOOL_PATH);
  if (in.path_display_linear) call(FIXED_LIST_SECOND_PATH);
  if (in.picked_point_marker > 0) call(FIXED_LIST_PICKED_POINT);
  glEnable(GL_LIGHTING);

  // 18. End of the table side.
  glPopMatrix();

  // 19. Head side: linear carriages.
  set_blend(in.machine_display_mode);
  const double hx = head_side_offset[0], hy = head_side_offset[1], hz = head_side_offset[2];
  if (machine) {
    const bool x = !head_x_model_name.empty(), y = !head_y_model_name.empty(), z = !head_z_model_name.empty();
    const bool xy = !head_xy_model_name.empty(), yz = !head_yz_model_name.empty(), zx = !head_zx_model_name.empty();
    // Adds a second axis to the carriage's offset, draws, and takes it back: the XY part under the
    // X carriage lands at (hx, hy, 0).
    auto part = [](double dx, double dy, double dz, int32_t number) {
      glTranslated(dx, dy, dz);
      call(number);
      glTranslated(-dx, -dy, -dz);
    };
    if (x) {
      glTranslated(hx, 0.0, 0.0);
      call(FIXED_LIST_HEAD_X);
      if (xy) part(0.0, hy, 0.0, FIXED_LIST_HEAD_XY);
      else if (zx) part(0.0, 0.0, hz, FIXED_LIST_HEAD_ZX);
      glTranslated(-hx, 0.0, 0.0);
    }
    if (y) {
      glTranslated(0.0, hy, 0.0);
      call(FIXED_LIST_HEAD_Y);
      if (xy) part(hx, 0.0, 0.0, FIXED_LIST_HEAD_XY);
      else if (yz) part(0.0, 0.0, hz, FIXED_LIST_HEAD_YZ);
      glTranslated(0.0, -hy, 0.0);
    }
    if (z) {
      glTranslated(0.0, 0.0, hz);
      call(FIXED_LIST_HEAD_Z);
      if (zx) part(hx, 0.0, 0.0, FIXED_LIST_HEAD_ZX);
      else if (yz) part(0.0, hy, 0.0, FIXED_LIST_HEAD_YZ);
      glTranslated(0.0, 0.0, -hz);
    }
    // Not undone: the rotary head and the tool hang on the complete linear offset.
    glTranslated(hx, hy, hz);
    call(FIXED_LIST_HEAD);
  } else {
    glTranslated(hx, hy, hz);
  }

  // 20. Head rotary chain.
  if (rotary_type == ROTARY_HEAD) {
    // Head angles use the plain machine position; the spin goes into the table-side angles alone.
    // The second turn nests in the first, so the tool follows both.
    turn(head_position_plus_offset, rotary_axis_signs[0] * in.machine_position[3], dir1);
    if (machine) call(FIXED_LIST_HEAD1);
    turn(head_position, rotary_axis_signs[1] * in.machine_position[4], dir2);
    if (machine) call(FIXED_LIST_HEAD2);
  } else if (rotary_type == ROTARY_MIX) {
    // The mixed machine splits its rotary axes: position 3 tilts the head, position 4 turns the
    // table.
    turn(head_position, rotary_axis_signs[0] * in.machine_position[3], dir1);
    if (machine) call(FIXED_LIST_HEAD1);
  } else if (rotary_type == ROTARY_TABLE) {
    if (machine) call(FIXED_LIST_HEAD1);
  }

  // 21. Tool.
  set_blend(in.tool_display_mode);
  if (in.tool_display_mode > 0) {
    // The spindle turn comes after the head chain, so its axis tilts with the head. It passes
    // through the current origin along base_tool_direction.
    if (in.spindle_angle != 0.0) glRotated(in.spindle_angle, base_tool_direction[0], base_tool_direction[1], base_tool_direction[2]);
    call(FIXED_LIST_TOOL);
  }

  // 22.
  glLoadIdentity();
  view_end_rebuild();
}

// Resets the values only and touches no list. With the drawn switch back at 1, a next frame that
// has the cut off flags the tool list again.
void view_reset_frame_renderer() {
  spin_step.store(0, std::memory_order_relaxed);
  view_fix_table_linear = 0;
  view_fix_table_rotary = 0;
  cut_enabled_drawn = 1;
  for (int i = 0; i < 3; ++i) table_side_offset[i] = head_side_offset[i] = table_side_offset_mm[i] = head_side_offset_mm[i] = 0.0;
}
