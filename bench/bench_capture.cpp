// Movie frames and PNG images from the headless view: one movie frame is the capture (read-back in
// blue-green-red), the conversion to RGB555 and the Video 1 encoding and muxing (targets: at least
// 20 frames per second at 800 x 600 and 5 at 1920 x 1080); a PNG image of a 1920 x 1080 view
// (target under 150 ms). The picture is a shaded scene of triangles so the encoder sees detail.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/image_png.h"
#include "simulation/movie_writer.h"
#include "view/frame_capture.h"
#include "view/gl_host.h"

namespace {

void draw_scene()
{
  glClearColor(0.1f, 0.15f, 0.3f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < 400; ++i) {
    const float x = -1.0f + (i % 20) * 0.1f, y = -1.0f + (i / 20) * 0.1f;
    glColor3f((i % 7) / 7.0f, (i % 11) / 11.0f, (i % 13) / 13.0f);
    glVertex2f(x, y);
    glColor3f(1.0f, (i % 5) / 5.0f, 0.2f);
    glVertex2f(x + 0.12f, y + 0.03f);
    glColor3f(0.3f, 0.9f, (i % 3) / 3.0f);
    glVertex2f(x + 0.05f, y + 0.13f);
  }
  glEnd();
}

void BM_MovieFrame(benchmark::State& state)
{
  const int32_t w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
  GlHost host;
  if (view_gl_host_open(host, w, h) != GL_HOST_OK) {
    state.SkipWithError("no headless OpenGL");
    return;
  }
  view_capture_use_host(&host);
  view_capture_install_movie_hook();
  draw_scene();
  const std::string path = "/tmp/zorvek_bench_movie_" + std::to_string(getpid()) + ".avi";
  if (avi_open_file(path.c_str(), w, h, 5) != MOVIE_OK) {
    state.SkipWithError("movie could not be opened");
    view_gl_host_close(host);
    return;
  }
  std::vector<uint8_t> frame(static_cast<size_t>(view_capture_image_size(w, h)));
  const int64_t stride = view_capture_row_stride(w);
  for (auto _ : state) {
    view_capture_frame(VIEW_CAPTURE_BGR, frame.data(), stride, w, h, 1);
    if (avi_add_frame(frame.data(), stride) != MOVIE_OK) state.SkipWithError("frame failed");
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  avi_close();
  std::remove(path.c_str());
  view_capture_use_host(nullptr);
  view_gl_host_close(host);
}
BENCHMARK(BM_MovieFrame)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngWrite(benchmark::State& state)
{
  const int32_t w = 1920, h = 1080;
  GlHost host;
  if (view_gl_host_open(host, w, h) != GL_HOST_OK) {
    state.SkipWithError("no headless OpenGL");
    return;
  }
  view_capture_use_host(&host);
  draw_scene();
  std::vector<uint8_t> image(static_cast<size_t>(view_capture_image_size(w, h)));
  view_read_pixels(VIEW_CAPTURE_RGB, image.data(), static_cast<int64_t>(image.size()), nullptr, nullptr);
  const std::string path = "/tmp/zorvek_bench_" + std::to_string(getpid()) + ".png";
  for (auto _ : state) {
    if (image_write_png(path.c_str(), image.data(), view_capture_row_stride(w), w, h) != IMAGE_OK)
      state.SkipWithError("PNG failed");
  }
  std::remove(path.c_str());
  view_capture_use_host(nullptr);
  view_gl_host_close(host);
}
BENCHMARK(BM_PngWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
