// DME work file: round trip entry for entry and byte for byte, the record sizes, the placement
// variants, older and lower-case headers, clamping, and refusal of damaged files.
#include <cmath>
#include <limits>

#include "workfile_test_support.h"
#include "machine/kinematics.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace workfile_dme_test {

namespace {

const double ZERO3[3] = {0, 0, 0};
const double IDENTITY9[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

class DmeFile : public WorkfileTest {
protected:
    // A 5-line box work with cells of 0, 4, 8 (inline) and 12 (heap) entries in each grid.
    void make_pattern(WorkModel& w)
    {
        make_box_work(w, 5);
        for (int32_t grid : {GRID_Z, GRID_Y, GRID_X}) {
            put_cell(w, grid, 0, 0, 0, 4.0, grid);
            put_cell(w, grid, 1, 0, 4, 4.0, grid + 1);
            put_cell(w, grid, 2, 0, 8, 4.0, grid + 2);
            put_cell(w, grid, 3, 0, 12, 4.0, grid + 3);
            put_cell(w, grid, 4, 4, 12, 3.0, grid + 7);
        }
    }
    std::string save(const WorkModel& w, const std::string& name, int32_t export_in_work = 0,
                     int32_t rotated = 0, const double* inverse = IDENTITY9, const double* offset = ZERO3)
    {
        EXPECT_EQ(workfile_save(w, path(name), 0, export_in_work, rotated, inverse, offset), 1);
        return read(name);
    }
};

TEST_F(DmeFile, RoundTripGivesEveryEntryAndTheSameBytes)
{
    WorkModel& w = work_models[0];
    make_pattern(w);
    const std::string first = save(w, "a.dme");

    WorkModel back;
    ASSERT_EQ(workfile_load(back, path("a.dme"), 1.0, 0), 1);
    expect_same_work(w, back);
    EXPECT_EQ(back.transformed, 0);
    const std::string second = save(back, "b.DME");
    EXPECT_EQ(first, second);
    work_free(back);
}

TEST_F(DmeFile, RecordSizesFollowTheEntryCounts)
{
    WorkModel& w = work_models[0];
    make_pattern(w);
    const std::string image = save(w, "a.dme");
    // Box cells hold 2 entries; per grid one cell is emptied and four hold 4, 8, 12, 12 entries.
    const int64_t cells = 3 * 25;
    const int64_t entries = 3 * (2 * (25 - 5) + 4 + 8 + 12 + 12);
    EXPECT_EQ(int64_t(image.size()), 152 + 4 * cells + 13 * entries);
    EXPECT_EQ(image.substr(0, 12), "V1.0M       ");
    int32_t n[3];
    std::memcpy(n, image.data() + 108, sizeof n);
    EXPECT_EQ(n[0], 5);
    EXPECT_EQ(n[2], 5);
}

// Placement of a work turned 90 degrees about Z and moved by (1, 2, 3).
const double TURNED[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3};

TEST_F(DmeFile, VariantLetterAndStoredPlacement)
{
    // The table turned by 90 degrees about Z: R maps X to Y; its inverse maps Y to X.
    const double inverse_table[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    const double offset[3] = {10, 20, 30};
    struct Row {
        int32_t export_in_work, rotated;
        const double* offset;
        char letter;
        double stored[12];
    } rows[] = {
        {0, 1, offset, 'M', {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3}},
        {1, 0, ZERO3, 'N', {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3}},
        {1, 0, offset, 'W', {0, 1, 0, -1, 0, 0, 0, 0, 1, -9, -18, -27}},
        // Rotation: R^-1 M takes X to Y to X, Y to -X to Y; translation R^-1 (T - offset) = (-18, 9, -27).
        {1, 1, offset, 'W', {1, 0, 0, 0, 1, 0, 0, 0, 1, -18, 9, -27}},
    };
    WorkModel& w = work_models[0];
    make_box_work(w, 3, TURNED);
    for (const Row& r : rows) {
        const std::string image = save(w, "v.dme", r.export_in_work, r.rotated, inverse_table, r.offset);
        EXPECT_EQ(image[4], r.letter);
        double stored[12];
        std::memcpy(stored, image.data() + 12, sizeof stored);
        for (int k = 0; k < 12; ++k) EXPECT_NEAR(stored[k], r.stored[k], 1e-12) << r.letter << " value " << k;
        const DmeVariant expected = r.letter == 'M' ? DME_VARIANT_MACHINE
                                    : r.letter == 'N' ? DME_VARIANT_WORK
                                                      : DME_VARIANT_WORK_SHIFTED;
        EXPECT_EQ(workfile_read_dme_variant(path("v.dme")), expected);
    }
}

TEST_F(DmeFile, WorkFileSavedOnATurnedTableLandsBackOnIt)
{
    // The table placement: turned 90 degrees about Z, origin at (10, 20, 30).
    const double rotation[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    const double inverse[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(table_placement_rotation, rotation, sizeof rotation);
    std::memcpy(table_placement_inverse_rotation, inverse, sizeof inverse);
    table_placement_offset[0] = 10;
    table_placement_offset[1] = 20;
    table_placement_offset[2] = 30;
    table_placement_rotated = 1;
    WorkModel& w = work_models[0];
    make_box_work(w, 3, TURNED);
    save(w, "t.dme", 1, 1, inverse, table_placement_offset);

    WorkModel back;
    ASSERT_EQ(workfile_read_dme_with_table_placement(back, path("t.dme"), 1), 1);
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(back.placement[k], TURNED[k], 1e-12) << k;
    EXPECT_EQ(back.transformed, 1);
    // Inverse placement: the inverse rotation of 90 degrees about Z and the negated translation.
    EXPECT_NEAR(back.inverse_rotation[1], -1.0, 1e-12);
    EXPECT_NEAR(back.inverse_offset[0], -1.0, 1e-12);
    work_free(back);
}

TEST_F(DmeFile, HeadersOfOlderAndLowerCaseFiles)
{
    WorkModel& w = work_models[0];
    make_box_work(w, 3, TURNED);
    std::string image = save(w, "a.dme");

    // Lower-case "v1.0m": a current file, the stored placement is kept, the letter means nothing.
    std::string lower = image;
    lower[0] = 'v';
    lower[4] = 'm';
    write("lower.dme", lower);
    EXPECT_EQ(workfile_read_dme_variant(path("lower.dme")), DME_VARIANT_NONE);
    WorkModel back;
    ASSERT_EQ(workfile_load(back, path("lower.dme"), 1.0, 0), 1);
    EXPECT_EQ(back.placement[1], 1.0);
    EXPECT_EQ(back.placement[9], 1.0);
    work_free(back);
    back.nx = 0;

    // An older file: 12 header bytes, no placement; counts at offset 12; identity placement.
    std::string older = "OLD-HEADER  " + image.substr(108);
    write("older.dme", older);
    ASSERT_EQ(workfile_load(back, path("older.dme"), 1.0, 0), 1);
    EXPECT_EQ(back.transformed, 0);
    EXPECT_EQ(back.nx, 3);
    EXPECT_EQ(cell_of(back, GRID_Z, 4).p, (std::vector<double>{0, 2}));
    work_free(back);
}

TEST_F(DmeFile, EndsBeyondTheGridAreDrawnOntoIt)
{
    WorkModel& w = work_models[0];
    make_box_work(w, 5);
    const double p[4] = {-0.5, 1, 2, 4.25};
    const uint8_t a[4] = {0x10, 0x20, 0x30, 0x41};
    const int32_t v[4] = {7, 8, 9, 10};
    ASSERT_EQ(work_store_grid_cell(w, GRID_Z, 1, 1, p, a, v, 4), 1);
    save(w, "c.dme");
    WorkModel back;
    ASSERT_EQ(workfile_load(back, path("c.dme"), 1.0, 0), 1);
    const CellData c = cell_of(back, GRID_Z, 1 + 1 * 5);
    EXPECT_EQ(c.p, (std::vector<double>{0, 1, 2, 4}));
    EXPECT_EQ(c.v, (std::vector<int32_t>{7, 8, 9, 10}));
    // The extent keeps the stored ends.
    EXPECT_EQ(back.extent_min[2], -0.5);
    EXPECT_EQ(back.extent_max[2], 4.25);
    work_free(back);
}

// Offsets in a saved image of the 3-line box work: cell records start at 152, each holds 2 entries.
constexpr size_t FIRST_COUNT = 152;

TEST_F(DmeFile, DamagedFilesAreRefusedWithoutReadingPastTheData)
{
    WorkModel& w = work_models[0];
    make_box_work(w, 3);
    const std::string good = save(w, "good.dme");
    auto with_i32 = [&](size_t at, int32_t v) {
        std::string s = good;
        std::memcpy(s.data() + at, &v, 4);
        return s;
    };
    auto with_f64 = [&](size_t at, double v) {
        std::string s = good;
        std::memcpy(s.data() + at, &v, 8);
        return s;
    };
    auto with_counts = [&](int32_t nx, int32_t ny, int32_t nz) {
        std::string s = good;
        const int32_t n[3] = {nx, ny, nz};
        std::memcpy(s.data() + 108, n, sizeof n);
        return s;
    };
    auto swapped_first_pair = [&]() {
        std::string s = good;
        double p[2] = {2, 0};
        std::memcpy(s.data() + FIRST_COUNT + 4, p, sizeof p);
        return s;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* what;
        std::string image;
    } rows[] = {
        {"negative nx", with_i32(108, -3)},
        {"one line", with_i32(116, 1)},
        {"counts whose product overflows 32 bits", with_i32(108, 70000)},
        {"huge counts in a short file", with_i32(112, 0x7fffffff)},
        // Counts whose cell total would overflow 64 bits.
        {"every count at the 32-bit maximum", with_counts(0x7fffffff, 0x7fffffff, 0x7fffffff)},
        {"two counts at the 32-bit maximum", with_counts(0x7fffffff, 3, 0x7fffffff)},
        {"products each within the data, their total not", with_counts(3, 3, int32_t(good.size() / 16))},
        {"zero pitch", with_f64(120, 0.0)},
        {"pitch not a number", with_f64(120, nan)},
        {"origin not a number", with_f64(128, nan)},
        {"negative cell count", with_i32(FIRST_COUNT, -2)},
        {"odd cell count", with_i32(FIRST_COUNT, 3)},
        {"cell count beyond a line", with_i32(FIRST_COUNT, DEXEL_CELL_MAX + 2)},
        {"cell count beyond the data", with_i32(FIRST_COUNT, 1000)},
        {"position not a number", with_f64(FIRST_COUNT + 4, nan)},
        {"positions out of order", swapped_first_pair()},
        {"singular placement", with_f64(12, 0.0).replace(12 + 32, 8, std::string(8, '\0'))},
        {"placement not finite", with_f64(12 + 72, std::numeric_limits<double>::infinity())},
        {"empty file", std::string()},
        {"header only", good.substr(0, 12)},
        {"cut inside the counts", good.substr(0, 110)},
        {"cut inside the cells", good.substr(0, good.size() - 5)},
    };
    for (const Row& r : rows) {
        write("bad.dme", r.image);
        WorkModel back;
        EXPECT_EQ(workfile_load(back, path("bad.dme"), 1.0, 0), WORKFILE_BAD_DATA) << r.what;
        EXPECT_EQ(back.nx, 0) << r.what;
        EXPECT_EQ(back.z_counts, nullptr) << r.what;
    }
    // Every prefix of a good file is refused the same way.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        WorkModel back;
        EXPECT_EQ(workfile_read_dme_data(back, reinterpret_cast<const uint8_t*>(good.data()), cut, 0, 0),
                  WORKFILE_BAD_DATA)
            << cut;
        EXPECT_EQ(back.nx, 0);
    }
}

}  // namespace

}  // namespace workfile_dme_test
