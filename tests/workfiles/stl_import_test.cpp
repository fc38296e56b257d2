// STL import into the grids: meshes written here (a cube, a sphere, a dome, a wedge) are imported
// with and without an STL axis and every line is compared with the solid worked out by hand; the
// transforms, the tidying, clipping and reconciliation of crossing lists, the base shape on the
// grown grid and the refusals of broken input.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "stl_mesh_support.h"
#include "workfile_test_support.h"
#include "definitions/import_transform.h"
#include "definitions/settings.h"
#include "definitions/stl_load_rotation.h"
#include "machine/kinematics.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "workfiles/base_shape.h"
#include "workfiles/stl_import.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace stl_import_test {

namespace {

const double IDENTITY[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

struct StlImport : WorkfileTest {
    WorkModel work;
    void TearDown() override
    {
        work_free(work);
        WorkfileTest::TearDown();
    }
};

int32_t lines_of(const WorkModel& w, int axis) { return axis == 0 ? w.nx : axis == 1 ? w.ny : w.nz; }

// Entries of the line of grid g through the grid indices (iu, iv) of its plane axes.
std::vector<double> line(const WorkModel& w, int32_t g, int32_t iu, int32_t iv)
{
    const int u = (g + 1) % 3;
    return cell_of(w, g, int64_t(iu) + int64_t(iv) * lines_of(w, u)).p;
}

// Walks every line of the three grids: f(grid, u coordinate, v coordinate, entries).
template <typename F>
void each_line(const WorkModel& w, F f)
{
    for (int32_t g : {GRID_X, GRID_Y, GRID_Z}) {
        const int u = (g + 1) % 3, v = (g + 2) % 3;
        for (int32_t iv = 0; iv < lines_of(w, v); ++iv)
            for (int32_t iu = 0; iu < lines_of(w, u); ++iu)
                f(g, w.origin[u] + iu * w.pitch, w.origin[v] + iv * w.pitch, line(w, g, iu, iv));
    }
}

// Solid volume from the Z lines, each standing for pitch x pitch.
double z_volume(const WorkModel& w)
{
    double sum = 0;
    for (int32_t iy = 0; iy < w.ny; ++iy)
        for (int32_t ix = 0; ix < w.nx; ++ix) {
            const std::vector<double> e = line(w, GRID_Z, ix, iy);
            for (size_t k = 0; k + 1 < e.size(); k += 2) sum += e[k + 1] - e[k];
        }
    return sum * w.pitch * w.pitch;
}

TEST_F(StlImport, CubeTextAndBinaryWithoutAxisGivesItsFacesOnEveryLine)
{
    const Mesh cube = box_mesh({0, 0, 0}, {10, 10, 10});
    for (const std::string& file : {write("cube.stl", text_stl(cube)), write("cubeb.stl", binary_stl(cube))}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(workfile_read(work, file, IDENTITY, 1.0, 0), WORKFILE_OK);
        EXPECT_EQ(work.nx, 11);
        EXPECT_EQ(work.ny, 11);
        EXPECT_EQ(work.nz, 11);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(work.origin[k], 0.0);
        // Every line through the cube's cross-section (its faces included) runs from face to face.
        each_line(work, [&](int32_t g, double a, double b, const std::vector<double>& e) {
            ASSERT_EQ(e, (std::vector<double>{0.0, 10.0})) << "grid " << g << " at " << a << ", " << b;
        });
        EXPECT_EQ(line(work, GRID_Z, 2, 3), (std::vector<double>{0.0, 10.0}));
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(work.extent_min[k], 0.0);
            EXPECT_EQ(work.extent_max[k], 10.0);
        }
        work_free(work);
    }
}

TEST_F(StlImport, SphereLinesFollowTheSurfaceAndEncloseItsVolume)
{
    const double r = 8.0, pitch = 0.5;
    const Mesh sphere = sphere_mesh({0, 0, 0}, r, 96, 48);
    // The inscribed polyhedron (steps of pi / 48 in both angles) lies less than r (1 - cos(pi / 48))
    // inside the sphere.
    const double sag = r * (1 - std::cos(M_PI / 48));
    for (const std::string& file : {write("ball.stl", text_stl(sphere)), write("ballb.stl", binary_stl(sphere))}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(workfile_read(work, file, IDENTITY, pitch, 0), WORKFILE_OK);
        EXPECT_EQ(work.origin[0], -8.0);
        EXPECT_EQ(work.nx, 33);
        int64_t checked = 0;
        each_line(work, [&](int32_t g, double a, double b, const std::vector<double>& e) {
            ASSERT_EQ(e.size() % 2, 0u) << "grid " << g << " at " << a << ", " << b;
            const double d = std::hypot(a, b);
            if (d > r) {
                EXPECT_TRUE(e.empty()) << "grid " << g << " at " << a << ", " << b;
                return;
            }
            if (d > r - pitch) return;  // grazing lines: the polyhedron may miss them
            // The half chord shrinks by the sag over the sine of the angle of incidence.
            const double half = std::sqrt(r * r - d * d);
            const double tolerance = sag * r / half + 1e-6;
            ASSERT_EQ(e.size(), 2u) << "grid " << g << " at " << a << ", " << b;
            EXPECT_NEAR(e[0], -half, tolerance) << "grid " << g << " at " << a << ", " << b;
            EXPECT_NEAR(e[1], half, tolerance) << "grid " << g << " at " << a << ", " << b;
            ++checked;
        });
        EXPECT_GT(checked, 3 * 700);
        const double ball = 4.0 / 3.0 * M_PI * r * r * r;
        EXPECT_NEAR(z_volume(work), ball, 0.01 * ball);
        work_free(work);
    }
}


// Boxes at whole, half and quarter positions, small and larger than the pitch: every line through
// the box's cross-section (on its faces too) runs from face to face, every other line is empty.
TEST_F(StlImport, BoxesAtManyPositionsGiveTheirExactLines)
{
    int32_t n = 0;
    for (double lo : {0.0, 0.5, 0.25, -1.0})
        for (double size : {1.0, 2.0, 2.5, 3.0, 4.0})
            for (bool binary : {false, true}) {
                // Binary files hold cubes, text files boxes longer along Y.
                const P3 a = {lo, lo + 0.5 * (size > 2), lo - 1}, b = {a[0] + size, a[1] + size + !binary, a[2] + size};
                const Mesh m = box_mesh(a, b);
                const std::string file = write("box" + std::to_string(n++) + ".stl", binary ? binary_stl(m) : text_stl(m));
                ASSERT_EQ(workfile_read(work, file, IDENTITY, 1.0, 0), WORKFILE_OK);
                each_line(work, [&](int32_t g, double cu, double cv, const std::vector<double>& e) {
                    const int u = (g + 1) % 3, v = (g + 2) % 3;
                    const bool through = cu >= a[u] && cu <= b[u] && cv >= a[v] && cv <= b[v];
                    const std::vector<double> expected = through ? std::vector<double>{a[g], b[g]} : std::vector<double>{};
                    ASSERT_EQ(e, expected) << "box from " << lo << " size " << size << (binary ? " binary" : " text")
                                           << ", grid " << g << " at " << cu << ", " << cv;
                });
                work_free(work);
            }
}

// Thirty slabs stacked along Z, two mm apart: a Z line through them crosses the mesh sixty times,
// far beyond its inline slots, and must hold every slab once, in order; the X and Y lines each
// meet one slab.
TEST_F(StlImport, StackedSlabsGiveEveryLineAllItsCrossings)
{
    constexpr int SLABS = 30;
    Mesh stack;
    for (int s = 0; s < SLABS; ++s) {
        const Mesh slab = box_mesh({0.0, 0.0, 2.0 * s}, {4.0, 4.0, 2.0 * s + 1.0});
        stack.insert(stack.end(), slab.begin(), slab.end());
    }
    for (bool binary : {false, true}) {
        const std::string file = write(binary ? "stackb.stl" : "stack.stl", binary ? binary_stl(stack) : text_stl(stack));
        ASSERT_EQ(workfile_read(work, file, IDENTITY, 0.5, 0), WORKFILE_OK);
        each_line(work, [&](int32_t g, double cu, double cv, const std::vector<double>& e) {
            std::vector<double> expected;
            if (g == GRID_Z) {
                if (cu >= 0.0 && cu <= 4.0 && cv >= 0.0 && cv <= 4.0)
                    for (int s = 0; s < SLABS; ++s) expected.insert(expected.end(), {2.0 * s, 2.0 * s + 1.0});
            } else {
                // X lines run at (y, z), Y lines at (z, x): z is the first coordinate of the Y grid.
                const double z = g == GRID_X ? cv : cu, side = g == GRID_X ? cu : cv;
                const double in_slab = std::fmod(z, 2.0);
                if (side >= 0.0 && side <= 4.0 && z <= 2.0 * SLABS - 1.0 && in_slab <= 1.0)
                    expected = {0.0, 4.0};
            }
            ASSERT_EQ(e, expected) << (binary ? "binary" : "text") << ", grid " << g << " at " << cu << ", " << cv;
        });
        work_free(work);
    }
}

// A dome of radius 6 standing on z = 0 around (10, 10), seen from +Z and from -Z at pitch 1.
TEST_F(StlImport, HeightImportOfADomeFromAboveAndFromBelow)
{
    const double r = 6.0;
    const Mesh dome = sphere_mesh({10, 10, 0}, r, 96, 24, true);
    const std::string file = write("dome.stl", binary_stl(dome));
    const double sag = r * (1 - std::cos(M_PI / 48));
    for (int32_t axis : {3, -3}) {
        SCOPED_TRACE(axis);
        ASSERT_EQ(workfile_read(work, file, IDENTITY, 1.0, axis), WORKFILE_OK);
        // With an axis the grid starts at the extent's minimum corner.
        EXPECT_NEAR(work.origin[0], 4.0, 1e-5);
        EXPECT_EQ(work.origin[2], 0.0);
        EXPECT_EQ(work.nz, 7);
        for (int32_t iy = 0; iy < work.ny; ++iy)
            for (int32_t ix = 0; ix < work.nx; ++ix) {
                const double d = std::hypot(work.origin[0] + ix - 10, work.origin[1] + iy - 10);
                const std::vector<double> e = line(work, GRID_Z, ix, iy);
                ASSERT_EQ(e.size(), 2u);
                if (d > r) {
                    // Nothing seen: the zero-length pair at the far end stays.
                    EXPECT_EQ(e[0], e[1]);
                    EXPECT_NEAR(e[0], axis > 0 ? 0.0 : r, 1e-6);
                } else if (d < r - 1) {
                    if (axis > 0) {
                        EXPECT_EQ(e[0], 0.0);
                        EXPECT_NEAR(e[1], std::sqrt(r * r - d * d), sag * r / std::sqrt(r * r - d * d) + 1e-5);
                    } else {
                        // From below the base is met first; everything above it is filled.
                        EXPECT_NEAR(e[0], 0.0, 1e-9);
                        EXPECT_NEAR(e[1], r, 1e-5);
                    }
                }
            }
        // The X line through the centre at height 3 is derived from the height map: the dome's
        // chord there for +Z (within a pitch), the footprint's for -Z.
        const std::vector<double> x = line(work, GRID_X, int32_t(std::lround(10 - work.origin[1])), 3);
        ASSERT_EQ(x.size(), 2u);
        const double half = axis > 0 ? std::sqrt(r * r - 9.0) : r;
        EXPECT_NEAR(x[0], 10 - half, 1.0);
        EXPECT_NEAR(x[1], 10 + half, 1.0);
        work_free(work);
    }
}

TEST_F(StlImport, NegativeAxisPutsTheLastLineOnTheExtentAndFlatMeshesGetTwoLines)
{
    const std::string bar = write("bar.stl", text_stl(box_mesh({3, 0, 0}, {7.5, 2, 2})));
    ASSERT_EQ(workfile_read(work, bar, IDENTITY, 1.0, -1), WORKFILE_OK);
    EXPECT_EQ(work.nx, 6);
    EXPECT_EQ(work.origin[0], 2.5);
    EXPECT_EQ(work.origin[1], 0.0);
    // Seen from -X the bar fills x from 3 to the last line at 7.5.
    EXPECT_EQ(line(work, GRID_X, 1, 1), (std::vector<double>{3.0, 7.5}));
    work_free(work);

    Mesh sheet;
    quad(sheet, {0, 0, 1}, {4, 0, 1}, {4, 3, 1}, {0, 3, 1});
    ASSERT_EQ(workfile_read(work, write("sheet.stl", text_stl(sheet)), IDENTITY, 1.0, 3), WORKFILE_OK);
    EXPECT_EQ(work.nz, 2);
    EXPECT_EQ(work.nx, 5);
    EXPECT_EQ(line(work, GRID_Z, 2, 1), (std::vector<double>{1.0, 1.0}));
}

// A wedge over x 0 ... 4, y 0 ... 2 whose top rises from z = 1 to z = 3: mirroring X about 0 must
// turn the file's normals with the vertices, a non-uniform scale must recompute them.
TEST_F(StlImport, ScaleAndMirrorMoveVerticesAndNormals)
{
    double p[3] = {2, 1, 5};
    import_scale_axes[0] = 1;
    import_scale_factors[0] = 2;
    import_scale_centre[0] = 1;
    import_mirror_axes[1] = 1;
    import_mirror_planes[1] = 3;
    stl_apply_scale_mirror(p);
    EXPECT_EQ(p[0], 3.0);  // (2 - 1) * 2 + 1
    EXPECT_EQ(p[1], 5.0);  // 2 * 3 - 1
    EXPECT_EQ(p[2], 5.0);
    cfg_reset_import_transform();

    const Mesh wedge = hexahedron({P3{0, 0, 0}, P3{4, 0, 0}, P3{4, 2, 0}, P3{0, 2, 0}, P3{0, 0, 1}, P3{4, 0, 3},
                                   P3{4, 2, 3}, P3{0, 2, 1}});
    const std::string file = write("wedge.stl", binary_stl(wedge));
    import_mirror_axes[0] = 1;  // x' = -x: the top falls from 3 at x = -4 to 1 at x = 0
    ASSERT_EQ(workfile_read(work, file, IDENTITY, 1.0, 3), WORKFILE_OK);
    EXPECT_EQ(work.origin[0], -4.0);
    EXPECT_NEAR(line(work, GRID_Z, 2, 1)[1], 2.0, 1e-6);  // x = -2
    EXPECT_NEAR(line(work, GRID_Z, 1, 1)[1], 2.5, 1e-6);  // x = -3
    work_free(work);
    cfg_reset_import_transform();
    for (int k = 0; k < 3; ++k) import_scale_factors[k] = 2;
    import_scale_axes[0] = 1;  // x doubled only: the top rises by 1/4 per mm
    ASSERT_EQ(workfile_read(work, file, IDENTITY, 1.0, 3), WORKFILE_OK);
    EXPECT_EQ(work.nx, 9);
    EXPECT_NEAR(line(work, GRID_Z, 4, 1)[1], 2.0, 1e-6);
    work_free(work);
    // Without an axis: a uniform scale 0.5 and a mirror of X about 1 put the cube [0, 10] at
    // x [-3, 2], y and z [0, 5].
    cfg_reset_import_transform();
    for (int k = 0; k < 3; ++k) {
        import_scale_axes[k] = 1;
        import_scale_factors[k] = 0.5;
    }
    import_mirror_axes[0] = 1;
    import_mirror_planes[0] = 1;
    ASSERT_EQ(workfile_read(work, write("c.stl", text_stl(box_mesh({0, 0, 0}, {10, 10, 10}))), IDENTITY, 1.0, 0),
              WORKFILE_OK);
    EXPECT_EQ(work.origin[0], -3.0);
    EXPECT_EQ(work.nx, 6);
    EXPECT_EQ(work.ny, 6);
    EXPECT_EQ(line(work, GRID_X, 2, 2), (std::vector<double>{-3.0, 2.0}));
    EXPECT_EQ(line(work, GRID_Z, 1, 4), (std::vector<double>{0.0, 5.0}));
}

// A box 10 x 6 x 4 loaded with the rotation on: the work's extent is the extent of the box turned
// about the load centre, worked out from the turned half sizes (|R| times the half sizes about the
// turned middle), through the crossing import and the height import, from text and binary files.
TEST_F(StlImport, LoadRotationTurnsTheWorkAboutTheLoadCentre)
{
    const Mesh box = box_mesh({0, 0, 0}, {10, 6, 4});
    const std::string text = write("box.stl", text_stl(box));
    const std::string binary = write("box_b.stl", binary_stl(box));
    const double degrees = 30.0, s = std::sin(degrees * M_PI / 180.0), c = std::cos(degrees * M_PI / 180.0);
    struct Case {
        int32_t axis;
        P3 centre;
        bool binary;
        int32_t stl_axis;
    } cases[] = {
        {2, {5, 3, 2}, false, 0}, {2, {-4, 7, 0}, true, 0}, {0, {1, 2, 3}, false, 0},
        {1, {0, 0, 0}, true, 0},  {0, {5, 3, 2}, false, 3}, {1, {2, -1, 6}, true, -3},
    };
    const double pitch = 0.25;
    for (const Case& t : cases) {
        SCOPED_TRACE("axis " + std::to_string(t.axis) + " STL axis " + std::to_string(t.stl_axis) +
                     (t.binary ? " binary" : " text"));
        // Right-handed turn about the axis: rows of R.
        double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const int a = (t.axis + 1) % 3, b = (t.axis + 2) % 3;
        r[a][a] = c, r[a][b] = -s, r[b][a] = s, r[b][b] = c;
        const double middle[3] = {5, 3, 2}, half[3] = {5, 3, 2};
        double lo[3], hi[3];
        for (int i = 0; i < 3; ++i) {
            double m = t.centre[i], h = 0;
            for (int j = 0; j < 3; ++j) {
                m += r[i][j] * (middle[j] - t.centre[j]);
                h += std::fabs(r[i][j]) * half[j];
            }
            lo[i] = m - h;
            hi[i] = m + h;
        }
        load_rotation_on = 1;
        load_rotation_axis = t.axis;
        load_rotation_sin = s;
        load_rotation_cos = c;
        for (int k = 0; k < 3; ++k) load_rotation_centre[k] = t.centre[k];
        ASSERT_EQ(workfile_read(work, t.binary ? binary : text, IDENTITY, pitch, t.stl_axis), WORKFILE_OK);
        stl_reset_load_rotation();
        // The binary file holds float vertices; a grid line may miss a corner by up to two pitches.
        // A height map's cells reach up to a pitch past the outline it sees.
        const double outside = t.stl_axis != 0 ? pitch : 1e-5;
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(work.extent_min[k], lo[k] - outside) << k;
            EXPECT_LE(work.extent_min[k], lo[k] + 2 * pitch) << k;
            EXPECT_LE(work.extent_max[k], hi[k] + outside) << k;
            EXPECT_GE(work.extent_max[k], hi[k] - 2 * pitch) << k;
        }
        // Turning keeps the volume: the Z lines of a crossing import hold the box's 240 (each line
        // stands for pitch x pitch, so lines on faces along an axis add up to a half pitch a side).
        if (t.stl_axis == 0) { EXPECT_NEAR(z_volume(work), 240.0, 240.0 * 0.08); }
        work_free(work);
    }
    // With the rotation off the same file lies where it was written.
    ASSERT_EQ(workfile_read(work, text, IDENTITY, pitch, 0), WORKFILE_OK);
    EXPECT_EQ(work.extent_min[0], 0.0);
    EXPECT_EQ(work.extent_max[0], 10.0);
    EXPECT_EQ(work.extent_max[1], 6.0);
    EXPECT_EQ(work.extent_max[2], 4.0);
}

