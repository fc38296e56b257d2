// A bounding-box tree over the triangles of a machine-part mesh, in the mesh's own coordinates:
// built once when the mesh is read, so that a test of the part against something placed near it
// can pass over whole groups of triangles whose box, placed with the part, meets nothing.
//
// The tree remembers the triangle array and count it was built from; a tree that no longer
// matches its mesh (the mesh replaced or copied without building again) is not used.
#pragma once

#include <cstdint>
#include <vector>

#include "definitions/stl.h"

// One node: the box of its triangles' vertices, and either two children (nodes child, child + 1)
// or a run of entries in the tree's order (a leaf: count > 0).
struct PartTreeNode {
    double lo[3];
    double hi[3];
    int32_t child_or_first;  // inner node: the first child; leaf: first entry of order
    int32_t count;           // 0 for an inner node
    int32_t lowest;          // the lowest triangle index under the node
    int32_t pad_;
};

struct PartTree {
    std::vector<PartTreeNode> nodes;  // node 0 is the root
    std::vector<int32_t> order;       // triangle indices, each leaf's run ascending
    int32_t depth = 0;                // levels below the root (under 56 for any count)
    const StlTriangle* built_from = nullptr;
    int32_t built_count = 0;
};

// Most triangles a leaf holds.
constexpr int32_t PART_TREE_LEAF_MAX = 4;

// Builds the tree of count triangles (the array of the mesh that keeps it). A mesh with a vertex
// that is not a finite number, or without the memory for the tree, gets an empty tree.
void part_tree_build(PartTree& tree, const StlTriangle* triangles, int32_t count);

// The tree was built from exactly these triangles.
inline bool part_tree_matches(const PartTree& tree, const StlTriangle* triangles, int32_t count)
{
    return !tree.nodes.empty() && tree.built_from == triangles && tree.built_count == count && count > 0;
}
