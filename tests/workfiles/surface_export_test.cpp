// Tests of the surface extraction and the STL save. Shapes are cut with the real cutting step;
// closure, volume and facet counts are checked by independent computations (edge splitting at
// T-junctions, the divergence-theorem volume, the dexel volume from the Z lines, file sizes).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include <sys/resource.h>

#include "surface_test_support.h"
#include "definitions/stl.h"
#include "definitions/tools.h"
#include "platform/platform.h"
#include "workfiles/closed_surface.h"
#include "workfiles/stl_export.h"
#include "workmodel/work_cut_threads.h"
#include "workmodel/work_model.h"

namespace surface_export_test {

namespace fs = std::filesystem;
using namespace surfacetest;
using surfacetest::Tri;  // not the STL tests' triangle, where both are in sight

namespace {

WorkModel shape;

class SurfaceExport : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override
  {
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    dir = fs::temp_directory_path() /
          ("zorvek_surface_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(tick));
    fs::create_directories(dir);
    plat_reset();
    begin_cutting();
    triangulate_alloc_failure_countdown = -1;
  }
  void TearDown() override
  {
    end_cutting();
    if (shape.nx != 0) work_free(shape);
    shape = WorkModel{};
    triangulate_alloc_failure_countdown = -1;
    fs::remove_all(dir);
  }
  std::string path(const char* name) const { return (dir / name).string(); }
};

const double kNoOffset[3] = {0, 0, 0};
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

int32_t save(const std::string& p, int32_t mode, int64_t* facets)
{
  return workfile_save_stl(shape, p, mode, 0, 0, kIdentity, kNoOffset, facets);
}

std::vector<Tri> triangulate(const WorkModel& w, int64_t* count = nullptr)
{
  Collector c;
  int64_t n = 0;
  EXPECT_EQ(view_triangulate_work(w, c.sink(), n), STL_EXPORT_OK);
  EXPECT_EQ(static_cast<size_t>(n), c.tris.size());
  if (count != nullptr) *count = n;
  return c.tris;
}

struct ShapeCase {
  const char* name;
  std::function<void()> build;
};

// Pitch 0.5 everywhere; tool walls land on grid lines in some cases and between them in others.
const ShapeCase kShapes[] = {
    {"slot",
     [] {
       const double box[6] = {0, 0, 0, 20, 16, 10};
       make_box(shape, box, 0.5);
       set_tool(FLAT, 6.0, 0.0, 30.0);
       const double a[3] = {-5, 8, 6}, b[3] = {25, 8, 6};
       move(shape, a, b, 0.5);
     }},
    {"pocket",
     [] {
       const double box[6] = {0, 0, 0, 20, 16, 10};
       make_box(shape, box, 0.5);
       set_tool(FLAT, 5.0, 0.0, 30.0);
       for (double y : {5.3, 7.3, 9.3, 10.7}) {
         const double a[3] = {5.2, y, 5.6}, b[3] = {14.8, y, 5.6};
         move(shape, a, b, 0.5);
       }
     }},
    {"through hole",
     [] {
       const double box[6] = {0, 0, 0, 20, 16, 10};
       make_box(shape, box, 0.5);
       set_tool(FLAT, 7.0, 0.0, 30.0);
       const double a[3] = {10.2, 7.9, 15}, b[3] = {10.2, 7.9, -2};
       move(shape, a, b, 0.5);
     }},
    {"cylinder",
     [] {
       if (shape.nx != 0) work_free(shape);
       shape = WorkModel{};
       shape.level_count = 1;
       const double start[3] = {0, 0, 0};
       ASSERT_EQ(work_create_cylinder(shape, start, 2, 10.0, 6.0, 0.0, 0.5), 0);
     }},
    {"two pieces",
     [] {
       const double box[6] = {0, 0, 0, 20, 16, 10};
       make_box(shape, box, 0.5);
       set_tool(FLAT, 4.0, 0.0, 30.0);
       const double a[3] = {9.7, -5, -1}, b[3] = {9.7, 21, -1};
       move(shape, a, b, 0.5);
     }},
    {"ball cut",
     [] {
       const double box[6] = {0, 0, 0, 20, 16, 10};
       make_box(shape, box, 0.5);
       set_tool(BALL, 8.0, 4.0, 30.0);
       for (double y : {5.0, 8.1, 11.0}) {
         const double a[3] = {-5, y, 6.3}, b[3] = {25, y, 6.3};
         move(shape, a, b, 0.25);
       }
     }},
};

}  // namespace

TEST_F(SurfaceExport, EveryShapeIsClosedHoldsItsVolumeAndReadsBack)
{
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(c.name);
    c.build();
    ASSERT_GT(shape.nx, 0);
    int64_t count = 0;
    const std::vector<Tri> tris = triangulate(shape, &count);
    ASSERT_GT(count, 12);
    std::string report;
    EXPECT_EQ(open_pieces(tris, shape.pitch, &report), 0) << report;
    EXPECT_EQ(unmatched_edges(tris, &report), 0) << report;

    // The surface lies within a pitch of the dexel ends: the enclosed volume differs from the
    // dexel volume by less than the surface area times the pitch.
    const double v_mesh = signed_volume(tris);
    const double v_dexel = dexel_volume(shape);
    const double a = area(tris);
    EXPECT_GT(v_mesh, 0.0);
    EXPECT_LT(std::fabs(v_mesh - v_dexel), a * shape.pitch) << v_mesh << " " << v_dexel << " " << a;

    // Written and read back.
    int64_t written = 0;
    ASSERT_EQ(save(path("shape.stl"), STL_SAVE_BINARY_LE, &written), STL_EXPORT_OK);
    EXPECT_EQ(written, count);
    EXPECT_EQ(stl_detect_kind(path("shape.stl")), STL_KIND_BINARY_LE);
    EXPECT_EQ(stl_count_facets(STL_KIND_BINARY_LE, path("shape.stl")), count);
    EXPECT_EQ((static_cast<int64_t>(fs::file_size(path("shape.stl"))) - 84) / 50, count);
    std::vector<StlTriangle> back(static_cast<size_t>(count));
    double lo[3], hi[3];
    EXPECT_EQ(stl_read_triangles(STL_KIND_BINARY_LE, static_cast<int32_t>(count), path("shape.stl"), kNoOffset, lo, hi,
                                 back.data()),
              count);
    end_cutting();
    begin_cutting();
  }
}

