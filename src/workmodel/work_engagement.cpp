#include "workmodel/work_engagement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "workmodel/geometry.h"
#include "workmodel/work_cut_trace_material.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Chords per quarter circle of a rounded meridian part (the chord lies within 0.12% of the radius).
constexpr int kArcChords = 16;
// Steps around the axis, and the longest piece of a meridian chord integrated as one.
constexpr int kTurnSteps = 48;

void add_point(EngagementMeridian& m, double r, double h)
{
    if (m.count >= ENGAGEMENT_MERIDIAN_MAX) return;
    if (m.count > 0 && m.r[m.count - 1] == r && m.h[m.count - 1] == h) return;
    m.r[m.count] = r;
    m.h[m.count] = h;
    ++m.count;
}

// A quarter arc of radius rc about (centre_r, centre_h) from straight below the centre to straight
// beside it (outward).
void add_corner(EngagementMeridian& m, double centre_r, double centre_h, double rc)
{
    for (int k = 0; k <= kArcChords; ++k) {
        const double t = 0.5 * kPi * static_cast<double>(k) / kArcChords;
        add_point(m, centre_r + rc * std::sin(t), centre_h - rc * std::cos(t));
    }
}

// One line of one grid: the grid's positions of its cell (count entries), or null.
struct Line {
    const double* p = nullptr;
    int32_t n = 0;
};

Line line_of(const int32_t* counts, const double* positions, int32_t capacity, int64_t cell)
{
    Line l;
    if (counts == nullptr || positions == nullptr) return l;
    const int32_t n = counts[cell];
    if (n <= 0) return l;
    l.n = n;
    l.p = n <= capacity ? positions + cell * capacity : work_heap_positions(positions, cell, capacity);
    return l;
}

// Whether s lies in the line's material, how far the nearest end is and where it lies.
bool judge(const Line& l, double s, double& distance, double& nearest)
{
    distance = HUGE_VAL;
    nearest = HUGE_VAL;
    bool inside = false;
    for (int32_t k = 0; k + 1 < l.n; k += 2) {
        const double lo = l.p[k], hi = l.p[k + 1];
        if (std::fabs(s - lo) < distance) distance = std::fabs(s - lo), nearest = lo;
        if (std::fabs(s - hi) < distance) distance = std::fabs(s - hi), nearest = hi;
        if (s >= lo && s <= hi) inside = true;
    }
    return inside;
}

// The point in the grids' frame (the work's placement undone).
void to_grid(const WorkModel& work, const double in[3], double out[3])
{
    if (work.transformed == 1) {
        double moved[3];
        geom_vec3_add(in, work.inverse_offset, moved);
        geom_mat3_apply(work.inverse_rotation, moved, out);
    } else {
        for (int k = 0; k < 3; ++k) out[k] = in[k];
    }
}

void direction_to_grid(const WorkModel& work, const double in[3], double out[3])
{
    if (work.transformed == 1) geom_mat3_apply(work.inverse_rotation, in, out);
    else
        for (int k = 0; k < 3; ++k) out[k] = in[k];
}

// The places of the tool just before the step (its tip at the step's start and half a pitch apart
// back along the way, over a pitch and a half): a line's end within them was cut by this tool now,
// and tells nothing of the material beside it that the tool has not reached.
constexpr int32_t kRecentPlaces = 4;