TEST_F(StlImport, SmoothingFillsOneCellGapsOnly)
{
    // Two rows of a height grid with capacity 2 (bottom, top), base 0.
    struct Row {
        std::vector<double> tops, expected;
    };
    const Row rows[] = {{{5, 0, 5}, {5, 5, 5}}, {{5, 0, 0, 5}, {5, 0, 0, 5}}, {{5, 0.05, 5}, {5, 0.05, 5}}};
    for (const Row& row : rows) {
        const int32_t n = int32_t(row.tops.size());
        std::vector<double> cells(size_t(n) * 2, 0.0);
        for (int32_t i = 0; i < n; ++i) cells[size_t(i) * 2 + 1] = row.tops[size_t(i)];
        stl_smooth_height_grid(1, n, 1, 2, cells.data(), 0.0);
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(cells[size_t(i) * 2 + 1], row.expected[size_t(i)]) << i;
    }
}

TEST_F(StlImport, PointInTriangleTestsAndExactDirections)
{
    const double t[9] = {0, 0, 0, 4, 0, 0, 0, 4, 0};
    struct Case {
        double x, y;
        int32_t exact, rough;
    };
    const Case cases[] = {
        {0, 0, 1, 1},  {4, 0, 2, 1}, {2, 0, 4, 2},    // vertex, vertex, edge P1-P2 (along X)
        {0, 2, 6, 2},  {2, 2, 7, 2},                   // edge P3-P1 (along Y), the slanted edge
        {1, 1, 7, 3},  {3, 3, 0, 0}, {-1, 1, 0, 0},   // inside, outside
    };
    for (const Case& c : cases) {
        const double p[3] = {c.x, c.y, 0};
        EXPECT_EQ(stl_classify_point_in_triangle(t, 0, 1, p), c.exact) << c.x << ", " << c.y;
        EXPECT_EQ(stl_point_in_triangle(t, 0, 1, p), c.rough) << c.x << ", " << c.y;
    }
    const double cases45[][6] = {{2, 0, 2, 1, 0, 1},  {-3, 0, 3, -1, 0, 1}, {0, 5, 5, 0, 1, 1},
                                 {0, -2, 2, 0, -1, 1}, {7, 7, 0, 1, 1, 0},   {-1, 1, 0, -1, 1, 0}};
    for (const auto& c : cases45) {
        double out[3] = {9, 9, 9};
        stl_exact_direction(c, out);
        EXPECT_EQ(out[0], c[3]);
        EXPECT_EQ(out[1], c[4]);
        EXPECT_EQ(out[2], c[5]);
    }
    double out[3] = {9, 9, 9};
    const double zero[3] = {0, 0, 0}, v[3] = {3, 4, 0};
    stl_exact_direction(zero, out);
    EXPECT_EQ(out[0], 9.0);  // untouched
    stl_exact_direction(v, out);
    EXPECT_DOUBLE_EQ(out[0], 0.6);
    EXPECT_DOUBLE_EQ(out[1], 0.8);
}

