// Triangle meshes written by the STL import tests: a box, a UV sphere, a dome (a hemisphere on its
// base disk) and a wedge, all closed and wound outwards, written as text or binary STL with the
// outward unit normal of every facet.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using Tri = std::array<double, 9>;
using Mesh = std::vector<Tri>;
using P3 = std::array<double, 3>;

inline Tri tri(const P3& a, const P3& b, const P3& c) { return {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]}; }

inline P3 facet_normal(const Tri& t)
{
    const double e1[3] = {t[3] - t[0], t[4] - t[1], t[5] - t[2]};
    const double e2[3] = {t[6] - t[0], t[7] - t[1], t[8] - t[2]};
    P3 n = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0)
        for (double& x : n) x /= len;
    return n;
}

// A quad a b c d (counter-clockwise seen from outside) as two triangles.
inline void quad(Mesh& m, const P3& a, const P3& b, const P3& c, const P3& d)
{
    m.push_back(tri(a, b, c));
    m.push_back(tri(a, c, d));
}

// Hexahedron from its 8 corners: bottom 0-3 counter-clockwise seen from above, top 4-7 above them.
inline Mesh hexahedron(const std::array<P3, 8>& p)
{
    Mesh m;
    quad(m, p[0], p[3], p[2], p[1]);  // bottom, seen from below
    quad(m, p[4], p[5], p[6], p[7]);  // top
    quad(m, p[0], p[1], p[5], p[4]);
    quad(m, p[1], p[2], p[6], p[5]);
    quad(m, p[2], p[3], p[7], p[6]);
    quad(m, p[3], p[0], p[4], p[7]);
    return m;
}

inline Mesh box_mesh(const P3& lo, const P3& hi)
{
    return hexahedron({P3{lo[0], lo[1], lo[2]}, P3{hi[0], lo[1], lo[2]}, P3{hi[0], hi[1], lo[2]}, P3{lo[0], hi[1], lo[2]},
                       P3{lo[0], lo[1], hi[2]}, P3{hi[0], lo[1], hi[2]}, P3{hi[0], hi[1], hi[2]}, P3{lo[0], hi[1], hi[2]}});
}

// Sphere (or, with dome, the upper hemisphere closed by its base disk) around c.
inline Mesh sphere_mesh(const P3& c, double r, int slices, int stacks, bool dome = false)
{
    auto at = [&](int i, int j) {
        if (dome && j == stacks) {
            const double phi = 2 * M_PI * (i % slices) / slices;
            return P3{c[0] + r * std::cos(phi), c[1] + r * std::sin(phi), c[2]};
        }
        const double theta = (dome ? 0.5 : 1.0) * M_PI * j / stacks;  // from the north pole
        const double phi = 2 * M_PI * (i % slices) / slices;
        return P3{c[0] + r * std::sin(theta) * std::cos(phi), c[1] + r * std::sin(theta) * std::sin(phi),
                  c[2] + r * std::cos(theta)};
    };
    const P3 north = {c[0], c[1], c[2] + r}, south = {c[0], c[1], c[2] - r};
    Mesh m;
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            const P3 a = at(i, j), b = at(i + 1, j), d = at(i, j + 1), e = at(i + 1, j + 1);
            if (j == 0) m.push_back(tri(north, d, e));
            else if (!dome && j == stacks - 1) m.push_back(tri(a, south, b));
            else quad(m, a, d, e, b);
        }
    if (dome)
        for (int i = 0; i < slices; ++i) m.push_back(tri(P3{c[0], c[1], c[2]}, at(i + 1, stacks), at(i, stacks)));
    return m;
}

inline std::string text_stl(const Mesh& m)
{
    std::string s = "solid test\n";
    char line[200];
    for (const Tri& t : m) {
        const P3 n = facet_normal(t);
        std::snprintf(line, sizeof line, "  facet normal %.17g %.17g %.17g\n    outer loop\n", n[0], n[1], n[2]);
        s += line;
        for (int k = 0; k < 3; ++k) {
            std::snprintf(line, sizeof line, "      vertex %.17g %.17g %.17g\n", t[3 * k], t[3 * k + 1], t[3 * k + 2]);
            s += line;
        }
        s += "    endloop\n  endfacet\n";
    }
    return s + "endsolid test\n";
}

inline std::string binary_stl(const Mesh& m)
{
    std::string s(80, ' ');
    auto put = [&](auto v) {
        char b[sizeof v];
        std::memcpy(b, &v, sizeof v);
        s.append(b, sizeof b);
    };
    put(uint32_t(m.size()));
    for (const Tri& t : m) {
        const P3 n = facet_normal(t);
        for (double x : n) put(float(x));
        for (double x : t) put(float(x));
        put(uint16_t(0));
    }
    return s;
}