// Whether each line has an end the tool cut just now, as the lines are asked within one step (the
// tool's recent places do not change within it, and the points looked at ask the same lines over
// and over): an open-addressed table of the lines asked, emptied by a new stamp each step.
class CutNowMemo {
public:
    void begin()
    {
        if (keys_.empty()) grow(4096);
        if (++stamp_ == 0) {
            std::fill(stamps_.begin(), stamps_.end(), 0u);
            stamp_ = 1;
        }
        used_ = 0;
    }
    // The answer kept for the key, or -1; slot: where it is, or where it would go.
    int32_t find(uint64_t key, size_t& slot) const
    {
        const size_t mask = keys_.size() - 1;
        size_t h = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
        while (stamps_[h] == stamp_) {
            if (keys_[h] == key) {
                slot = h;
                return values_[h];
            }
            h = (h + 1) & mask;
        }
        slot = h;
        return -1;
    }
    void keep(uint64_t key, size_t slot, bool value)
    {
        keys_[slot] = key;
        stamps_[slot] = stamp_;
        values_[slot] = value ? 1 : 0;
        if (2 * ++used_ > keys_.size()) grow(2 * keys_.size());
    }

private:
    void grow(size_t size)
    {
        std::vector<uint64_t> keys(size);
        std::vector<uint32_t> stamps(size, 0u);
        std::vector<uint8_t> values(size);
        keys.swap(keys_);
        stamps.swap(stamps_);
        values.swap(values_);
        const uint32_t now = stamp_ == 0 ? 1 : stamp_;
        for (size_t k = 0; k < keys.size(); ++k) {
            if (stamps[k] != stamp_ || stamp_ == 0) continue;
            size_t slot = 0;
            find(keys[k], slot);
            keys_[slot] = keys[k];
            stamps_[slot] = now;
            values_[slot] = values[k];
        }
    }
    std::vector<uint64_t> keys_;
    std::vector<uint32_t> stamps_;
    std::vector<uint8_t> values_;
    uint32_t stamp_ = 0;
    size_t used_ = 0;
};

struct RecentSweep {
    const EngagementMeridian* m = nullptr;
    double tips[kRecentPlaces][3] = {};
    double axis[3] = {0, 0, 1};
    double tolerance = 1e-3;
    double widest = 0.0;
    CutNowMemo* memo = nullptr;
};

// The tool's radius at height h above its tip (the widest where the meridian runs across), or -1
// outside its heights.
double radius_at(const EngagementMeridian& m, double h)
{
    if (m.count < 2 || h < m.h[0] || h > m.h[m.count - 1]) return -1.0;
    double r = -1.0;
    for (int32_t k = 0; k + 1 < m.count; ++k) {
        const double h0 = m.h[k], h1 = m.h[k + 1];
        if (h < h0 || h > h1) continue;
        r = std::max(r, h1 > h0 ? m.r[k] + (h - h0) / (h1 - h0) * (m.r[k + 1] - m.r[k]) : std::max(m.r[k], m.r[k + 1]));
    }
    return r;
}

bool in_recent_sweep(const RecentSweep& s, const double b[3])
{
    const EngagementMeridian& m = *s.m;
    const double top = m.h[m.count - 1];
    for (const auto& t : s.tips) {
        const double d[3] = {b[0] - t[0], b[1] - t[1], b[2] - t[2]};
        const double h = d[0] * s.axis[0] + d[1] * s.axis[1] + d[2] * s.axis[2];
        if (h < -s.tolerance || h > top + s.tolerance) continue;
        const double across[3] = {d[0] - h * s.axis[0], d[1] - h * s.axis[1], d[2] - h * s.axis[2]};
        const double rho2 = across[0] * across[0] + across[1] * across[1] + across[2] * across[2];
        const double outer = s.widest + s.tolerance;
        if (rho2 > outer * outer) continue;
        const double rho = std::sqrt(rho2);
        // The tool grown by the tolerance: its radius a tolerance higher up (the widest nearby on a
        // rounded end), and a tolerance wider.
        const double r = radius_at(m, std::clamp(h + s.tolerance, 0.0, top));
        if (r >= 0.0 && rho <= r + s.tolerance) return true;
    }
    return false;
}

// One grid's lines: the cell arrays, the axes of its cross coordinates and of its lines.
struct GridLines {
    const int32_t* counts;
    const double* positions;
    int32_t capacity;
    int32_t axis_a, axis_b, axis_line;
    int32_t count_a, count_b;
};