// Tidying, clipping and reconciling crossing lists, one table each.
// The sort of a raw crossing list: short and long lists, with all positions different and with
// equal positions carrying different flags, give exactly the order of a plain selection sort
// (first smallest swapped to the front), attribute bytes travelling with their positions.
TEST_F(StlImport, SortedCrossingListsKeepTheSelectionOrder)
{
    auto selection = [](std::vector<double> p, std::vector<uint8_t> a) {
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            size_t smallest = i;
            for (size_t j = i + 1; j < p.size(); ++j)
                if (p[j] < p[smallest]) smallest = j;
            std::swap(p[i], p[smallest]);
            std::swap(a[i], a[smallest]);
        }
        return std::make_pair(p, a);
    };
    std::mt19937 rng(7);
    for (int32_t n : {3, 5, 16, 17, 40, 200, 1000})
        for (int32_t distinct_values : {0, 4}) {
            // distinct_values 0: every position different; otherwise positions from a few values.
            std::vector<double> p(static_cast<size_t>(n));
            std::vector<uint8_t> a(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i) {
                p[size_t(i)] = distinct_values == 0 ? double(rng() % 100000) * 0.001 + i * 1e-9
                                                    : double(rng() % uint32_t(distinct_values));
                a[size_t(i)] = uint8_t(rng() & 0x0F);
            }
            const auto expected = selection(p, a);
            int32_t count = n;
            workfile_sort_entries(count, p.data(), a.data());
            EXPECT_EQ(count, n);
            EXPECT_EQ(p, expected.first) << n << " entries, " << distinct_values << " values";
            EXPECT_EQ(a, expected.second) << n << " entries, " << distinct_values << " values";
        }
}

