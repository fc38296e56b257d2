#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "definitions/machine_records.h"
#include "definitions/stl.h"

namespace stl_read_test {

namespace fs = std::filesystem;

namespace {

class StlFiles : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
        dir = fs::temp_directory_path() /
              ("zorvek_stl_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(tick));
        fs::create_directories(dir);
        plat_reset();
        angle_head_active = 0;
        angle_head_angles[0] = angle_head_angles[1] = angle_head_angles[2] = 0.0;
    }
    void TearDown() override
    {
        fs::remove_all(dir);
        angle_head_active = 0;
        angle_head_angles[0] = angle_head_angles[1] = angle_head_angles[2] = 0.0;
    }

    std::string write(const char* name, const std::string& bytes)
    {
        const fs::path p = dir / name;
        std::ofstream out(p, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return p.string();
    }
};

void put32(std::string& s, uint32_t v, bool big_endian)
{
    unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    if (big_endian) std::swap(b[0], b[3]), std::swap(b[1], b[2]);
    s.append(reinterpret_cast<const char*>(b), 4);
}

void put_float(std::string& s, float f, bool big_endian)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put32(s, bits, big_endian);
}

// Binary STL image: header text (padded to 80), count, then facets of 12 floats and an attribute.
std::string binary_stl(const std::vector<std::vector<float>>& facets, bool big_endian,
                       const std::string& header = "zorvek test", int64_t count_override = -1)
{
    std::string s = header;
    s.resize(80, ' ');
    put32(s, count_override >= 0 ? uint32_t(count_override) : uint32_t(facets.size()), big_endian);
    for (const auto& f : facets) {
        for (float v : f) put_float(s, v, big_endian);
        s.append(2, '\0');
    }
    return s;
}

const std::vector<std::vector<float>> TWO_FACETS = {
    {0, 0, 1, 0, 0, 5, 10, 0, 5, 0, 10, 5},
    {0, 0, 0, 0, 0, 0, 0, 10, 0, 10, 0, 0},  // zero normal: computed from the vertices
};

}  // namespace

TEST_F(StlFiles, DetectsEveryKind)
{
    EXPECT_EQ(stl_detect_kind((dir / "missing.stl").string()), STL_KIND_NONE);
    EXPECT_EQ(stl_detect_kind(write("empty.stl", "")), STL_KIND_NONE);
    EXPECT_EQ(stl_detect_kind(write("zero.stl", binary_stl({}, false))), STL_KIND_BINARY_LE);
    EXPECT_EQ(stl_detect_kind(write("le.stl", binary_stl(TWO_FACETS, false))), STL_KIND_BINARY_LE);
    EXPECT_EQ(stl_detect_kind(write("be.stl", binary_stl(TWO_FACETS, true))), STL_KIND_BINARY_BE);
    // A binary file whose header begins with "solid" and even names a facet is still binary.
    EXPECT_EQ(stl_detect_kind(write("solidbin.stl", binary_stl(TWO_FACETS, false, "solid part facet normal"))),
              STL_KIND_BINARY_LE);
    EXPECT_EQ(stl_detect_kind(write("text.stl", "solid a\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n"
                                                "   vertex 1 0 0\n   vertex 0 1 0\n  endloop\n endfacet\n")),
              STL_KIND_TEXT);
    // Surplus bytes after the facets: little-endian accepted, big-endian must match exactly.
    EXPECT_EQ(stl_detect_kind(write("le_extra.stl", binary_stl(TWO_FACETS, false) + std::string(60, '\0'))),
              STL_KIND_BINARY_LE);
    EXPECT_EQ(stl_detect_kind(write("be_extra.stl", binary_stl(TWO_FACETS, true) + std::string(60, '\0'))),
              STL_KIND_NONE);
    // A count above the facets present is neither binary kind.
    EXPECT_EQ(stl_detect_kind(write("short.stl", binary_stl(TWO_FACETS, false, "x", 3))), STL_KIND_NONE);
    // "facet" beyond offset 249 is not seen.
    EXPECT_EQ(stl_detect_kind(write("farname.stl", "solid " + std::string(250, 'n') + "\nfacet normal 0 0 1\n")),
              STL_KIND_NONE);
}

