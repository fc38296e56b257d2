// Machine-part meshes: the STL models that the machine file names, loaded for the enabled
// interference pairs and prepared for fast tests (bounds, sort by top, spatial pieces).
#include <algorithm>
#include <new>

#include "definitions/machine_file.h"
#include "platform/platform.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "platform/shell_files.h"

// A count of 0 marks a part as not loaded. load_models relies on it to find what is missing, so a
// failed read has to leave the mesh empty.
PartMesh table_mesh;
// Holds either the numbered pieces of part_piece_of_triangle or, for ROTARY_MIX, one whole mesh in
// entry 0; table1_piece_count tells the two cases apart.
PartMesh table1_meshes[TABLE1_PIECE_MAX];
int32_t table1_piece_count = 0;
PartMesh table2_mesh;
PartMesh vice_meshes[PART_MODEL_LIST_MAX];
PartMesh head_mesh, head1_mesh, head2_mesh;
// With one basic model the entries are its pieces; with several, entry i is model i, unsplit.
PartMesh basic_meshes[BASIC_PIECE_MAX];
int32_t basic_mesh_count = 0;
// Corners of the gap that part_gap_corners finds around the centre, one entry per basic model; a
// single model split into pieces uses entry 0.
double basic_gap_low[PART_MODEL_LIST_MAX][3] = {};
double basic_gap_high[PART_MODEL_LIST_MAX][3] = {};