TEST_F(StlImport, TidyClipAndReconcileTables)
{
    struct List {
        std::vector<double> p;
        std::vector<uint8_t> a;
    };
    // Tidying: sorted, merged, single doubled, three reduced to the outer two, two four-entry
    // patterns kept as they are.
    const std::pair<List, std::vector<double>> tidy_rows[] = {
        {{{3.0, 1.0, 3.0}, {1, 0, 2}}, {1.0, 3.0}},
        {{{1.0, 2.0, 4.0}, {0, 0, 0}}, {1.0, 4.0}},
        {{{2.5}, {0}}, {2.5, 2.5}},
        {{{3.0, 1.0, 2.0, 3.0}, {0, 0, 0, 0}}, {1.0, 2.0, 3.0, 3.0}},
        {{{2.0, 1.0, 3.0, 1.0}, {0, 0, 0, 0}}, {1.0, 1.0, 2.0, 3.0}},
        {{{4.0, 1.0, 4.0, 2.0, 1.0, 3.0}, {0, 0, 0, 0, 0, 0}}, {1.0, 2.0, 3.0, 4.0}},
    };
    make_box_work(work, 6);
    int32_t i = 0;
    for (const auto& row : tidy_rows) {
        const std::vector<int32_t> values(row.first.p.size(), 0);
        ASSERT_EQ(work_store_grid_cell(work, GRID_Z, i, 0, row.first.p.data(), row.first.a.data(), values.data(),
                                       int32_t(row.first.p.size())),
                  1);
        ++i;
    }
    ASSERT_EQ(workfile_tidy_hit_lists(work), 1);
    i = 0;
    for (const auto& row : tidy_rows) EXPECT_EQ(line(work, GRID_Z, i++, 0), row.second) << "tidy row " << i - 1;
    // The merged 3.0 carries both flags and counts its duplicate.
    const CellData merged = cell_of(work, GRID_Z, 0);
    EXPECT_EQ(merged.a[1], 3);
    EXPECT_EQ(merged.v[1], 1);
    work_free(work);

    const std::pair<std::vector<double>, std::vector<double>> clip_rows[] = {
        {{-5, -3, 2, 4}, {2, 4}}, {{-5, 3}, {0, 3}}, {{1, 12}, {1, 10}}, {{12, 14}, {}}, {{-4, 0}, {}},
        {{0, 10}, {0, 10}},       {{-1, 2, 5, 11}, {0, 2, 5, 10}},
    };
    for (const auto& row : clip_rows) {
        std::vector<double> p = row.first;
        std::vector<uint8_t> a(p.size(), 7);
        std::vector<int32_t> v(p.size(), 9);
        int32_t n = int32_t(p.size());
        workfile_clip_entry_list(p.data(), a.data(), v.data(), n, 0.0, 10.0);
        p.resize(size_t(n));
        EXPECT_EQ(p, row.second) << "clip of " << row.first[0];
        // Ends that the clip made carry attribute 0 and value 0; kept ends keep theirs.
        for (int32_t k = 0; k < n; ++k) {
            const bool kept = std::find(row.first.begin(), row.first.end(), p[size_t(k)]) != row.first.end();
            EXPECT_EQ(a[size_t(k)], kept ? 7 : 0);
            EXPECT_EQ(v[size_t(k)], kept ? 9 : 0);
        }
    }

    // Reconciliation in a full box of 6 lines per axis (every line [0, 5]); X lines at (y, z):
    // A: the gaps 0.2-0.4 and 0.4-0.6 hold no grid point: the flagged 0.4 is dropped, 0.6 taken;
    //    the Z lines at x 1 and 2 say material for 0.6-3.0, which extends the segment.
    // B: the Z lines at x 2 and 3 are empty: the gap 1.5-3.5 is empty, the rest material.
    // C: 0.1 and the flagged 0.2 close no segment before an empty gap: the line is left odd by the
    //    first pass and emptied by the second.
    make_box_work(work, 6);
    const uint8_t none[4] = {0, 0, 0, 0};
    const int32_t zero[4] = {0, 0, 0, 0};
    const double a_line[4] = {0.2, 0.4, 0.6, 3.0};
    const uint8_t a_flags[4] = {0, 1, 0, 0};
    ASSERT_EQ(work_store_grid_cell(work, GRID_X, 2, 2, a_line, a_flags, zero, 4), 1);
    const double b_line[4] = {0.5, 1.5, 3.5, 4.5};
    ASSERT_EQ(work_store_grid_cell(work, GRID_X, 3, 3, b_line, none, zero, 4), 1);
    const double c_line[3] = {0.1, 0.2, 2.5};
    const uint8_t c_flags[3] = {0, 4, 0};
    ASSERT_EQ(work_store_grid_cell(work, GRID_X, 4, 4, c_line, c_flags, zero, 3), 1);
    for (int32_t x : {2, 3}) ASSERT_EQ(work_store_grid_cell(work, GRID_Z, x, 3, a_line, none, zero, 0), 1);
    for (int32_t x : {1, 2}) {
        ASSERT_EQ(work_store_grid_cell(work, GRID_Z, x, 4, a_line, none, zero, 0), 1);
        ASSERT_EQ(work_store_grid_cell(work, GRID_Y, 4, x, a_line, none, zero, 0), 1);
    }
    workfile_odd_line_flags[0] = workfile_odd_line_flags[1] = workfile_odd_line_flags[2] = 0;
    ASSERT_EQ(workfile_reconcile_grids(work, 0), 1);
    EXPECT_EQ(line(work, GRID_X, 2, 2), (std::vector<double>{0.2, 3.0}));
    EXPECT_EQ(line(work, GRID_X, 3, 3), (std::vector<double>{0.5, 1.5, 3.5, 4.5}));
    EXPECT_EQ(line(work, GRID_X, 4, 4), (std::vector<double>{0.1}));
    EXPECT_EQ(workfile_odd_line_flags[GRID_X], 1);
    ASSERT_EQ(workfile_reconcile_grids(work, 1), 1);
    EXPECT_TRUE(line(work, GRID_X, 4, 4).empty());
    EXPECT_EQ(line(work, GRID_X, 2, 2), (std::vector<double>{0.2, 3.0}));
}