TEST_F(StlFiles, ReadsBothBinaryKindsAlike)
{
    for (bool be : {false, true}) {
        const std::string path = write(be ? "be.stl" : "le.stl", binary_stl(TWO_FACETS, be));
        const StlKind kind = stl_detect_kind(path);
        ASSERT_EQ(kind, be ? STL_KIND_BINARY_BE : STL_KIND_BINARY_LE);
        ASSERT_EQ(stl_count_facets(kind, path), 2);
        std::vector<StlTriangle> tri(2);
        const double offset[3] = {1, 2, 3};
        double lo[3], hi[3];
        ASSERT_EQ(stl_read_triangles(kind, 2, path, offset, lo, hi, tri.data()), 2);
        const double first[12] = {0, 0, 1, 1, 2, 8, 11, 2, 8, 1, 12, 8};
        for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(tri[0].v[i], first[i]) << i;
        // (0,10,0)-(0,0,0) x (10,0,0)-(0,0,0) = (0,0,-100): unit normal (0,0,-1).
        EXPECT_DOUBLE_EQ(tri[1].v[0], 0.0);
        EXPECT_DOUBLE_EQ(tri[1].v[1], 0.0);
        EXPECT_DOUBLE_EQ(tri[1].v[2], -1.0);
        const double want_lo[3] = {1, 2, 3}, want_hi[3] = {11, 12, 8};
        for (int k = 0; k < 3; ++k) {
            EXPECT_DOUBLE_EQ(lo[k], want_lo[k]);
            EXPECT_DOUBLE_EQ(hi[k], want_hi[k]);
        }
    }
}

TEST_F(StlFiles, EmptyFileGivesSentinelExtent)
{
    const std::string path = write("zero.stl", binary_stl({}, false));
    double lo[3], hi[3];
    StlTriangle t;
    EXPECT_EQ(stl_count_facets(STL_KIND_BINARY_LE, path), 0);
    EXPECT_EQ(stl_read_triangles(STL_KIND_BINARY_LE, 0, path, nullptr, lo, hi, &t), 0);
    EXPECT_EQ(lo[0], 1e11);
    EXPECT_EQ(hi[2], -1e11);
    EXPECT_EQ(stl_count_facets(STL_KIND_NONE, path), 0);
}

TEST_F(StlFiles, ReadsTextWithBothEndingForms)
{
    const std::string text =
        "solid part\n"
        "  facet normal 1 0.5 0\n"
        "    outer loop\n"
        "      vertex 0 0 0\n"
        "      vertex +1.5 0 2e1\n"
        "      vertex 0 -1 .5\n"
        "    endloop\n"
        "  endfacet\n"
        "  FACET NORMAL 0 0 -1\n"
        "    OUTER LOOP\n"
        "      VERTEX 1 1 1\n"
        "      VERTEX 2 1 1\n"
        "      VERTEX 1 2\n"
        "    END LOOP\n"
        "  END FACET\n"
        "end solid part\n"
        "  facet normal 0 0 1\n  endfacet\n";
    const std::string path = write("t.stl", text);
    ASSERT_EQ(stl_detect_kind(path), STL_KIND_TEXT);
    ASSERT_EQ(stl_count_facets(STL_KIND_TEXT, path), 2);
    std::vector<StlTriangle> tri(2);
    double lo[3], hi[3];
    ASSERT_EQ(stl_read_triangles(STL_KIND_TEXT, 2, path, nullptr, lo, hi, tri.data()), 2);
    const double first[12] = {1, 0, 0, 0, 0, 0, 1.5, 0, 20, 0, -1, 0.5};
    for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(tri[0].v[i], first[i]) << i;
    const double second[12] = {0, 0, -1, 1, 1, 1, 2, 1, 1, 1, 2, 0};  // missing z reads 0
    for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(tri[1].v[i], second[i]) << i;
    EXPECT_DOUBLE_EQ(lo[1], -1.0);
    EXPECT_DOUBLE_EQ(hi[2], 20.0);
}

