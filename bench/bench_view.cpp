// The view's CPU projection per point (a pick projects every dexel end of the work, millions per
// click; target under 10 ns per point, no allocation) and the set-up time of the headless GL host
// (context and framebuffer). Counts heap allocations made inside the projection loop.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "view/gl_host.h"
#include "view/view_transform.h"

#include "bench_alloc_counter.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"

namespace {

// Points spread over a 200 mm cube, as the dexel ends of a work would be.
std::vector<double> make_points(size_t count) {
  std::vector<double> points(count * 3);
  uint32_t seed = 12345;
  for (double& v : points) {
    seed = seed * 1664525u + 1013904223u;
    v = (seed >> 8) * (200.0 / 16777216.0) - 100.0;
  }
  return points;
}

void project_points(benchmark::State& state) {
  perspective_view = static_cast<int32_t>(state.range(0));
  view_code = static_cast<int32_t>(state.range(1));
  view_angle_a = 315.0;
  view_angle_b = 45.0;
  view_update_angle_sines();
  view_set_window_size(1280, 960);
  display_scale = 200.0;
  view_zoom = 1.3;
  const size_t count = 4096;
  const std::vector<double> points = make_points(count);
  double sum = 0.0;
  const long before = g_allocations.load();
  for (auto _ : state) {
    for (size_t i = 0; i < count; ++i) {
      double depth, pixel[2];
      sum += view_project_to_screen(&points[i * 3], &depth, pixel) + pixel[0] + depth;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["allocations"] = static_cast<double>(g_allocations.load() - before);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
  state.counters["ns_per_point"] = benchmark::Counter(static_cast<double>(state.iterations() * count),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  perspective_view = 1;
  view_code = 0;
}
// Arguments: perspective (0/1), view code.
BENCHMARK(project_points)->Args({0, 0})->Args({1, 0})->Args({1, 43});

// The first host of the process also initialises the EGL display and loads the driver.
void host_first_open(benchmark::State& state) {
  for (auto _ : state) {
    GlHost host;
    if (view_gl_host_open(host, 800, 600) != GL_HOST_OK) {
      state.SkipWithError("no headless OpenGL");
      break;
    }
    view_gl_host_close(host);
  }
}
BENCHMARK(host_first_open)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every later host: context and framebuffer.
void host_open_close(benchmark::State& state) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  for (auto _ : state) {
    GlHost host;
    if (view_gl_host_open(host, width, height) != GL_HOST_OK) {
      state.SkipWithError("no headless OpenGL");
      break;
    }
    view_gl_host_close(host);
  }
}
BENCHMARK(host_open_close)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void host_read_back(benchmark::State& state) {
  GlHost host;
  if (view_gl_host_open(host, 800, 600) != GL_HOST_OK) {
    state.SkipWithError("no headless OpenGL");
    return;
  }
  std::vector<uint8_t> image(static_cast<size_t>(view_gl_host_image_size(host, GL_HOST_BGR)));
  for (auto _ : state)
    view_gl_host_read_pixels(host, GL_HOST_BGR, image.data(), static_cast<int64_t>(image.size()));
  view_gl_host_close(host);
}
BENCHMARK(host_read_back)->Unit(benchmark::kMillisecond);

}  // namespace