GridLines grid_lines(const WorkModel& work, int32_t grid)
{
    if (grid == GRID_Z) return {work.z_counts, work.z_positions, work.capacity_z, 0, 1, 2, work.nx, work.ny};
    if (grid == GRID_Y) return {work.y_counts, work.y_positions, work.capacity_y, 2, 0, 1, work.nz, work.nx};
    return {work.x_counts, work.x_positions, work.capacity_x, 1, 2, 0, work.ny, work.nz};
}

// The box of the material the lines hold (see material_box_of).
struct MaterialBox {
    bool valid = false;
    double lo[3] = {0, 0, 0};
    double hi[3] = {0, 0, 0};
};

// The stock the lines were made in, for telling which lines lie outside it: the stock the work was
// made as, or where it is not known the box of the material its lines hold (none: every line is
// within). A line is outside when the stock grown by a hair does not hold the point of the line
// level with the point asked (a line on a face holds the face).
struct StockReach {
    const WorkStart* start = nullptr;
    const MaterialBox* bounds = nullptr;
    double slack = 0.0;
    bool partial = false;  // a line outside may hold material elsewhere along it (a cylinder)

    bool outside(const double q[3]) const
    {
        if (start != nullptr && start->kind == WORK_START_BOX) {
            for (int k = 0; k < 3; ++k)
                if (!(q[k] >= start->box[k] - slack && q[k] <= start->box[3 + k] + slack)) return true;
            return false;
        }
        if (start != nullptr && start->kind == WORK_START_CYLINDER) {
            const int a = start->axis, b = (a + 1) % 3, c = (a + 2) % 3;
            const double along = q[a] - start->centre[a];
            if (!(along >= -slack && along <= start->length + slack)) return true;
            const double db = q[b] - start->centre[b], dc = q[c] - start->centre[c];
            const double rho = std::sqrt(db * db + dc * dc);
            return !(rho <= start->outer + slack) || (start->inner > 0.0 && !(rho >= start->inner - slack));
        }
        if (bounds != nullptr && bounds->valid) {
            for (int k = 0; k < 3; ++k)
                if (!(q[k] >= bounds->lo[k] - slack && q[k] <= bounds->hi[k] + slack)) return true;
        }
        return false;
    }
};

struct Verdict {
    bool found = false;
    bool inside = false;
    double distance = HUGE_VAL;  // to the line's nearest end
    double offset = 0.0;         // of the line from the point
    double end[3] = {0, 0, 0};   // the nearest end (when distance is finite)
    double at[3] = {0, 0, 0};    // the line's cross coordinates (its own axis left as the point's)
};