// A line whose first segment closes at an empty gap after an earlier empty gap restarts from its
// own first entry, not from the entry that replaced it in the output. In a 10 mm block at pitch 1
// with the Z lines at x 1-3, y 5 empty, the X line at (y 5, z 5) with entries 0.5, 1.5, 2.5, 3.5
// (every gap empty) becomes 0.5, 1.5, 2.5 in the first pass, odd, and empty in the second; it
// never keeps a zero-length segment.
TEST_F(StlImport, ALineLeftOddRestartsFromItsFirstEntry)
{
    make_box_work(work, 11);
    const double entries[4] = {0.5, 1.5, 2.5, 3.5};
    const uint8_t none[4] = {0, 0, 0, 0};
    const int32_t zero[4] = {0, 0, 0, 0};
    ASSERT_EQ(work_store_grid_cell(work, GRID_X, 5, 5, entries, none, zero, 4), 1);
    for (int32_t x : {1, 2, 3}) ASSERT_EQ(work_store_grid_cell(work, GRID_Z, x, 5, entries, none, zero, 0), 1);
    workfile_odd_line_flags[0] = workfile_odd_line_flags[1] = workfile_odd_line_flags[2] = 0;
    ASSERT_EQ(workfile_reconcile_grids(work, 0), 1);
    EXPECT_EQ(line(work, GRID_X, 5, 5), (std::vector<double>{0.5, 1.5, 2.5}));
    EXPECT_EQ(workfile_odd_line_flags[GRID_X], 1);
    ASSERT_EQ(workfile_reconcile_grids(work, 1), 1);
    EXPECT_TRUE(line(work, GRID_X, 5, 5).empty());
}

