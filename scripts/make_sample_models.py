#!/usr/bin/env python3
"""Writes the small STL part models of the sample machine files (samples/models/).

Every model is built from boxes and cylinders so that it stays small (tens to a few hundred
triangles). Run from the repository root: python3 scripts/make_sample_models.py
"""
import math
import os
import struct

OUT = os.path.join(os.path.dirname(__file__), "..", "samples", "models")


def box(x0, y0, z0, x1, y1, z1):
    """Twelve outward-facing triangles of an axis-parallel box."""
    p = [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0),
         (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]
    quads = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (2, 3, 7, 6), (1, 2, 6, 5), (3, 0, 4, 7)]
    tris = []
    for a, b, c, d in quads:
        tris.append((p[a], p[b], p[c]))
        tris.append((p[a], p[c], p[d]))
    return tris


def cylinder(cx, cy, z0, z1, r, segments):
    """A closed cylinder about the Z direction: 4 triangles per segment."""
    tris = []
    for i in range(segments):
        a0 = 2 * math.pi * i / segments
        a1 = 2 * math.pi * (i + 1) / segments
        p0 = (cx + r * math.cos(a0), cy + r * math.sin(a0))
        p1 = (cx + r * math.cos(a1), cy + r * math.sin(a1))
        tris.append(((cx, cy, z0), (p1[0], p1[1], z0), (p0[0], p0[1], z0)))
        tris.append(((cx, cy, z1), (p0[0], p0[1], z1), (p1[0], p1[1], z1)))
        tris.append(((p0[0], p0[1], z0), (p1[0], p1[1], z0), (p1[0], p1[1], z1)))
        tris.append(((p0[0], p0[1], z0), (p1[0], p1[1], z1), (p0[0], p0[1], z1)))
    return tris


def normal(t):
    a, b, c = t
    u = [b[i] - a[i] for i in range(3)]
    v = [c[i] - a[i] for i in range(3)]
    n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
    length = math.sqrt(sum(x * x for x in n)) or 1.0
    return [x / length for x in n]


def write_text(name, tris):
    with open(os.path.join(OUT, name), "w", newline="\n") as f:
        f.write("solid %s\n" % name[:-4])
        for t in tris:
            f.write("  facet normal %g %g %g\n    outer loop\n" % tuple(normal(t)))
            for v in t:
                f.write("      vertex %.4f %.4f %.4f\n" % v)
            f.write("    endloop\n  endfacet\n")
        f.write("endsolid %s\n" % name[:-4])


def write_binary(name, tris):
    with open(os.path.join(OUT, name), "wb") as f:
        header = ("zorvek sample model " + name).encode("ascii")
        f.write(header.ljust(80, b" "))
        f.write(struct.pack("<I", len(tris)))
        for t in tris:
            f.write(struct.pack("<3f", *normal(t)))
            for v in t:
                f.write(struct.pack("<3f", *v))
            f.write(b"\0\0")


def main():
    os.makedirs(OUT, exist_ok=True)
    # Machine table, top face at Z 0 (text STL).
    write_text("table.stl", box(-400, -250, -60, 400, 250, 0))
    # Vice: base and two jaws along X, the work sits between the jaws (text STL).
    write_text("vice.stl", box(-80, -40, 0, 80, 40, 30) + box(-80, -40, 30, -50, 40, 70)
               + box(50, -40, 30, 80, 40, 70))
    # Spindle head: nose cylinder below a housing box (binary STL).
    write_binary("head.stl", cylinder(0, 0, 0, 120, 60, 24) + box(-100, -100, 120, 100, 150, 400))
    # Swivel head of a head machine (B): fork box around the spindle (binary STL).
    write_binary("head1.stl", cylinder(0, 0, 40, 160, 70, 24) + box(-90, -110, 160, 90, 110, 260))
    # Rotating head housing (C) above the swivel head (binary STL).
    write_binary("head2.stl", cylinder(0, 0, 260, 420, 110, 32))
    # Trunnion cradle of a table machine (A about X): floor and two side walls (binary STL).
    write_binary("trunnion.stl", box(-250, -150, -80, 250, 150, -40) + box(-300, -150, -80, -250, 150, 120)
                 + box(250, -150, -80, 300, 150, 120))
    # Round rotary table (C) on the trunnion floor (binary STL).
    write_binary("rotary_table.stl", cylinder(0, 0, -40, 0, 150, 32))
    # Fixture used as a basic model: two clamp blocks left and right of the table centre (text STL).
    write_text("fixture.stl", box(-120, -60, 0, -60, 60, 50) + box(60, -60, 0, 120, 60, 50))


if __name__ == "__main__":
    main()