// Text numbers are decimal only: words such as -nan or -inf (written by some exporters for a
// degenerate normal) and hexadecimal forms read as 0 and never as NaN or infinity.
TEST_F(StlFiles, TextNumbersAreDecimalOnly)
{
    const std::string text =
        "solid odd\n"
        "facet normal -nan -inf 0x10\n"
        "outer loop\n"
        "vertex -infinity 1 2\n"
        "vertex 3 -nan 5\n"
        "vertex 6 7 0x1p3\n"
        "endloop\n"
        "endfacet\n"
        "endsolid odd\n";
    const std::string path = write("odd.stl", text);
    ASSERT_EQ(stl_detect_kind(path), STL_KIND_TEXT);
    StlTriangle t;
    double lo[3], hi[3];
    ASSERT_EQ(stl_read_triangles(STL_KIND_TEXT, 1, path, nullptr, lo, hi, &t), 1);
    const double want[12] = {0, 0, 0, 0, 1, 2, 3, 0, 5, 6, 7, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(t.v[i], want[i]) << i;
    const double want_lo[3] = {0, 0, 0}, want_hi[3] = {6, 7, 5};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(lo[k], want_lo[k]);
        EXPECT_EQ(hi[k], want_hi[k]);
    }
}

// A facet without its "facet normal" line, or with a missing vertex line, holds zeros there and
// never what the array held before.
TEST_F(StlFiles, TextFacetWithoutNormalLineHoldsZeros)
{
    const std::string text =
        "solid gaps\n"
        "outer loop\nvertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9\nendloop\nendfacet\n"
        "outer loop\nvertex 1 1 1\nendloop\nendfacet\n"
        "endsolid gaps\n";
    const std::string path = write("gaps.stl", text);
    ASSERT_EQ(stl_count_facets(STL_KIND_TEXT, path), 2);
    std::vector<StlTriangle> tri(2);
    for (StlTriangle& t : tri)
        for (double& v : t.v) v = 99.0;  // what the owner's array held before
    double lo[3], hi[3];
    ASSERT_EQ(stl_read_triangles(STL_KIND_TEXT, 2, path, nullptr, lo, hi, tri.data()), 2);
    const double first[12] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const double second[12] = {0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(tri[0].v[i], first[i]) << i;
        EXPECT_EQ(tri[1].v[i], second[i]) << i;
    }
}

TEST_F(StlFiles, MalformedTextNeverWritesPastTheArray)
{
    // Four vertex lines in a facet, vertices without "outer loop", and a last facet without
    // "endfacet": the array holds exactly the counted facets (ASan watches the bounds).
    const std::string text =
        "solid bad\n"
        "facet normal 0 0 1\nouter loop\n"
        "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 9 9 9\nvertex 8 8 8\n"
        "endloop\nendfacet\n"
        "facet normal 0 0 1\n"
        "vertex 0 0 1\nvertex 1 0 1\nvertex 0 1 1\nvertex 7 7 7\n"
        "endfacet\n"
        "facet normal 0 0 1\nouter loop\nvertex 5 5 5\nvertex 6 5 5\nvertex 5 6 5\nvertex 4 4 4\n";
    const std::string path = write("bad.stl", text);
    const int32_t n = stl_count_facets(STL_KIND_TEXT, path);
    ASSERT_EQ(n, 2);
    std::vector<StlTriangle> tri(static_cast<size_t>(n));
    double lo[3], hi[3];
    EXPECT_EQ(stl_read_triangles(STL_KIND_TEXT, n, path, nullptr, lo, hi, tri.data()), 2);
    EXPECT_DOUBLE_EQ(tri[0].v[9], 0.0);  // third vertex kept, the extra ones passed over
    EXPECT_DOUBLE_EQ(tri[0].v[10], 1.0);
    EXPECT_DOUBLE_EQ(tri[1].v[5], 1.0);
    EXPECT_DOUBLE_EQ(tri[1].v[10], 1.0);
    EXPECT_DOUBLE_EQ(hi[0], 1.0);  // neither the extra vertices nor the uncounted facet reach the extent
}

