// Loading and saving through the commands' steps: endings no reader takes, failed loads, import
// coordinates from the DME variant, the placement files, save failures and refusals, the
// per-process save, stock turning, extent transformation and the margin grid.
#include <cmath>
#include <string>

#include "workfile_test_support.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "machine/interference_checks.h"
#include "machine/kinematics.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/status_display.h"
#include "simulation/sim_reset.h"
#include "simulation/worker_state.h"
#include "workfiles/stl_export.h"
#include "workfiles/workfile.h"
#include "workmodel/work_line_index.h"
#include "workmodel/work_model.h"

namespace workfile_load_test {

namespace {

class WorkLoad : public WorkfileTest {};

const double IDENTITY12[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

TEST_F(WorkLoad, EndingsNoReaderTakes)
{
    WorkModel& w = work_models[0];
    make_box_work(w, 4);
    ASSERT_EQ(workfile_save_current_work(path("w.dme"), 0), 1);
    fs::copy_file(path("w.dme"), path("w.xyz"));
    fs::copy_file(path("w.dme"), path("noext"));

    // The reader: nothing read, -20, no work.
    for (const char* name : {"w.xyz", "noext"}) {
        WorkModel other;
        make_box_work(other, 3);
        EXPECT_EQ(workfile_read(other, path(name), IDENTITY12, 1.0, 0), WORKFILE_BAD_DATA) << name;
        EXPECT_EQ(other.nx, 0) << name;
        EXPECT_EQ(other.z_counts, nullptr) << name;
    }
    // The load command refuses an ending no reader takes, and a file it cannot open: the work is kept.
    work_defined = 1;
    for (const char* name : {"w.xyz", "model.stl"}) {
        const int before = plat_message_count();
        EXPECT_EQ(workfile_load_work(path(name)), WORKFILE_REFUSED) << name;
        EXPECT_EQ(plat_message_count(), before + 1);
        EXPECT_EQ(work_defined, 1);
        EXPECT_EQ(w.nx, 4);
    }
}

TEST_F(WorkLoad, FailedLoadLeavesNoWorkDefined)
{
    WorkModel& w = work_models[0];
    make_box_work(w, 4);
    work_defined = 1;
    Bytes bad;
    bad.text("V1.0M       ");
    for (double v : IDENTITY12) bad.f64(v);
    bad.i32(-4).i32(4).i32(4).f64(1.0).f64(0).f64(0).f64(0);
    write("bad.dme", bad.s);
    EXPECT_EQ(workfile_load_work(path("bad.dme")), WORKFILE_BAD_DATA);
    EXPECT_EQ(plat_last_message(), "Data error: Data Destroyed!");
    EXPECT_EQ(work_defined, 0);
    EXPECT_EQ(w.nx, 0);
    EXPECT_EQ(w.z_counts, nullptr);
}

// Status part 0 while the load reads the file, as a message shown during the read sees it.
std::string part0_at_message;
void keep_part0(int, const std::string&, const std::string&) { part0_at_message = sim_read_status_display().parts[0]; }

TEST_F(WorkLoad, StatusSaysReadingWorkWhileTheFileIsRead)
{
    WorkModel& w = work_models[0];
    make_box_work(w, 4);
    ASSERT_EQ(workfile_save_current_work(path("w.dme"), 0), 1);
    ui_english = 1;
    plat_set_message_handler(keep_part0);
    part0_at_message.clear();
    EXPECT_EQ(workfile_load_work(path("missing.dme")), WORKFILE_REFUSED);
    EXPECT_EQ(part0_at_message, "Reading WORK");
    ASSERT_EQ(workfile_load_work(path("w.dme")), 1);
    EXPECT_EQ(sim_read_status_display().parts[0], "Read End");
    ui_english = 0;
    part0_at_message.clear();
    EXPECT_EQ(workfile_load_work(path("missing.dme")), WORKFILE_REFUSED);
    EXPECT_EQ(part0_at_message, "WORK読み込み中");
    plat_set_message_handler(nullptr);
}

TEST_F(WorkLoad, VariantDecidesTheImportCoordinatesOnAShiftedTable)
{
    const double placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7};
    WorkModel& w = work_models[0];
    make_box_work(w, 3, placement);
    const double zero[3] = {0, 0, 0};
    const double identity9[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double shift[3] = {100, 0, 0};
    ASSERT_EQ(workfile_save(w, path("m.dme"), 0, 0, 0, identity9, zero), 1);
    ASSERT_EQ(workfile_save(w, path("n.dme"), 0, 1, 0, identity9, zero), 1);
    ASSERT_EQ(workfile_save(w, path("w.dme"), 0, 1, 0, identity9, shift), 1);

    // The table placement is now shifted by (10, 0, 0).
    table_placement_offset[0] = 10;
    table_placement_shifted = 1;
    struct Row {
        const char* name;
        int32_t import_in_work;
        double x;
    } rows[] = {{"m.dme", 0, 5}, {"n.dme", 1, 15}, {"w.dme", 1, -85}};
    for (const Row& r : rows) {
        import_in_work_coordinates = 1 - r.import_in_work;
        ASSERT_EQ(workfile_load_work(path(r.name)), 1) << r.name;
        EXPECT_EQ(import_in_work_coordinates, r.import_in_work) << r.name;
        EXPECT_EQ(work_models[0].placement[9], r.x) << r.name;
        EXPECT_EQ(work_models[0].placement[10], 6.0) << r.name;
    }
    // With the table placement neutral the stored placement is used as it is.
    table_placement_offset[0] = 0;
    table_placement_shifted = 0;
    ASSERT_EQ(workfile_load_work(path("w.dme")), 1);
    EXPECT_EQ(work_models[0].placement[9], -95.0);
    EXPECT_EQ(work_defined, 1);
    EXPECT_EQ(work_pitch, 1.0);
}

TEST_F(WorkLoad, MatrixFiles)
{
    WorkModel& w = work_models[0];
    make_box_work(w, 3);
    ASSERT_EQ(workfile_save_current_work(path("w.dme"), 0), 1);
    check_matrix_enabled = 1;
    ASSERT_EQ(workfile_load_work(path("w.dme")), 1);
    EXPECT_EQ(read("matrix.txt"),
              "1.000000\n0.000000\n0.000000\n0.000000\n1.000000\n0.000000\n"
              "0.000000\n0.000000\n1.000000\n0.000000\n0.000000\n0.000000\n");

    stl_matrix_name = path("place.txt");
    write("place.txt", "0\n1\n0\n-1\n0\n0\n0\n0\n1\n10\n20\n30\n");
    double placement[12];
    std::memcpy(placement, IDENTITY12, sizeof placement);
    workfile_read_matrix_file(placement);
    const double turned[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 20, 30};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(placement[k], turned[k]) << k;

    // A short file: the values without a line keep the identity's.
    write("place.txt", "  2.5\n-1e1\nabc\n");
    workfile_read_matrix_file(placement);
    const double expected[12] = {2.5, -10, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(placement[k], expected[k]) << k;
}

TEST_F(WorkLoad, SavesReportFailuresAndRefusals)
{
    WorkModel& w = work_models[0];
    make_box_work(w, 3);
    struct Row {
        const char* path;
        int32_t code;
    } rows[] = {
        {"missing-folder/w.dme", WORKFILE_CANNOT_WRITE},
        {"w.dmf", WORKFILE_UNSUPPORTED_TARGET},
        {"w.DMFZ", WORKFILE_UNSUPPORTED_TARGET},
        {"w.txt", WORKFILE_UNSUPPORTED_TARGET},
        {"missing-folder/w.stl", STL_EXPORT_CANNOT_CREATE},
    };
    for (const Row& r : rows) {
        const int before = plat_message_count();
        EXPECT_EQ(workfile_save_current_work(path(r.path), 0), r.code) << r.path;
        EXPECT_EQ(plat_message_count(), before + 1) << r.path;
        EXPECT_FALSE(fs::exists(path(r.path))) << r.path;
    }
    // Saving over a file replaces it whole through a renamed temporary file; nothing else remains.
    write("w.dme", "old contents");
    ASSERT_EQ(workfile_save_current_work(path("w.dme"), 0), 1);
    EXPECT_EQ(read("w.dme").substr(0, 5), "V1.0M");
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
    // The surface goes to STL by the same save.
    ASSERT_EQ(workfile_save_current_work(path("w.stl"), 1), 1);
    const std::string stl = read("w.stl");
    ASSERT_GT(stl.size(), 84u);
    uint32_t facets;
    std::memcpy(&facets, stl.data() + 80, 4);
    EXPECT_GE(facets, 12u);  // at least two facets per face of the cube
    EXPECT_EQ(stl.size(), 84 + 50 * size_t(facets));
    fs::remove(dir / "w.stl");
    // An undefined work is not saved.
    work_free(w);
    w.nx = 0;
    EXPECT_EQ(workfile_save_current_work(path("empty.dme"), 0), WORKFILE_UNSUPPORTED_TARGET);
}

TEST_F(WorkLoad, PerProcessSaveNamesTheProcessAndTool)
{
    make_box_work(work_models[0], 3);
    ASSERT_EQ(workfile_save_process_work(path("part"), 1, 5), 1);
    EXPECT_TRUE(fs::exists(dir / "part_001_T005.DME"));
    EXPECT_EQ(workfile_save_process_work(path("no-such-folder/part"), 2, 7), WORKFILE_CANNOT_WRITE);

    // The worker's hook is the work-file save, also after the simulation's reset.
    sim_reset_state();
    ASSERT_EQ(process_save_hook, &workfile_save_process_file);
    EXPECT_EQ(process_save_hook(path("part_002_T007.DME").c_str()), 1);
    WorkModel back;
    ASSERT_EQ(workfile_load(back, path("part_002_T007.DME"), 1.0, 0), 1);
    expect_same_work(work_models[0], back);
    work_free(back);
}

TEST_F(WorkLoad, StockTurnedByTheTableAngles)
{
    WorkModel& w = work_models[0];
    make_box_work(w, 3);
    // TABLE machine, first axis A (about X), second C (about Z); pivots at the origin.
    rotary_type = ROTARY_TABLE;
    rotary_axis1_index = 0;
    rotary_axis1_plane[0] = 1;
    rotary_axis1_plane[1] = 2;
    rotary_axis2_index = 2;
    rotary_axis2_plane[0] = 0;
    rotary_axis2_plane[1] = 1;
    rotary_axis_signs[0] = rotary_axis_signs[1] = 1;
    for (int k = 0; k < 3; ++k) table_position[k] = table_offset[k] = 0;
    active_work_offset[3] = active_work_offset[4] = 0;
    workedit_apply_table_rotation(w);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(w.placement[k], IDENTITY12[k]) << k;

    // C turned by 90 degrees about a pivot at (10, 0, 0): the work origin (0, 0, 0) goes to (10, -10, 0).
    table_position[0] = 10;
    active_work_offset[4] = 90;
    workedit_apply_table_rotation(w);
    const double expected[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, -10, 0};
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(w.placement[k], expected[k], 1e-12) << k;
    EXPECT_NEAR(w.inverse_rotation[1], -1.0, 1e-12);
    EXPECT_NEAR(w.inverse_offset[0], -10.0, 1e-12);
}

TEST_F(WorkLoad, ExtentThroughThePlacementAndMarginGrid)
{
    const double turned[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3};
    WorkModel& w = work_models[0];
    make_box_work(w, 11, turned);
    double lo[3] = {0, 0, 0}, hi[3] = {2, 4, 6};
    workfile_transform_extent(w, lo, hi);
    // x' = 1 - y, y' = 2 + x, z' = 3 + z.
    EXPECT_EQ(lo[0], -3.0);
    EXPECT_EQ(hi[0], 1.0);
    EXPECT_EQ(lo[1], 2.0);
    EXPECT_EQ(hi[1], 4.0);
    EXPECT_EQ(lo[2], 3.0);
    EXPECT_EQ(hi[2], 9.0);

    WorkModel target;
    double first[3], last[3];
    int32_t margins[3];
    workfile_setup_margin_grid(w, target, first, last, margins);
    EXPECT_EQ(target.nx, 21);
    EXPECT_EQ(target.nz, 21);
    EXPECT_EQ(target.cells_z, 21 * 21);
    EXPECT_EQ(target.level_count, 1);
    EXPECT_EQ(margins[1], 5);
    EXPECT_EQ(first[0], -5.0);
    EXPECT_EQ(last[2], 15.0);
}

}  // namespace

// A head that the checks found free in a pocket meets the material of a work loaded over it (the
// same sizes, read into the arrays the pocketed work had or others), and the pocket again when
// that is loaded back.
TEST_F(WorkLoad, HeadMeetsTheMaterialOfALoadedWork)
{
    WorkModel& w = work_models[0];
    make_box_work(w, 41);  // 0 .. 40 at pitch 1
    work_defined = 1;
    ASSERT_EQ(workfile_save_current_work(path("full.dme"), 0), 1);
    // Pocket x, y 10 .. 30 from z 5 up.
    const uint8_t a[4] = {0, 0, 0, 0};
    const int32_t v[4] = {0, 0, 0, 0};
    const double floor_only[2] = {0, 5}, walls[4] = {0, 10, 30, 40};
    auto inside = [](double c) { return c > 10.0 && c < 30.0; };
    for (int32_t j = 0; j < w.ny; ++j)
        for (int32_t i = 0; i < w.nx; ++i)
            if (inside(w.coords_x[i]) && inside(w.coords_y[j])) {
                ASSERT_EQ(work_store_grid_cell(w, GRID_Z, i, j, floor_only, a, v, 2), 1);
            }
    for (int32_t z = 0; z < w.nz; ++z)
        for (int32_t y = 0; y < w.ny; ++y)
            if (w.coords_z[z] > 5.0 && inside(w.coords_y[y])) {
                ASSERT_EQ(work_store_grid_cell(w, GRID_X, y, z, walls, a, v, 4), 1);
            }
    for (int32_t x = 0; x < w.nx; ++x)
        for (int32_t z = 0; z < w.nz; ++z)
            if (w.coords_z[z] > 5.0 && inside(w.coords_x[x])) {
                ASSERT_EQ(work_store_grid_cell(w, GRID_Y, z, x, walls, a, v, 4), 1);
            }
    work_line_index_invalidate(w);
    ASSERT_EQ(workfile_save_current_work(path("pocket.dme"), 0), 1);
    // A head of 6 x 6 x 6 boxes side by side (432 triangles), 20 x 20 x 6 with its bottom at the
    // machine Z: in the pocket 2 mm above its floor and 2 mm from its walls.
    head_mesh = PartMesh{};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            const double lo[3] = {-9.0 + 3.0 * i, -9.0 + 3.0 * j, 0.0}, hi[3] = {lo[0] + 3.0, lo[1] + 3.0, 6.0};
            double c[8][3];
            for (int k = 0; k < 8; ++k)
                for (int d = 0; d < 3; ++d) c[k][d] = ((k >> d) & 1) ? hi[d] : lo[d];
            const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
            for (const auto& f : faces)
                for (int half = 0; half < 2; ++half) {
                    const int corners[3] = {f[0], f[1 + half], f[2 + half]};
                    StlTriangle tri{};
                    for (int p = 0; p < 3; ++p)
                        for (int d = 0; d < 3; ++d) tri.v[3 + 3 * p + d] = c[corners[p]][d];
                    head_mesh.triangles.push_back(tri);
                }
        }
    head_mesh.count = static_cast<int32_t>(head_mesh.triangles.size());
    for (int d = 0; d < 3; ++d) {
        head_mesh.min_corner[d] = d == 2 ? 0.0 : -9.0;
        head_mesh.max_corner[d] = d == 2 ? 6.0 : 9.0;
    }
    part_box_corners(head_mesh.min_corner, head_mesh.max_corner, head_mesh.box_corners);
    part_tree_build(head_mesh.tree, head_mesh.triangles.data(), head_mesh.count);
    ASSERT_FALSE(head_mesh.tree.nodes.empty());
    pair_check_modes[PAIR_HEAD_WORK] = PAIR_CHECK_ALARM;
    auto head_hits = [] {
        intf_reset_results();
        machine_position = AxisPosition{{20, 20, 7, 0, 0}};
        intf_check_head_part();
        return interference_hit_flags[PAIR_HEAD_WORK].load();
    };
    EXPECT_EQ(head_hits(), 0);
    ASSERT_EQ(workfile_load_work(path("full.dme")), 1);
    EXPECT_EQ(head_hits(), 1);
    ASSERT_EQ(workfile_load_work(path("pocket.dme")), 1);
    EXPECT_EQ(head_hits(), 0);
    ASSERT_EQ(workfile_load_work(path("full.dme")), 1);
    EXPECT_EQ(head_hits(), 1);
    head_mesh = PartMesh{};
}

}  // namespace workfile_load_test
