/*
 * Reads STL files into triangle arrays and prepares those arrays for use from the top down.
 * stl_detect_kind tells text from little-endian binary, and that kind steers parse, which loads
 * and decodes the whole file again on every call, for counting as well as for reading. The caller
 * supplies the arrays, so it counts first, then reads, then builds the bounds, and only then
 * sorts, because the sort takes its heights from the bounds. Nothing is kept between calls.
 */
#include "workfiles/stub_machinefile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numeric>
#include <sstream>
#include <vector>

#include "platform/platform.h"

static bool read_all(const std::string& path, std::string& data) {
    return plat_read_file(plat_resolve_path(path), data) == 1;
}

// The length test comes before the word test because the 80-byte header of a binary file may
// itself begin with "solid". Unreadable and empty files give STL_KIND_NONE.
StlKind stl_detect_kind(const std::string& path) {
    std::string d;
    if (!read_all(path, d) || d.empty()) return STL_KIND_NONE;
    if (d.size() >= 84) {
        uint32_t n;
        std::memcpy(&n, d.data() + 80, 4);
        // Header, count and 50 bytes per facet must add up exactly: 12 facets need 84 + 600 = 684
        // bytes. The 64-bit product keeps a huge count from wrapping.
        if (84 + uint64_t(n) * 50 == d.size()) return STL_KIND_BINARY_LE;
    }
    if (d.compare(0, 5, "solid") == 0) return STL_KIND_TEXT;
    return STL_KIND_NONE;
}

static std::vector<StlTriangle> parse(StlKind kind, const std::string& path) {
    std::vector<StlTriangle> out;
    std::string d;
    if (kind == STL_KIND_NONE || !read_all(path, d)) return out;
    if (kind == STL_KIND_BINARY_LE) {
        uint32_t n;
        std::memcpy(&n, d.data() + 80, 4);
        for (uint32_t i = 0; i < n; ++i) {
            StlTriangle t{};
            float f[12];
            // Only 48 of a facet's 50 bytes are floats; copying them avoids unaligned reads.
            std::memcpy(f, d.data() + 84 + size_t(i) * 50, 48);
            for (int k = 0; k < 3; ++k) t.normal[k] = f[k];
            for (int v = 0; v < 3; ++v)
                for (int k = 0; k < 3; ++k) t.vertex[v][k] = f[3 + v * 3 + k];
            out.push_back(t);
        }
        return out;
    }
    std::istringstream in(d);
    std::string w;
    StlTriangle t{};
    int v = 0;
    while (in >> w) {
        if (w == "normal") {
            in >> t.normal[0] >> t.normal[1] >> t.normal[2];
            // Each normal restarts the vertex index, so vertices land in slots 0 to 2 of the facet
            // being filled, which is stored only at its endfacet.
            v = 0;
        } else if (w == "vertex" && v < 3) {
            in >> t.vertex[v][0] >> t.vertex[v][1] >> t.vertex[v][2];
            ++v;
        } else if (w == "endfacet") {
            out.push_back(t);
            t = StlTriangle{};
        }
    }
    return out;
}

int32_t stl_count_facets(StlKind kind, const std::string& path) {
    return static_cast<int32_t>(parse(kind, path).size());
}

int32_t stl_read_triangles(StlKind kind, int32_t count, const std::string& path, const double offset[3],
                           double min_corner[3], double max_corner[3], StlTriangle* triangles) {
    std::vector<StlTriangle> all = parse(kind, path);
    int32_t n = std::min<int32_t>(count, static_cast<int32_t>(all.size()));
    for (int k = 0; k < 3; ++k) {
        // Inverted start values let the first vertex set both corners; without triangles they stay
        // as they are.
        min_corner[k] = 1e11;
        max_corner[k] = -1e11;
    }
    for (int32_t i = 0; i < n; ++i) {
        triangles[i] = all[i];
        for (int v = 0; v < 3; ++v)
            for (int k = 0; k < 3; ++k) {
                triangles[i].vertex[v][k] += offset[k];
                min_corner[k] = std::min(min_corner[k], triangles[i].vertex[v][k]);
                max_corner[k] = std::max(max_corner[k], triangles[i].vertex[v][k]);
            }
    }
    return n;
}

void stl_build_triangle_bounds(int32_t count, const StlTriangle* triangles, TriangleBounds* bounds) {
    for (int32_t i = 0; i < count; ++i) {
        TriangleBounds& b = bounds[i];
        b = TriangleBounds{};
        b.axis_class = 3;
        for (int k = 0; k < 3; ++k) {
            b.min_corner[k] = std::min({triangles[i].vertex[0][k], triangles[i].vertex[1][k], triangles[i].vertex[2][k]});
            b.max_corner[k] = std::max({triangles[i].vertex[0][k], triangles[i].vertex[1][k], triangles[i].vertex[2][k]});
        }
    }
}

void stl_sort_triangles_by_top(int32_t count, StlTriangle* triangles, TriangleBounds* bounds) {
    std::vector<int32_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    // Sorting indices lets one order be applied to both arrays, so bounds[i] still belongs to
    // triangles[i]; equal tops keep their previous order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return bounds[a].max_corner[2] > bounds[b].max_corner[2]; });
    std::vector<StlTriangle> t(triangles, triangles + count);
    std::vector<TriangleBounds> bb(bounds, bounds + count);
    for (int32_t i = 0; i < count; ++i) {
        triangles[i] = t[order[i]];
        bounds[i] = bb[order[i]];
    }
}
