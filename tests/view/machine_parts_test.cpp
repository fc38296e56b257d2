// The machine-part lists: generated carriage box, head disc and table parts of machine files
// without meshes, probed in headless renders at the places worked out by hand below; a named mesh
// drawn at its model offset; and, against the recording list layer, which lists exist.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "view_test_support.h"
#include "definitions/definitions_reset.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "definitions/stl_load_rotation.h"
#include "definitions/tools.h"
#include "machine/kinematics.h"
#include "simulation/sim_reset.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/gl_host.h"
#include "view/gl_lists.h"
#include "view/machine_parts.h"
#include "view/view_reset.h"
#include "view/view_transform.h"

namespace machine_parts_test {

namespace {

constexpr double S = 10.0;  // display scale
// The front render: 5 mm a pixel, x from -300 to 300 mm across, z from -100 to 200 mm upwards.
constexpr int32_t W = 120, H = 60;

const RgbaColour RED = {1, 0, 0, 1}, GREEN = {0, 1, 0, 1}, BLUE = {0, 0, 1, 1}, YELLOW = {1, 1, 0, 1};

std::string scratch_file(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("zorvek_parts_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

// A text STL of the axis-parallel box between lo and hi (twelve facets).
void write_box_stl(const std::string& path, const double lo[3], const double hi[3]) {
  std::ofstream out(path);
  out << "solid box\n";
  auto v = [&](int x, int y, int z) {
    out << "      vertex " << (x ? hi[0] : lo[0]) << " " << (y ? hi[1] : lo[1]) << " " << (z ? hi[2] : lo[2]) << "\n";
  };
  const int faces[6][4][3] = {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                              {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
                              {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}};
  for (const auto& f : faces)
    for (int t = 0; t < 2; ++t) {
      out << "  facet normal 0 0 0\n    outer loop\n";
      const int idx[2][3] = {{0, 1, 2}, {0, 2, 3}};
      for (int k : idx[t]) v(f[k][0], f[k][1], f[k][2]);
      out << "    endloop\n  endfacet\n";
    }
  out << "endsolid box\n";
}

class MachineParts : public ::testing::Test {
 protected:
  GlHost host;
  std::string machine_path = scratch_file("machine.mch");
  void SetUp() override {
    def_reset_state();
    sim_reset_state();
    kin_reset();
    view_reset_state();
  }
  void TearDown() override {
    ListRecorder::uninstall();
    if (host.width > 0) view_gl_host_close(host);
    std::remove(machine_path.c_str());
    view_reset_state();
    kin_reset();
    sim_reset_state();
    def_reset_state();
  }
  void read_machine(const std::string& text) {
    std::ofstream(machine_path) << text;
    machine_file_path = machine_path;
    mtl_read_machine_file(1);
    display_scale = S;
  }
  void colours() {
    head_rgba = RED;
    head1_rgba = YELLOW;
    table1_rgba = GREEN;
    table2_rgba = BLUE;
    table_rgba = YELLOW;
  }
  // Draws the given fixed lists unlit in the front view: x to the right, z upwards.
  RgbImage render(std::initializer_list<int32_t> numbers, const std::string& name) {
    glViewport(0, 0, W, H);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-300 / S, 300 / S, -100 / S, 200 / S, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(-90, 1, 0, 0);
    for (int32_t n : numbers) view_call_list(view_fixed_list_id(n));
    RgbImage im = read_host_image(host);
    save_render_png(im, name);
    return im;
  }
  // Colour at machine (x, z) in millimetres.
  static std::array<int, 3> at(const RgbImage& im, double x, double z) {
    const uint8_t* p = im.at(static_cast<int32_t>((x + 300) / 5), static_cast<int32_t>((z + 100) / 5));
    return {p[0] / 255, p[1] / 255, p[2] / 255};
  }
};

using C = std::array<int, 3>;
const C BLACK_C = {0, 0, 0}, RED_C = {1, 0, 0}, GREEN_C = {0, 1, 0}, BLUE_C = {0, 0, 1}, YELLOW_C = {1, 1, 0};

// A TABLE machine (A then C) without meshes or part kinds, no tool, no work (W = 80):
// carriage box 50 mm each side of the spindle from the holder offset 100 up to 150; first table
// part a slab 256 mm along X, 176 along Y, z -40 to -20, with discs of radius 120 about X outside its
// X faces (x 256 to 280); second table part a disc of radius 176 about Z from z -20 to 0.
TEST_F(MachineParts, TableMachineWithoutMeshesShowsGeneratedParts) {
  OPEN_GL_HOST_OR_SKIP(host, W, H);
  ASSERT_EQ(view_reserve_display_lists(), 1);
  read_machine("ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\nTABLE POSITION = 0, 0, 0\n"
               "TOOL HOLDER OFFSET = 100\n");
  ASSERT_EQ(rotary_type, ROTARY_TABLE);
  colours();
  view_build_head_lists();
  view_build_head1_list();
  view_build_table1_list();
  view_build_table2_list();
  const RgbImage im = render({FIXED_LIST_HEAD, FIXED_LIST_HEAD1, FIXED_LIST_TABLE1, FIXED_LIST_TABLE2}, "machine_parts_table");
  struct Probe {
    double x, z;
    C colour;
  } probes[] = {
      {0, 125, RED_C},     {40, 105, RED_C},   {-40, 145, RED_C},  {0, 160, BLACK_C},  {60, 125, BLACK_C},
      {0, 90, BLACK_C},    {0, -10, BLUE_C},   {160, -5, BLUE_C},  {190, -10, BLACK_C}, {0, -30, GREEN_C},
      {240, -35, GREEN_C}, {0, -50, BLACK_C},  {268, 100, GREEN_C}, {-268, -100, GREEN_C}, {268, 130, BLACK_C},
      {290, 0, BLACK_C},
  };
  for (const Probe& p : probes) EXPECT_EQ(at(im, p.x, p.z), p.colour) << "at x " << p.x << " z " << p.z;
}

// HEAD TYPE NO and friends: no carriage box, no head disc; a MIX machine with a tool of top radius
// 20 shows the head disc (radius 30, 30 long about its axis B = Y) centred on the origin.
TEST_F(MachineParts, HeadTypeNoSuppressesGeneratedHeadParts) {
  OPEN_GL_HOST_OR_SKIP(host, W, H);
  ASSERT_EQ(view_reserve_display_lists(), 1);
  ASSERT_EQ(tool_alloc_rings(), TOOL_OK);
  tool_ring_count = 2;
  tool_ring_point(0, 1, 0)[0] = 20.0;
  struct Case {
    const char* text;
    C box, disc;
  } cases[] = {
      {"ROTARY TYPE = MIX\nROTARY AXIS1 = B\nROTARY AXIS2 = C\n", BLACK_C, YELLOW_C},
      {"ROTARY TYPE = MIX\nROTARY AXIS1 = B\nROTARY AXIS2 = C\nHEAD1 TYPE = NO\n", BLACK_C, BLACK_C},
      {"ROTARY TYPE = TABLE\nTOOL HOLDER OFFSET = 100\n", RED_C, BLACK_C},
      {"ROTARY TYPE = TABLE\nTOOL HOLDER OFFSET = 100\nHEAD TYPE = NO\n", BLACK_C, BLACK_C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    read_machine(c.text);
    tool_ring_count = 2;
    colours();
    view_build_head_lists();
    view_build_head1_list();
    const RgbImage im = render({FIXED_LIST_HEAD, FIXED_LIST_HEAD1}, "machine_parts_head");
    EXPECT_EQ(at(im, 0, 125), c.box);
    EXPECT_EQ(at(im, 0, 0), c.disc);
    EXPECT_EQ(at(im, 22, 12), c.disc);
    EXPECT_EQ(at(im, 0, 40), BLACK_C);
    EXPECT_EQ(at(im, 40, 0), BLACK_C);
  }
}

// A named table mesh is drawn at its model offset instead of any generated part.
TEST_F(MachineParts, NamedMeshIsDrawnAtItsOffset) {
  OPEN_GL_HOST_OR_SKIP(host, W, H);
  ASSERT_EQ(view_reserve_display_lists(), 1);
  const std::string stl = scratch_file("table1.stl");
  const double lo[3] = {0, 0, 0}, hi[3] = {40, 40, 40};
  write_box_stl(stl, lo, hi);
  read_machine("ROTARY TYPE = TABLE\nTABLE1 MODEL = " + stl + "\nTABLE1 MODEL OFFSET = 100, -20, 50\n");
  colours();
  view_build_table1_list();
  const RgbImage im = render({FIXED_LIST_TABLE1}, "machine_parts_mesh");
  std::remove(stl.c_str());
  EXPECT_EQ(at(im, 120, 70), GREEN_C);   // box 100..140 x, 50..90 z
  EXPECT_EQ(at(im, 137, 87), GREEN_C);
  EXPECT_EQ(at(im, 90, 70), BLACK_C);
  EXPECT_EQ(at(im, 120, 95), BLACK_C);
  EXPECT_EQ(at(im, 0, -30), BLACK_C);    // no generated slab
}

// While a work is loaded with the rotation on, a part mesh is drawn turned about the load centre as
// its reading turns it: a slab 80 long in x and 20 high, stood on end by a quarter turn about Y.
TEST_F(MachineParts, MeshDrawnDuringARotatedLoadIsTurnedAboutTheLoadCentre) {
  OPEN_GL_HOST_OR_SKIP(host, W, H);
  ASSERT_EQ(view_reserve_display_lists(), 1);
  const std::string stl = scratch_file("slab.stl");
  const double lo[3] = {0, 0, 0}, hi[3] = {80, 40, 20};
  write_box_stl(stl, lo, hi);
  read_machine("ROTARY TYPE = TABLE\nTABLE1 MODEL = " + stl + "\nTABLE1 MODEL OFFSET = 100, -20, 50\n");
  colours();
  // Unturned: x 100..180, z 50..70.
  view_build_table1_list();
  RgbImage im = render({FIXED_LIST_TABLE1}, "machine_parts_mesh_unturned");
  EXPECT_EQ(at(im, 170, 60), GREEN_C);
  EXPECT_EQ(at(im, 140, 90), BLACK_C);
  // About Y through (140, 0, 60): x' - 140 = z - 60, z' - 60 = -(x - 140), so x 130..150, z 20..100.
  load_rotation_on = 1;
  load_rotation_axis = 1;
  load_rotation_sin = 1.0;
  load_rotation_cos = 0.0;
  load_rotation_centre[0] = 140;
  load_rotation_centre[1] = 0;
  load_rotation_centre[2] = 60;
  view_build_table1_list();
  double mesh_lo[3], mesh_hi[3];
  std::vector<StlTriangle> read(12);
  const double offset[3] = {100, -20, 50};
  ASSERT_EQ(stl_read_triangles(STL_KIND_TEXT, 12, stl, offset, mesh_lo, mesh_hi, read.data()), 12);
  stl_reset_load_rotation();
  im = render({FIXED_LIST_TABLE1}, "machine_parts_mesh_turned");
  std::remove(stl.c_str());
  EXPECT_EQ(at(im, 140, 90), GREEN_C);
  EXPECT_EQ(at(im, 140, 25), GREEN_C);
  EXPECT_EQ(at(im, 170, 60), BLACK_C);
  EXPECT_EQ(at(im, 140, 105), BLACK_C);
  // The reading turned it alike.
  EXPECT_NEAR(mesh_lo[0], 130, 1e-9);
  EXPECT_NEAR(mesh_hi[0], 150, 1e-9);
  EXPECT_NEAR(mesh_lo[2], 20, 1e-9);
  EXPECT_NEAR(mesh_hi[2], 100, 1e-9);
}

// Lists 15 to 17 exist only for named two-axis head meshes; 11 to 14 always; the basic-model and
// vice lists only with models; list 26 only on TABLE machines and 19 only on HEAD machines.
TEST_F(MachineParts, ListsExistOnlyWhereTheMachineHasThem) {
  ListRecorder::install(1000);
  ASSERT_EQ(view_reserve_display_lists(), 1);
  const std::string stl = scratch_file("xy.stl");
  const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
  write_box_stl(stl, lo, hi);
  read_machine("ROTARY TYPE = TABLE\nHEAD(YX) MODEL = " + stl + "\n");
  std::remove(stl.c_str());
  ListRecorder::calls.clear();
  view_build_head_lists();
  view_build_head2_list();
  view_build_table2_list();
  view_build_basic_model_list();
  view_build_vice_list();
  auto id = [](int32_t n) { return view_fixed_list_id(n); };
  const std::vector<uint32_t> expected = {id(11), id(12), id(13), id(14), id(15), id(26)};
  EXPECT_EQ(ListRecorder::compiled(), expected);

  read_machine("ROTARY TYPE = HEAD\n");
  ListRecorder::calls.clear();
  view_build_head_lists();
  view_build_head2_list();
  view_build_table2_list();
  const std::vector<uint32_t> head = {id(11), id(12), id(13), id(14), id(19)};
  EXPECT_EQ(ListRecorder::compiled(), head);
  EXPECT_EQ(ListRecorder::lists.count(id(15)), 0u);  // the old list 15 went
}

}  // namespace

namespace {

// A binary mesh whose header claims far more facets than the file holds draws nothing and sizes
// nothing by the claim; an unreadable name draws nothing either.
TEST(MachinePartMeshes, LyingOrMissingMeshFilesDrawNothing) {
  const std::string path = scratch_file("lying.stl");
  {
    std::ofstream out(path, std::ios::binary);
    const std::string header(80, ' ');
    out.write(header.data(), 80);
    const uint32_t count = 0x7FFFFFF0u;
    out.write(reinterpret_cast<const char*>(&count), 4);
    const std::string facet(50, '\0');
    out.write(facet.data(), 50);
  }
  const double offset[3] = {0, 0, 0};
  EXPECT_EQ(view_draw_stl_file(path, offset), 0);
  std::remove(path.c_str());
  EXPECT_EQ(view_draw_stl_file(scratch_file("missing.stl"), offset), 0);
}

}  // namespace

}  // namespace machine_parts_test