// The verdict of the nearest line of the grid whose ends near the point were not cut by the tool
// just now and which lies within the stock (with a sweep; without, the nearest line). Lines up to
// two nodes away are looked at. A line outside the stock (the grid's plane of nodes past a face)
// holds nothing there because the stock never reached it, not because a cut took it: its air tells
// nothing of a point within the stock.
Verdict grid_verdict(const WorkModel& work, const GridLines& g, const double p[3], const RecentSweep* sweep,
                     const StockReach* stock = nullptr)
{
    Verdict v;
    const double pitch = work.pitch;
    const double fa = (p[g.axis_a] - work.origin[g.axis_a]) / pitch;
    const double fb = (p[g.axis_b] - work.origin[g.axis_b]) / pitch;
    if (!(fa > -2.5) || !(fb > -2.5) || !(fa < g.count_a + 1.5) || !(fb < g.count_b + 1.5)) return v;
    const int32_t ia = static_cast<int32_t>(std::floor(fa + 0.5)), ib = static_cast<int32_t>(std::floor(fb + 0.5));
    // Whether line (i, j) has an end the tool cut just now (kept for the step).
    auto cut_now = [&](int32_t i, int32_t j, const Line& l) {
        const uint64_t key =
            (static_cast<uint64_t>(i) + static_cast<uint64_t>(j) * static_cast<uint64_t>(g.count_a)) * 3u +
            static_cast<uint64_t>(g.axis_line);
        size_t slot = 0;
        const int32_t kept = sweep->memo != nullptr ? sweep->memo->find(key, slot) : -1;
        if (kept >= 0) return kept != 0;
        bool cut = false;
        for (int32_t k = 0; k < l.n && !cut; ++k) {
            double b[3];
            b[g.axis_a] = work.origin[g.axis_a] + i * pitch;
            b[g.axis_b] = work.origin[g.axis_b] + j * pitch;
            b[g.axis_line] = l.p[k];
            cut = in_recent_sweep(*sweep, b);
        }
        if (sweep->memo != nullptr) sweep->memo->keep(key, slot, cut);
        return cut;
    };
    // Whether line (i, j) lies outside the stock level with the point. A line outside a block or
    // outside the box of the material holds nothing anywhere along it (cuts only take material
    // away), so a line that holds any lies within; one past a cylinder's side may hold material
    // farther along.
    auto outside = [&](int32_t i, int32_t j, const Line& l) {
        if (stock == nullptr || (l.n > 0 && !stock->partial)) return false;
        double at[3];
        at[g.axis_a] = work.origin[g.axis_a] + i * pitch;
        at[g.axis_b] = work.origin[g.axis_b] + j * pitch;
        at[g.axis_line] = p[g.axis_line];
        return stock->outside(at);
    };
    // The verdict of line (i, j) at offset from the point.
    auto take = [&](int32_t i, int32_t j, const Line& l, double offset) {
        double d, nearest;
        v.inside = judge(l, p[g.axis_line], d, nearest);
        v.distance = d;
        v.end[g.axis_a] = work.origin[g.axis_a] + i * pitch;
        v.end[g.axis_b] = work.origin[g.axis_b] + j * pitch;
        v.end[g.axis_line] = nearest;
        v.at[g.axis_a] = v.end[g.axis_a];
        v.at[g.axis_b] = v.end[g.axis_b];
        v.at[g.axis_line] = p[g.axis_line];
        v.offset = offset;
        v.found = true;
    };
    // The nearest line, when no other is as near, speaks unless the tool cut it just now.
    if (sweep != nullptr && std::fabs(fa - ia) < 0.499 && std::fabs(fb - ib) < 0.499 && ia >= 0 && ib >= 0 &&
        ia < g.count_a && ib < g.count_b) {
        const Line l = line_of(g.counts, g.positions, g.capacity, ia + static_cast<int64_t>(ib) * g.count_a);
        if (!outside(ia, ib, l) && !cut_now(ia, ib, l)) {
            const double da = (static_cast<double>(ia) - fa) * pitch, db = (static_cast<double>(ib) - fb) * pitch;
            take(ia, ib, l, std::sqrt(da * da + db * db));
            return v;
        }
    }
    // The lines up to two nodes away, nearest first (without a sweep only the nearest).
    struct Near {
        int32_t i, j;
        double offset;
    } near[25];
    int32_t count = 0;
    const int reach = sweep != nullptr ? 2 : 0;
    for (int32_t j = ib - reach; j <= ib + reach; ++j)
        for (int32_t i = ia - reach; i <= ia + reach; ++i) {
            if (i < 0 || j < 0 || i >= g.count_a || j >= g.count_b) continue;
            const double da = (static_cast<double>(i) - fa) * pitch, db = (static_cast<double>(j) - fb) * pitch;
            near[count++] = {i, j, std::sqrt(da * da + db * db)};
        }
    std::sort(near, near + count, [](const Near& x, const Near& y) { return x.offset < y.offset; });
    for (int32_t n = 0; n < count; ++n) {
        const int32_t i = near[n].i, j = near[n].j;
        const Line l = line_of(g.counts, g.positions, g.capacity, i + static_cast<int64_t>(j) * g.count_a);
        if (sweep != nullptr && (outside(i, j, l) || cut_now(i, j, l))) continue;
        take(i, j, l, near[n].offset);
        break;
    }
    return v;
}

