// Grids derived from a height grid: every derived line of small maps with empty cells, plateaus
// and heights lying exactly on levels equals the crossings of its row of heights with its level,
// from above and from below, for each of the three grids as the source.
#include <algorithm>
#include <random>

#include "workfile_test_support.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace workfile_derive_test {

namespace {

// Height standing for an empty source cell in the reference rows: far below (material below the
// heights) or far above (material above) every level.
constexpr double FAR = 1e30;

class DerivedGrids : public WorkfileTest {};

TEST_F(DerivedGrids, EveryLineHoldsTheCrossingsOfItsRowWithItsLevel)
{
    // Unequal line counts per axis, so that a row or a cell taken along the wrong axis shows.
    const double box[6] = {0, 0, 0, 7, 4, 5};
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::mt19937 rng(7);
    for (int32_t source : {GRID_X, GRID_Y, GRID_Z}) {
        for (int32_t direction : {1, -1}) {
            SCOPED_TRACE(testing::Message() << "source grid " << source << " direction " << direction);
            const bool top = direction > 0;
            WorkModel w;
            w.level_count = 1;
            ASSERT_EQ(work_create_box_placed(w, box, identity, 1.0), 1);
            const int32_t lines[3] = {w.nx, w.ny, w.nz};
            const double* coords[3] = {w.coords_x, w.coords_y, w.coords_z};
            const int d = source, p = (d + 1) % 3, q = (d + 2) % 3;
            const int32_t nd = lines[d], np = lines[p], nq = lines[q];
            const double low = coords[d][0], high = coords[d][nd - 1];

            // Heights on levels, between them, at the ends and beyond, repeated for plateaus;
            // one cell in six empty.
            std::vector<double> heights(size_t(np) * size_t(nq));
            std::uniform_int_distribution<int> pick(0, 4 * (nd - 1) + 3);
            for (int32_t j = 0; j < nq; ++j) {
                for (int32_t i = 0; i < np; ++i) {
                    double& h = heights[size_t(i) + size_t(j) * size_t(np)];
                    const int r = pick(rng);
                    if (r % 6 == 5) {
                        h = top ? -FAR : FAR;
                        ASSERT_EQ(work_store_grid_cell(w, source, i, j, nullptr, nullptr, nullptr, 0), 1);
                        continue;
                    }
                    h = i > 0 && r % 5 == 0 ? heights[size_t(i) - 1 + size_t(j) * size_t(np)]
                                            : std::clamp(low + (r - 2) * 0.25 * w.pitch, low, high);
                    const double span[2] = {top ? low : h, top ? h : high};
                    const uint8_t a[2] = {0, 0};
                    const int32_t v[2] = {0, 0};
                    ASSERT_EQ(work_store_grid_cell(w, source, i, j, span, a, v, 2), 1);
                }
            }

            ASSERT_EQ(workfile_derive_grids_from_one(w, source, direction), 1);

            auto expect_line = [&](const std::vector<double>& row, const double* along, int32_t grid, int64_t cell,
                                   int32_t k) {
                const double lo = *std::min_element(row.begin(), row.end());
                const double hi = *std::max_element(row.begin(), row.end());
                std::vector<double> expected(row.size() + 1);
                int32_t n = 0;
                if (top)
                    workfile_row_crossings_below(row.data(), 1, lo, hi, int32_t(row.size()), w.pitch,
                                                 coords[d][k], along, expected.data(), n);
                else
                    workfile_row_crossings_above(row.data(), 1, lo, hi, int32_t(row.size()), w.pitch,
                                                 coords[d][k], along, expected.data(), n);
                expected.resize(size_t(n));
                const CellData line = cell_of(w, grid, cell);
                EXPECT_EQ(line.p, expected) << "grid " << grid << " cell " << cell << " level " << k;
                EXPECT_EQ(line.a, std::vector<uint8_t>(size_t(n), 0));
                EXPECT_EQ(line.v, std::vector<int32_t>(size_t(n), 0));
            };
            // Lines along Q at (level k, P = i), then lines along P at (level k, Q = j).
            for (int32_t i = 0; i < np; ++i) {
                std::vector<double> row(static_cast<size_t>(nq));
                for (int32_t t = 0; t < nq; ++t) row[size_t(t)] = heights[size_t(i) + size_t(t) * size_t(np)];
                for (int32_t k = 0; k < nd; ++k) expect_line(row, coords[q], q, int64_t(k) + int64_t(i) * nd, k);
            }
            for (int32_t j = 0; j < nq; ++j) {
                std::vector<double> row(heights.begin() + j * np, heights.begin() + (j + 1) * np);
                for (int32_t k = 0; k < nd; ++k) expect_line(row, coords[p], p, int64_t(j) + int64_t(k) * nq, k);
            }
            work_free(w);
        }
    }
}

}  // namespace

}  // namespace workfile_derive_test