TEST_F(StlFiles, TruncatedBinaryIsRefusedWithAMessage)
{
    std::string bytes = binary_stl(TWO_FACETS, false);
    bytes.resize(bytes.size() - 20);
    const std::string path = write("cut.stl", bytes);
    EXPECT_EQ(stl_detect_kind(path), STL_KIND_NONE);
    std::vector<StlTriangle> tri(2);
    double lo[3], hi[3];
    EXPECT_EQ(stl_count_facets(STL_KIND_BINARY_LE, path), 1);  // only what is present
    std::string huge = binary_stl(TWO_FACETS, false, "x", 0xFFFFFFF0u);
    EXPECT_EQ(stl_count_facets(STL_KIND_BINARY_LE, write("huge.stl", huge)), 2);
    const int before = plat_message_count();
    EXPECT_EQ(stl_read_triangles(STL_KIND_BINARY_LE, 2, path, nullptr, lo, hi, tri.data()), STL_ERR_TRUNCATED);
    EXPECT_EQ(plat_message_count(), before + 1);
    EXPECT_EQ(lo[0], 1e11);  // nothing was taken in

    // A header count above the caller's array is refused too.
    const std::string ok = write("ok.stl", binary_stl(TWO_FACETS, false));
    EXPECT_EQ(stl_read_triangles(STL_KIND_BINARY_LE, 1, ok, nullptr, lo, hi, tri.data()), STL_ERR_COUNT);
    // Shorter than a header.
    const std::string tiny = write("tiny.stl", "abc");
    EXPECT_EQ(stl_read_triangles(STL_KIND_BINARY_BE, 2, tiny, nullptr, lo, hi, tri.data()), STL_ERR_TRUNCATED);
}

TEST_F(StlFiles, AlongToolAxisTurnsByTheAngleHead)
{
    const std::string path = write("le.stl", binary_stl({{0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 2}}, false));
    std::vector<StlTriangle> tri(1);
    double lo[3], hi[3];
    // No angle head: identical to the plain read.
    ASSERT_EQ(stl_read_triangles_along_tool_axis(STL_KIND_BINARY_LE, 1, path, nullptr, lo, hi, tri.data()), 1);
    EXPECT_DOUBLE_EQ(tri[0].v[4], 1.0);
    // A = 90 about X: (x, y, z) -> (x, -z, y); then C = 90 about Z: (x, y) -> (-y, x).
    angle_head_active = 1;
    angle_head_angles[0] = 90.0;
    angle_head_angles[2] = 90.0;
    ASSERT_EQ(stl_read_triangles_along_tool_axis(STL_KIND_BINARY_LE, 1, path, nullptr, lo, hi, tri.data()), 1);
    const double want[12] = {0, 0, 1, 0, 0, 1, 0, 1, 0, 2, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(tri[0].v[i], want[i]) << i;
    EXPECT_EQ(hi[0], 2.0);
    EXPECT_EQ(hi[2], 1.0);
    // B alone with C: C is applied after B; A and B both 0: no turn whatever C is.
    angle_head_angles[0] = 0.0;
    angle_head_angles[1] = 0.0;
    ASSERT_EQ(stl_read_triangles_along_tool_axis(STL_KIND_BINARY_LE, 1, path, nullptr, lo, hi, tri.data()), 1);
    EXPECT_EQ(tri[0].v[4], 1.0);
}

TEST_F(StlFiles, NameCaseDoesNotMatter)
{
    write("Part.STL", binary_stl(TWO_FACETS, true));
    const std::string asked = (dir / "part.stl").string();
    const StlKind kind = stl_detect_kind(asked);
    ASSERT_EQ(kind, STL_KIND_BINARY_BE);
    ASSERT_EQ(stl_count_facets(kind, asked), 2);
    std::vector<StlTriangle> tri(2);
    double lo[3], hi[3];
    EXPECT_EQ(stl_read_triangles(kind, 2, asked, nullptr, lo, hi, tri.data()), 2);
}

}  // namespace stl_read_test
