// The path display of a 100,000-block program (target under 2 s: the replay through the
// interpreter into the GL sink of a compiled list) and the build of list 4 for one tool and with
// six layout tools, in the headless GL host.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/program_file.h"
#include "simulation/move_source.h"
#include "simulation/path_replay.h"
#include "simulation/sim_reset.h"
#include "view/axes_markers.h"
#include "view/display_lists.h"
#include "view/gl_host.h"
#include "view/tool_lists.h"
#include "view/view_reset.h"
#include "view/view_transform.h"

namespace {

// The process id in the name keeps two benchmark processes running at once from overwriting each
// other's program.
std::string program_path() {
  return (std::filesystem::temp_directory_path() / ("zorvek_bench_path_" + std::to_string(::getpid()) + ".nc")).string();
}

// A facing program: 100,000 blocks of G1 zig-zags with an arc and a rapid every 100 blocks.
void write_program(const std::string& path, int32_t blocks) {
  // The blocks argument counts loop passes, not lines: every hundredth pass writes three lines, so
  // 100,000 passes give 102,000 lines plus six before and three after.
  std::ofstream out(path);
  out << "%\nO1000\nG90 G54 G17\nT1 M6\nG0 X0 Y0 Z10\nG1 Z-1 F1000\n";
  for (int32_t i = 0; i < blocks; ++i) {
    if (i % 100 == 99) out << "G0 Z10\nG0 X0 Y" << (i / 100) * 0.5 << "\nG1 Z-1\n";
    else if (i % 100 == 50) out << "G2 X" << ((i % 2) ? 100 : 0) << " Y" << (i / 100) * 0.5 << " R60\n";
    else out << "G1 X" << ((i % 2) ? 100 : 0) << " Y" << (i / 100) * 0.5 + (i % 100) * 0.004 << "\n";
  }
  out << "G0 Z50\nM30\n%\n";
}

// True in open means that both the context and the display lists were obtained. As a local of each
// benchmark it closes the host on return, after the closing resets have run.
struct Host {
  GlHost host;
  bool open = false;
  Host() {
    open = view_gl_host_open(host, 256, 256) == GL_HOST_OK;
    if (open) open = view_reserve_display_lists() == 1;
  }
  ~Host() {
    if (open) view_gl_host_close(host);
  }
};

void set_up_tools() {
  const std::string dir = ZORVEK_SAMPLES_DIR;
  ctl_read_controller_file_at(dir + "/hanuc.ctl");
  tool_table_path = dir + "/atc.ttl";
  ttl_read_tool_table();
  current_tool_number = 1;
  // Selection comes last because it needs the tool table read just above.
  tool_select_current(1, work_pitch);
  display_scale = 100.0;
}

void path_display_100k_blocks(benchmark::State& state) {
  def_reset_state();
  sim_reset_state();
  view_reset_state();
  Host h;
  if (!h.open) {
    state.SkipWithError("no headless OpenGL");
    return;
  }
  set_up_tools();
  const std::string path = program_path();
  write_program(path, 100000);
  std::snprintf(nc_file_path, sizeof nc_file_path, "%s", path.c_str());
  sim_use_interpreter_source();
  move_pitch_length = 1.0;
  for (auto _ : state) {
    // Raised before each build so that every iteration starts with the list marked out of date.
    view_raise_dirty(tool_path_list_dirty);
    view_build_tool_path_list();
  }
  // What one replay hands over: line strips and vertices.
  int64_t counts[2] = {0, 0};
  // The captureless lambdas reach counts through the void pointer: slot 0 counts strips, slot 1
  // vertices. This replay is outside the timed loop.
  const PathSink counting = {counts, [](void* d, int32_t, int32_t) { ++static_cast<int64_t*>(d)[0]; },
                             [](void* d, const double*) { ++static_cast<int64_t*>(d)[1]; }, [](void*) {},
                             [](void*, int32_t) {}};
  sim_draw_tool_path(counting);
  state.counters["strips"] = static_cast<double>(counts[0]);
  state.counters["vertices"] = static_cast<double>(counts[1]);
  // Removed only now, since the counting replay also reads the program.
  std::remove(path.c_str());
  view_reset_state();
  sim_reset_state();
  def_reset_state();
}
BENCHMARK(path_display_100k_blocks)->Unit(benchmark::kMillisecond)->Iterations(3);

void tool_list(benchmark::State& state) {
  def_reset_state();
  sim_reset_state();
  view_reset_state();
  Host h;
  if (!h.open) {
    state.SkipWithError("no headless OpenGL");
    return;
  }
  set_up_tools();
  const int32_t layout = static_cast<int32_t>(state.range(0));
  tool_layout_count = layout;
  for (int32_t i = 0; i < layout; ++i) {
    // Layout slots start at 1, so i = 5 puts tool 6 in slot 6 at 250. With an argument of 0
    // nothing is filled in.
    tool_layout_list[i + 1] = i + 1;
    tool_layout_flags[i + 1] = 1;
    tool_layout_positions[i + 1][0] = 50.0 * i;
  }
  for (auto _ : state) view_build_tool_lists();
  view_reset_state();
  sim_reset_state();
  def_reset_state();
}
BENCHMARK(tool_list)->Arg(0)->Arg(6)->Unit(benchmark::kMicrosecond);

}  // namespace
