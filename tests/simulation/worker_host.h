// The headless test host of the worker: it plays the main window's side of the run protocol
// (answers redraw requests, resumes or aborts holds, can abort at a chosen redraw) on the test
// thread, and a scripted move source that hands over a list of moves in place of the interpreter.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "machine/kinematics.h"
#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/nc_reset.h"
#include "nc/program_file.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/move_state.h"
#include "run/worker_flags.h"
#include "simulation/move_source.h"
#include "simulation/run_threads.h"
#include "simulation/sim_reset.h"
#include "simulation/sim_worker.h"
#include "simulation/worker_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace worktest {

constexpr double kPi = 3.14159265358979323846;

// ---- Scripted move source ---------------------------------------------------------------------
struct Script {
    std::vector<SimMove> moves;
    std::vector<std::string> lines;  // the NC text of each move (for holds and the panel)
    size_t next = 0;
    int32_t open_result = SIM_OK;
    int32_t fail_at = -1;            // index whose fetch fails with the given code
    int32_t fail_code = 0;
    // NURBS: a straight "curve" from nurbs_from to nurbs_to in nurbs_spans equal spans.
    AxisPosition nurbs_from{}, nurbs_to{};
    int32_t nurbs_spans = 0;
};
inline Script script;

inline int32_t script_open()
{
    script.next = 0;
    return script.open_result;
}
inline void script_close() {}
inline int32_t script_next(SimMove& m)
{
    if (script.next >= script.moves.size()) return 0;
    if (static_cast<int32_t>(script.next) == script.fail_at) return script.fail_code;
    m = script.moves[script.next];
    const std::string& text = script.next < script.lines.size() ? script.lines[script.next] : std::string();
    std::snprintf(nc_line_buffer, sizeof nc_line_buffer, "%s\n", text.c_str());
    nc_line_number = static_cast<int32_t>(script.next) + 1;
    ++script.next;
    return 1;
}
inline int32_t script_peek(const char** line)
{
    if (script.next >= script.moves.size()) return 0;
    static std::string held;
    held = script.next < script.lines.size() ? script.lines[script.next] : std::string();
    nc_line_number = static_cast<int32_t>(script.next) + 1;
    *line = held.c_str();
    return 1;
}
inline int32_t script_nurbs_span(int32_t j, double* u0, double* u1, double* length)
{
    if (j >= script.nurbs_spans) return 0;
    *u0 = j;
    *u1 = j + 1.0;
    double d2 = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double d = (script.nurbs_to[i] - script.nurbs_from[i]) / script.nurbs_spans;
        d2 += d * d;
    }
    *length = std::sqrt(d2);
    return 1;
}
inline void script_nurbs_point(int32_t, double u, AxisPosition& out)
{
    const double t = u / script.nurbs_spans;
    for (int i = 0; i < 3; ++i) out[i] = script.nurbs_from[i] + t * (script.nurbs_to[i] - script.nurbs_from[i]);
}
inline void use_script()
{
    script.next = 0;
    sim_move_source = SimMoveSource{script_open, script_close, script_next, nullptr, script_peek, script_nurbs_span,
                                    script_nurbs_point};
}

inline SimMove line_move(int32_t kind, AxisPosition from, AxisPosition to, int32_t line = 1)
{
    SimMove m{};
    m.kind = kind;
    m.has_motion = 1;
    m.block_command = kind;
    m.m_code = -1;
    m.tool_number = -1;
    m.requested_tool = -1;
    m.line_number = line;
    m.feed = 1000.0;
    m.start = from;
    m.end = to;
    m.plane_first = 0;
    m.plane_second = 1;
    m.plane_normal = 2;
    return m;
}

// ---- Host ---------------------------------------------------------------------------------------
struct HostResult {
    int32_t redraws = 0;
    int32_t holds = 0;
    std::vector<int64_t> redraw_steps;  // run_step_count seen at each redraw
    std::vector<AxisPosition> redraw_positions;  // program position published at each redraw
    std::vector<std::string> held_texts;
    std::vector<AxisPosition> held_positions;  // program position published at each hold
    int32_t redraw_flag_after = 0;
};

struct HostPlan {
    int32_t abort_at_hold = -1;        // hold index at which to abort instead of resuming
    int32_t abort_at_redraw = -1;      // redraw index at which to abort without answering
    int32_t pause_after_redraw = -1;   // sets pause_requested after this redraw
    void (*on_redraw)() = nullptr;     // the main window's work after its redraw (movie frames)
};

