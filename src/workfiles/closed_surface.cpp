// Closed surface of a work for export: node states from the three grids, one vertex per lattice
// edge between a solid and an empty node, loops per cell, fans wound outward.
#include "workfiles/closed_surface.h"

#include <cstring>

#include "workmodel/work_model.h"
#include "workfiles/stl_export.h"

namespace {

// Corner c of a cell is node (i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1)).
// The twelve cell edges as (lower corner, upper corner); edges 0-3 run along X, 4-7 along Y, 8-11
// along Z.
constexpr int32_t EDGE_CORNERS[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                         {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// The corners of each cell face, counter-clockwise seen from outside the cell.
constexpr int32_t FACE_CORNERS[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};

struct EdgeTable {
  int32_t of[8][8];
  constexpr EdgeTable() : of()
  {
    for (auto& row : of)
      for (int32_t& e : row) e = -1;
    for (int32_t e = 0; e < 12; ++e) {
      of[EDGE_CORNERS[e][0]][EDGE_CORNERS[e][1]] = e;
      of[EDGE_CORNERS[e][1]][EDGE_CORNERS[e][0]] = e;
    }
  }
};
constexpr EdgeTable EDGES;

// Whether coordinate c lies in one of the closed segments of a dexel line.
bool line_holds(const double* p, int32_t n, double c)
{
  for (int32_t m = 0; m + 1 < n; m += 2) {
    if (c < p[m]) return false;
    if (c <= p[m + 1]) return true;
  }
  return false;
}

// Marks off (0) the nodes of a row of coordinates that a dexel line does not hold.
void and_line_row(const double* p, int32_t n, const double* coords, int32_t count, uint8_t* row, int64_t stride)
{
  int32_t m = 0;
  for (int32_t a = 0; a < count; ++a) {
    const double c = coords[a];
    while (m + 1 < n && p[m + 1] < c) m += 2;
    const bool held = m + 1 < n && p[m] <= c;
    if (!held) row[a * stride] = 0;
  }
}

// The point where the solid of a dexel line meets the edge [lo, hi] whose lower node is solid
// (solid_at_lo) or whose upper node is: the end of the segment that leaves (or enters) the edge,
// kept within the edge; the empty node when the line has no such end there.
double edge_crossing(const double* p, int32_t n, double lo, double hi, bool solid_at_lo)
{
  if (solid_at_lo) {
    for (int32_t m = 1; m < n; m += 2)
      if (p[m] >= lo) return p[m] <= hi ? p[m] : hi;
    return hi;
  }
  for (int32_t m = n - 2; m >= 0; m -= 2)
    if (p[m] <= hi) return p[m] >= lo ? p[m] : lo;
  return lo;
}

struct Surface {
  const WorkModel* work;
  ExportTriangulation* out;
  bool placed;
};

bool same(const double a[3], const double b[3]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Three distinct points on one line: a facet without area that the neighbouring facets do not
// make up for.
bool flat_triangle(const double a[3], const double b[3], const double c[3])
{
  if (same(a, b) || same(b, c) || same(a, c)) return false;
  const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  return e1[1] * e2[2] - e1[2] * e2[1] == 0.0 && e1[2] * e2[0] - e1[0] * e2[2] == 0.0 &&
         e1[0] * e2[1] - e1[1] * e2[0] == 0.0;
}

void emit(Surface& s, const double a[3], const double b[3], const double c[3])
{
  ExportTriangulation& t = *s.out;
  if (t.error < 0) return;
  const int32_t r = t.sink->triangle(t.sink->context, *t.facet_count, a, b, c);
  if (r < 0) t.error = r;
}

// One loop of a cell, wound outward: a fan from the first vertex from which no fan triangle lies
// flat on a line, else a fan around the loop's centre.
void emit_loop(Surface& s, double (*v)[3], int32_t n)
{
  if (s.placed)
    for (int32_t m = 0; m < n; ++m) view_export_transform_point(s.out->placement, v[m]);
  for (int32_t start = 0; start < n; ++start) {
    bool flat = false;
    for (int32_t m = 1; m + 1 < n && !flat; ++m)
      flat = flat_triangle(v[start], v[(start + m) % n], v[(start + m + 1) % n]);
    if (flat) continue;
    for (int32_t m = 1; m + 1 < n; ++m) emit(s, v[start], v[(start + m) % n], v[(start + m + 1) % n]);
    return;
  }
  double centre[3] = {0, 0, 0};
  for (int32_t m = 0; m < n; ++m)
    for (int32_t k = 0; k < 3; ++k) centre[k] += v[m][k] / n;
  for (int32_t m = 0; m < n; ++m) emit(s, centre, v[m], v[(m + 1) % n]);
}

// Fills the node states of layer k (0 <= k < nz): 1 where the X, Y and Z lines through the node all
// hold it.
void fill_layer(const WorkModel& w, int32_t k, uint8_t* layer)
{
  const int32_t nx = w.nx, ny = w.ny, nz = w.nz;
  const double zk = w.coords_z[k];
  for (int32_t j = 0; j < ny; ++j)
    for (int32_t i = 0; i < nx; ++i) {
      const int64_t cell = i + static_cast<int64_t>(j) * nx;
      const int32_t n = w.z_counts[cell];
      layer[cell] = n > 0 && line_holds(work_cell_positions(w.z_positions, w.z_counts, cell, w.capacity_z), n, zk);
    }
  for (int32_t j = 0; j < ny; ++j) {
    const int64_t cell = j + static_cast<int64_t>(k) * ny;
    const int32_t n = w.x_counts[cell];
    const double* p = n > 0 ? work_cell_positions(w.x_positions, w.x_counts, cell, w.capacity_x) : nullptr;
    and_line_row(p, n, w.coords_x, nx, layer + static_cast<int64_t>(j) * nx, 1);
  }
  for (int32_t i = 0; i < nx; ++i) {
    const int64_t cell = k + static_cast<int64_t>(i) * nz;
    const int32_t n = w.y_counts[cell];
    const double* p = n > 0 ? work_cell_positions(w.y_positions, w.y_counts, cell, w.capacity_y) : nullptr;
    and_line_row(p, n, w.coords_y, ny, layer + i, nx);
  }
}

// The cells of the layer between node layers k and k + 1 (k from -1 to nz - 1; layers outside the
// grid are null and read as empty).
void contour_layer(Surface& s, int32_t k, const uint8_t* lower, const uint8_t* upper)
{
  const WorkModel& w = *s.work;
  const int32_t nx = w.nx, ny = w.ny;
  const uint8_t* layers[2] = {lower, upper};
  auto solid = [&](int32_t i, int32_t j, int32_t dk) -> bool {
    const uint8_t* l = layers[dk];
    if (l == nullptr || i < 0 || j < 0 || i >= nx || j >= ny) return false;
    return l[i + static_cast<int64_t>(j) * nx] != 0;
  };
  for (int32_t j = -1; j < ny; ++j)
    for (int32_t i = -1; i < nx; ++i) {
      bool in[8];
      int32_t count = 0;
      for (int32_t c = 0; c < 8; ++c) {
        in[c] = solid(i + (c & 1), j + ((c >> 1) & 1), (c >> 2) & 1);
        count += in[c];
      }
      if (count == 0 || count == 8) continue;

      // One vertex per edge whose corners differ.
      double pos[12][3];
      for (int32_t e = 0; e < 12; ++e) {
        const int32_t a = EDGE_CORNERS[e][0], b = EDGE_CORNERS[e][1];
        if (in[a] == in[b]) continue;
        const int32_t ia[3] = {i + (a & 1), j + ((a >> 1) & 1), k + ((a >> 2) & 1)};
        const int32_t solid_corner[3] = {in[a] ? ia[0] : i + (b & 1), in[a] ? ia[1] : j + ((b >> 1) & 1),
                                         in[a] ? ia[2] : k + ((b >> 2) & 1)};
        pos[e][0] = w.coords_x[solid_corner[0]];
        pos[e][1] = w.coords_y[solid_corner[1]];
        pos[e][2] = w.coords_z[solid_corner[2]];
        const int32_t axis = e >> 2;
        const int32_t n_axis[3] = {nx, ny, w.nz};
        if (ia[axis] < 0 || ia[axis] + 1 >= n_axis[axis]) continue;  // the edge leaves the grid
        int64_t line;
        const int32_t* counts;
        const double* positions;
        int32_t capacity;
        const double* coords;
        if (axis == 0) {
          line = ia[1] + static_cast<int64_t>(ia[2]) * ny;
          counts = w.x_counts, positions = w.x_positions, capacity = w.capacity_x, coords = w.coords_x;
        } else if (axis == 1) {
          line = ia[2] + static_cast<int64_t>(ia[0]) * w.nz;
          counts = w.y_counts, positions = w.y_positions, capacity = w.capacity_y, coords = w.coords_y;
        } else {
          line = ia[0] + static_cast<int64_t>(ia[1]) * nx;
          counts = w.z_counts, positions = w.z_positions, capacity = w.capacity_z, coords = w.coords_z;
        }
        const int32_t n = counts[line];
        const double* p = n > 0 ? work_cell_positions(positions, counts, line, capacity) : nullptr;
        pos[e][axis] = edge_crossing(p, n, coords[ia[axis]], coords[ia[axis] + 1], in[a]);
      }

      // Per face, each run of solid corners joins the vertex where the walk enters it to the one
      // where it leaves it.
      int32_t next[12];
      for (int32_t& x : next) x = -1;
      for (const auto& q : FACE_CORNERS) {
        for (int32_t m = 0; m < 4; ++m) {
          if (!in[q[m]] || in[q[(m + 1) & 3]]) continue;  // not where the walk leaves solid
          const int32_t exit = EDGES.of[q[m]][q[(m + 1) & 3]];
          int32_t r = m;
          while (in[q[(r + 3) & 3]]) r = (r + 3) & 3;
          next[EDGES.of[q[(r + 3) & 3]][q[r]]] = exit;
        }
      }
      bool used[12] = {};
      for (int32_t e = 0; e < 12; ++e) {
        if (next[e] < 0 || used[e]) continue;
        double loop[12][3];
        int32_t n = 0;
        for (int32_t v = e; v >= 0 && !used[v] && n < 12; v = next[v]) {
          used[v] = true;
          std::memcpy(loop[n++], pos[v], sizeof loop[0]);
        }
        if (n >= 3) emit_loop(s, loop, n);
      }
    }
}

}  // namespace

void view_export_closed_surface(const WorkModel& work, uint8_t* const layers[2], ExportTriangulation& export_state)
{
  Surface s{&work, &export_state,
            export_state.placement.rotated != 0 || export_state.placement.translated != 0};
  uint8_t* lower = nullptr;
  uint8_t* upper = layers[0];
  uint8_t* spare = layers[1];
  for (int32_t k = -1; k < work.nz && export_state.error == 0; ++k) {
    if (k + 1 < work.nz)
      fill_layer(work, k + 1, upper);
    else
      upper = nullptr;
    contour_layer(s, k, lower, upper);
    uint8_t* done = lower;
    lower = upper;
    upper = done != nullptr ? done : spare;
  }
}
