// Building the bounding-box tree of a part mesh (see part_mesh_tree.h): split by the surface area
// heuristic (or at the median) down to leaves of at most PART_TREE_LEAF_MAX triangles.
#include "definitions/part_mesh_tree.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// A triangle while the tree is built: its centre, the box of its vertices and its index.
struct Item {
    double centre[3];
    double lo[3];
    double hi[3];
    int32_t index;
};

constexpr int BINS = 16;
constexpr int32_t SPLIT_BY_AREA_LEVELS = 24;

// Bin of a centre along an axis whose centres span [origin, origin + extent].
int bin_of(double c, double origin, double extent)
{
    const double f = (c - origin) / extent * BINS;
    if (!(f >= 1.0)) return 0;
    return f >= BINS - 1 ? BINS - 1 : static_cast<int>(f);
}

// Triangles of a bin (or of a run of bins) and the box of their vertices.
struct Bin {
    int32_t count = 0;
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};

    void add(const Bin& o)
    {
        count += o.count;
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], o.lo[k]);
            hi[k] = std::max(hi[k], o.hi[k]);
        }
    }
    double area() const
    {
        const double a = hi[0] - lo[0], b = hi[1] - lo[1], c = hi[2] - lo[2];
        return a * b + b * c + c * a;
    }
};

struct Builder {
    std::vector<Item>& items;
    PartTree& tree;

    void box_of(int32_t first, int32_t end, PartTreeNode& node) const
    {
        for (int k = 0; k < 3; ++k) {
            node.lo[k] = HUGE_VAL;
            node.hi[k] = -HUGE_VAL;
        }
        int32_t lowest = items[first].index;
        for (int32_t i = first; i < end; ++i) {
            for (int k = 0; k < 3; ++k) {
                node.lo[k] = std::min(node.lo[k], items[i].lo[k]);
                node.hi[k] = std::max(node.hi[k], items[i].hi[k]);
            }
            lowest = std::min(lowest, items[i].index);
        }
        node.lowest = lowest;
    }

    // Where items first .. end - 1 divide into the two children (their order rearranged): by the
    // surface area heuristic over binned centres, so that a part's separate pieces (a nose under
    // a body) fall into separate boxes; at the median of the centres along their longest side
    // where the bins tell nothing, and at every node SPLIT_BY_AREA_LEVELS or more levels deep,
    // which keeps the depth under SPLIT_BY_AREA_LEVELS plus log2 of the count.
    int32_t split(int32_t first, int32_t end, int32_t level)
    {
        double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (int32_t i = first; i < end; ++i)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], items[i].centre[k]);
                hi[k] = std::max(hi[k], items[i].centre[k]);
            }
        if (level < SPLIT_BY_AREA_LEVELS) {
            int best_axis = -1, best_bin = 0;
            double best_cost = HUGE_VAL;
            for (int axis = 0; axis < 3; ++axis) {
                const double extent = hi[axis] - lo[axis];
                if (!(extent > 0.0) || !std::isfinite(extent)) continue;
                Bin bins[BINS];
                for (int32_t i = first; i < end; ++i) {
                    Bin& b = bins[bin_of(items[i].centre[axis], lo[axis], extent)];
                    ++b.count;
                    for (int k = 0; k < 3; ++k) {
                        b.lo[k] = std::min(b.lo[k], items[i].lo[k]);
                        b.hi[k] = std::max(b.hi[k], items[i].hi[k]);
                    }
                }
                // Area times count of the bins' prefixes from the right, then the sweep from the left.
                double right_cost[BINS];
                Bin right;
                for (int b = BINS - 1; b > 0; --b) {
                    right.add(bins[b]);
                    right_cost[b] = right.count > 0 ? right.area() * right.count : 0.0;
                }
                Bin left;
                for (int b = 0; b + 1 < BINS; ++b) {
                    left.add(bins[b]);
                    if (left.count == 0 || left.count == end - first) continue;
                    const double cost = left.area() * left.count + right_cost[b + 1];
                    if (cost < best_cost) {
                        best_cost = cost;
                        best_axis = axis;
                        best_bin = b;
                    }
                }
            }
            if (best_axis >= 0 && std::isfinite(best_cost)) {
                const double origin = lo[best_axis], extent = hi[best_axis] - lo[best_axis];
                const auto cut = std::partition(items.begin() + first, items.begin() + end, [&](const Item& it) {
                    return bin_of(it.centre[best_axis], origin, extent) <= best_bin;
                });
                const int32_t middle = static_cast<int32_t>(cut - items.begin());
                if (middle > first && middle < end) return middle;
            }
        }
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (hi[k] - lo[k] > hi[axis] - lo[axis]) axis = k;
        const int32_t middle = first + (end - first) / 2;
        std::nth_element(items.begin() + first, items.begin() + middle, items.begin() + end,
                         [axis](const Item& a, const Item& b) {
                             return a.centre[axis] < b.centre[axis] ||
                                    (a.centre[axis] == b.centre[axis] && a.index < b.index);
                         });
        return middle;
    }

    // Fills node at for items first .. end - 1 (the node itself already exists).
    void build(int32_t at, int32_t first, int32_t end, int32_t level)
    {
        tree.depth = std::max(tree.depth, level);
        PartTreeNode node{};
        box_of(first, end, node);
        if (end - first <= PART_TREE_LEAF_MAX) {
            std::sort(items.begin() + first, items.begin() + end,
                      [](const Item& a, const Item& b) { return a.index < b.index; });
            node.child_or_first = first;
            node.count = end - first;
            tree.nodes[at] = node;
            return;
        }
        const int32_t middle = split(first, end, level);
        const int32_t child = static_cast<int32_t>(tree.nodes.size());
        tree.nodes.emplace_back();
        tree.nodes.emplace_back();
        node.child_or_first = child;
        node.count = 0;
        tree.nodes[at] = node;
        build(child, first, middle, level + 1);
        build(child + 1, middle, end, level + 1);
    }
};

}  // namespace

void part_tree_build(PartTree& tree, const StlTriangle* triangles, int32_t count)
{
    tree = PartTree{};
    if (triangles == nullptr || count <= 0) return;
    try {
        std::vector<Item> items(static_cast<size_t>(count));
        for (int32_t t = 0; t < count; ++t) {
            const double* v = triangles[t].v + 3;
            for (int k = 0; k < 9; ++k)
                if (!std::isfinite(v[k])) return;
            for (int k = 0; k < 3; ++k) {
                items[t].centre[k] = v[k] / 3.0 + v[3 + k] / 3.0 + v[6 + k] / 3.0;
                items[t].lo[k] = std::min({v[k], v[3 + k], v[6 + k]});
                items[t].hi[k] = std::max({v[k], v[3 + k], v[6 + k]});
            }
            items[t].index = t;
        }
        // Room for as many nodes as triangles at once (most trees need fewer); what is left over
        // is given back at the end.
        tree.nodes.reserve(static_cast<size_t>(count));
        tree.nodes.emplace_back();
        Builder b{items, tree};
        b.build(0, 0, count, 0);
        tree.order.resize(static_cast<size_t>(count));
        for (int32_t t = 0; t < count; ++t) tree.order[t] = items[t].index;
        tree.nodes.shrink_to_fit();
        tree.built_from = triangles;
        tree.built_count = count;
    } catch (const std::bad_alloc&) {
        tree = PartTree{};
    }
}