// Runs the worker on its thread and answers it until it ends (bounded: 60 s).
inline HostResult run_with_host(const HostPlan& plan = HostPlan{})
{
    HostResult r;
    abort_requested.store(0);
    EXPECT_EQ(sim_start_thread(THREAD_WORKER, sim_run_worker, 0), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (sim_thread_running(THREAD_WORKER)) {
        if (std::chrono::steady_clock::now() > deadline) {
            abort_requested.store(1, std::memory_order_release);
            ADD_FAILURE() << "worker did not end";
            break;
        }
        if (redraw_requested.load(std::memory_order_acquire)) {
            const WorkerSnapshot s = sim_read_snapshot();
            if (r.redraws == plan.abort_at_redraw) {
                abort_requested.store(1, std::memory_order_release);
                ++r.redraws;
                continue;
            }
            r.redraw_steps.push_back(s.step_count);
            r.redraw_positions.push_back(s.program_position);
            if (r.redraws == plan.pause_after_redraw) pause_requested.store(1, std::memory_order_release);
            if (plan.on_redraw) plan.on_redraw();
            ++r.redraws;
            redraw_requested.store(0, std::memory_order_release);
        }
        if (worker_paused.load(std::memory_order_acquire)) {
            const WorkerSnapshot s = sim_read_snapshot();
            r.held_texts.push_back(s.block_text);
            r.held_positions.push_back(s.program_position);
            if (r.holds == plan.abort_at_hold) {
                abort_requested.store(1, std::memory_order_release);
            } else {
                pause_requested.store(0, std::memory_order_release);
                worker_paused.store(0, std::memory_order_release);
            }
            ++r.holds;
            while (worker_paused.load(std::memory_order_acquire) && sim_thread_running(THREAD_WORKER))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::yield();
    }
    r.redraw_flag_after = redraw_requested.load(std::memory_order_acquire);
    sim_reset_run_threads();
    return r;
}

// Every process-wide value back to its start, a three-axis machine without rotary axes.
inline void reset_all()
{
    plat_reset();
    def_reset_state();
    kin_reset();
    if (nc_file_stream) std::fclose(nc_file_stream);
    nc_file_stream = nullptr;
    nc_file_path[0] = 0;
    nc_reset_state();
    sim_reset_state();
    work_model_reset();
    work_cut_reset();
    work_defined = 0;
    current_tool_number = 0;
    standby_tool_number = 0;
    current_tool_length = 0.0f;
    tool_gauge_length = 0.0;
    active_work_offset = AxisPosition{};
    move_pitch_length = 1.0;
    skip_view_count = 1;
    skip_block_count = 1;
    block_stop_mode = 0;
    length_check_mode = 0;
    bottom_check_mode = 0;
    script = Script{};
}

// The current tool as a plain shape of the given type (no holder, no length line).
inline void set_tool(int32_t type, double diameter, double corner, double edge_length)
{
    current_tool = ToolEntry{};
    current_tool.defined = 1;
    current_tool.type = type;
    current_tool.diameter = static_cast<float>(diameter);
    current_tool.corner_radius = static_cast<float>(corner);
    current_tool.length = static_cast<float>(edge_length);
    tool_current_lengths = ToolLengthEntry{};
    tool_current_lengths.semicolon_value = -1.0f;
    current_holder = HolderProfile{};
    tool_derive_current_geometry(-1);
    tool_pen_attribute = 1 * 16;
    current_tool_number = 1;
}

// A block stock as the current work.
inline void make_stock(double x0, double y0, double z0, double x1, double y1, double z1, double pitch)
{
    const double box[6] = {x0, y0, z0, x1, y1, z1};
    if (work_models[0].nx != 0) work_free(work_models[0]);
    work_models[0] = WorkModel{};
    work_models[0].level_count = 1;
    ASSERT_EQ(work_create_box(work_models[0], box, pitch), 1);
    work_bind_grid_views(work_models[0]);
    work_defined = 1;
}

// Material volume of the current work from its Z lines (each node weighted by its cell area,
// halved on the border).
inline double z_grid_volume()
{
    const GridView& g = grid_views[2];
    double sum = 0.0;
    std::vector<double> p(DEXEL_CELL_MAX);
    for (int32_t j = 0; j < g.count_b; ++j) {
        for (int32_t i = 0; i < g.count_a; ++i) {
            int32_t n = 0;
            work_load_cell_positions(i + static_cast<int64_t>(j) * g.count_a, g.inline_capacity, g.counts,
                                     g.positions, p.data(), n);
            double len = 0.0;
            for (int32_t e = 0; e + 1 < n; e += 2) len += p[e + 1] - p[e];
            double area = g.pitch * g.pitch;
            if (i == 0 || i == g.last_a) area *= 0.5;
            if (j == 0 || j == g.last_b) area *= 0.5;
            sum += len * area;
        }
    }
    return sum;
}

// ---- Independent removed volume -----------------------------------------------------------------
// A tool-tip path of straight segments; the material below the stock top that a flat or ball tool
// of radius r sweeps, integrated on a fine grid over the stock's XY box: at each point the lowest
// tool surface over all segments (distance to the segment in XY for level segments, the lower end
// for plunges) cut against the stock's top and bottom.
struct Segment {
    double a[3], b[3];
};
inline double swept_volume(const std::vector<Segment>& path, bool ball, double r, const double box[6], double h)
{
    double volume = 0.0;
    for (double x = box[0] + h / 2; x < box[3]; x += h) {
        for (double y = box[1] + h / 2; y < box[4]; y += h) {
            double low = box[5];
            for (const Segment& s : path) {
                double z, d2;
                if (s.a[2] == s.b[2]) {
                    const double ex = s.b[0] - s.a[0], ey = s.b[1] - s.a[1];
                    const double l2 = ex * ex + ey * ey;
                    double t = l2 > 0 ? ((x - s.a[0]) * ex + (y - s.a[1]) * ey) / l2 : 0.0;
                    t = t < 0 ? 0 : t > 1 ? 1 : t;
                    const double dx = x - (s.a[0] + t * ex), dy = y - (s.a[1] + t * ey);
                    d2 = dx * dx + dy * dy;
                    z = s.a[2];
                } else {
                    const double* p = s.a[2] < s.b[2] ? s.a : s.b;
                    d2 = (x - p[0]) * (x - p[0]) + (y - p[1]) * (y - p[1]);
                    z = p[2];
                }
                if (d2 > r * r) continue;
                const double surface = ball ? z + r - std::sqrt(r * r - d2) : z;
                if (surface < low) low = surface;
            }
            if (low < box[2]) low = box[2];
            volume += (box[5] - low) * h * h;
        }
    }
    return volume;
}

}  // namespace worktest