// A cube [10, 20] on a work of 100 x 50 x 30 lines: the base shape has 110 x 60 x 40 lines starting
// 5 pitches before the work, and its lines lie where the work's do.
TEST_F(StlImport, BaseShapeOnTheGrownGridOfTheWork)
{
    WorkModel& current = work_models[0];
    current.level_count = 1;
    const double box[6] = {0, 0, 0, 99, 49, 29};
    ASSERT_EQ(work_create_box(current, box, 1.0), 1);
    const std::string cube = write("cube.stl", text_stl(box_mesh({10, 10, 10}, {20, 20, 20})));
    ASSERT_EQ(stl_load_base_shape(base_shape_model, cube, current), 1);
    const WorkModel& b = base_shape_model;
    EXPECT_EQ(b.nx, 110);
    EXPECT_EQ(b.ny, 60);
    EXPECT_EQ(b.nz, 40);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(b.origin[k], -5.0);
    EXPECT_EQ(b.pitch, 1.0);
    // Work line (x 15, y 12) is base line (20, 17).
    EXPECT_EQ(line(b, GRID_Z, 20, 17), (std::vector<double>{10.0, 20.0}));
    EXPECT_TRUE(line(b, GRID_Z, 4, 17).empty());
    EXPECT_EQ(line(b, GRID_X, 17, 20), (std::vector<double>{10.0, 20.0}));  // y 12, z 15
    EXPECT_EQ(b.transformed, 0);
    work_free(base_shape_model);
    base_shape_model = WorkModel{};

    // A bar taller than the grown grid is clipped to its first and last line (z -5 and 34); the
    // work moved by 100 along X takes a file in machine coordinates along.
    work_free(current);
    current = WorkModel{};
    current.level_count = 1;
    const double moved[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 0, 0};
    ASSERT_EQ(work_create_box_placed(current, box, moved, 1.0), 1);
    const std::string bar = write("BAR.StL", binary_stl(box_mesh({110, 10, -50}, {120, 20, 100})));
    ASSERT_EQ(stl_load_base_shape(base_shape_model, bar, current), 1);
    EXPECT_EQ(line(b, GRID_Z, 20, 20), (std::vector<double>{-5.0, 34.0}));
    // The grid point (15, 15) lies on the diagonal of the bar's end faces, beyond the grid on both
    // sides: its doubled crossings must not empty the line.
    EXPECT_EQ(line(b, GRID_Z, 21, 22), (std::vector<double>{-5.0, 34.0}));
    EXPECT_EQ(line(b, GRID_Y, 20, 20), (std::vector<double>{10.0, 20.0}));  // z 15, x 15
    EXPECT_EQ(b.transformed, 1);
    work_free(base_shape_model);
    base_shape_model = WorkModel{};

    // A work turned by 90 degrees about Z and moved by 50 along X: a file in machine coordinates
    // is carried back into the work's frame (machine x = 50 - local y, machine y = local x).
    work_free(current);
    current = WorkModel{};
    current.level_count = 1;
    const double turned[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 50, 0, 0};
    ASSERT_EQ(work_create_box_placed(current, box, turned, 1.0), 1);
    // Machine x 30 ... 40, y 0 ... 5 is local x 0 ... 5, y 10 ... 20.
    ASSERT_EQ(stl_load_base_shape(base_shape_model, write("turned.stl", text_stl(box_mesh({30, 0, 10}, {40, 5, 20}))),
                                  current),
              1);
    EXPECT_EQ(line(b, GRID_Z, 7, 20), (std::vector<double>{10.0, 20.0}));  // local x 2, y 15
    EXPECT_TRUE(line(b, GRID_Z, 20, 7).empty());                           // local x 15, y 2
    work_free(base_shape_model);
    base_shape_model = WorkModel{};
    work_free(current);
    current = WorkModel{};
    current.level_count = 1;
    ASSERT_EQ(work_create_box_placed(current, box, moved, 1.0), 1);

    // In workpiece coordinates, on a work placed exactly at the table placement, the file's
    // coordinates are the grid frame's: the cube [10, 20] lands on local x 10 ... 20.
    table_placement_offset[0] = 100;
    import_in_work_coordinates = 1;
    const std::string cube_at = write("cube2.stl", text_stl(box_mesh({10, 10, 10}, {20, 20, 20})));
    ASSERT_EQ(stl_load_base_shape(base_shape_model, cube_at, current), 1);
    EXPECT_EQ(line(b, GRID_Z, 20, 17), (std::vector<double>{10.0, 20.0}));
    import_in_work_coordinates = 0;
    table_placement_offset[0] = 0;
    work_free(base_shape_model);
    base_shape_model = WorkModel{};

    // Another ending loads nothing and succeeds; an unreadable STL fails with no grid.
    ASSERT_EQ(stl_load_base_shape(base_shape_model, path("cube.dme"), current), 1);
    EXPECT_EQ(base_shape_model.nx, 0);
    ASSERT_EQ(stl_load_base_shape(base_shape_model, write("empty.stl", ""), current), WORKFILE_BAD_DATA);
    EXPECT_EQ(base_shape_model.nx, 0);
    EXPECT_EQ(base_shape_model.z_counts, nullptr);

    // A command-line override holds for one load only.
    import_in_work_coordinates = 0;
    command_line_flags.basic_import_coordinates_override = 1;
    ASSERT_EQ(stl_load_base_shape(base_shape_model, bar, current), 1);
    EXPECT_EQ(import_in_work_coordinates, 0);
    EXPECT_EQ(command_line_flags.basic_import_coordinates_override, -1);
    work_free(base_shape_model);
    base_shape_model = WorkModel{};
}

