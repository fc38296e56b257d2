// DMF height maps and the grids derived from them: origin rules, height encodings, per-cell and
// single-value bodies, derived lines, long rows, and refusal of damaged files.
#include <cmath>
#include <limits>

#include "workfile_test_support.h"
#include "platform/platform.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace workfile_dmf_test {

namespace {

// Builds height map images in memory, has them read into a work model and checks the Z lines
// together with the X and Y lines derived from them. A DmfSpec describes a map, make_dmf turns it
// into bytes, and DmfFile::load hands these to the reader without going through a file. The row
// crossing functions are also called directly on rows of three heights. A test frees each model
// that was loaded, while a refused image must leave nx at 0.
const double IDENTITY12[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// The defaults describe a 3 by 2 map that lacks only its heights. The list lengths are not tied to
// the counts, which lets a test build an image that contradicts itself.
struct DmfSpec {
    double frame[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    int32_t nx = 3, ny = 2;
    double pitch = 1.0;
    double scale = 0.0;  // 0: float32 heights
    // 0: heights only; 1: attribute bytes follow them; 2: values follow the attributes as well.
    int32_t mode = 0;
    // 1: one stored height, with one attribute if mode asks for it, serves every cell.
    int32_t single = 0;
    std::vector<double> heights;  // row by row; as float32, or as int32 units when scaled
    std::vector<uint8_t> attributes;
    std::vector<int32_t> values;
    // Written in the same encoding as the heights, so it is in int32 units when scaled.
    double bottom = 0.0;
};

// The part before the heights is 156 bytes: 16 of text, 96 of frame, 12 of counts, 24 for pitch, a
// zero and scale, and 8 for mode and single. The bottom comes last, so cutting one byte off the
// image damages it.
std::string make_dmf(const DmfSpec& d)
{
    Bytes b;
    b.text(std::string(16, 'x'));
    for (double v : d.frame) b.f64(v);
    b.i32(d.nx).i32(d.ny).i32(0).f64(d.pitch).f64(0).f64(d.scale).i32(d.mode).i32(d.single);
    // A height takes 4 bytes either way; the integer form drops any fraction.
    auto height = [&](double h) {
        if (d.scale == 0.0)
            b.f32(float(h));
        else
            b.i32(int32_t(h));
    };
    for (double h : d.heights) height(h);
    if (d.mode >= 1)
        for (uint8_t a : d.attributes) b.u8(a);
    if (d.mode >= 2)
        for (int32_t v : d.values) b.i32(v);
    b.i32(0).i32(0);
    height(d.bottom);
    return b.s;
}

class DmfFile : public WorkfileTest {
protected:
    int32_t load(const DmfSpec& d, WorkModel& w)
    {
        const std::string image = make_dmf(d);
        return workfile_read_dmf_data(w, reinterpret_cast<const uint8_t*>(image.data()), image.size(), IDENTITY12);
    }
};

TEST_F(DmfFile, FlatMapGivesFullLinesBelowItsHeight)
{
    DmfSpec d;
    d.heights.assign(6, 2.5);
    WorkModel w;
    ASSERT_EQ(load(d, w), 1);
    EXPECT_EQ(w.nz, 4);  // ceil(2.5) + 1
    for (int64_t cell = 0; cell < 6; ++cell) EXPECT_EQ(cell_of(w, GRID_Z, cell).p, (std::vector<double>{0, 2.5}));
    // Levels z = 0, 1, 2 lie in the solid: full lines along X (0..2) and Y (0..1); z = 3 is above it.
    for (int32_t z = 0; z < 4; ++z) {
        const std::vector<double> x_line = z < 3 ? std::vector<double>{0, 2} : std::vector<double>{};
        const std::vector<double> y_line = z < 3 ? std::vector<double>{0, 1} : std::vector<double>{};
        // Cells are numbered differently in each grid: X lines run through y first, with 2 per
        // level, and Y lines through z first, with 4 per column.
        for (int32_t y = 0; y < 2; ++y) EXPECT_EQ(cell_of(w, GRID_X, y + z * 2).p, x_line) << z;
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(cell_of(w, GRID_Y, z + x * 4).p, y_line) << z;
    }
    // The extent follows the height itself and not the top level at 3.
    EXPECT_EQ(w.extent_max[2], 2.5);
    EXPECT_EQ(w.extent_max[0], 2.0);
    EXPECT_EQ(w.transformed, 0);
    work_free(w);
}

TEST_F(DmfFile, OriginFromTheFrame)
{
    // The offset may be the last three numbers of the frame or the fourth number of each row of
    // four. The 9 in the first frame must not become the Z origin, which comes from the bottom.
    struct Row {
        double frame[12];
        double x, y;
    } rows[] = {
        {{1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 9}, 7, 8},
        {{1, 0, 0, 25, 0, 1, 0, 40, 0, 0, 1, 0}, 25, 40},
    };
    for (const Row& r : rows) {
        DmfSpec d;
        std::memcpy(d.frame, r.frame, sizeof r.frame);
        d.heights.assign(6, 1.0);
        d.bottom = -2.0;
        WorkModel w;
        ASSERT_EQ(load(d, w), 1);
        EXPECT_EQ(w.origin[0], r.x);
        EXPECT_EQ(w.origin[1], r.y);
        EXPECT_EQ(w.origin[2], -2.0);
        EXPECT_EQ(w.nz, 4);  // ceil(3) + 1
        work_free(w);
    }
}

TEST_F(DmfFile, ScaledHeightsAttributesAndValues)
{
    DmfSpec d;
    d.scale = 0.001;
    d.mode = 2;
    d.heights = {12345, 1000, 1000, 1000, 1000, 1000};
    d.attributes = {0x51, 0x52, 0x53, 0x54, 0x55, 0x56};
    d.values = {11, 12, 13, 14, 15, 16};
    d.bottom = 0;
    WorkModel w;
    ASSERT_EQ(load(d, w), 1);
    const CellData c = cell_of(w, GRID_Z, 0);
    // 12345 * 0.001 passes through float32 on its way in, so the expected number is narrowed the
    // same way; plain 12.345 would not compare equal.
    EXPECT_EQ(c.p[1], double(float(12.345)));
    // Per-cell attribute bytes are not taken over; values go to the top entries.
    EXPECT_EQ(c.a, (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(c.v, (std::vector<int32_t>{0, 11}));
    EXPECT_EQ(cell_of(w, GRID_Z, 5).v, (std::vector<int32_t>{0, 16}));
    work_free(w);

    // With a single height the attribute does reach the top entry of every cell, unlike the
    // per-cell bytes above.
    DmfSpec s;
    s.single = 1;
    s.mode = 1;
    s.heights = {3.0};
    s.attributes = {0x71};
    ASSERT_EQ(load(s, w), 1);
    for (int64_t cell = 0; cell < 6; ++cell) {
        const CellData e = cell_of(w, GRID_Z, cell);
        EXPECT_EQ(e.p, (std::vector<double>{0, 3}));
        EXPECT_EQ(e.a, (std::vector<uint8_t>{0, 0x71}));
    }
    work_free(w);
}

TEST_F(DmfFile, CellsAtAndBelowTheBottom)
{
    DmfSpec d;
    // Row y = 0 holds 2, 0, -1 and row y = 1 holds 2 throughout, so cell 1 lies exactly on the
    // bottom and cell 2 under it.
    d.heights = {2, 0, -1, 2, 2, 2};
    WorkModel w;
    ASSERT_EQ(load(d, w), 1);
    EXPECT_EQ(cell_of(w, GRID_Z, 1).p, (std::vector<double>{0, 0}));  // a segment of length 0
    EXPECT_TRUE(cell_of(w, GRID_Z, 2).p.empty());                    // below the bottom: empty
    // The X line at y = 0, level 1: material over x in [0, 0.5] (height 2 falling to 0).
    EXPECT_EQ(cell_of(w, GRID_X, 0 + 1 * 2).p, (std::vector<double>{0, 0.5}));
    work_free(w);
}

TEST_F(DmfFile, RowCrossings)
{
    const double coords[3] = {0, 1, 2};
    // Crossings are interpolated between neighbours: from 5 down to 0 the level 2 is met at 3/5 =
    // 0.6, and on the way back up at 1 + 2/5 = 1.4. An end of the row is added where it lies in
    // material.
    struct Row {
        bool below;
        double h[3];
        double level;
        std::vector<double> expected;
    } rows[] = {
        {true, {5, 0, 5}, 2, {0, 0.6, 1.4, 2}},
        {true, {5, 0, 5}, 5, {0, 0, 2, 2}},  // the level meets the heights: grid coordinates
        {true, {5, 0, 5}, 6, {}},
        {true, {5, 3, 5}, 1, {0, 2}},
        {false, {0, 5, 0}, 2, {0, 0.4, 1.6, 2}},
        {false, {0, 5, 0}, -1, {}},
        {false, {1, 1, 1}, 4, {0, 2}},
    };
    for (const Row& r : rows) {
        // Two gaps between three heights give at most two crossings, and the two ends make four.
        double out[4];
        // Not a possible count, so the rows without crossings show that the function itself sets
        // 0.
        int32_t n = -1;
        const double lo = std::min({r.h[0], r.h[1], r.h[2]}), hi = std::max({r.h[0], r.h[1], r.h[2]});
        if (r.below)
            workfile_row_crossings_below(r.h, 1, lo, hi, 3, 1.0, r.level, coords, out, n);
        else
            workfile_row_crossings_above(r.h, 1, lo, hi, 3, 1.0, r.level, coords, out, n);
        ASSERT_EQ(n, int32_t(r.expected.size())) << r.level;
        for (int32_t k = 0; k < n; ++k) EXPECT_NEAR(out[k], r.expected[size_t(k)], 1e-12) << r.level;
    }
}

// Heights 2, 0, 2, ... along X: at level 1 a row of n cells crosses n + 1 times.
DmfSpec zigzag(int32_t nx)
{
    DmfSpec d;
    d.nx = nx;
    d.ny = 2;
    // With nx = 3 the heights 2, 0, 2 give 0, 0.5, 1.5, 2 at level 1. The closing entry needs a
    // last height of 2, hence an odd nx.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < nx; ++x) d.heights.push_back(x % 2 == 0 ? 2.0 : 0.0);
    return d;
}

TEST_F(DmfFile, LongRowsFillALineOrAreRefused)
{
    WorkModel w;
    // The longest row that fits: its line has exactly DEXEL_CELL_MAX entries and ends at the last
    // coordinate, nx - 1.
    ASSERT_EQ(load(zigzag(DEXEL_CELL_MAX - 1), w), 1);
    const CellData line = cell_of(w, GRID_X, 0 + 1 * 2);
    ASSERT_EQ(int32_t(line.p.size()), DEXEL_CELL_MAX);
    EXPECT_EQ(line.p[0], 0.0);
    EXPECT_EQ(line.p[1], 0.5);
    EXPECT_EQ(line.p[2], 1.5);
    EXPECT_EQ(line.p.back(), double(DEXEL_CELL_MAX - 2));
    work_free(w);
    // Reset by hand so that the check after the refused load does not see the count of the first
    // one.
    w.nx = 0;

    const int before = plat_message_count();
    // Two more cells keep nx odd and give DEXEL_CELL_MAX + 2 entries; the whole map is refused
    // instead of the line being cut.
    EXPECT_EQ(load(zigzag(DEXEL_CELL_MAX + 1), w), WORKFILE_BAD_DATA);
    EXPECT_EQ(w.nx, 0);
    EXPECT_EQ(plat_message_count(), before + 1);
}

TEST_F(DmfFile, DamagedFilesAreRefused)
{
    DmfSpec good;
    good.heights.assign(6, 1.0);
    const std::string image = make_dmf(good);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row changes a fresh copy of the good map, so it differs from a loadable one only in
    // what its name says.
    auto variant = [&](auto change) {
        DmfSpec d = good;
        change(d);
        return make_dmf(d);
    };
    struct Row {
        const char* what;
        std::string image;
    } rows[] = {
        {"zero nx", variant([](DmfSpec& d) { d.nx = 0; })},
        {"negative ny", variant([](DmfSpec& d) { d.ny = -2; })},
        {"zero pitch", variant([](DmfSpec& d) { d.pitch = 0; })},
        {"pitch not a number", variant([&](DmfSpec& d) { d.pitch = nan; })},
        {"height not a number", variant([&](DmfSpec& d) { d.heights[3] = nan; })},
        {"bottom infinite", variant([](DmfSpec& d) { d.bottom = INFINITY; })},
        {"scale not a number", variant([&](DmfSpec& d) { d.scale = nan; })},
        {"more cells than data", variant([](DmfSpec& d) { d.nx = 1 << 20; })},
        {"attributes announced but missing", variant([](DmfSpec& d) { d.mode = 2; })},
        // One height over counts at the 32-bit maximum and two billion levels: a cell total past 2^63.
        {"single height over the largest counts", variant([](DmfSpec& d) {
             // The sum overflows, not one product: nx * ny is about 4.6e18, below 2^63, but the
             // other two grids add about 4.3e18 each. The length of the data cannot reveal this,
             // as one height serves any count.
             d.nx = d.ny = 0x7fffffff;
             d.single = 1;
             d.heights = {2e6};
             d.pitch = 1e-3;
         })},
        {"cut short", image.substr(0, image.size() - 1)},
        {"header only", image.substr(0, 156)},
    };
    for (const Row& r : rows) {
        WorkModel w;
        EXPECT_EQ(workfile_read_dmf_data(w, reinterpret_cast<const uint8_t*>(r.image.data()), r.image.size(),
                                         IDENTITY12),
                  WORKFILE_BAD_DATA)
            << r.what;
        EXPECT_EQ(w.nx, 0) << r.what;
    }
}

}  // namespace

}  // namespace workfile_dmf_test