namespace {

// The vertices start after three other values in t.v, so vertex 2 has its x, y and z at indices 9,
// 10 and 11.
inline const double* vertex_of(const StlTriangle& t, int v) { return t.v + 3 + 3 * v; }

// A pair counts as enabled when its mode is above 0.
bool any_mode(std::initializer_list<int> pairs) {
    for (int p : pairs)
        if (pair_check_modes[p] > 0) return true;
    return false;
}

void free_mesh(PartMesh& m) { m = PartMesh{}; }

// Reads the whole mesh of a file into a temporary array; false when nothing was read.
bool read_whole(const std::string& file_name, const double offset[3], std::vector<StlTriangle>& triangles,
                double min_corner[3], double max_corner[3]) {
    StlKind kind = stl_detect_kind(file_name);
    int32_t count = stl_count_facets(kind, file_name);
    if (count <= 0) return false;
    // The count comes from the file and can ask for more memory than there is; here that ends like
    // an unread file, without the message part_read_mesh shows.
    try {
        triangles.assign(static_cast<size_t>(count), StlTriangle{});
    } catch (const std::bad_alloc&) {
        triangles.clear();
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        min_corner[k] = 1e11;
        max_corner[k] = -1e11;
    }
    int read = stl_read_triangles(kind, count, file_name, offset, min_corner, max_corner, triangles.data());
    if (read <= 0) {
        triangles.clear();
        return false;
    }
    triangles.resize(static_cast<size_t>(read));  // never keep facets that were not read
    return true;
}

// Gives each piece with triangles its own arrays (in file order), its corners, bounds and sort.
void build_pieces(const std::vector<StlTriangle>& all, const std::vector<int32_t>& piece_of, PartMesh* pieces,
                  int32_t piece_total) {
    for (int32_t p = 0; p < piece_total; ++p) {
        PartMesh& m = pieces[p];
        m = PartMesh{};
        // The box starts inside out so that the first vertex sets both corners. A piece that
        // receives no triangle keeps min above max, so check its count before using its box.
        for (int k = 0; k < 3; ++k) {
            m.min_corner[k] = 1e9;
            m.max_corner[k] = -1e9;
        }
    }
    // A triangle goes whole into one piece even where it reaches past the dividing planes, so
    // boxes are grown from the vertices and may overlap. piece_of is an unchecked index:
    // piece_total must exceed the highest piece number, which is 18 with basic 0 and 17 with basic
    // 1.
    for (size_t i = 0; i < all.size(); ++i) {
        PartMesh& m = pieces[piece_of[i]];
        m.triangles.push_back(all[i]);
        for (int v = 0; v < 3; ++v)
            for (int k = 0; k < 3; ++k) {
                m.min_corner[k] = std::min(m.min_corner[k], vertex_of(all[i], v)[k]);
                m.max_corner[k] = std::max(m.max_corner[k], vertex_of(all[i], v)[k]);
            }
    }
    for (int32_t p = 0; p < piece_total; ++p) {
        PartMesh& m = pieces[p];
        m.count = static_cast<int32_t>(m.triangles.size());
        if (m.count == 0) continue;
        m.bounds.resize(m.triangles.size());
        stl_build_triangle_bounds(m.count, m.triangles.data(), m.bounds.data());
        stl_sort_triangles_by_top(m.count, m.triangles.data(), m.bounds.data());
    }
}

// For ROTARY_TABLE the mesh is read into a temporary array and split into pieces; for ROTARY_MIX
// it stays whole in entry 0. Other rotary types load nothing.
void load_table1() {
    if (rotary_type == ROTARY_TABLE) {
        std::vector<StlTriangle> all;
        double mn[3], mx[3];
        if (!read_whole(table1_model_name, table1_model_offset, all, mn, mx)) return;
        double lo[3], hi[3];
        // The dividing planes cut the model's box in thirds on each axis: a box from 0 to 300
        // gives lo 100 and hi 200.
        for (int k = 0; k < 3; ++k) {
            lo[k] = mn[k] + (mx[k] - mn[k]) / 3.0;
            hi[k] = mn[k] + 2.0 * (mx[k] - mn[k]) / 3.0;
        }
        std::vector<int32_t> piece_of(all.size());
        for (size_t i = 0; i < all.size(); ++i) piece_of[i] = part_piece_of_triangle(all[i], lo, hi, 0);
        build_pieces(all, piece_of, table1_meshes, TABLE1_PIECE_MAX);
        // The count covers every piece number, including pieces without triangles, so users of the
        // array must still look at each mesh's own count.
        table1_piece_count = TABLE1_PIECE_MAX;
    } else if (rotary_type == ROTARY_MIX) {
        if (part_read_mesh(table1_meshes[0], table1_model_name, table1_model_offset, 1) > 0) table1_piece_count = 1;
    }
}

// One model is split into pieces around its gap; several models are kept whole, each with its own
// gap. The centre comes from table meshes, so those have to be loaded first.
void load_basic() {
    double centre[3];
    part_basic_centre(centre);
    basic_mesh_count = 0;
    if (basic_model_count == 1) {
        std::vector<StlTriangle> all;
        double mn[3], mx[3];
        if (!read_whole(basic_model_names[0], basic_model_offset, all, mn, mx)) return;
        // The gap's corners then serve as the dividing planes, so the pieces are the regions
        // around the gap instead of thirds of the box.
        part_gap_corners(all.data(), static_cast<int32_t>(all.size()), centre, basic_gap_low[0], basic_gap_high[0]);
        std::vector<int32_t> piece_of(all.size());
        for (size_t i = 0; i < all.size(); ++i)
            piece_of[i] = part_piece_of_triangle(all[i], basic_gap_low[0], basic_gap_high[0], 1);
        build_pieces(all, piece_of, basic_meshes, BASIC_PIECE_MAX);
        basic_mesh_count = BASIC_PIECE_MAX;
        return;
    }
    for (int32_t i = 0; i < basic_model_count && i < PART_MODEL_LIST_MAX; ++i) {
        PartMesh& m = basic_meshes[i];
        m = PartMesh{};
        std::vector<StlTriangle> all;
        if (read_whole(basic_model_names[i], basic_model_offset, all, m.min_corner, m.max_corner)) {
            m.triangles = std::move(all);
            m.count = static_cast<int32_t>(m.triangles.size());
            m.bounds.resize(m.triangles.size());
            stl_build_triangle_bounds(m.count, m.triangles.data(), m.bounds.data());
            // The gap depends on the order in which triangles are visited, so it is worked out
            // before the sort.
            part_gap_corners(m.triangles.data(), m.count, centre, basic_gap_low[i], basic_gap_high[i]);
            stl_sort_triangles_by_top(m.count, m.triangles.data(), m.bounds.data());
        }
        // Counted even when the file gave nothing: the empty mesh stays at its index, which keeps
        // meshes, names and gaps aligned.
        basic_mesh_count = i + 1;
    }
}

// These tests combine the enabled pairs that involve a part with the rotary types that use it. The
// table and head tests depend on the pairs alone.
bool table_needed() {
    return any_mode({PAIR_TOOL_TABLE, PAIR_ARBOR_TABLE, PAIR_HEAD_TABLE, PAIR_HEAD1_TABLE, PAIR_HEAD2_TABLE});
}
bool table1_needed() {
    return any_mode({PAIR_TOOL_TABLE1, PAIR_ARBOR_TABLE1, PAIR_HEAD_TABLE1, PAIR_HEAD1_TABLE1}) &&
           (rotary_type == ROTARY_TABLE || rotary_type == ROTARY_MIX);
}
bool table2_needed() {
    return any_mode({PAIR_TOOL_TABLE2, PAIR_ARBOR_TABLE2, PAIR_HEAD_TABLE2}) && rotary_type == ROTARY_TABLE;
}
bool head2_needed() {
    return any_mode({PAIR_HEAD2_WORK, PAIR_HEAD2_VICE, PAIR_HEAD2_TABLE, PAIR_HEAD2_BASIC}) && rotary_type == ROTARY_HEAD;
}
bool head1_needed() {
    return any_mode({PAIR_HEAD1_WORK, PAIR_HEAD1_VICE, PAIR_HEAD1_TABLE1, PAIR_HEAD1_TABLE, PAIR_HEAD1_BASIC}) &&
           rotary_type != ROTARY_TABLE;
}
bool head_needed() {
    return any_mode({PAIR_HEAD_WORK, PAIR_HEAD_VICE, PAIR_HEAD_TABLE2, PAIR_HEAD_TABLE1, PAIR_HEAD_TABLE,
                     PAIR_HEAD_BASIC});
}
bool basic_needed() {
    return any_mode({PAIR_TOOL_BASIC, PAIR_ARBOR_BASIC, PAIR_HEAD2_BASIC, PAIR_HEAD1_BASIC, PAIR_HEAD_BASIC});
}

// Loads every mesh whose conditions hold; with only_missing, only parts not loaded yet.
int32_t load_models(bool only_missing) {
    // Counts parts, not files: three basic models add 1. The comparisons with 0 matter because
    // part_read_mesh returns -2 when memory runs out.
    int32_t loaded = 0;
    if (table_needed() && !table_model_name.empty() && (!only_missing || table_mesh.count == 0))
        loaded += part_read_mesh(table_mesh, table_model_name, table_model_offset, 1) > 0;
    if (table1_needed() && !table1_model_name.empty() && (!only_missing || table1_piece_count == 0)) {
        load_table1();
        loaded += table1_piece_count > 0;
    }
    if (table2_needed() && !table2_model_name.empty() && (!only_missing || table2_mesh.count == 0))
        loaded += part_read_mesh(table2_mesh, table2_model_name, table2_model_offset, 1) > 0;
    // Vices are loaded without a pair test, and only the first mesh decides whether they are
    // missing; when it is empty, the whole list is read again.
    if (!only_missing || vice_meshes[0].count == 0) {
        part_load_vice_models();
        loaded += vice_meshes[0].count > 0;
    }
    // The head parts pass 0 for with_bounds, so they get box corners and a tree where the table
    // and vice parts get sorted bounds.
    if (head2_needed() && !head2_model_name.empty() && (!only_missing || head2_mesh.count == 0))
        loaded += part_read_mesh(head2_mesh, head2_model_name, head2_model_offset, 0) > 0;
    if (head1_needed() && !head1_model_name.empty() && (!only_missing || head1_mesh.count == 0))
        loaded += part_read_mesh(head1_mesh, head1_model_name, head1_model_offset, 0) > 0;
    if (head_needed() && !head_model_name.empty() && (!only_missing || head_mesh.count == 0))
        loaded += part_read_mesh(head_mesh, head_model_name, head_model_offset, 0) > 0;
    // Kept last because load_basic takes its centre from the table meshes loaded above.
    if (basic_needed() && basic_model_count > 0 && (!only_missing || basic_mesh_count == 0)) {
        load_basic();
        loaded += basic_mesh_count > 0;
    }
    return loaded;
}

}  // namespace