// Broken and hostile input: a line crossed more than a line can hold, vertices that are not
// numbers, an empty mesh, grids too large to count.
TEST_F(StlImport, BrokenMeshesAreRefusedCleanly)
{
    // 10,001 copies of a small triangle around the Z line at (1, 1).
    const Mesh one = {tri({0.9, 0.9, 1}, {1.2, 0.9, 1}, {0.9, 1.2, 1})};
    Mesh stack;
    for (int k = 0; k <= DEXEL_CELL_MAX; ++k) stack.push_back(one[0]);
    const int before = plat_message_count();
    EXPECT_EQ(workfile_read(work, write("stack.stl", binary_stl(stack)), IDENTITY, 1.0, 0), WORKFILE_BAD_DATA);
    EXPECT_EQ(work.nx, 0);
    EXPECT_EQ(plat_message_count(), before + 1);
    EXPECT_NE(plat_last_message().find("10,000"), std::string::npos) << plat_last_message();
    // 10,000 copies still fit.
    stack.pop_back();
    EXPECT_EQ(workfile_read(work, write("stack2.stl", binary_stl(stack)), IDENTITY, 1.0, 0), WORKFILE_OK);
    work_free(work);

    // A facet with a NaN or an infinite vertex is left out; the cube beside it loads.
    Mesh cube = box_mesh({0, 0, 0}, {4, 4, 4});
    cube.push_back(tri({0, 0, 0}, {std::numeric_limits<double>::quiet_NaN(), 1, 1}, {2, 2, 2}));
    cube.push_back(tri({0, 0, 0}, {1, std::numeric_limits<double>::infinity(), 1}, {2, 2, 2}));
    ASSERT_EQ(workfile_read(work, write("nan.stl", binary_stl(cube)), IDENTITY, 1.0, 0), WORKFILE_OK);
    EXPECT_EQ(work.nx, 5);
    EXPECT_EQ(line(work, GRID_Z, 2, 2), (std::vector<double>{0.0, 4.0}));
    work_free(work);
    const Mesh only_nan = {cube[12], cube[13]};
    for (int32_t axis : {0, 3})
        EXPECT_EQ(workfile_read(work, write("allnan.stl", binary_stl(only_nan)), IDENTITY, 1.0, axis), WORKFILE_BAD_DATA);
    // No facets at all, and no number as pitch.
    EXPECT_EQ(workfile_read(work, write("none.stl", binary_stl({})), IDENTITY, 1.0, 0), WORKFILE_BAD_DATA);
    EXPECT_EQ(workfile_read(work, write("txt.stl", "solid a\nendsolid a\n" + std::string(80, ' ')), IDENTITY, 1.0, 0),
              WORKFILE_BAD_DATA);
    EXPECT_EQ(workfile_read(work, path("nan.stl"), IDENTITY, std::nan(""), 0), WORKFILE_BAD_DATA);
    EXPECT_EQ(work.nx, 0);
    // Counts beyond int32, counts just within it (whose cell total passes 2^63) and grids beyond
    // memory fail like an allocation, before anything is allocated.
    Mesh huge;
    quad(huge, {0, 0, 0}, {1e7, 0, 0}, {1e7, 1e7, 1e7}, {0, 1e7, 1e7});
    const std::string big = write("huge.stl", binary_stl(huge));
    for (double pitch : {0.001, 0.005, 0.1}) {
        const int32_t rc = workfile_read(work, big, IDENTITY, pitch, 0);
        EXPECT_LT(rc, 0);
        EXPECT_NE(rc, WORKFILE_BAD_DATA);
        EXPECT_EQ(work.nx, 0);
        EXPECT_EQ(work.z_counts, nullptr);
    }
}