// The box of the material the lines hold: along each grid's axis the ends of its lines, across it
// the nodes of the lines that hold any (material no line reaches is not in it, as the lines do not
// tell of it either). It stands for the stock where the stock is not known (a loaded work). Cuts
// only take material away, so a box from before them still holds; it is worked out again when the
// lines may have changed otherwise (the work's line serial, another level).
MaterialBox material_box_of(const WorkModel& work)
{
    MaterialBox box;
    for (int k = 0; k < 3; ++k) box.lo[k] = HUGE_VAL, box.hi[k] = -HUGE_VAL;
    for (int32_t grid = 0; grid < 3; ++grid) {
        const GridLines g = grid_lines(work, grid);
        if (g.counts == nullptr || g.positions == nullptr) return MaterialBox{};
        for (int32_t j = 0; j < g.count_b; ++j)
            for (int32_t i = 0; i < g.count_a; ++i) {
                const int64_t cell = i + static_cast<int64_t>(j) * g.count_a;
                const int32_t n = g.counts[cell];
                if (n <= 0) continue;
                if (n > DEXEL_CELL_MAX) return MaterialBox{};
                const Line l = line_of(g.counts, g.positions, g.capacity, cell);
                const double first = l.p[0], last = l.p[n - 1];
                if (!std::isfinite(first) || !std::isfinite(last)) return MaterialBox{};
                box.lo[g.axis_line] = std::min(box.lo[g.axis_line], first);
                box.hi[g.axis_line] = std::max(box.hi[g.axis_line], last);
                const double a = work.origin[g.axis_a] + i * work.pitch, b = work.origin[g.axis_b] + j * work.pitch;
                box.lo[g.axis_a] = std::min(box.lo[g.axis_a], a);
                box.hi[g.axis_a] = std::max(box.hi[g.axis_a], a);
                box.lo[g.axis_b] = std::min(box.lo[g.axis_b], b);
                box.hi[g.axis_b] = std::max(box.hi[g.axis_b], b);
            }
    }
    box.valid = true;
    return box;
}

// The material box of the work, kept while its lines change only by cuts.
const MaterialBox& material_box(const WorkModel& work)
{
    struct Kept {
        uint64_t generation = 0, serial = 0;
        const int32_t* counts[3] = {nullptr, nullptr, nullptr};
        const double* positions[3] = {nullptr, nullptr, nullptr};
        int32_t lines[3] = {0, 0, 0};
        double pitch = 0.0, origin[3] = {0, 0, 0};
        MaterialBox box;
    };
    thread_local Kept kept;
    const int32_t* counts[3] = {work.x_counts, work.y_counts, work.z_counts};
    const double* positions[3] = {work.x_positions, work.y_positions, work.z_positions};
    const int32_t lines[3] = {work.nx, work.ny, work.nz};
    bool same = kept.generation == work.generation && kept.serial == work.line_serial && kept.pitch == work.pitch;
    for (int k = 0; k < 3 && same; ++k)
        same = kept.counts[k] == counts[k] && kept.positions[k] == positions[k] && kept.lines[k] == lines[k] &&
               kept.origin[k] == work.origin[k];
    if (!same) {
        kept.box = material_box_of(work);
        kept.generation = work.generation;
        kept.serial = work.line_serial;
        kept.pitch = work.pitch;
        for (int k = 0; k < 3; ++k) {
            kept.counts[k] = counts[k];
            kept.positions[k] = positions[k];
            kept.lines[k] = lines[k];
            kept.origin[k] = work.origin[k];
        }
    }
    return kept.box;
}