// Returns 1 when triangles were read, 0 when the file gave none and -2 when the arrays did not fit
// in memory. The old mesh is dropped first, so either failure leaves it empty.
int32_t part_read_mesh(PartMesh& mesh, const std::string& file_name, const double offset[3], int32_t with_bounds) {
    mesh = PartMesh{};
    StlKind kind = stl_detect_kind(file_name);
    int32_t count = stl_count_facets(kind, file_name);
    if (count <= 0) return 0;
    try {
        mesh.triangles.assign(static_cast<size_t>(count), StlTriangle{});
        if (with_bounds) mesh.bounds.assign(static_cast<size_t>(count), TriangleBounds{});
    } catch (const std::bad_alloc&) {
        mesh = PartMesh{};
        plat_show_message(PLAT_MESSAGE_ERROR, "Machine file", "マシンファイル",
                          ("Not enough memory for the model " + file_name).c_str(),
                          ("モデルを読むメモリが足りません: " + file_name).c_str());
        return -2;
    }
    mesh.count = count;
    for (int k = 0; k < 3; ++k) {
        mesh.min_corner[k] = 1e11;
        mesh.max_corner[k] = -1e11;
    }
    int read = stl_read_triangles(kind, count, file_name, offset, mesh.min_corner, mesh.max_corner,
                                  mesh.triangles.data());
    if (read <= 0) {
        mesh = PartMesh{};
        return 0;
    }
    // The arrays were sized from the counted facets. If 1000 were counted and 990 read, the last
    // 10 blank triangles are cut off, and bounds is cut to the same length.
    if (read < count) {
        count = read;
        mesh.count = count;
        mesh.triangles.resize(static_cast<size_t>(count));
        if (with_bounds) mesh.bounds.resize(static_cast<size_t>(count));
    }
    // A mesh gets one of two preparations: per-triangle bounds with the sort, or box corners with
    // a tree. The tree refers to triangles by index and remembers the array's address and count,
    // so build it after the resize and do not reorder the triangles afterwards.
    if (with_bounds) {
        stl_build_triangle_bounds(count, mesh.triangles.data(), mesh.bounds.data());
        stl_sort_triangles_by_top(count, mesh.triangles.data(), mesh.bounds.data());
    } else {
        part_box_corners(mesh.min_corner, mesh.max_corner, mesh.box_corners);
        part_tree_build(mesh.tree, mesh.triangles.data(), mesh.count);
    }
    return 1;
}

