// The frame renderer: the CPU side of a frame whose scene lists are empty (every list flag down,
// TABLE machine with the machine, tool, coordinate axes and path shown; a 1 x 1 headless host, so
// that the driver's pixel work is nil; target under 1 ms), and a whole headless frame of 800 x 600
// on llvmpipe with the axis triad, the coordinate axes and the picked-point and rotation-centre
// markers, finished with glFinish (target under 5 ms).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include "definitions/definitions_reset.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "machine/kinematics.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "simulation/sim_reset.h"
#include "view/axes_markers.h"
#include "view/display_lists.h"
#include "view/frame_renderer.h"
#include "view/gl_host.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workmodel/work_model.h"


namespace {

bool open_scene(GlHost& host, int32_t width, int32_t height, benchmark::State& state) {
  def_reset_state();
  sim_reset_state();
  kin_reset();
  view_reset_state();
  if (view_gl_host_open(host, width, height) != GL_HOST_OK || view_reserve_display_lists() != 1) {
    state.SkipWithError("no headless OpenGL");
    return false;
  }
  view_set_window_size(width, height);
  rotary_type = ROTARY_TABLE;
  rotary_axis1_direction[0] = 1.0;
  rotary_axis2_direction[2] = 1.0;
  table_moved_axes[0] = table_moved_axes[1] = 1;
  machine_position = AxisPosition{{120, -40, 35, 30, 60}};
  coordinate_axes_display = 1;
  path_display = 1;
  picked_point[0] = 50.0;
  picked_point_marker = 2;
  rotation_centre_display = 1;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  view_set_projection();
  glMatrixMode(GL_MODELVIEW);
  view_render_frame(work_models[0], nullptr);  // builds every list once
  glFinish();
  return true;
}

void close_scene(GlHost& host) {
  view_gl_host_close(host);
  view_reset_state();
  kin_reset();
  sim_reset_state();
  def_reset_state();
}

void frame_cpu_side(benchmark::State& state) {
  GlHost host;
  if (!open_scene(host, 1, 1, state)) return;
  rotation_centre_display = 0;  // the one list compiled every frame
  for (auto _ : state) {
    view_render_frame(work_models[0], nullptr);
    glFinish();
  }
  close_scene(host);
}
BENCHMARK(frame_cpu_side)->Unit(benchmark::kMicrosecond);

void headless_frame_800x600(benchmark::State& state) {
  GlHost host;
  if (!open_scene(host, 800, 600, state)) return;
  for (auto _ : state) {
    view_render_frame(work_models[0], nullptr);
    glFinish();
  }
  close_scene(host);
}
BENCHMARK(headless_frame_800x600)->Unit(benchmark::kMillisecond);

}  // namespace