// Whether a point (grids' frame) lies in the material: the three nearest lines when they agree;
// otherwise, with the tool's recent places, each grid's nearest line within the stock that the
// tool has not just cut, and of those the one whose end lies farthest along it for its offset from
// the point.
// bounds: the box the material lies in where the stock is not known (null: none).
int32_t in_material_grid(const WorkModel& work, const double p[3], const RecentSweep* sweep = nullptr,
                         const MaterialBox* bounds = nullptr)
{
    if (work.nx == 0 || !(work.pitch > 0.0)) return 0;
    // The material is the stock the work was made as less what the cuts took: a point outside
    // the stock is air, whatever the lines near it say. The grid's planes of nodes reach past the
    // stock's far faces by up to a pitch, and a line there holds nothing: it finds no end of the
    // material between another grid's line and the point, which would carry that line's material
    // out past the face (a cut entering through the stock's side taken as already in it). Where
    // the stock is not known, the box of the material the lines hold stands for it.
    if (work_start_known(work)) {
        if (!work_start_holds(work.start, p)) return 0;
    } else if (bounds != nullptr && bounds->valid) {
        for (int k = 0; k < 3; ++k)
            if (!(p[k] >= bounds->lo[k] && p[k] <= bounds->hi[k])) return 0;
    }
    // Beyond the outermost plane of nodes across an axis only the lines that run along it reach:
    // the other grids' nearest lines lie on that plane and would carry its material outwards (a
    // cut entering through the stock's side taken as already in it). Their own verdict tells.
    const int32_t nodes[3] = {work.nx, work.ny, work.nz};
    for (int32_t grid = 0; grid < 3; ++grid) {
        const GridLines g = grid_lines(work, grid);
        const int32_t k = g.axis_line;
        const double lowest = work.origin[k], highest = work.origin[k] + (nodes[k] - 1) * work.pitch;
        if (p[k] < lowest || p[k] > highest) {
            const Verdict along = grid_verdict(work, g, p, nullptr);
            return along.found && along.inside ? 1 : 0;
        }
    }
    Verdict v[3];
    int32_t yes = 0, no = 0;
    for (int32_t grid = 0; grid < 3; ++grid) {
        v[grid] = grid_verdict(work, grid_lines(work, grid), p, nullptr);
        if (!v[grid].found) continue;
        if (v[grid].inside) ++yes;
        else ++no;
    }
    if (no == 0 && yes > 0) return 1;
    // Air by every line is air unless a line's nearest end was cut by the tool just now.
    bool cut_now = false;
    if (yes == 0 && sweep != nullptr)
        for (int32_t grid = 0; grid < 3 && !cut_now; ++grid)
            cut_now = v[grid].found && std::isfinite(v[grid].distance) && in_recent_sweep(*sweep, v[grid].end);
    if (yes == 0 && !cut_now) return 0;
    if (sweep != nullptr) {
        StockReach stock;
        if (work_start_known(work)) stock.start = &work.start;
        else stock.bounds = bounds;
        stock.partial = stock.start != nullptr && stock.start->kind == WORK_START_CYLINDER;
        stock.slack = 1e-6 * work.pitch;
        for (int32_t grid = 0; grid < 3; ++grid) v[grid] = grid_verdict(work, grid_lines(work, grid), p, sweep, &stock);
    }
    // A line speaks for the point when no other line finds an end of the material between them:
    // its offset from the point along another line's axis is less than that line's distance to
    // its nearest end. Of those, the nearest; when none does, the one whose end lies farthest.
    int32_t chosen = -1;
    bool chosen_speaks = false;
    for (int32_t grid = 0; grid < 3; ++grid) {
        if (!v[grid].found) continue;
        bool speaks = true;
        for (int32_t other = 0; other < 3 && speaks; ++other) {
            if (other == grid || !v[other].found) continue;
            const int32_t k = grid_lines(work, other).axis_line;
            if (std::fabs(v[grid].at[k] - p[k]) >= v[other].distance) speaks = false;
        }
        const bool better = chosen < 0 || (speaks && !chosen_speaks) ||
                            (speaks == chosen_speaks && (speaks ? v[grid].offset < v[chosen].offset
                                                                : v[grid].distance > v[chosen].distance));
        if (better) chosen = grid, chosen_speaks = speaks;
    }
    return chosen >= 0 && v[chosen].inside ? 1 : 0;
}

}  // namespace