// Sorts a triangle into a region by the planes lo and hi, testing z first, then x, then y. With lo
// 100 and hi 200 on each axis, a triangle at z 210 to 250 and x 20 to 80 is upper in z and lower
// in x, giving 10 whatever its y.
int32_t part_piece_of_triangle(const StlTriangle& t, const double lo[3], const double hi[3], int32_t basic) {
    bool upper[3], lower[3];
    for (int k = 0; k < 3; ++k) {
        upper[k] = lower[k] = true;
        // All three vertices must lie on or beyond a plane to count. The negated comparisons make
        // a coordinate that is not a number fail both tests.
        for (int v = 0; v < 3; ++v) {
            double c = vertex_of(t, v)[k];
            if (!(c >= hi[k])) upper[k] = false;
            if (!(c <= lo[k])) lower[k] = false;
        }
    }
    // Where lo equals hi, a triangle lying in that plane is both upper and lower; upper is asked
    // first, here and for x and y.
    if (upper[2] || lower[2]) {
        bool top = upper[2];
        if (upper[0]) return top ? 11 : 7;
        if (lower[0]) return top ? 10 : 6;
        if (upper[1]) return top ? 13 : 9;
        if (lower[1]) return top ? 12 : 8;
        return top ? 5 : 2;
    }
    // Between the z planes, or crossing one, the four corner columns (14 to 17) are told apart
    // from the plain sides (0, 1, 3 and 4).
    if (upper[0]) return upper[1] ? 17 : lower[1] ? 16 : 3;
    if (lower[0]) return upper[1] ? 15 : lower[1] ? 14 : 0;
    if (upper[1]) return 4;
    if (lower[1]) return 1;
    // A triangle beyond no plane gets its own piece 18, but for a basic model it joins piece 0,
    // the lower x side.
    return basic ? 0 : 18;
}

