// Reading STL files of the three kinds into triangle arrays, per-triangle bounds, sorting by top.
#include "run/core_hooks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

#include "platform/platform.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/refused_numbers.h"
#include "definitions/triangle_geometry.h"
#include "platform/shell_files.h"
#include "run/progress.h"
#include "definitions/stl.h"
#include "definitions/stl_load_rotation.h"

namespace {

// Larger than any coordinate expected, so the first vertex replaces both bounds. If no vertex is
// read the box stays inverted, with a minimum of 1e11 and a maximum of -1e11.
constexpr double EXTENT_SENTINEL = 1e11;
constexpr int TEXT_LINE_SIZE = 256;  // lines of at most 255 characters; longer ones come in pieces
// A binary facet is twelve 4-byte floats, the normal and three vertices, followed by a 2-byte
// attribute that is skipped: 48 + 2.
constexpr int FACET_BYTES = 50;
constexpr int FACETS_PER_CHUNK = 4096;

// Reverses the byte order: 0x11223344 becomes 0x44332211.
uint32_t swap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

// Assembles the value byte by byte, so neither the alignment of the buffer nor the byte order of
// the host matters. Each byte is widened to unsigned first, because shifting a byte of 0x80 or
// more by 24 would not fit a signed int.
uint32_t load_le32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint32_t load_be32(const unsigned char* p)
{
    return uint32_t(p[3]) | (uint32_t(p[2]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[0]) << 24);
}

// The bits are copied with memcpy because reading an integer through a float pointer would break
// the aliasing rules.
float load_float(const unsigned char* p, bool big_endian)
{
    const uint32_t bits = big_endian ? load_be32(p) : load_le32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Keyword of a text line: the expected words compared without regard to case.
enum TextKeyword { KW_NONE, KW_FACET, KW_OUTER, KW_VERTEX, KW_ENDLOOP, KW_ENDFACET, KW_ENDSOLID };

// Only the text is folded to lower case, so the word must be given in lower case. It is a prefix
// test, and a text that ends before the word does not match.
bool starts_with_ci(const char* s, const char* word)
{
    for (; *word; ++s, ++word) {
        if (*s == 0) return false;
        char a = *s;
        char b = *word;
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// Jumps to the first letter that can begin a keyword, which skips indentation, and tests only
// there. A line "endfacet" therefore stops at its first e and is never taken for "facet", while
// "solid name" gives KW_NONE. The start pointer is null when no such letter occurs.
TextKeyword line_keyword(const char* line, const char** keyword_start)
{
    const char* k = std::strpbrk(line, "efsovEFSOV");
    *keyword_start = k;
    if (!k) return KW_NONE;
    if (starts_with_ci(k, "facet")) return KW_FACET;
    if (starts_with_ci(k, "outer")) return KW_OUTER;
    if (starts_with_ci(k, "vertex")) return KW_VERTEX;
    if (starts_with_ci(k, "endloop") || starts_with_ci(k, "end loop")) return KW_ENDLOOP;
    if (starts_with_ci(k, "endfacet") || starts_with_ci(k, "end facet")) return KW_ENDFACET;
    if (starts_with_ci(k, "endsolid") || starts_with_ci(k, "end solid")) return KW_ENDSOLID;
    return KW_NONE;
}

// The newline counts as a start so that the search stops at the end of the line. A plus sign does
// not, so "+1.5" is read from its 1.
bool is_number_start(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '\n';
}

// Three numbers of a "facet" or "vertex" line, scanning from 6 characters after the keyword.
void scan_three_numbers(const char* line, const char* keyword_start, double out[3])
{
    // Six characters step over "vertex", or over "facet" and its blank; the letters of "normal"
    // are then skipped as they cannot start a number. In "vertex 1.5 -2 3" the search starts at
    // position 6 and finds numbers at 7, 11 and 14.
    const size_t len = std::strlen(line);
    size_t pos = size_t(keyword_start - line) + 6;
    // A bare "facet" ending the file without a newline has length 5, and the start of 6 would lie
    // beyond its terminator.
    if (pos > len) pos = len;
    size_t previous_start = 0;
    bool have_previous = false;
    for (int i = 0; i < 3; ++i) {
        out[i] = 0.0;
        // Steps over the number just read by going to the next blank, so the minus sign inside
        // 1.5e-3 is not taken for the start of another number.
        if (have_previous) {
            pos = previous_start;
            while (pos < len && line[pos] != ' ' && line[pos] != '\t') ++pos;
        }
        while (pos < len && !is_number_start(line[pos])) ++pos;
        // The line has run out: this component stays 0, and so do those after it, as the position
        // remains at the end.
        if (pos >= len) {
            have_previous = false;
            continue;
        }
        // Decimal conversion only: no infinity or NaN words, no hexadecimal numbers. A number the
        // conversion refuses (400 digits, 1e400) is no coordinate: the facet holds a NaN, as a
        // binary facet with one does, and is left out the same way.
        cfg_take_refused_numbers();
        out[i] = cfg_text_to_double(line + pos);
        if (cfg_take_refused_numbers() > 0) out[i] = std::numeric_limits<double>::quiet_NaN();
        previous_start = pos;
        have_previous = true;
    }
}

// In the order x, y, z: a component of magnitude exactly 1 clears the other two.
void snap_normal(double n[3])
{
    for (int k = 0; k < 3; ++k) {
        // The comparison is exact: (1, 1e-9, 0) becomes (1, 0, 0), while a component of 0.9999999
        // leaves the normal untouched.
        if (std::fabs(n[k]) == 1.0) {
            n[(k + 1) % 3] = 0.0;
            n[(k + 2) % 3] = 0.0;
            return;
        }
    }
}

// The right angles are handled apart because the cosine of M_PI / 2 comes out near 6e-17 instead
// of 0, which would tilt faces that should stay parallel to an axis.
void sin_cos_degrees(double degrees, double* s, double* c)
{
    if (degrees == 90.0) {
        *s = 1.0;
        *c = 0.0;
    } else if (degrees == -90.0) {
        *s = -1.0;
        *c = 0.0;
    } else {
        const double r = degrees * M_PI / 180.0;
        *s = std::sin(r);
        *c = std::cos(r);
    }
}

// Turn into the angle-head direction: about X by A, else about Y by B (else nothing); then about
// Z by C when one of the first two turns was made.
struct AngleHeadTurn {
    // While false, apply returns at once, so a turn that was never set up leaves its input
    // unchanged.
    bool active = false;
    int first_axis = -1;  // 0 X, 1 Y
    double s1 = 0.0, c1 = 1.0;
    bool turn_c = false;
    double s3 = 0.0, c3 = 1.0;

    // Takes the global angles once per reading, so apply does no trigonometry per vertex. If A is
    // nonzero B is ignored, and an angle C alone leaves the turn inactive.
    void setup()
    {
        active = false;
        if (!angle_head_active) return;
        const double a = angle_head_angles[0];
        const double b = angle_head_angles[1];
        const double c = angle_head_angles[2];
        if (a != 0.0) {
            first_axis = 0;
            sin_cos_degrees(a, &s1, &c1);
        } else if (b != 0.0) {
            first_axis = 1;
            sin_cos_degrees(b, &s1, &c1);
        } else {
            return;
        }
        active = true;
        turn_c = c != 0.0;
        if (turn_c) sin_cos_degrees(c, &s3, &c3);
    }

    // Turns the three values in place; new components go through temporaries because both formulas
    // need the old pair. With A = 90 the direction (0,0,1) becomes (0,-1,0).
    void apply(double p[3]) const
    {
        if (!active) return;
        if (first_axis == 0) {
            const double y = p[1] * c1 - p[2] * s1;
            const double z = p[1] * s1 + p[2] * c1;
            p[1] = y;
            p[2] = z;
        } else {
            // With B = 90 the direction (0,0,1) becomes (1,0,0); the signs differ from the X case
            // because the axes follow each other cyclically.
            const double z = p[2] * c1 - p[0] * s1;
            const double x = p[2] * s1 + p[0] * c1;
            p[0] = x;
            p[2] = z;
        }
        // Works on the result of the first turn, so the order matters: (1,0,0) with C = 90 becomes
        // (0,1,0).
        if (turn_c) {
            const double x = p[0] * c3 - p[1] * s3;
            const double y = p[0] * s3 + p[1] * c3;
            p[0] = x;
            p[1] = y;
        }
    }
};

// The turns of one reading: the load rotation of a work load (about the load centre), then the
// angle-head turn of a tool mesh.
struct ReadTurns {
    bool load = false;
    AngleHeadTurn head;

    // A normal is a direction, so it is only rotated about the axis; the centre of the load
    // rotation applies to points alone.
    void normal(double n[3]) const
    {
        if (load) stl_rotate_about_load_axis(n);
        head.apply(n);
    }

    void point(double p[3]) const
    {
        if (load) stl_apply_load_rotation(p);
        head.apply(p);
    }
};

void start_extent(double min_corner[3], double max_corner[3])
{
    for (int k = 0; k < 3; ++k) {
        min_corner[k] = EXTENT_SENTINEL;
        max_corner[k] = -EXTENT_SENTINEL;
    }
}

// The two tests are independent, since the first vertex must set both bounds. A NaN compares false
// in both and leaves the box unchanged.
void take_in_extent(const double p[3], double min_corner[3], double max_corner[3])
{
    for (int k = 0; k < 3; ++k) {
        if (p[k] < min_corner[k]) min_corner[k] = p[k];
        if (p[k] > max_corner[k]) max_corner[k] = p[k];
    }
}

void report_stl_problem(const std::string& path, const char* what_en, const char* what_ja)
{
    const std::string en = std::string(what_en) + "\n" + path;
    const std::string ja = std::string(what_ja) + "\n" + path;
    plat_show_message(PLAT_MESSAGE_ERROR, "STL file", "STLファイル", en.c_str(), ja.c_str());
}

// Stores up to count facets and returns the number stored, which may be smaller. It clears
// triangles[0] before reading, so count must be at least 1; read_any turns away anything less.
// Facets beyond the array are dropped and reported once after the loop.
int read_text(int32_t count, const std::string& path, const double offset[3], double min_corner[3],
              double max_corner[3], StlTriangle* triangles, const ReadTurns& turn)
{
    FILE* f = app_open_file(path, "rb");
    if (!f) return STL_ERR_OPEN;
    char line[TEXT_LINE_SIZE];
    int32_t k = 0;
    int vertex = 0;
    bool overflow = false;
    // Every record starts cleared, so that a facet without its normal line or with a missing
    // vertex line holds zeros and not what the owner's array held before.
    std::memset(&triangles[0], 0, sizeof triangles[0]);
    while (std::fgets(line, sizeof line, f)) {
        const char* key = nullptr;
        const TextKeyword kw = line_keyword(line, &key);
        if (kw == KW_ENDSOLID) break;
        if (kw == KW_FACET) {
            vertex = 0;
            if (k >= count) {
                overflow = true;
                continue;
            }
            StlTriangle& t = triangles[k];
            // Cleared again because k moves on only at "endfacet": a facet broken off before that
            // line is overwritten by the next one and must leave no vertices behind.
            std::memset(&t, 0, sizeof t);
            scan_three_numbers(line, key, t.v);
            snap_normal(t.v);
            turn.normal(t.v);
        } else if (kw == KW_OUTER) {
            vertex = 0;
        } else if (kw == KW_VERTEX) {
            // A facet holds three vertices: extra vertex lines, and vertices of a facet beyond
            // the array, are passed over.
            if (k >= count || vertex >= 3) {
                if (k >= count) overflow = true;
                continue;
            }
            double p[3];
            scan_three_numbers(line, key, p);
            // The offset is added before the turn, so it is measured along the axes of the file,
            // not the turned ones.
            for (int c = 0; c < 3; ++c) p[c] += offset[c];
            turn.point(p);
            take_in_extent(p, min_corner, max_corner);
            // The record holds the normal in 0 to 2 and the vertices from 3, 6 and 9, so the
            // second vertex (vertex = 1) goes to 6 to 8.
            std::memcpy(triangles[k].v + 3 + vertex * 3, p, sizeof p);
            ++vertex;
        } else if (kw == KW_ENDFACET) {
            // The facet is kept even with fewer than three vertices, the missing ones being zero,
            // so that the total agrees with stl_count_facets. The next record is cleared ahead in
            // case its "facet" line is absent.
            if (k < count) {
                ++k;
                if (k < count) std::memset(&triangles[k], 0, sizeof triangles[k]);
            } else {
                overflow = true;
            }
            vertex = 0;
        }
    }
    std::fclose(f);
    if (overflow) {
        report_stl_problem(path, "The file holds more facets than were counted; the rest is ignored.",
                           "ファイルの面数が数えた数より多いため、残りを無視しました。");
    }
    return k;
}

// Checks the size of the file and the capacity of the array before storing anything, then converts
// the facets in chunks. Unlike the text reader it refuses a file with too many facets as a whole.
// A read failure in a later chunk returns an error with the earlier triangles already stored.
int read_binary(bool big_endian, int32_t count, const std::string& path, const double offset[3],
                double min_corner[3], double max_corner[3], StlTriangle* triangles, const ReadTurns& turn)
{
    FILE* f = app_open_file(path, "rb");
    if (!f) return STL_ERR_OPEN;
    unsigned char header[84];
    if (std::fread(header, 1, sizeof header, f) != sizeof header) {
        std::fclose(f);
        report_stl_problem(path, "The binary STL file is truncated (no facet count).",
                           "バイナリSTLファイルが途中で切れています(面数がありません)。");
        return STL_ERR_TRUNCATED;
    }
    const uint32_t file_count = big_endian ? load_be32(header + 80) : load_le32(header + 80);
    const int64_t size = plat_file_size(plat_resolve_path(path));
    // The product is formed in 64 bits, as a 32-bit count times 50 could wrap and let a short file
    // pass. Twelve facets need 84 + 600 = 684 bytes; extra bytes at the end are accepted.
    if (size < 84 + int64_t(file_count) * FACET_BYTES) {
        std::fclose(f);
        report_stl_problem(path, "The binary STL file is truncated: it holds fewer facets than its count.",
                           "バイナリSTLファイルが途中で切れています:面数分のデータがありません。");
        return STL_ERR_TRUNCATED;
    }
    if (int64_t(file_count) > int64_t(count)) {
        std::fclose(f);
        report_stl_problem(path, "The STL file holds more facets than the triangle array.",
                           "STLファイルの面数が三角形配列より多くなっています。");
        return STL_ERR_COUNT;
    }
    std::vector<unsigned char> buffer(size_t(FACETS_PER_CHUNK) * FACET_BYTES);
    uint32_t done = 0;
    while (done < file_count) {
        // The last chunk may be short: 5000 facets are read as 4096 and then 904.
        const uint32_t n = std::min<uint32_t>(FACETS_PER_CHUNK, file_count - done);
        if (std::fread(buffer.data(), FACET_BYTES, n, f) != n) {
            std::fclose(f);
            report_stl_problem(path, "The binary STL file is truncated.",
                               "バイナリSTLファイルが途中で切れています。");
            return STL_ERR_TRUNCATED;
        }
        for (uint32_t i = 0; i < n; ++i) {
            const unsigned char* rec = buffer.data() + size_t(i) * FACET_BYTES;
            float fv[12];
            for (int c = 0; c < 12; ++c) fv[c] = load_float(rec + c * 4, big_endian);
            // Starts at 3, so vertex coordinates smaller than 1e-14 become exactly 0 while the
            // normal keeps its small components.
            for (int c = 3; c < 12; ++c)
                if (std::fabs(fv[c]) < 1e-14f) fv[c] = 0.0f;
            StlTriangle& t = triangles[done + i];
            for (int c = 0; c < 3; ++c) t.v[c] = fv[c];
            // An all-zero normal means the file gives none, so it is computed from the edges out
            // of the first vertex. For (0,0,0), (1,0,0), (0,1,0) the cross product is (0,0,1): the
            // order of the vertices decides the side.
            if (t.v[0] == 0.0 && t.v[1] == 0.0 && t.v[2] == 0.0) {
                const double e1[3] = {double(fv[6]) - fv[3], double(fv[7]) - fv[4], double(fv[8]) - fv[5]};
                const double e2[3] = {double(fv[9]) - fv[3], double(fv[10]) - fv[4], double(fv[11]) - fv[5]};
                double n3[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                e1[0] * e2[1] - e1[1] * e2[0]};
                const double len = std::sqrt(n3[0] * n3[0] + n3[1] * n3[1] + n3[2] * n3[2]);
                // A triangle without area has length 0; it keeps a zero normal instead of being
                // divided by zero.
                if (len > 0.0)
                    for (double& c : n3) c /= len;
                for (int c = 0; c < 3; ++c) t.v[c] = n3[c];
            }
            snap_normal(t.v);
            turn.normal(t.v);
            for (int p = 0; p < 3; ++p) {
                double* q = t.v + 3 + p * 3;
                // Widened to double before adding, so a large offset does not cost the coordinate
                // its precision.
                for (int c = 0; c < 3; ++c) q[c] = double(fv[3 + p * 3 + c]) + offset[c];
                turn.point(q);
                take_in_extent(q, min_corner, max_corner);
            }
        }
        done += n;
    }
    std::fclose(f);
    return int(file_count);
}

// Common entry of both public readers: it prepares the box, replaces a null offset by zero and
// chooses the turns before handing over to the reader for the kind. An unusable kind, count or
// array gives 0.
int read_any(StlKind kind, int32_t count, const std::string& path, const double offset[3], double min_corner[3],
             double max_corner[3], StlTriangle* triangles, bool along_tool_axis)
{
    // Done before the early return, so the caller's box is set, though inverted, even when nothing
    // is read.
    start_extent(min_corner, max_corner);
    if (kind == STL_KIND_NONE || count <= 0 || !triangles) return 0;
    static const double NO_OFFSET[3] = {0.0, 0.0, 0.0};
    if (!offset) offset = NO_OFFSET;
    // A tool mesh is never a part of the work load; every other mesh read during it is turned.
    ReadTurns turn;
    // The two turns exclude each other: a tool mesh gets only the angle-head turn, any other mesh
    // only the load rotation.
    if (along_tool_axis) turn.head.setup();
    else turn.load = load_rotation_on == 1;
    switch (kind) {
    case STL_KIND_TEXT:
        return read_text(count, path, offset, min_corner, max_corner, triangles, turn);
    case STL_KIND_BINARY_LE:
        return read_binary(false, count, path, offset, min_corner, max_corner, triangles, turn);
    case STL_KIND_BINARY_BE:
        return read_binary(true, count, path, offset, min_corner, max_corner, triangles, turn);
    default:
        return 0;
    }
}

// The load rotation of one facet: the normal turned, the vertices turned about the load centre.
void turn_facet(double facet[12])
{
    stl_rotate_about_load_axis(facet);
    for (int k = 0; k < 3; ++k) stl_apply_load_rotation(facet + 3 + 3 * k);
}

double top_of(const TriangleBounds& b)
{
    return b.max[2];
}

}  // namespace

// The size is tested before the words, because a binary file may carry any text in its first 80
// bytes. A count at byte 80 that fits the file length settles the kind and byte order; only then
// is "facet" looked for.
StlKind stl_detect_kind(const std::string& path)
{
    FILE* f = app_open_file(path, "rb");
    if (!f) return STL_KIND_NONE;
    unsigned char head[256] = {};
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    (void)got;
    const int64_t size = plat_file_size(plat_resolve_path(path));
    if (size <= 0) return STL_KIND_NONE;
    // The number of whole facets the length has room for: 684 bytes give 12. The division ignores
    // up to 49 spare bytes at the end.
    const uint64_t c = size < 84 ? 0 : uint64_t(size - 84) / FACET_BYTES;
    const uint32_t b = load_le32(head + 80);
    if (uint64_t(b) == c) return STL_KIND_BINARY_LE;
    if (uint64_t(swap32(b)) == c) return STL_KIND_BINARY_BE;
    // The last start, 249, compares up to byte 253, which stays inside the 256-byte buffer.
    for (int i = 0; i <= 249; ++i)
        if (starts_with_ci(reinterpret_cast<const char*>(head) + i, "facet")) return STL_KIND_TEXT;
    // Last resort for a binary file with more data after its facets: a count of 10 where there is
    // room for 12 is accepted, though only in little-endian order.
    if (b != 0 && c != 0 && uint64_t(b) <= c) return STL_KIND_BINARY_LE;
    return STL_KIND_NONE;
}

// Gives the size for the triangle array. For text it counts "endfacet" lines and stops at
// "endsolid", just as read_text does when storing; the two must change together, or the reader
// would find more facets than the array holds.
int32_t stl_count_facets(StlKind kind, const std::string& path)
{
    if (kind == STL_KIND_NONE) return 0;
    FILE* f = app_open_file(path, "rb");
    if (!f) return 0;
    int64_t count = 0;
    if (kind == STL_KIND_TEXT) {
        char line[TEXT_LINE_SIZE];
        while (std::fgets(line, sizeof line, f)) {
            const char* key = nullptr;
            const TextKeyword kw = line_keyword(line, &key);
            if (kw == KW_ENDSOLID) break;
            if (kw == KW_ENDFACET) ++count;
        }
    } else {
        unsigned char header[84];
        if (std::fread(header, 1, sizeof header, f) == sizeof header) {
            count = kind == STL_KIND_BINARY_BE ? load_be32(header + 80) : load_le32(header + 80);
            // Never more than the facets present, so that a damaged count cannot size a huge
            // array; the reader then refuses the short file.
            const int64_t present = (plat_file_size(plat_resolve_path(path)) - 84) / FACET_BYTES;
            if (count > present) count = present < 0 ? 0 : present;
        }
    }
    std::fclose(f);
    return count > INT32_MAX ? INT32_MAX : int32_t(count);
}

int stl_read_triangles(StlKind kind, int32_t count, const std::string& path, const double offset[3],
                       double min_corner[3], double max_corner[3], StlTriangle* triangles)
{
    return read_any(kind, count, path, offset, min_corner, max_corner, triangles, false);
}

// Differs from stl_read_triangles only in the turn: the angle-head direction is applied and the
// load rotation is not.
int stl_read_triangles_along_tool_axis(StlKind kind, int32_t count, const std::string& path,
                                       const double offset[3], double min_corner[3], double max_corner[3],
                                       StlTriangle* triangles)
{
    return read_any(kind, count, path, offset, min_corner, max_corner, triangles, true);
}

// Works on the vertices as they stand in the array, after offset and turns, so it must run again
// if they change. Entry i of both arrays belongs to the same triangle, and the sorts below keep it
// so.
void stl_build_triangle_bounds(int32_t count, const StlTriangle* triangles, TriangleBounds* bounds)
{
    for (int32_t i = 0; i < count; ++i) {
        const double* p = triangles[i].v + 3;
        TriangleBounds& b = bounds[i];
        intf_triangle_plane(p, b.plane);
        intf_triangle_bounds(p, b.min, b.max);
        // The class is the axis along which all three vertices share one exact value, 3 if there
        // is none. X is tested first, so a degenerate triangle constant in both X and Y gets 0.
        if (p[0] == p[3] && p[0] == p[6]) b.axis_class = 0;
        else if (p[1] == p[4] && p[1] == p[7]) b.axis_class = 1;
        else if (p[2] == p[5] && p[2] == p[8]) b.axis_class = 2;
        else b.axis_class = 3;
    }
}

// Selection sort, highest top first, that places all triangles sharing the current top in one
// pass. Tops 3, 5, 5, 1 become 5, 5, 3, 1 after the first pass, and the next starts at position 2.
// With many different tops the time grows with the square of count.
void stl_sort_chunk_by_top(int32_t count, StlTriangle* triangles, TriangleBounds* bounds)
{
    std::vector<int32_t> equal;
    int32_t i = 0;
    while (i < count) {
        int32_t best = i;
        double best_top = top_of(bounds[i]);
        equal.clear();
        for (int32_t j = i + 1; j < count; ++j) {
            const double t = top_of(bounds[j]);
            if (t > best_top) {
                best = j;
                best_top = t;
                // The positions collected so far matched the old, lower top and no longer belong
                // to this pass.
                equal.clear();
            } else if (t == best_top) {
                equal.push_back(j);
            }
        }
        std::swap(triangles[i], triangles[best]);
        std::swap(bounds[i], bounds[best]);
        int32_t next = i + 1;
        for (int32_t j : equal) {
            // Every collected position lies after best and at or after next.
            std::swap(triangles[next], triangles[j]);
            std::swap(bounds[next], bounds[j]);
            ++next;
        }
        i = next;
    }
}

void stl_sort_triangles_by_top(int32_t count, StlTriangle* triangles, TriangleBounds* bounds)
{
    // Also keeps a negative count from turning into a huge vector size below.
    if (count < 2) return;
    // Sort (top, index) keys: highest top first, equal tops in their present order.
    struct Key {
        double top;
        int32_t index;
    };
    std::vector<Key> keys(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) keys[size_t(i)] = Key{top_of(bounds[i]), i};
    // std::sort does not keep equal elements in order, so the index decides ties and makes the
    // result repeatable.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.top != b.top) return a.top > b.top;
        return a.index < b.index;
    });
    // Position i takes the element now at keys[i].index: follow each cycle of the permutation
    // with one held element, so that no copy of the arrays is needed.
    for (int32_t start = 0; start < count; ++start) {
        // An index of -1 marks a position already filled by an earlier cycle; a position holding
        // its own index needs no move.
        if (keys[size_t(start)].index < 0 || keys[size_t(start)].index == start) continue;
        // The start element is held because its place is overwritten first. Tops 1, 3, 2 give the
        // key indices 1, 2, 0: position 0 takes element 1, position 1 takes element 2, and
        // position 2 closes the cycle with the held one.
        const StlTriangle held_triangle = triangles[start];
        const TriangleBounds held_bounds = bounds[start];
        int32_t to = start;
        for (;;) {
            const int32_t from = keys[size_t(to)].index;
            keys[size_t(to)].index = -1;
            if (from == start) {
                triangles[to] = held_triangle;
                bounds[to] = held_bounds;
                break;
            }
            triangles[to] = triangles[from];
            bounds[to] = bounds[from];
            to = from;
        }
    }
}

// Swaps in place, so a second call restores the values.
void stl_swap_bytes32(uint32_t* values, int64_t count)
{
    for (int64_t i = 0; i < count; ++i) values[i] = swap32(values[i]);
}

// Passes the facets one at a time to visit, so no array is needed. A negative result from visit
// stops the scan and is returned; any other result continues, and 1 means the scan ended normally.
// The twelve numbers sit in one reused buffer, so a visitor must copy what it wants to keep.
int32_t stl_scan_facets(StlKind kind, const std::string& path, StlFacetVisitor visit, void* context,
                        int32_t with_progress, int32_t pump_per_facet)
{
    if (kind == STL_KIND_NONE || visit == nullptr) return 1;
    FILE* f = app_open_file(path, "rb");
    if (!f) return STL_ERR_OPEN;
    auto progress = [&](int64_t bytes) {
        if (!with_progress) return;
        // The callers pass the bytes just consumed, the line length, 84 for the header or 50 per
        // facet, so progress is counted in bytes of the file.
        sim_progress_add(int32_t(std::min<int64_t>(bytes, INT32_MAX)));
        sim_progress_update(0);
    };
    // A work loaded with the rotation on is turned as it is read, before any import transform.
    const bool turn = load_rotation_on == 1;
    int32_t result = 1;
    double facet[12] = {};
    if (kind == STL_KIND_TEXT) {
        char line[TEXT_LINE_SIZE];
        int vertex = 0;
        while (result == 1 && std::fgets(line, sizeof line, f)) {
            progress(int64_t(std::strlen(line)));
            const char* key = nullptr;
            const TextKeyword kw = line_keyword(line, &key);
            if (kw == KW_ENDSOLID) {
                pump_messages_hook();
                break;
            }
            switch (kw) {
            case KW_FACET:
                std::memset(facet, 0, sizeof facet);
                scan_three_numbers(line, key, facet);
                vertex = 0;
                break;
            case KW_OUTER:
                vertex = 0;
                break;
            case KW_VERTEX:
                // Extra vertex lines of a facet are passed over.
                if (vertex < 3) scan_three_numbers(line, key, facet + 3 + 3 * vertex);
                ++vertex;
                break;
            // The visit happens here and not at "endfacet", and only with three vertices, so an
            // incomplete facet is skipped, whereas read_text stores it padded with zeros.
            case KW_ENDLOOP:
                if (vertex >= 3) {
                    if (turn) turn_facet(facet);
                    const int32_t r = visit(context, facet);
                    if (r < 0) result = r;
                }
                vertex = 0;
                break;
            default:
                break;
            }
        }
    } else {
        const bool big_endian = kind == STL_KIND_BINARY_BE;
        unsigned char header[84];
        if (std::fread(header, 1, sizeof header, f) == sizeof header) {
            progress(84);
            const uint32_t count = big_endian ? load_be32(header + 80) : load_le32(header + 80);
            unsigned char rec[FACET_BYTES];
            for (uint32_t i = 0; i < count && result == 1; ++i) {
                if (std::fread(rec, 1, sizeof rec, f) != sizeof rec) break;  // a short file ends the facets
                for (int c = 0; c < 12; ++c) {
                    const float v = load_float(rec + c * 4, big_endian);
                    // As in read_binary only vertex coordinates are flushed to 0, but a zero
                    // normal is passed on as it is, without being computed from the edges.
                    facet[c] = c >= 3 && std::fabs(v) < 1e-14f ? 0.0 : double(v);
                }
                if (turn) turn_facet(facet);
                const int32_t r = visit(context, facet);
                // The loop condition sees the changed result, so the scan stops before the next
                // record and the file is still closed below.
                if (r < 0) result = r;
                progress(FACET_BYTES);
                if (pump_per_facet) pump_messages_hook();
            }
        }
    }
    std::fclose(f);
    return result;
}
