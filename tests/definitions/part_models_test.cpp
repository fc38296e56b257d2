// Machine-part meshes: which parts load for which pairs, the 19- and 18-piece splits, gap corners,
// box corners, freeing.
#include <numeric>

#include "machine_file_test_support.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/stl.h"

namespace part_models_test {

using mtltest::MachineFileTest;
using mtltest::Tri;

// The checked corners fit an index read as three bits, one per axis: 5 is 101 and gives maximum x,
// minimum y, maximum z; 2 is 010 and raises y. Code that walks edges or faces by index depends on
// this order. These checks do not settle which of x and z owns the lowest bit.
TEST(PartModels, BoxCorners) {
    double mn[3] = {0, 0, 0}, mx[3] = {1, 2, 3}, out[8][3];
    part_box_corners(mn, mx, out);
    EXPECT_EQ(out[5][0], 1);
    EXPECT_EQ(out[5][1], 0);
    EXPECT_EQ(out[5][2], 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(out[0][k], mn[k]);
        EXPECT_EQ(out[7][k], mx[k]);
    }
    EXPECT_EQ(out[2][1], 2);
    EXPECT_EQ(out[2][0], 0);
}

// A triangle belongs to an outer region of an axis when all three vertices lie in it; a mixed axis
// counts as middle. One outer axis gives pieces 0 to 5, two give 6 to 17.
TEST(PartModels, PieceClassesOfTheSplit) {
    // Regions: lower up to 1, upper from 2 on every axis.
    const double lo[3] = {1, 1, 1}, hi[3] = {2, 2, 2};
    // Coordinates are grouped by axis, so a row reads as region in x, region in y, region in z.
    struct Case {
        double x[3], y[3], z[3];  // per vertex
        int32_t table_piece, basic_piece;
    };
    // One sample value inside each region: 0.5 lies below 1, 1.5 between the planes, 2.5 above 2.
    const double L = 0.5, M = 1.5, U = 2.5;
    // In the last row x is U, U, M, so x counts as middle; z is upper on all vertices, which
    // leaves piece 5 instead of 11.
    const Case cases[] = {
        {{U, U, U}, {M, M, M}, {U, U, U}, 11, 11},
        {{L, L, L}, {M, M, M}, {U, U, U}, 10, 10},
        {{M, M, M}, {U, U, U}, {U, U, U}, 13, 13},
        {{M, M, M}, {L, L, L}, {U, U, U}, 12, 12},
        {{M, M, M}, {M, M, M}, {U, U, U}, 5, 5},
        {{U, U, U}, {M, M, M}, {L, L, L}, 7, 7},
        {{L, L, L}, {M, M, M}, {L, L, L}, 6, 6},
        {{M, M, M}, {U, U, U}, {L, L, L}, 9, 9},
        {{M, M, M}, {L, L, L}, {L, L, L}, 8, 8},
        {{M, M, M}, {M, M, M}, {L, L, L}, 2, 2},
        {{U, U, U}, {U, U, U}, {M, M, M}, 17, 17},
        {{U, U, U}, {L, L, L}, {M, M, M}, 16, 16},
        {{U, U, U}, {M, M, M}, {M, M, M}, 3, 3},
        {{L, L, L}, {U, U, U}, {M, M, M}, 15, 15},
        {{L, L, L}, {L, L, L}, {M, M, M}, 14, 14},
        {{L, L, L}, {M, M, M}, {M, M, M}, 0, 0},
        {{M, M, M}, {U, U, U}, {M, M, M}, 4, 4},
        {{M, M, M}, {L, L, L}, {M, M, M}, 1, 1},
        {{M, M, M}, {M, M, M}, {M, M, M}, 18, 0},
        {{M, M, M}, {M, M, M}, {2, 2, 2}, 5, 5},   // exactly on the upper plane: upper
        {{M, M, M}, {M, M, M}, {1, 1, 1}, 2, 2},   // exactly on the lower plane: lower
        {{M, M, M}, {M, M, M}, {L, L, M}, 18, 0},  // crosses the lower plane in z: middle
        {{U, U, M}, {M, M, M}, {U, U, U}, 5, 5},   // one vertex off the upper x region
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        Tri t;
        for (int k = 0; k < 3; ++k) {
            // Turns the per-axis rows into vertices: for k = 1, vertex b receives x[1], y[1] and
            // z[1].
            double* v = k == 0 ? t.a : k == 1 ? t.b : t.c;
            v[0] = c.x[k];
            v[1] = c.y[k];
            v[2] = c.z[k];
        }
        StlTriangle s = mtltest::make_triangle(t);
        // The last argument picks the numbering: 0 for the rotary table, 1 for the basic model.
        // They differ for a triangle that is middle on all axes, which is piece 18 in the table
        // split but joins piece 0 in the basic split, which has no piece 18.
        EXPECT_EQ(part_piece_of_triangle(s, lo, hi, 0), c.table_piece) << "case " << i;
        EXPECT_EQ(part_piece_of_triangle(s, lo, hi, 1), c.basic_piece) << "case " << i;
    }
}

// Each triangle narrows the gap on one axis, the one along which it lies farthest from the centre,
// and the nearest value on each side stands.
TEST(PartModels, GapCornersOfTwoJawsAroundTheCentre) {
    // The jaws leave x from -10 to 10 free, and the centre sits in the middle of that space.
    std::vector<Tri> jaws = mtltest::box(-30, -20, 0, -10, 20, 20);
    std::vector<Tri> right = mtltest::box(10, -20, 0, 30, 20, 20);
    jaws.insert(jaws.end(), right.begin(), right.end());
    std::vector<StlTriangle> tris;
    for (const Tri& t : jaws) tris.push_back(mtltest::make_triangle(t));
    const double centre[3] = {0, 0, 10};
    double low[3], high[3];
    part_gap_corners(tris.data(), static_cast<int32_t>(tris.size()), centre, low, high);
    // The outer faces at x = -30 and 30 count for x as well, but the inner faces are nearer and
    // decide the result.
    EXPECT_DOUBLE_EQ(low[0], -10);
    EXPECT_DOUBLE_EQ(high[0], 10);
    // the outer side faces of the jaws (y = -20 and 20) lie farther along y than along x
    EXPECT_DOUBLE_EQ(low[1], -20);
    EXPECT_DOUBLE_EQ(high[1], 20);
    // top and bottom faces are 10 from the centre in z as in x: X is taken on the tie
    EXPECT_DOUBLE_EQ(low[2], -1e11);
    // With no triangle assigned to z, both z values remain at their start of 1e11 either way,
    // which means unbounded.
    EXPECT_DOUBLE_EQ(high[2], 1e11);
}

namespace {

// Fixture that writes one STL file per part and keeps the matching machine file lines in a string.
// A test sets the pair check modes first and then reads the machine, because the modes in force at
// the read decide which meshes load.
class PartMeshTest : public MachineFileTest {
protected:
    void SetUp() override {
        MachineFileTest::SetUp();
        // The result of the write is the file's path, which goes straight into the model line.
        auto write = [&](const char* name, const std::vector<Tri>& t) { return scratch.write(name, mtltest::stl_text(t)); };
        // The same two jaws as in the gap corner test, in one file: 24 triangles.
        std::vector<Tri> jaws = mtltest::box(-30, -20, 0, -10, 20, 20);
        std::vector<Tri> right = mtltest::box(10, -20, 0, 30, 20, 20);
        jaws.insert(jaws.end(), right.begin(), right.end());
        // Each single box has 6 faces of 2 triangles, hence the 12 in the counts below. The boxes
        // differ in size, so a mesh can be told by its corners.
        files = "TABLE MODEL = " + write("table.stl", mtltest::box(-100, -100, -10, 100, 100, 0)) + "\n" +
                "TABLE1 MODEL = " + write("t1.stl", mtltest::box(-90, -60, -30, 90, 60, 60)) + "\n" +
                "TABLE2 MODEL = " + write("t2.stl", mtltest::box(-50, -50, -10, 50, 50, 0)) + "\n" +
                "VICE MODEL = " + write("vice.stl", mtltest::box(-5, -5, 0, 5, 5, 5)) + "\n" +
                "HEAD MODEL = " + write("head.stl", mtltest::box(-1, -2, 0, 1, 2, 50)) + "\n" +
                "HEAD1 MODEL = " + write("head1.stl", mtltest::box(-3, -3, 50, 3, 3, 60)) + "\n" +
                "HEAD2 MODEL = " + write("head2.stl", mtltest::box(-4, -4, 60, 4, 4, 70)) + "\n" +
                "BASIC MODEL = " + write("jaws.stl", jaws) + "\n";
    }
    void read_machine(const char* rotary) { read(std::string("ROTARY TYPE = ") + rotary + "\n" + files); }
    void all_modes(int32_t mode) {
        // The reference is needed: a plain copy would leave the modes unchanged.
        for (int32_t& m : pair_check_modes) m = mode;
    }
    std::string files;
};

}  // namespace

// Vices load without any pair check asking for them; the other parts wait for a pair that names
// them.
TEST_F(PartMeshTest, OnlyVicesWhenEveryCheckIsOff) {
    read_machine("HEAD");
    EXPECT_EQ(vice_meshes[0].count, 12);
    // One bounds entry per triangle, so both lists can share an index.
    EXPECT_EQ(vice_meshes[0].bounds.size(), 12u);
    EXPECT_EQ(table_mesh.count, 0);
    EXPECT_EQ(table1_piece_count, 0);
    EXPECT_EQ(table2_mesh.count, 0);
    EXPECT_EQ(head_mesh.count + head1_mesh.count + head2_mesh.count, 0);
    EXPECT_EQ(basic_mesh_count, 0);
}

// A part needs both a pair that names it and a rotary type that has it: the second head loads on
// HEAD but not on TABLE or MIX, the second table on TABLE but not on MIX.
TEST_F(PartMeshTest, EachPartLoadsForItsPairsAndRotaryType) {
    struct Case {
        int pair;
        const char* rotary;
        // Points at the global mesh, so its count is looked up after the read of that row.
        PartMesh* mesh;
        bool loaded;
    };
    const Case cases[] = {
        {PAIR_HEAD1_TABLE, "HEAD", &table_mesh, true},
        {PAIR_HEAD_VICE, "TABLE", &head_mesh, true},
        {PAIR_HEAD2_WORK, "HEAD", &head2_mesh, true},
        {PAIR_HEAD2_WORK, "TABLE", &head2_mesh, false},
        {PAIR_HEAD2_WORK, "MIX", &head2_mesh, false},
        {PAIR_HEAD1_BASIC, "MIX", &head1_mesh, true},
        {PAIR_HEAD1_BASIC, "TABLE", &head1_mesh, false},
        {PAIR_HEAD1_WORK, "NONE", &head1_mesh, true},
        {PAIR_ARBOR_TABLE2, "TABLE", &table2_mesh, true},
        {PAIR_ARBOR_TABLE2, "MIX", &table2_mesh, false},
        {PAIR_TOOL_VICE, "HEAD", &head_mesh, false},
    };
    for (const Case& c : cases) {
        // Clears the pair of the previous row. Without this, the head pair of the second row would
        // still load the head in the last row, which expects it empty.
        all_modes(0);
        // Mode 2 asks for a part just as mode 1 does in the other tests.
        pair_check_modes[c.pair] = 2;
        // A new read must also drop earlier meshes: the third row loads the second head and the
        // fourth expects it gone.
        read_machine(c.rotary);
        EXPECT_EQ(c.mesh->count > 0, c.loaded) << c.pair << " " << c.rotary;
    }
}

TEST_F(PartMeshTest, HeadMeshesGetBoxCornersAndNoBounds) {
    pair_check_modes[PAIR_HEAD_WORK] = 1;
    read_machine("HEAD");
    ASSERT_EQ(head_mesh.count, 12);
    EXPECT_TRUE(head_mesh.bounds.empty());
    // Corner 5 takes maximum x, minimum y and maximum z of the box from (-1, -2, 0) to (1, 2, 50).
    EXPECT_DOUBLE_EQ(head_mesh.box_corners[5][0], 1);
    EXPECT_DOUBLE_EQ(head_mesh.box_corners[5][1], -2);
    EXPECT_DOUBLE_EQ(head_mesh.box_corners[5][2], 50);
}

TEST_F(PartMeshTest, RotaryTable1IsOneMeshOnMixedMachinesAndNineteenPiecesOnTableMachines) {
    pair_check_modes[PAIR_TOOL_TABLE1] = 1;
    read_machine("MIX");
    EXPECT_EQ(table1_piece_count, 1);
    EXPECT_EQ(table1_meshes[0].count, 12);
    EXPECT_EQ(table1_meshes[0].bounds.size(), 12u);
    // The second read replaces the single mesh by the split one, so piece 0 must lose its 12
    // whole-table triangles.
    read_machine("TABLE");
    EXPECT_EQ(table1_piece_count, TABLE1_PIECE_MAX);
    // The pieces add up to the whole box: no triangle is dropped or put into two pieces.
    EXPECT_EQ(mtltest::total_count(table1_meshes, TABLE1_PIECE_MAX), 12);
    // Box faces: top (z upper) and bottom (z lower) faces straddle x and y: pieces 5 and 2; each side face
    // crosses the z thirds and lies in one x or y region: pieces 3, 0, 4, 1.
    const int expected[TABLE1_PIECE_MAX] = {2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int p = 0; p < TABLE1_PIECE_MAX; ++p) {
        EXPECT_EQ(table1_meshes[p].count, expected[p]) << p;
        EXPECT_EQ(table1_meshes[p].bounds.size(), size_t(expected[p])) << p;
    }
    // Piece 5 holds just the top face, so its lowest z is the top itself; likewise piece 0 is the
    // face at x = -90 and its largest x is -90.
    EXPECT_DOUBLE_EQ(table1_meshes[5].min_corner[2], 60);
    EXPECT_DOUBLE_EQ(table1_meshes[0].max_corner[0], -90);
    EXPECT_DOUBLE_EQ(table1_meshes[18].min_corner[0], 1e9);  // empty piece keeps its start corners
    // The pair check is still on, but this rotary type has no first rotary table, so the pieces go
    // away.
    read_machine("HEAD");
    EXPECT_EQ(table1_piece_count, 0);
}

// A single basic model is cut into 18 pieces, using the gap around the centre as the region
// planes: x at -10 and 10, y at -20 and 20, z unbounded. The middle class therefore covers all of
// z.
TEST_F(PartMeshTest, SingleBasicModelSplitAroundTheGap) {
    pair_check_modes[PAIR_TOOL_BASIC] = 1;
    read("TABLE POSITION = 0, 0, 10\n" + files);  // no rotary type: the centre is TABLE POSITION
    ASSERT_EQ(basic_mesh_count, BASIC_PIECE_MAX);
    EXPECT_DOUBLE_EQ(basic_gap_low[0][0], -10);
    EXPECT_DOUBLE_EQ(basic_gap_high[0][0], 10);
    // left jaw: all x in the lower region; its faces at y -20 and 20 lie in the y regions as well
    EXPECT_EQ(basic_meshes[0].count, 8);
    // Of the left jaw's 12 triangles, the faces at y = -20 go to piece 14 and those at y = 20 to
    // piece 15; the other 8 are outer in x alone and go to piece 0.
    EXPECT_EQ(basic_meshes[14].count, 2);
    EXPECT_EQ(basic_meshes[15].count, 2);
    EXPECT_EQ(basic_meshes[3].count, 8);  // right jaw
    EXPECT_EQ(basic_meshes[16].count, 2);
    EXPECT_EQ(basic_meshes[17].count, 2);
    EXPECT_EQ(mtltest::total_count(basic_meshes, BASIC_PIECE_MAX), 24);
    EXPECT_DOUBLE_EQ(basic_meshes[3].min_corner[0], 10);
}

// With two BASIC MODEL lines the list holds one mesh per file, and the gap corners are kept per
// model under the same index.
TEST_F(PartMeshTest, SeveralBasicModelsAreHeldWhole) {
    pair_check_modes[PAIR_HEAD_BASIC] = 1;
    std::string second = scratch.write("block.stl", mtltest::stl_text(mtltest::box(40, 40, 0, 50, 50, 10)));
    read(files + "BASIC MODEL = " + second + "\n");
    ASSERT_EQ(basic_mesh_count, 2);
    EXPECT_EQ(basic_meshes[0].count, 24);
    EXPECT_EQ(basic_meshes[1].count, 12);
    EXPECT_DOUBLE_EQ(basic_meshes[1].min_corner[0], 40);
    // the block lies above the centre in x and y with equal gaps (X taken first on ties); only its
    // face at y = 50 is farther along y than along x
    EXPECT_DOUBLE_EQ(basic_gap_high[1][0], 40);
    EXPECT_DOUBLE_EQ(basic_gap_high[1][1], 50);
    // Nothing of the block lies below the centre in x, so the low side keeps its start value.
    EXPECT_DOUBLE_EQ(basic_gap_low[1][0], -1e11);
    // sorted by top, highest first
    for (int i = 1; i < basic_meshes[0].count; ++i) {
        // Elements 5, 8 and 11 are the z values of the three vertices, after the normal in
        // elements 0 to 2; the largest is the triangle's top.
        double prev = std::max({basic_meshes[0].triangles[i - 1].v[5], basic_meshes[0].triangles[i - 1].v[8],
                                basic_meshes[0].triangles[i - 1].v[11]});
        double cur = std::max({basic_meshes[0].triangles[i].v[5], basic_meshes[0].triangles[i].v[8],
                               basic_meshes[0].triangles[i].v[11]});
        EXPECT_GE(prev, cur);
    }
}

TEST_F(PartMeshTest, LoadNeededModelsReadsOnlyWhatIsMissing) {
    read_machine("TABLE");
    EXPECT_EQ(table2_mesh.count, 0);
    all_modes(1);
    // The modes changed after the file was read, so this call has to load from the model names
    // kept by that read.
    EXPECT_GT(part_load_needed_models(), 0);
    EXPECT_EQ(table_mesh.count, 12);
    EXPECT_EQ(table2_mesh.count, 12);
    EXPECT_EQ(table1_piece_count, TABLE1_PIECE_MAX);
    EXPECT_EQ(basic_mesh_count, BASIC_PIECE_MAX);
    // A second call finds nothing missing and returns 0; the count of 12 below shows that no
    // triangles were added twice.
    EXPECT_EQ(part_load_needed_models(), 0);
    EXPECT_EQ(mtltest::total_count(table1_meshes, TABLE1_PIECE_MAX), 12);
}

TEST_F(PartMeshTest, FreeingEmptiesEveryMesh) {
    all_modes(1);
    read_machine("HEAD");
    EXPECT_GT(head2_mesh.count, 0);
    part_free_models();
    EXPECT_EQ(table_mesh.count + head_mesh.count + head1_mesh.count + head2_mesh.count + table2_mesh.count, 0);
    // The triangle storage must go as well, not just the count.
    EXPECT_TRUE(head_mesh.triangles.empty());
    EXPECT_EQ(mtltest::total_count(vice_meshes, PART_MODEL_LIST_MAX), 0);
    EXPECT_EQ(basic_mesh_count, 0);
    EXPECT_EQ(table1_piece_count, 0);
}

// The model name still takes its place in the list, so a listed vice may have an empty mesh and
// loops over vices must accept a count of 0.
TEST_F(PartMeshTest, FileThatIsNoStlLeavesTheMeshEmpty) {
    std::string junk = scratch.write("junk.stl", "this is not a model\n");
    read("VICE MODEL = " + junk + "\n");
    EXPECT_EQ(vice_model_count, 1);
    EXPECT_EQ(vice_meshes[0].count, 0);
}

// A binary STL file has an 80-byte header, a 4-byte triangle count and 50 bytes per triangle. Ten
// triangles need 584 bytes and this file has 184.
TEST_F(PartMeshTest, TruncatedBinaryFileKeepsNoUnreadTriangles) {
    std::string data(80, ' ');
    uint32_t claimed = 10;
    data.append(reinterpret_cast<const char*>(&claimed), 4);
    data.append(2 * 50, '\0');  // two facets of the ten claimed
    std::string path = scratch.write("short.stl", data);
    read("VICE MODEL = " + path + "\n");
    EXPECT_EQ(vice_model_count, 1);
    // The count must match the stored triangles, or loops up to the count would run past the
    // vector.
    EXPECT_EQ(vice_meshes[0].count, static_cast<int32_t>(vice_meshes[0].triangles.size()));
    EXPECT_LE(vice_meshes[0].count, 2);
}

}  // namespace part_models_test