// Starts from an unlimited box and lets each triangle pull in one face, on the axis where it lies
// farthest from the centre. With centre 0 and a triangle at x 50 to 60, y -10 to 20, z 5 to 30,
// the distances are 50, 0 and 5, so high[0] becomes 50. Without triangles the corners stay at
// -1e11 and 1e11.
void part_gap_corners(const StlTriangle* triangles, int32_t count, const double centre[3], double low[3],
                      double high[3]) {
    for (int k = 0; k < 3; ++k) {
        low[k] = -1e11;
        high[k] = 1e11;
    }
    for (int32_t i = 0; i < count; ++i) {
        double mn[3], mx[3], gap[3];
        int side[3];
        for (int k = 0; k < 3; ++k) {
            mn[k] = std::min({vertex_of(triangles[i], 0)[k], vertex_of(triangles[i], 1)[k], vertex_of(triangles[i], 2)[k]});
            mx[k] = std::max({vertex_of(triangles[i], 0)[k], vertex_of(triangles[i], 1)[k], vertex_of(triangles[i], 2)[k]});
            if (centre[k] - mx[k] > 0) {
                gap[k] = centre[k] - mx[k];
                side[k] = -1;
            } else if (mn[k] - centre[k] > 0) {
                gap[k] = mn[k] - centre[k];
                side[k] = 1;
            } else {
                gap[k] = 0;
                side[k] = 0;
            }
        }
        // The strict comparisons give a tie to the earlier axis.
        int k = 0;
        if (gap[1] > gap[k]) k = 1;
        if (gap[2] > gap[k]) k = 2;
        int j1 = (k + 1) % 3, j2 = (k + 2) % 3;
        // A triangle whose box covers the present gap on both other axes is passed over. The gap
        // shrinks as the loop runs, so the same triangles in another order can give another
        // result.
        bool spans = mn[j1] <= low[j1] && mx[j1] >= high[j1] && mn[j2] <= low[j2] && mx[j2] >= high[j2];
        if (spans) continue;
        if (side[k] <= 0) low[k] = std::max(low[k], mx[k]);
        else high[k] = std::min(high[k], mn[k]);
    }
}

// Uses the middle of a loaded table mesh chosen by rotary type, and falls back to the origin or
// the table position when that mesh is absent.
void part_basic_centre(double centre[3]) {
    auto middle = [&](const PartMesh& m) {
        for (int k = 0; k < 3; ++k) centre[k] = (m.min_corner[k] + m.max_corner[k]) / 2.0;
    };
    if (rotary_type == ROTARY_HEAD) {
        if (!table_model_name.empty() && table_mesh.count > 0) middle(table_mesh);
        else centre[0] = centre[1] = centre[2] = 0;
    } else if (rotary_type == ROTARY_TABLE) {
        if (!table2_model_name.empty() && table2_mesh.count > 0) {
            middle(table2_mesh);
        } else {
            for (int k = 0; k < 3; ++k) centre[k] = table_position[k];
            // The offset applies to the two axes of the second rotary plane; the third keeps the
            // plain table position.
            centre[rotary_axis2_plane[0]] += table_offset[rotary_axis2_plane[0]];
            centre[rotary_axis2_plane[1]] += table_offset[rotary_axis2_plane[1]];
        }
    } else {
        // A piece count of 1 means entry 0 is the whole mesh, so its corners describe the entire
        // table.
        if (!table1_model_name.empty() && table1_piece_count == 1 && table1_meshes[0].count > 0) middle(table1_meshes[0]);
        else for (int k = 0; k < 3; ++k) centre[k] = table_position[k];
    }
}

namespace {

// Runs a loader; when memory runs out part-way, the meshes are freed and the user is told, so that
// no half-built piece table is left behind.
int32_t guarded_load(bool only_missing) {
    // part_read_mesh and read_whole catch failures of their own arrays; this catches later ones,
    // such as growing the pieces. Parts that had loaded well are freed too, and the zeroed counts
    // let a later call try them again.
    try {
        return load_models(only_missing);
    } catch (const std::bad_alloc&) {
        part_free_models();
        plat_show_message(PLAT_MESSAGE_ERROR, "Machine file", "マシンファイル",
                          "Not enough memory for the machine part models; they are not loaded.",
                          "機械部品モデルを読むメモリが足りません。モデルは読み込みません。");
        return 0;
    }
}

}  // namespace

// Reads each needed part again, even one already loaded.
void part_load_models() { guarded_load(false); }

// Returns how many parts are now loaded among those tried, 0 when nothing was missing.
int32_t part_load_needed_models() { return guarded_load(true); }

void part_load_vice_models() {
    // Freeing the whole array first keeps old meshes from surviving in entries past a shorter new
    // list.
    part_free_vice_models();
    for (int32_t i = 0; i < vice_model_count && i < PART_MODEL_LIST_MAX; ++i)
        part_read_mesh(vice_meshes[i], vice_model_names[i], vice_model_offsets[i], 1);
}

