// Fixture and builders shared by the work-file tests: a private temporary folder that is also the
// current folder, small works with cells of chosen lengths, and little-endian image builders.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform.h"
#include "definitions/definitions_reset.h"
#include "definitions/settings.h"
#include "machine/kinematics.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace fs = std::filesystem;

// Little-endian image builder.
struct Bytes {
    std::string s;
    // Appends the value's raw bytes with no padding or alignment, so an image is exactly the
    // chained calls in order: i32(-4) adds FC FF FF FF. T must be trivially copyable.
    template <typename T>
    Bytes& put(T v)
    {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof v);  // test hosts are little-endian
        s.append(b, sizeof b);
        return *this;
    }
    Bytes& i32(int32_t v) { return put(v); }
    Bytes& f32(float v) { return put(v); }
    Bytes& f64(double v) { return put(v); }
    Bytes& u8(uint8_t v) { return put(v); }
    // Adds the characters alone, without a length or terminator; a fixed-width field must be
    // padded by the caller.
    Bytes& text(const std::string& t)
    {
        s += t;
        return *this;
    }
};

class WorkfileTest : public ::testing::Test {
protected:
    fs::path dir;
    fs::path previous;

    void SetUp() override
    {
        // The tick keeps the folders of repeated runs of the same test apart.
        const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
        dir = fs::temp_directory_path() /
              ("zorvek_wf_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(tick));
        fs::create_directories(dir);
        // Must be taken before the folder changes, since TearDown returns to it.
        previous = fs::current_path();
        fs::current_path(dir);
        work_model_reset();
        plat_reset();
        def_reset_state();
        kin_reset();
        workfile_reset();
        // Set after the resets so that none of them can overwrite it.
        undo_level_count = 1;
    }
    void TearDown() override
    {
        // Leave the folder before deleting it; some platforms refuse to remove a process's current
        // folder.
        fs::current_path(previous);
        fs::remove_all(dir);
        work_model_reset();
        def_reset_state();
        kin_reset();
        workfile_reset();
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Replaces an existing file. Binary mode keeps newline bytes as given, which exact image
    // comparisons rely on.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return path(name);
    }

    std::string read(const std::string& name) const
    {
        std::string out;
        // A failed read is recorded but does not stop the test; the caller then gets whatever was
        // read.
        EXPECT_EQ(workfile_read_bytes(path(name), out), 1) << name;
        return out;
    }
};

// A box work [0, n-1]^3 with pitch 1 (n lines per axis, one undo level); every cell holds one
// segment over the whole box.
inline void make_box_work(WorkModel& work, int32_t n, const double* placement = nullptr)
{
    work.level_count = 1;
    // n lines span n - 1 pitches: n = 4 gives coordinates 0, 1, 2, 3.
    const double box[6] = {0, 0, 0, double(n - 1), double(n - 1), double(n - 1)};
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // A failing ASSERT returns only from this helper, so the calling test carries on.
    ASSERT_EQ(work_create_box_placed(work, box, placement ? placement : identity, 1.0), 1);
}

// Stores a cell of count entries spread over [0, span] with distinct attributes and values.
inline void put_cell(WorkModel& work, int32_t grid, int32_t i, int32_t j, int32_t count, double span, int32_t seed)
{
    // The spare element keeps data() pointing at real storage when count is 0.
    std::vector<double> p(size_t(count) + 1);
    std::vector<uint8_t> a(size_t(count) + 1);
    std::vector<int32_t> v(size_t(count) + 1);
    for (int32_t k = 0; k < count; ++k) {
        // Both ends are included: count 5 over span 10 gives 0, 2.5, 5, 7.5, 10. A single entry
        // lies at 0, without dividing by zero.
        p[size_t(k)] = span * k / (count > 1 ? count - 1 : 1);
        // The high four bits cycle with seed + k and the lowest bit alternates: seed 3, k 1 gives
        // 0x41.
        a[size_t(k)] = uint8_t(((seed + k) % 16) << 4 | (k & 1));
        // Mixed signs show up a lost sign: seed 3 gives -300, 301, 302, -303.
        v[size_t(k)] = (k % 3 == 0 ? -1 : 1) * (seed * 100 + k);
    }
    ASSERT_EQ(work_store_grid_cell(work, grid, i, j, p.data(), a.data(), v.data(), count), 1);
}

struct CellData {
    std::vector<double> p;
    std::vector<uint8_t> a;
    std::vector<int32_t> v;
};

// Copies one cell, addressed by its flat index within the grid, into vectors trimmed to its entry
// count.
inline CellData cell_of(const WorkModel& w, int32_t grid, int64_t cell)
{
    // Any grid other than GRID_X or GRID_Y selects the Z arrays, here and in the four lines below.
    const int32_t cap = grid == GRID_X ? w.capacity_x : grid == GRID_Y ? w.capacity_y : w.capacity_z;
    const int32_t* c = grid == GRID_X ? w.x_counts : grid == GRID_Y ? w.y_counts : w.z_counts;
    const double* p = grid == GRID_X ? w.x_positions : grid == GRID_Y ? w.y_positions : w.z_positions;
    const uint8_t* a = grid == GRID_X ? w.x_attributes : grid == GRID_Y ? w.y_attributes : w.z_attributes;
    const int32_t* v = grid == GRID_X ? w.x_values : grid == GRID_Y ? w.y_values : w.z_values;
    // Sized for the longest cell, because the count is known only after the load.
    CellData out{std::vector<double>(DEXEL_CELL_MAX), std::vector<uint8_t>(DEXEL_CELL_MAX),
                 std::vector<int32_t>(DEXEL_CELL_MAX)};
    int32_t n = 0;
    EXPECT_EQ(work_load_cell(cell, cap, c, p, a, v, out.p.data(), out.a.data(), out.v.data(), n), 1);
    out.p.resize(size_t(n));
    out.a.resize(size_t(n));
    out.v.resize(size_t(n));
    return out;
}

// Every cell of the three grids equal entry for entry, and the same grid and placement.
inline void expect_same_work(const WorkModel& a, const WorkModel& b)
{
    // These must stop the comparison: the loops below use a's cell counts to index b as well.
    ASSERT_EQ(a.nx, b.nx);
    ASSERT_EQ(a.ny, b.ny);
    ASSERT_EQ(a.nz, b.nz);
    // Doubles are compared exactly, without tolerance. Capacities are not compared, so differently
    // allocated works can still match.
    EXPECT_EQ(a.pitch, b.pitch);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a.origin[k], b.origin[k]);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(a.placement[k], b.placement[k]) << "placement " << k;
    // Indexed by the grid constant, so the order must follow the values of GRID_X, GRID_Y and
    // GRID_Z.
    const int64_t cells[3] = {a.cells_x, a.cells_y, a.cells_z};
    for (int32_t grid : {GRID_Z, GRID_Y, GRID_X}) {
        for (int64_t cell = 0; cell < cells[grid]; ++cell) {
            const CellData x = cell_of(a, grid, cell), y = cell_of(b, grid, cell);
            ASSERT_EQ(x.p, y.p) << "grid " << grid << " cell " << cell;
            ASSERT_EQ(x.a, y.a) << "grid " << grid << " cell " << cell;
            ASSERT_EQ(x.v, y.v) << "grid " << grid << " cell " << cell;
        }
    }
}