// The load command reads a lower-case .stl as the work with the initial pitch.
TEST_F(StlImport, LoadCommandReadsAnStlWork)
{
    initial_work_pitch = 0.5;
    stl_axis_setting = 0;
    const std::string file = write("part.stl", text_stl(box_mesh({0, 0, 0}, {3, 2, 1})));
    ASSERT_EQ(workfile_load_work(file), WORKFILE_OK);
    const WorkModel& w = work_models[0];
    EXPECT_EQ(work_defined, 1);
    EXPECT_EQ(work_pitch, 0.5);
    EXPECT_EQ(w.nx, 7);
    EXPECT_EQ(w.nz, 3);
    EXPECT_NEAR(z_volume(w), 7 * 5 * 0.25 * 1.0, 1e-9);  // every Z line of the 7 x 5 grid holds [0, 1]
}

// With machine coordinates an STL MATRIX file gives the work its placement (snapped).
TEST_F(StlImport, MatrixFilePlacesTheWork)
{
    write("turn.txt", "0\n1\n0\n-1\n0\n0\n0\n0\n1\n10\n20\n30\n");
    stl_matrix_name = path("turn.txt");
    ASSERT_EQ(workfile_read(work, write("c.stl", text_stl(box_mesh({0, 0, 0}, {2, 2, 2}))), IDENTITY, 1.0, 0),
              WORKFILE_OK);
    const double expected[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 20, 30};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(work.placement[k], expected[k]) << k;
    EXPECT_EQ(work.transformed, 1);
    // The centre lines of the cube pass through the diagonals of two faces each.
    for (int32_t g : {GRID_X, GRID_Y, GRID_Z}) EXPECT_EQ(line(work, g, 1, 1), (std::vector<double>{0.0, 2.0})) << g;
}

// The bundled sample: a stepped block (60 x 40 at the foot, 30 x 40 x 40 at the back), 72,000 mm3,
// standing on the parallels of the sample vice (their tops at machine Z -230) between its jaws.
TEST_F(StlImport, SampleStepBlockLoads)
{
    ASSERT_EQ(workfile_read(work, std::string(ZORVEK_SAMPLES_DIR) + "/step_block.stl", IDENTITY, 1.0, 0), WORKFILE_OK);
    EXPECT_EQ(work.nx, 61);
    EXPECT_EQ(work.nz, 41);
    const double low[3] = {-30.0, -20.0, -230.0}, high[3] = {30.0, 20.0, -190.0};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(work.extent_min[k], low[k]) << k;
        EXPECT_EQ(work.extent_max[k], high[k]) << k;
    }
    EXPECT_EQ(line(work, GRID_Z, 10, 10), (std::vector<double>{-230.0, -190.0}));
    EXPECT_EQ(line(work, GRID_Z, 45, 10), (std::vector<double>{-230.0, -210.0}));
    // Trapezoidal weights: the lines on the boundary stand for half a pitch. The line x = 30 at the
    // step holds the full 40 where the rule wants the mean of 40 and 20: 10 mm too much over the
    // 40 mm of Y.
    double volume = 0;
    for (int32_t iy = 0; iy < work.ny; ++iy)
        for (int32_t ix = 0; ix < work.nx; ++ix) {
            const std::vector<double> e = line(work, GRID_Z, ix, iy);
            const double wx = ix == 0 || ix == work.nx - 1 ? 0.5 : 1.0;
            const double wy = iy == 0 || iy == work.ny - 1 ? 0.5 : 1.0;
            for (size_t k = 0; k + 1 < e.size(); k += 2) volume += wx * wy * (e[k + 1] - e[k]);
        }
    const double step = 10.0 * 40.0;
    EXPECT_NEAR(volume - step, 72000.0, 1e-6);
}

}  // namespace

}  // namespace stl_import_test