TEST_F(SurfaceExport, UntouchedBoxIsTwelveOutwardFacetsAlsoWhenPlaced)
{
  struct Case {
    const char* name;
    double box[6];
    double pitch;
    double placement[12];
  } cases[] = {
      {"box", {0, 0, 0, 10, 8, 6}, 1.0, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
      // A quarter turn about Z (X goes to Y, Y to -X) and a shift.
      {"turned and shifted", {0, 0, 0, 10, 8, 6}, 1.0, {0, 1, 0, -1, 0, 0, 0, 0, 1, 100, 50, 20}},
      {"long thin bar", {0, 0, 0, 100, 1, 1}, 1.0, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (shape.nx != 0) work_free(shape);
    shape = WorkModel{};
    shape.level_count = 1;
    ASSERT_EQ(work_create_box_placed(shape, c.box, c.placement, c.pitch), 1);
    Collector col;
    int64_t n = 0;
    ASSERT_EQ(view_triangulate_work(shape, col.sink(), n), STL_EXPORT_OK);
    EXPECT_EQ(n, 12);
    ASSERT_EQ(col.tris.size(), 12u);
    // Every vertex is a placed corner of the box; every normal is the placed axis normal of its
    // facet, agrees with the facet's winding and points away from the placed centre.
    const double* m = c.placement;
    auto place = [&](const double p[3], double out[3]) {
      for (int k = 0; k < 3; ++k) out[k] = m[k] * p[0] + m[3 + k] * p[1] + m[6 + k] * p[2] + m[9 + k];
    };
    std::set<std::array<double, 3>> corners;
    for (int k = 0; k < 8; ++k) {
      const double p[3] = {c.box[(k & 1) ? 3 : 0], c.box[(k & 2) ? 4 : 1], c.box[(k & 4) ? 5 : 2]};
      double q[3];
      place(p, q);
      corners.insert({q[0], q[1], q[2]});
    }
    const double mid[3] = {(c.box[0] + c.box[3]) / 2, (c.box[1] + c.box[4]) / 2, (c.box[2] + c.box[5]) / 2};
    double centre[3];
    place(mid, centre);
    std::set<std::array<double, 3>> normals;
    for (size_t f = 0; f < 12; ++f) {
      const Tri& t = col.tris[f];
      for (const auto& v : t.v) EXPECT_EQ(corners.count({v[0], v[1], v[2]}), 1u);
      const auto& nn = col.rectangle_normals[f];
      normals.insert(nn);
      const double e1[3] = {t.v[1][0] - t.v[0][0], t.v[1][1] - t.v[0][1], t.v[1][2] - t.v[0][2]};
      const double e2[3] = {t.v[2][0] - t.v[0][0], t.v[2][1] - t.v[0][1], t.v[2][2] - t.v[0][2]};
      const double w[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      EXPECT_GT(w[0] * nn[0] + w[1] * nn[1] + w[2] * nn[2], 0.0);
      const double out = (t.v[0][0] - centre[0]) * nn[0] + (t.v[0][1] - centre[1]) * nn[1] +
                         (t.v[0][2] - centre[2]) * nn[2];
      EXPECT_GT(out, 0.0);
    }
    EXPECT_EQ(normals.size(), 6u);
    for (int axis = 0; axis < 3; ++axis)
      for (double sign : {-1.0, 1.0}) {
        const double u[3] = {axis == 0 ? sign : 0.0, axis == 1 ? sign : 0.0, axis == 2 ? sign : 0.0};
        const std::array<double, 3> placed = {m[0] * u[0] + m[3] * u[1] + m[6] * u[2],
                                              m[1] * u[0] + m[4] * u[1] + m[7] * u[2],
                                              m[2] * u[0] + m[5] * u[1] + m[8] * u[2]};
        EXPECT_EQ(normals.count(placed), 1u) << axis << " " << sign;
      }
    EXPECT_NEAR(signed_volume(col.tris), (c.box[3] - c.box[0]) * (c.box[4] - c.box[1]) * (c.box[5] - c.box[2]), 1e-6);
  }
}

// A work read from a file may hold a closed void that touches no side: all six sides are then one
// rectangle each, yet the box is not untouched, and the void's walls must be exported too.
TEST_F(SurfaceExport, HiddenVoidIsNotTakenForAnUntouchedBox)
{
  struct Case {
    const char* name;
    double cavity[6];
  } cases[] = {
      {"walls on grid planes", {3, 2, 2, 7, 6, 4}},
      {"walls between grid planes", {3.5, 2.5, 2.5, 6.5, 5.5, 3.6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double box[6] = {0, 0, 0, 10, 8, 6};
    make_box(shape, box, 1.0);
    const double* v = c.cavity;
    // Every line whose cross position lies inside the void's cross-section gets the void's gap.
    for (int grid = 0; grid < 3; ++grid) {
      const int line = grid, a = (grid + 1) % 3, b = (grid + 2) % 3;
      const int32_t n[3] = {shape.nx, shape.ny, shape.nz};
      const double* coords[3] = {shape.coords_x, shape.coords_y, shape.coords_z};
      for (int32_t j = 0; j < n[b]; ++j)
        for (int32_t i = 0; i < n[a]; ++i) {
          const double pa = coords[a][i], pb = coords[b][j];
          if (!(pa > v[a] && pa < v[3 + a] && pb > v[b] && pb < v[3 + b])) continue;
          const double p[4] = {box[line], v[line], v[3 + line], box[3 + line]};
          const uint8_t at[4] = {0, 0, 0, 0};
          const int32_t val[4] = {0, 0, 0, 0};
          ASSERT_EQ(work_store_grid_cell(shape, grid, i, j, p, at, val, 4), 1);
        }
    }
    int64_t count = 0;
    const std::vector<Tri> tris = triangulate(shape, &count);
    EXPECT_GT(count, 12);
    std::string report;
    EXPECT_EQ(open_pieces(tris, shape.pitch, &report), 0) << report;
    EXPECT_EQ(unmatched_edges(tris, &report), 0) << report;
    const double hollow = 480.0 - (v[3] - v[0]) * (v[4] - v[1]) * (v[5] - v[2]);
    EXPECT_LT(std::fabs(signed_volume(tris) - hollow), area(tris) * shape.pitch);
    EXPECT_LT(signed_volume(tris), 480.0 - 1.0);
  }
}

TEST_F(SurfaceExport, FileLayoutOfEveryForm)
{
  kShapes[1].build();  // the pocket
  int64_t facets[3] = {0, 0, 0};
  ASSERT_EQ(save(path("le.stl"), STL_SAVE_BINARY_LE, &facets[0]), STL_EXPORT_OK);
  ASSERT_EQ(save(path("be.stl"), STL_SAVE_BINARY_BE, &facets[1]), STL_EXPORT_OK);
  ASSERT_EQ(save(path("text.stl"), STL_SAVE_TEXT, &facets[2]), STL_EXPORT_OK);
  EXPECT_EQ(facets[0], facets[1]);
  EXPECT_EQ(facets[0], facets[2]);

  std::string le, be, text;
  ASSERT_EQ(plat_read_file(path("le.stl"), le), 1);
  ASSERT_EQ(plat_read_file(path("be.stl"), be), 1);
  ASSERT_EQ(plat_read_file(path("text.stl"), text), 1);
  EXPECT_EQ(le.substr(0, 80), std::string(80, ' '));
  EXPECT_EQ(be.substr(0, 80), std::string(80, ' '));
  const auto u8 = [](const std::string& s, size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(s[k])); };
  const uint32_t count_le = u8(le, 80) | u8(le, 81) << 8 | u8(le, 82) << 16 | u8(le, 83) << 24;
  const uint32_t count_be = u8(be, 83) | u8(be, 82) << 8 | u8(be, 81) << 16 | u8(be, 80) << 24;
  EXPECT_EQ(count_le, facets[0]);
  EXPECT_EQ(count_be, facets[0]);
  EXPECT_EQ((static_cast<int64_t>(le.size()) - 84) / 50, facets[0]);
  EXPECT_EQ(static_cast<int64_t>(le.size()) - 84, facets[0] * 50);
  EXPECT_EQ(be.size(), le.size());
  EXPECT_EQ(stl_detect_kind(path("le.stl")), STL_KIND_BINARY_LE);
  EXPECT_EQ(stl_detect_kind(path("be.stl")), STL_KIND_BINARY_BE);
  EXPECT_EQ(stl_detect_kind(path("text.stl")), STL_KIND_TEXT);
  EXPECT_EQ(text.rfind("solid\n", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 9), "endsolid\n");
  EXPECT_EQ(stl_count_facets(STL_KIND_TEXT, path("text.stl")), facets[0]);

  // The three forms carry the same triangles (text to six decimals).
  const int32_t n = static_cast<int32_t>(facets[0]);
  std::vector<StlTriangle> a(n), b(n), t(n);
  double lo[3], hi[3];
  ASSERT_EQ(stl_read_triangles(STL_KIND_BINARY_LE, n, path("le.stl"), kNoOffset, lo, hi, a.data()), n);
  ASSERT_EQ(stl_read_triangles(STL_KIND_BINARY_BE, n, path("be.stl"), kNoOffset, lo, hi, b.data()), n);
  ASSERT_EQ(stl_read_triangles(STL_KIND_TEXT, n, path("text.stl"), kNoOffset, lo, hi, t.data()), n);
  for (int32_t f = 0; f < n; ++f)
    for (int k = 0; k < 12; ++k) {
      ASSERT_EQ(a[f].v[k], b[f].v[k]);
      if (k >= 3) {
        ASSERT_NEAR(a[f].v[k], t[f].v[k], 1e-5);
      }
    }
  // The extent is the block's.
  EXPECT_DOUBLE_EQ(lo[0], 0.0);
  EXPECT_DOUBLE_EQ(hi[0], 20.0);
  EXPECT_DOUBLE_EQ(hi[2], 10.0);
}

TEST_F(SurfaceExport, ExportInWorkCoordinatesTakesOffTheTablePlacement)
{
  const double box[6] = {100, 0, 50, 110, 8, 60};
  make_box(shape, box, 1.0);
  const double offset[3] = {100, 0, 50};
  // Inverse of a quarter turn of the table about Z: X goes to -Y, Y to X.
  const double inverse_turn[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  struct Case {
    int32_t export_in_work, rotated;
    double lo[3], hi[3];
    double top_normal_x;  // normal of the facets whose vertices all have the largest x
  } cases[] = {
      {0, 0, {100, 0, 50}, {110, 8, 60}, 1.0},
      {1, 0, {0, 0, 0}, {10, 8, 10}, 1.0},
      // (x, y) -> (y, -x) after the shift: x in [0, 8], y in [-10, 0]; the +X face points along -Y.
      {1, 1, {0, -10, 0}, {8, 0, 10}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.export_in_work * 10 + c.rotated);
    int64_t facets = 0;
    ASSERT_EQ(workfile_save_stl(shape, path("w.stl"), STL_SAVE_BINARY_LE, c.export_in_work, c.rotated, inverse_turn,
                                offset, &facets),
              STL_EXPORT_OK);
    ASSERT_EQ(facets, 12);
    std::vector<StlTriangle> t(12);
    double lo[3], hi[3];
    ASSERT_EQ(stl_read_triangles(STL_KIND_BINARY_LE, 12, path("w.stl"), kNoOffset, lo, hi, t.data()), 12);
    for (int k = 0; k < 3; ++k) {
      EXPECT_DOUBLE_EQ(lo[k], c.lo[k]) << k;
      EXPECT_DOUBLE_EQ(hi[k], c.hi[k]) << k;
    }
    // The facets that lay on the work's +X side: their normal follows the rotation.
    int seen = 0;
    for (const StlTriangle& f : t) {
      if (c.rotated && f.v[1 + 3] == c.lo[1] && f.v[1 + 6] == c.lo[1] && f.v[1 + 9] == c.lo[1]) {
        EXPECT_EQ(f.v[1], -1.0);
        ++seen;
      }
      if (!c.rotated && f.v[3] == c.hi[0] && f.v[6] == c.hi[0] && f.v[9] == c.hi[0]) {
        EXPECT_EQ(f.v[0], c.top_normal_x);
        ++seen;
      }
    }
    EXPECT_EQ(seen, 2);
  }
}

// A file that cannot be created, a write that fails and tables that cannot be allocated all fail
// the save: no file is left where it was asked for, and a file already there is kept as it was.
TEST_F(SurfaceExport, FailedSavesReportAndLeaveNoPartialFile)
{
  kShapes[0].build();
  EXPECT_EQ(save(path("missing/folder/x.stl"), STL_SAVE_BINARY_LE, nullptr), STL_EXPORT_CANNOT_CREATE);
  EXPECT_FALSE(fs::exists(path("missing")));

  const std::string old_contents = "an older file\n";
  auto write_old = [&] {
    std::ofstream(path("kept.stl"), std::ios::binary) << old_contents;
  };
  auto only_the_old_file_is_there = [&] {
    std::string now;
    EXPECT_EQ(plat_read_file(path("kept.stl"), now), 1);
    EXPECT_EQ(now, old_contents);
    int entries = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
      (void)e;
      ++entries;
    }
    EXPECT_EQ(entries, 1);
  };

  // Every allocation of the triangulation failing in turn, for the cut work (node layers) and for
  // an untouched box (coverage arrays and outer-end tables), until the save has all it needs.
  auto every_allocation_fails_in_turn = [&](int32_t allocations) {
    int32_t failed = 0;
    for (int32_t k = 0; k <= allocations; ++k) {
      SCOPED_TRACE(k);
      write_old();
      triangulate_alloc_failure_countdown = k;
      const int32_t r = save(path("kept.stl"), STL_SAVE_BINARY_LE, nullptr);
      const bool one_failed = triangulate_alloc_failure_countdown == -1;
      triangulate_alloc_failure_countdown = -1;
      if (!one_failed) {
        EXPECT_EQ(r, STL_EXPORT_OK);
        break;
      }
      ++failed;
      EXPECT_EQ(r, STL_EXPORT_NO_MEMORY);
      only_the_old_file_is_there();
    }
    EXPECT_EQ(failed, allocations);
  };
  every_allocation_fails_in_turn(2);
  {
    WorkModel box;
    const double corners[6] = {0, 0, 0, 10, 8, 6};
    make_box(box, corners, 1.0);
    std::swap(box, shape);
    every_allocation_fails_in_turn(10);
    std::swap(box, shape);
    work_free(box);
  }
  write_old();

  // A file size limit makes the writes fail part way (SIGXFSZ ignored, so write reports EFBIG).
  for (int32_t mode : {STL_SAVE_TEXT, STL_SAVE_BINARY_LE}) {
    SCOPED_TRACE(mode);
    write_old();
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int32_t r = save(path("kept.stl"), mode, nullptr);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(r, STL_EXPORT_WRITE_FAILED);
    only_the_old_file_is_there();
  }

  // And the same save without the limit succeeds and replaces the old file.
  int64_t facets = 0;
  ASSERT_EQ(save(path("kept.stl"), STL_SAVE_BINARY_LE, &facets), STL_EXPORT_OK);
  EXPECT_EQ(static_cast<int64_t>(fs::file_size(path("kept.stl"))), 84 + 50 * facets);
  EXPECT_EQ(save(path("bad.stl"), 3, nullptr), STL_EXPORT_BAD_MODE);
  WorkModel none;
  EXPECT_EQ(workfile_save_stl(none, path("none.stl"), 1, 0, 0, kIdentity, kNoOffset), STL_EXPORT_NO_WORK);
  EXPECT_FALSE(fs::exists(path("none.stl")));
}

// Random passes of flat and ball end mills. Where two passes leave a fin thinner than the pitch
// between grid lines, the fin is a two-sided sheet in a grid plane, so an edge may be shared by two
// sheets; the surface must still be watertight: every edge piece used as often in one direction as
// in the other, and the enclosed volume within the pitch bound of the dexel volume.
TEST_F(SurfaceExport, RandomPassesGiveAWatertightSurface)
{
  uint32_t seed = 12345;
  auto next = [&seed](double lo, double hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * ((seed >> 8) / 16777216.0);
  };
  for (int trial = 0; trial < 16; ++trial) {
    SCOPED_TRACE(trial);
    const double box[6] = {0, 0, 0, 20, 16, 10};
    const double pitch = trial % 3 == 0 ? 1.0 : 0.5;
    make_box(shape, box, pitch);
    for (int pass = 0; pass < 4; ++pass) {
      const bool ball = next(0, 1) < 0.5;
      const double d = next(1.0, 8.0);
      set_tool(ball ? BALL : FLAT, d, ball ? d / 2 : 0.0, 30.0);
      const double a[3] = {next(-2, 22), next(-2, 18), next(2, 11)};
      const double b[3] = {next(-2, 22), next(-2, 18), next(2, 11)};
      move(shape, a, b, pitch / 2);
    }
    const std::vector<Tri> tris = triangulate(shape);
    int64_t unbalanced = 0;
    open_pieces(tris, pitch, nullptr, &unbalanced);
    EXPECT_EQ(unbalanced, 0);
    std::string report;
    EXPECT_EQ(unmatched_edges(tris, &report), 0) << report;
    EXPECT_LT(std::fabs(signed_volume(tris) - dexel_volume(shape)), area(tris) * pitch);
  }
}

// A slot cut along a stock wall with the tool's flank exactly on the wall: the lines across the
// wall lose the wall's plane while the lines in it keep a sheet of no thickness there. The export
// must still be a closed surface, every edge shared by exactly two facets in opposite directions,
// enclosing the solid's volume, at pitches that put the slot's inner wall on a grid plane and
// between grid planes.
TEST_F(SurfaceExport, CutFlushWithEachStockWallIsClosed)
{
  struct Wall {
    const char* name;
    double a[2], b[2];  // the tool's path in XY
    double cut;         // the slot's volume: 4 mm wide, 4 mm deep, across the block
  } walls[] = {
      {"x-min", {2, -5}, {2, 21}, 4 * 4 * 16},
      {"x-max", {18, -5}, {18, 21}, 4 * 4 * 16},
      {"y-min", {-5, 2}, {25, 2}, 4 * 4 * 20},
      {"y-max", {-5, 14}, {25, 14}, 4 * 4 * 20},
  };
  for (const Wall& w : walls)
    for (double pitch : {1.0, 0.5, 0.3, 0.7}) {
      SCOPED_TRACE(std::string(w.name) + " pitch " + std::to_string(pitch));
      const double box[6] = {0, 0, 0, 20, 16, 10};
      make_box(shape, box, pitch);
      set_tool(FLAT, 4.0, 0.0, 30.0);
      const double a[3] = {w.a[0], w.a[1], 6}, b[3] = {w.b[0], w.b[1], 6};
      move(shape, a, b, pitch / 2);
      const std::vector<Tri> tris = triangulate(shape);
      std::string report;
      EXPECT_EQ(unmatched_edges(tris, &report), 0) << report;
      // The solid's volume, give or take a chamfer of at most half a pitch squared per mm along
      // each sharp edge that lies between grid planes (the block's twelve, the slot's four).
      const double along = w.cut / 16;
      const double edges = 4 * (20 + 16 + 10) + 4 * along;
      const double v = signed_volume(tris);
      EXPECT_NEAR(v, 20.0 * 16 * 10 - w.cut, 0.5 * pitch * pitch * edges);
      if (pitch == 1.0 || pitch == 0.5) { EXPECT_NEAR(v, 20.0 * 16 * 10 - w.cut, 1e-9); }  // every wall on a grid plane
    }
}

// The pass that skips blocks without surface and contours slabs side by side hands over the same
// facets in the same order as a pass over every cell on one thread, for any block size (blocks of
// one cell up to blocks larger than the work), on works with pockets, slots and holes through the
// sides and bottom, cuts flush with the walls, and material against every side of the grid; the
// saved file is the same byte for byte.
TEST_F(SurfaceExport, SkippingBlocksAndSlabsSideBySideGiveTheFullPassFacets)
{
  struct Extra {
    const char* name;
    std::function<void()> build;
  };
  const Extra extras[] = {
      {"slot flush with x-min, hole through, pocket", [] {
         const double box[6] = {0, 0, 0, 20, 16, 10};
         make_box(shape, box, 0.5);
         set_tool(FLAT, 4.0, 0.0, 30.0);
         const double a[3] = {2, -5, 6}, b[3] = {2, 21, 6};
         move(shape, a, b, 0.25);
         const double c[3] = {12.3, 8.1, 15}, d[3] = {12.3, 8.1, -2};
         move(shape, c, d, 0.25);
         const double e[3] = {8, 4, 8.2}, f[3] = {16, 4, 8.2};
         move(shape, e, f, 0.25);
       }},
      {"long flat block, pocket and groove", [] {
         const double box[6] = {0, 0, 0, 40, 30, 6};
         make_box(shape, box, 0.25);
         set_tool(FLAT, 6.0, 0.0, 30.0);
         for (double y : {8.0, 11.0, 14.0, 17.0}) {
           const double a[3] = {9.1, y, 3.3}, b[3] = {30.7, y, 3.3};
           move(shape, a, b, 0.25);
         }
         set_tool(BALL, 3.0, 1.5, 30.0);
         const double a[3] = {-2, 25, 5.1}, b[3] = {42, 25, 5.1};
         move(shape, a, b, 0.25);
       }},
  };
  std::vector<std::pair<std::string, std::function<void()>>> works;
  for (const ShapeCase& c : kShapes) works.emplace_back(c.name, c.build);
  for (const Extra& e : extras) works.emplace_back(e.name, e.build);

  const ClosedSurfacePass saved = closed_surface_pass;
  for (const auto& [name, build] : works) {
    SCOPED_TRACE(name);
    build();
    ASSERT_GT(shape.nx, 0);
    closed_surface_pass = ClosedSurfacePass{};
    closed_surface_pass.skip_uniform = 0;
    closed_surface_pass.side_by_side = 0;
    const std::vector<Tri> full = triangulate(shape);
    ASSERT_GT(full.size(), 12u);
    auto same_facets = [&](const std::vector<Tri>& got) {
      ASSERT_EQ(got.size(), full.size());
      for (size_t m = 0; m < got.size(); ++m)
        ASSERT_EQ(std::memcmp(got[m].v, full[m].v, sizeof got[m].v), 0) << "facet " << m;
    };
    for (int32_t edge : {1, 3, 8, 1000})
      for (int32_t side_by_side : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "block edge " << edge << " side by side " << side_by_side);
        closed_surface_pass.block_edge = edge;
        closed_surface_pass.skip_uniform = 1;
        closed_surface_pass.side_by_side = side_by_side;
        same_facets(triangulate(shape));
      }
    // With the helpers held as during a run, whatever the cut's limit.
    {
      const WorkCutThreadsScope helpers;
      closed_surface_pass = ClosedSurfacePass{};
      same_facets(triangulate(shape));
    }
    closed_surface_pass = saved;
    std::string first, second;
    int64_t written = 0;
    ASSERT_EQ(save(path("a.stl"), STL_SAVE_BINARY_LE, &written), STL_EXPORT_OK);
    ASSERT_EQ(save(path("b.stl"), STL_SAVE_BINARY_LE, nullptr), STL_EXPORT_OK);
    ASSERT_EQ(plat_read_file(path("a.stl"), first), 1);
    ASSERT_EQ(plat_read_file(path("b.stl"), second), 1);
    EXPECT_EQ(first, second);
    EXPECT_EQ(static_cast<int64_t>(first.size()), 84 + 50 * written);
    end_cutting();
    begin_cutting();
  }
  closed_surface_pass = saved;
}

// The save formats the facets where they are contoured and writes them in large stretches. Its
// bytes, in every form and with the export transform, are those of a save contoured on one thread
// over every cell, whatever the sharing out (bands of a slab, slabs per wave, block size, helpers
// held by a run), and those of the facet-by-facet writer fed by the same triangulation.
TEST_F(SurfaceExport, SavesSharedOutAreTheBytesOfASaveOnOneThread)
{
  const double box[6] = {0, 0, 0, 24, 18, 8};
  make_box(shape, box, 0.5);
  set_tool(FLAT, 5.0, 0.0, 30.0);
  for (double y : {5.1, 8.1, 11.1}) {
    const double a[3] = {4.3, y, 4.4}, b[3] = {19.6, y, 4.4};
    move(shape, a, b, 0.5);
  }
  const double slot_a[3] = {-4, 15.2, 6.1}, slot_b[3] = {28, 15.2, 6.1};
  move(shape, slot_a, slot_b, 0.5);
  set_tool(FLAT, 4.0, 0.0, 30.0);
  const double hole_a[3] = {3.1, 3.3, 12}, hole_b[3] = {3.1, 3.3, -2};
  move(shape, hole_a, hole_b, 0.5);

  const double offset[3] = {2.5, -1.25, 0.75};
  const double inverse_turn[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  struct Placing {
    const char* name;
    int32_t export_in_work, rotated;
  } placings[] = {{"as placed", 0, 0}, {"in work coordinates, turned", 1, 1}};
  struct Pass {
    const char* name;
    ClosedSurfacePass pass;
  };
  auto pass = [](int32_t edge, int32_t bands, int32_t wave_slabs) {
    ClosedSurfacePass p;
    p.block_edge = edge;
    p.bands = bands;
    p.wave_slabs = wave_slabs;
    return p;
  };
  const Pass passes[] = {
      {"as configured", ClosedSurfacePass{}},
      {"one band", pass(8, 1, 3)},
      {"a band per block row", pass(8, 1000, 3)},
      {"three bands, one slab a wave", pass(8, 3, 1)},
      {"blocks of 3, five slabs a wave", pass(3, 4, 5)},
      {"blocks of 1", pass(1, 4, 3)},
  };
  const ClosedSurfacePass saved = closed_surface_pass;
  for (int32_t mode : {STL_SAVE_TEXT, STL_SAVE_BINARY_LE, STL_SAVE_BINARY_BE})
    for (const Placing& placing : placings) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << placing.name);
      auto save_with = [&](const ClosedSurfacePass& p, const char* name, std::string& bytes, int64_t& facets) {
        closed_surface_pass = p;
        ASSERT_EQ(workfile_save_stl(shape, path(name), mode, placing.export_in_work, placing.rotated, inverse_turn,
                                    offset, &facets),
                  STL_EXPORT_OK);
        ASSERT_EQ(plat_read_file(path(name), bytes), 1);
      };
      ClosedSurfacePass one_thread;
      one_thread.skip_uniform = 0;
      one_thread.side_by_side = 0;
      std::string expected;
      int64_t expected_facets = 0;
      save_with(one_thread, "one_thread.stl", expected, expected_facets);
      ASSERT_GT(expected_facets, 1000);

      for (const Pass& p : passes)
        for (bool held_by_run : {false, true}) {
          SCOPED_TRACE(testing::Message() << p.name << (held_by_run ? ", helpers held" : ""));
          std::optional<WorkCutThreadsScope> helpers;
          if (held_by_run) helpers.emplace();
          std::string got;
          int64_t facets = 0;
          save_with(p.pass, "shared.stl", got, facets);
          EXPECT_EQ(facets, expected_facets);
          ASSERT_EQ(got.size(), expected.size());
          EXPECT_TRUE(got == expected) << "first difference at byte "
                                       << std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin();
        }
      closed_surface_pass = saved;

      // The facet-by-facet writer, fed by the same triangulation, writes the same facets.
      std::FILE* stream = std::fopen(path("facets.bin").c_str(), "wb");
      ASSERT_NE(stream, nullptr);
      stl_export_state = StlExportState{};
      stl_export_state.stream = stream;
      stl_export_state.mode = mode;
      stl_export_state.transform_on = placing.export_in_work;
      stl_export_state.rotation_on = placing.rotated;
      std::memcpy(stl_export_state.translation, offset, sizeof offset);
      std::memcpy(stl_export_state.rotation, inverse_turn, sizeof inverse_turn);
      int64_t written = 0;
      EXPECT_EQ(view_triangulate_work(shape, stl_export_sink(), written), STL_EXPORT_OK);
      stl_export_state.stream = nullptr;
      ASSERT_EQ(std::fclose(stream), 0);
      EXPECT_EQ(written, expected_facets);
      std::string facets;
      ASSERT_EQ(plat_read_file(path("facets.bin"), facets), 1);
      const size_t head = mode == STL_SAVE_TEXT ? 6 : 84;  // "solid\n" or the binary header
      const size_t tail = mode == STL_SAVE_TEXT ? 9 : 0;   // "endsolid\n"
      ASSERT_EQ(facets.size() + head + tail, expected.size());
      EXPECT_TRUE(facets == expected.substr(head, facets.size()));
    }
  closed_surface_pass = saved;
}

}  // namespace surface_export_test