EngagementMeridian work_engagement_meridian(const ToolEntry& tool)
{
    EngagementMeridian m;
    const double d = tool.diameter;
    if (!(d > 0.0) || !std::isfinite(d)) return m;
    const double r = 0.5 * d;
    double top = tool.length;
    if (!(top > 0.0) || !std::isfinite(top)) top = 3.0 * d;
    switch (tool.type) {
        case FLAT:
            add_point(m, 0.0, 0.0);
            add_point(m, r, 0.0);
            break;
        case BULL: {
            const double rc = tool.corner_radius;
            if (!(rc >= 0.0) || rc > r || !std::isfinite(rc)) return EngagementMeridian{};
            add_point(m, 0.0, 0.0);
            add_point(m, r - rc, 0.0);
            if (rc > 0.0) add_corner(m, r - rc, rc, rc);
            break;
        }
        case BALL:
            add_point(m, 0.0, 0.0);
            add_corner(m, 0.0, r, r);
            break;
        case DRILL: {
            // The point rises from the tip at the bottom angle, measured from the horizontal (31
            // for a 118 degree point), as the cut shapes it. A cutter record read as a drill
            // with a corner, a flat at the tip or a tapered side is not a plain cone: not followed.
            const double alpha = tool.bottom_angle;
            if (!(alpha > 0.0) || !(alpha < 90.0)) return EngagementMeridian{};
            if (tool.corner_radius != 0.0f || tool.bottom_angle_extra != 0.0f || tool.side_angle != 0.0f)
                return EngagementMeridian{};
            add_point(m, 0.0, 0.0);
            add_point(m, r, r * std::tan(alpha * kPi / 180.0));
            break;
        }
        default:
            return m;
    }
    if (m.count == 0 || !(top > m.h[m.count - 1])) return EngagementMeridian{};
    add_point(m, r, top);
    return m;
}