void part_free_vice_models() {
    for (PartMesh& m : vice_meshes) free_mesh(m);
}

// Names, offsets and gap corners stay, so the parts can be loaded again. The two piece counts must
// drop with their meshes, because load_models tests them to see what is missing.
void part_free_models() {
    free_mesh(table_mesh);
    for (PartMesh& m : table1_meshes) free_mesh(m);
    table1_piece_count = 0;
    free_mesh(table2_mesh);
    part_free_vice_models();
    free_mesh(head_mesh);
    free_mesh(head1_mesh);
    free_mesh(head2_mesh);
    for (PartMesh& m : basic_meshes) free_mesh(m);
    basic_mesh_count = 0;
}

void part_clear_model_names(int32_t keep_user_vice_flag) {
    basic_model_count = 0;
    for (std::string& n : basic_model_names) n.clear();
    // With the argument 0, a vice chosen by the user keeps its names, offsets and counts. Any
    // other value clears them and the user's choice as well.
    if (keep_user_vice_flag != 0 || !vice_chosen_by_user) {
        if (keep_user_vice_flag != 0) vice_chosen_by_user = 0;
        for (std::string& n : vice_model_names) n.clear();
        vice_model_count = 0;
        vice_offset_count = 0;
        for (auto& o : vice_model_offsets) o[0] = o[1] = o[2] = 0;
    }
    for (std::string* n : {&table_model_name, &table_x_model_name, &table_y_model_name, &table_z_model_name,
                           &table1_model_name, &table2_model_name, &head_model_name, &head_x_model_name,
                           &head_y_model_name, &head_z_model_name, &head_xy_model_name, &head_yz_model_name,
                           &head_zx_model_name, &head1_model_name, &head2_model_name})
        n->clear();
    // The offsets of the table and its x, y and z parts are not in this list; part_reset_models
    // zeroes them.
    for (double* o : {basic_model_offset, head_model_offset, head1_model_offset, head2_model_offset, head_x_model_offset,
                      head_y_model_offset, head_z_model_offset, head_xy_model_offset, head_yz_model_offset,
                      head_zx_model_offset, table1_model_offset, table2_model_offset})
        o[0] = o[1] = o[2] = 0;
}

// Looks at names and list counts, not meshes, so it can return 1 before anything is loaded.
int32_t part_any_model_named() {
    if (basic_model_count > 0 || vice_model_count > 0) return 1;
    for (const std::string* n : {&table_model_name, &table_x_model_name, &table_y_model_name, &table_z_model_name,
                                 &table1_model_name, &table2_model_name, &head_model_name, &head_x_model_name,
                                 &head_y_model_name, &head_z_model_name, &head_xy_model_name, &head_yz_model_name,
                                 &head_zx_model_name, &head1_model_name, &head2_model_name})
        if (!n->empty()) return 1;
    return 0;
}

// Opening the file for reading is the test, so one that exists but cannot be read also gives 0 and
// the warning.
int32_t part_check_model_file(const std::string& file_name) {
    if (FILE* f = app_open_file(file_name, "r")) {
        std::fclose(f);
        return 1;
    }
    // The caption is the same text in both interface languages.
    plat_show_message(PLAT_MESSAGE_WARNING, "ファイルが存在しないか読めない状態です!",
                      "ファイルが存在しないか読めない状態です!", file_name.c_str(), file_name.c_str());
    return 0;
}

// Bit k of the corner number picks the maximum on axis k: corner 5 (binary 101) has maximum x,
// minimum y and maximum z.
void part_box_corners(const double min_corner[3], const double max_corner[3], double out[8][3]) {
    for (int c = 0; c < 8; ++c)
        for (int k = 0; k < 3; ++k) out[c][k] = ((c >> k) & 1) ? max_corner[k] : min_corner[k];
}

void part_reset_models() {
    part_free_models();
    vice_chosen_by_user = 0;
    // The argument 1 clears the vice entries regardless of who chose them.
    part_clear_model_names(1);
    for (double* o : {table_model_offset, table_x_model_offset, table_y_model_offset, table_z_model_offset})
        o[0] = o[1] = o[2] = 0;
    for (int i = 0; i < PART_MODEL_LIST_MAX; ++i)
        for (int k = 0; k < 3; ++k) basic_gap_low[i][k] = basic_gap_high[i][k] = 0;
}
