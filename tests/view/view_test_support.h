// Shared helpers of the view tests: a recording display-list layer (no GL needed) and a headless
// GL host that the test opens or skips with the reason.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "view/gl_draw.h"
#include "view/gl_host.h"
#include "view/gl_lists.h"
#include "workmodel/work_cut_internal.h"

// Records every display-list call and keeps the set of compiled lists, as a context would.
struct ListRecorder {
  enum Kind { GEN, NEW, END, DELETE, IS, CALL };
  struct Call {
    Kind kind;
    uint32_t id;
    int32_t range;
  };
  static inline std::vector<Call> calls;
  static inline std::set<uint32_t> lists;     // compiled and not deleted
  static inline std::set<uint32_t> created;   // every id ever compiled
  static inline uint32_t next_base = 1;       // what the next gen_lists returns
  static inline uint32_t open_list = 0;

  static uint32_t gen(int32_t range) {
    calls.push_back({GEN, next_base, range});
    const uint32_t base = next_base;
    next_base += static_cast<uint32_t>(range);
    return base;
  }
  static void begin(uint32_t id) {
    EXPECT_EQ(open_list, 0u) << "list " << id << " opened inside list " << open_list;
    calls.push_back({NEW, id, 0});
    open_list = id;
    lists.insert(id);
    created.insert(id);
  }
  static void end() {
    EXPECT_NE(open_list, 0u) << "glEndList without a list";
    calls.push_back({END, open_list, 0});
    open_list = 0;
  }
  static void erase(uint32_t id, int32_t range) {
    calls.push_back({DELETE, id, range});
    for (int32_t k = 0; k < range; ++k) lists.erase(id + static_cast<uint32_t>(k));
  }
  static int32_t is(uint32_t id) {
    calls.push_back({IS, id, 0});
    return lists.count(id) ? 1 : 0;
  }
  static void call(uint32_t id) { calls.push_back({CALL, id, 0}); }

  static inline const GlListCalls table = {gen, begin, end, erase, is, call};

  // Installs the recorder with an empty log; the next reservation starts at base.
  static void install(uint32_t base) {
    calls.clear();
    lists.clear();
    created.clear();
    next_base = base;
    open_list = 0;
    view_gl_list_calls = &table;
  }
  static void uninstall() { view_gl_list_calls = &gl_list_calls_direct; }
  // Ids compiled (glNewList) since the log was last cleared, in call order.
  static std::vector<uint32_t> compiled() {
    std::vector<uint32_t> out;
    for (const Call& c : calls)
      if (c.kind == NEW) out.push_back(c.id);
    return out;
  }
};

// Records every drawing call of the mesher and the point lists, with the list being compiled
// (ListRecorder::open_list) at the time of the call.
struct DrawRecorder {
  enum Kind { BEGIN, END, MATERIAL, COLOUR, NORMAL, VERTEX, POINT_SIZE };
  struct Call {
    Kind kind;
    uint32_t list;       // list open at the call (0: none)
    uint32_t primitive;  // BEGIN
    float rgba[4];       // MATERIAL (rgba), COLOUR (rgb, a = 1), POINT_SIZE (rgba[0])
    double v[3];         // NORMAL, VERTEX
  };
  static inline std::vector<Call> calls;

  static void push(Kind kind, uint32_t primitive = 0, const float* c = nullptr, int nc = 0, const double* v = nullptr) {
    Call call{kind, ListRecorder::open_list, primitive, {0, 0, 0, 1}, {0, 0, 0}};
    for (int k = 0; k < nc; ++k) call.rgba[k] = c[k];
    if (v != nullptr)
      for (int k = 0; k < 3; ++k) call.v[k] = v[k];
    calls.push_back(call);
  }
  static void begin(uint32_t primitive) { push(BEGIN, primitive); }
  static void end() { push(END); }
  static void material(const float rgba[4]) { push(MATERIAL, 0, rgba, 4); }
  static void colour(const float rgb[3]) { push(COLOUR, 0, rgb, 3); }
  static void normal(const double n[3]) { push(NORMAL, 0, nullptr, 0, n); }
  static void vertex(const double v[3]) { push(VERTEX, 0, nullptr, 0, v); }
  static void point_size(float size) { push(POINT_SIZE, 0, &size, 1); }

  // No arrays: the mesher draws call by call, and every vertex is recorded as it was placed.
  static inline const GlDrawCalls table = {begin, end, material, colour, normal, vertex, point_size, nullptr};

  static void install() {
    calls.clear();
    view_gl_draw_calls = &table;
  }
  static void uninstall() { view_gl_draw_calls = &gl_draw_calls_direct; }
  static int64_t count(Kind kind) {
    int64_t n = 0;
    for (const Call& c : calls) n += c.kind == kind;
    return n;
  }
};

// Opens a headless host of the given size or skips the test with the host's reason.
#define OPEN_GL_HOST_OR_SKIP(host, width, height)                                              \
  do {                                                                                         \
    const int32_t open_result_ = view_gl_host_open((host), (width), (height));                 \
    if (open_result_ != GL_HOST_OK)                                                            \
      GTEST_SKIP() << "no headless OpenGL: " << view_gl_host_message(open_result_);            \
  } while (0)

// A read-back RGB image of a host (rows bottom-up, as GL keeps them) with pixel access in GL window
// coordinates (x to the right, y upwards from the lower left corner).
struct RgbImage {
  int32_t width = 0, height = 0;
  int64_t stride = 0;
  std::vector<uint8_t> data;
  const uint8_t* at(int32_t x, int32_t y) const { return data.data() + y * stride + 3 * x; }
};

inline RgbImage read_host_image(const GlHost& host) {
  RgbImage image;
  image.width = host.width;
  image.height = host.height;
  image.stride = view_gl_host_row_stride(host.width, GL_HOST_RGB);
  image.data.resize(static_cast<size_t>(view_gl_host_image_size(host, GL_HOST_RGB)));
  EXPECT_EQ(view_gl_host_read_pixels(host, GL_HOST_RGB, image.data.data(), static_cast<int64_t>(image.data.size())),
            GL_HOST_OK);
  return image;
}

#ifdef ZORVEK_RENDER_DIR
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>

// Keeps a render as renders/<name>.png in the build folder (top row first, as PNG stores it).
inline void save_render_png(const RgbImage& image, const std::string& name) {
  std::error_code ec;
  std::filesystem::create_directories(ZORVEK_RENDER_DIR, ec);
  const std::string path = std::string(ZORVEK_RENDER_DIR) + "/" + name + ".png";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    ADD_FAILURE() << "libpng failed on " << path;
    return;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  for (int32_t y = 0; y < image.height; ++y)
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(image.at(0, image.height - 1 - y));
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}
#endif
