// Reading the current work through the grid views, shared by the cutting tests.
#pragma once

#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

#include <cstdint>
#include <vector>


namespace cuttest {

struct CellData {
    std::vector<double> p;
    std::vector<uint8_t> a;
    std::vector<int32_t> v;
};

// The entries of one cell of view k.
inline CellData read_cell(int k, int64_t cell)
{
    const GridView& g = grid_views[k];
    CellData c;
    const int32_t n = g.counts[cell];
    c.p.resize(n > 0 ? n : 1);
    c.a.resize(n > 0 ? n : 1);
    c.v.resize(n > 0 ? n : 1);
    int32_t out = 0;
    work_load_cell(cell, g.inline_capacity, g.counts, g.positions, g.attributes, g.values, c.p.data(), c.a.data(),
                   c.v.data(), out);
    c.p.resize(out);
    c.a.resize(out);
    c.v.resize(out);
    return c;
}

// The line (i, j) of view k (i along the view's first cross axis).
inline CellData read_line(int k, int32_t i, int32_t j)
{
    return read_cell(k, i + static_cast<int64_t>(j) * grid_views[k].count_a);
}

// Material volume of one grid: every line weighted with its cell area (halved on border nodes).
inline double grid_volume(int k)
{
    const GridView& g = grid_views[k];
    double sum = 0.0;
    for (int32_t j = 0; j < g.count_b; ++j) {
        for (int32_t i = 0; i < g.count_a; ++i) {
            const CellData c = read_line(k, i, j);
            double len = 0.0;
            for (size_t e = 0; e + 1 < c.p.size(); e += 2) len += c.p[e + 1] - c.p[e];
            double area = g.pitch * g.pitch;
            if (i == 0 || i == g.last_a) area *= 0.5;
            if (j == 0 || j == g.last_b) area *= 0.5;
            sum += len * area;
        }
    }
    return sum;
}

}  // namespace cuttest