double work_engaged_section(const WorkModel& work, const EngagementMeridian& m, const double from[3],
                            const double to[3], const double axis_in[3])
{
    if (m.count < 2 || work.nx == 0) return -1.0;
    double tip[3], end[3], a[3];
    to_grid(work, from, tip);
    to_grid(work, to, end);
    direction_to_grid(work, axis_in, a);
    const double d[3] = {end[0] - tip[0], end[1] - tip[1], end[2] - tip[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double an = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    if (!(length > 1e-9) || !std::isfinite(length) || !(an > 0.0) || !std::isfinite(an)) return -1.0;
    for (double& c : a) c /= an;
    const double u[3] = {d[0] / length, d[1] / length, d[2] / length};
    // Two unit vectors across the axis.
    double e1[3];
    if (std::fabs(a[0]) < 0.9) {
        e1[0] = 0.0, e1[1] = -a[2], e1[2] = a[1];  // a x X
    } else {
        e1[0] = a[2], e1[1] = 0.0, e1[2] = -a[0];  // a x Y
    }
    const double e1n = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
    for (double& c : e1) c /= e1n;
    const double e2[3] = {a[1] * e1[2] - a[2] * e1[1], a[2] * e1[0] - a[0] * e1[2], a[0] * e1[1] - a[1] * e1[0]};
    const double ua = u[0] * a[0] + u[1] * a[1] + u[2] * a[2];
    double widest = 0.0;
    for (int32_t k = 0; k < m.count; ++k) widest = std::max(widest, m.r[k]);
    const double u1 = u[0] * e1[0] + u[1] * e1[1] + u[2] * e1[2];
    const double u2 = u[0] * e2[0] + u[1] * e2[1] + u[2] * e2[2];
    double cosines[kTurnSteps], sines[kTurnSteps];
    for (int j = 0; j < kTurnSteps; ++j) {
        const double t = 2.0 * kPi * (static_cast<double>(j) + 0.5) / kTurnSteps;
        cosines[j] = std::cos(t);
        sines[j] = std::sin(t);
    }
    const double dtheta = 2.0 * kPi / kTurnSteps;
    // Pieces of the meridian no longer than a turn step at the tool's widest.
    const double piece = std::max(1e-3, widest * dtheta);
    // The chords of a rounded part lie inside the tool by up to 0.12% of its radius, and the
    // tool's places between the recent ones stand out of them by a little more: a line's end within
    // this of a recent place was cut by the tool, and a point is looked at this much farther ahead.
    const double tolerance = 2e-3 + 0.005 * widest + 0.02 * work.pitch * work.pitch / std::max(widest, 1.0);
    const double ahead = 0.5 * length + tolerance;
    thread_local CutNowMemo memo;
    memo.begin();
    const MaterialBox* box = work_start_known(work) ? nullptr : &material_box(work);
    RecentSweep sweep;
    sweep.memo = &memo;
    sweep.tolerance = tolerance;
    sweep.widest = widest;
    sweep.m = &m;
    for (int c = 0; c < 3; ++c) sweep.axis[c] = a[c];
    for (int32_t k = 0; k < kRecentPlaces; ++k)
        for (int c = 0; c < 3; ++c) sweep.tips[k][c] = tip[c] - 0.5 * work.pitch * k * u[c];
    // The highest point of the tool that can meet the work: the grids' box seen along the axis.
    double reach = -HUGE_VAL;
    const double size[3] = {(work.nx - 1) * work.pitch, (work.ny - 1) * work.pitch, (work.nz - 1) * work.pitch};
    for (int corner = 0; corner < 8; ++corner) {
        double h = 0.0;
        for (int c = 0; c < 3; ++c) h += (work.origin[c] + ((corner >> c) & 1) * size[c] - tip[c]) * a[c];
        reach = std::max(reach, h);
    }
    reach += work.pitch + tolerance;
    double section = 0.0;
    // Along each chord of the meridian, at each turn: the material is looked at at the ends of
    // pieces no longer than a turn step, and where it changes within a piece its edge is found by
    // halving, so that a shallow cut is not taken by whole pieces.
    for (int32_t k = 0; k + 1 < m.count; ++k) {
        const double r0 = m.r[k], h0 = m.h[k];
        const double dr = m.r[k + 1] - r0, dh = m.h[k + 1] - h0;
        const double chord = std::sqrt(dr * dr + dh * dh);
        if (!(chord > 0.0) || h0 > reach) continue;
        // Past the work's reach nothing is met: the chord is looked at up to there.
        const double span = dh > 0.0 ? std::min(1.0, (reach - h0) / dh) : 1.0;
        const int pieces = std::max(1, static_cast<int>(std::ceil(span * chord / piece)));
        for (int j = 0; j < kTurnSteps; ++j) {
            // n dA = r (dh e_rho - dr a) dtheta df along the chord (f from 0 to 1).
            const double facing = dh * (u1 * cosines[j] + u2 * sines[j]) - dr * ua;
            if (!(facing > 0.0)) continue;
            auto material_at = [&](double f) {
                const double r = r0 + f * dr, h = h0 + f * dh;
                double q[3];
                for (int c = 0; c < 3; ++c)
                    q[c] = tip[c] + h * a[c] + r * (cosines[j] * e1[c] + sines[j] * e2[c]) + ahead * u[c];
                return in_material_grid(work, q, &sweep, box) != 0;
            };
            auto swept = [&](double fa, double fb) {  // the integral of r df over [fa, fb]
                return (fb - fa) * (r0 + dr * 0.5 * (fa + fb));
            };
            double in_material = 0.0;
            bool before = material_at(0.0);
            for (int s = 0; s < pieces; ++s) {
                const double f0 = span * s / pieces, f1 = span * (s + 1) / pieces;
                const bool after = material_at(f1);
                if (before == after) {
                    if (before) in_material += swept(f0, f1);
                } else {
                    double lo = f0, hi = f1;
                    for (int halving = 0; halving < 6; ++halving) {
                        const double mid = 0.5 * (lo + hi);
                        if (material_at(mid) == before) lo = mid;
                        else hi = mid;
                    }
                    const double edge = 0.5 * (lo + hi);
                    in_material += before ? swept(f0, edge) : swept(edge, f1);
                }
                before = after;
            }
            section += facing * dtheta * in_material;
        }
    }
    return std::isfinite(section) ? section : -1.0;
}
