// Tools: the per-magazine tool records, holder files, DXF tool profiles, the derived shape values of
// the current tool and its revolved profile (points turned into rings about the tool axis).
//
// Units: lengths in mm, angles in degrees. Table values are floats and are widened to doubles for
// every derived value.
#pragma once

#include <cstdint>
#include <string>

#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "run/run_state.h"

// ---------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------

enum ToolType : int32_t {
    DRILL = 0,
    BALL = 1,
    FLAT = 2,
    BULL = 3,
    TAPERBALL = 4,
    VERTICAL = 5,
    OVAL = 6,
    T_THROW = 7,
    SPHERE = 8,
    RADIUS = 9,
    KEGAKI = 99,
    IMPORT_TOOL = 990,
    IMPORT = 999,
};

enum ToolLengthKind : int32_t {
    TOOL_LENGTH_NONE = 0,
    TOOL_LENGTH_1 = 1,
    TOOL_LENGTH_2 = 2,
    TOOL_LENGTH_3 = 3,
    TOOL_LENGTH_2A = 12,
    TOOL_LENGTH_3A = 13,
};

// Holder kinds.
enum HolderKind : int32_t { HOLDER_ARBOR = 0, HOLDER_ARBOR2 = 1, HOLDER_ARBOR3 = 2 };

// Profile segment kinds and groups.
enum ToolSegmentKind : int32_t { SEGMENT_LINE = 1, SEGMENT_ARC_REVERSED = 2, SEGMENT_ARC = 3 };
enum ToolSegmentGroup : int32_t {
    SEGMENT_UNPLACED = -1,
    SEGMENT_GROUP_NONE = 0,
    SEGMENT_GROUP_EDGE = 1,
    SEGMENT_GROUP_NECK = 2,
    SEGMENT_GROUP_HOLDER = 3,
};

// One line or arc of an imported tool profile. X is the distance from the tool axis, Y the height
// above the tip.
struct ToolProfileSegment {
    int32_t kind;                    // ToolSegmentKind
    int32_t linetype_index;          // index into the DXF linetype table (0 when unknown)
    int32_t linetype_element_count;  // 0 for a continuous line
    int32_t colour;                  // DXF colour number
    double start[2];
    double end[2];
    double centre[2];  // arcs only
    double radius;     // arcs only
    double start_angle;
    double end_angle;
    int32_t group;  // ToolSegmentGroup, or the chain position while chaining
};

// At most this many segments are read from one DXF file.
constexpr int32_t TOOL_PROFILE_SEGMENT_MAX = 300;

// One tool of the magazine.
struct ToolEntry {
    int32_t defined;
    int32_t type;                // ToolType
    float diameter;              // D
    float corner_radius;         // r (signed); T_THROW: lower corner radius
    float upper_corner_radius;   // T_THROW: r2
    float corner_offset;         // e; OVAL: radial semi-axis; RADIUS: inner radius
    float corner_height;         // f; OVAL: axial semi-axis
    float bottom_angle;          // alpha
    float bottom_angle_extra;    // a2: DRILL flat tip diameter
    float side_angle;            // beta
    float max_diameter;          // Dmax; T_THROW: upper diameter D2
    float vertical_value;        // v
    float t_throw_height;        // a
    float shank_diameter;        // s
    float length;                // h
    int32_t segment_count;
    int32_t used_segment_count;
    int32_t group_start[3];      // first index of groups 1, 2, 3; -1 when absent
    ToolProfileSegment* segments;  // owned, segment_count records
    double profile_extent[2];
    double placement_offset[3];
    char* name;         // owned (new[]), or null
    char* source_path;  // owned (new[]), or null
};

struct ToolLengthEntry {
    int32_t kind;      // ToolLengthKind
    float values[6];   // values 1 to 6 (L1..L6) at index 0..5
    float semicolon_value;  // -1 when none
};

constexpr int32_t HOLDER_POINT_MAX = 10;

struct HolderProfile {
    int32_t defined;
    int32_t kind;         // HolderKind
    int32_t point_count;  // 0..HOLDER_POINT_MAX
    float diameters[11];  // d0..d10 (d10 only for ARBOR3)
    float lengths[10];    // l0..l9
    int32_t steps[10];    // ARBOR3: 0 a cylinder then a step, else a taper
};

struct ToolOptFeedTable {
    int32_t present[4];
    int32_t pair_count[4];
    float values[4][20];  // base value, then the second number of each pair
    float firsts[4][19];  // first number of each pair
};

struct ToolLimitEntry {
    int32_t kind;
    float limits[4];
};

// ---------------------------------------------------------------------------------------------
// Per-magazine storage
// ---------------------------------------------------------------------------------------------

extern uint8_t* tools_used;
extern ToolEntry* tool_entries;
extern ToolLengthEntry* tool_length_entries;
extern HolderProfile* holder_profiles;
extern ToolOptFeedTable* opt_feed_tables;
extern ToolLimitEntry* tool_load_limits;
extern float* tool_shift;
extern int32_t* tool_pen;
// Number of entries the arrays above hold (max_magazine + 1 at allocation; 0 when not allocated).
extern int32_t tool_table_entry_count;

constexpr int32_t TOOL_LAYOUT_ENTRIES = 201;
extern int32_t tool_layout_flags[TOOL_LAYOUT_ENTRIES];
extern double tool_layout_positions[TOOL_LAYOUT_ENTRIES][3];
// Magazine numbers of the LAYOUT1 tools in file order, held from index 1 to tool_layout_count.
extern int32_t tool_layout_list[TOOL_LAYOUT_ENTRIES];
extern int32_t tool_layout_count;
// The k-th layout tool (k from 0 to tool_layout_count - 1); 0 outside the list.
inline int32_t tool_layout_number(int32_t k) {
    return k >= 0 && k < tool_layout_count && k + 1 < TOOL_LAYOUT_ENTRIES ? tool_layout_list[k + 1] : 0;
}

extern HolderProfile default_holder;
// 1 after the default holder file was read, -1 when it could not be opened, 0 when none.
extern int32_t holder_file_loaded;
extern int64_t holder_file_time;
extern std::string holder_file_path;  // path of the default holder file as last read (reload watch)

// The current IMPORT mesh.
extern StlTriangle* import_tool_triangles;
extern int32_t tool_mesh_triangle_count;

// SHIFT of magazine entry 0 that marks an empty spindle.
constexpr float no_tool_shift_marker = -0.0123f;

enum {
    TOOL_OK = 1,
    TOOL_ERR_NO_MEMORY = -1,
    TOOL_ERR_BAD_MAGAZINE = -2,
    TOOL_ERR_NOT_ALLOCATED = -3,
    TOOL_ERR_PROFILE_FULL = -4,
};

// Allocates the eight per-magazine arrays for max_magazine + 1 entries (zeroed). Earlier arrays
// are released first. Returns TOOL_OK or TOOL_ERR_NO_MEMORY (the arrays stay unallocated).
int tool_alloc_tables();
// Releases the buffers owned by the entries (names, paths, profile segments, the IMPORT mesh).
void tool_free_entry_buffers();
// Releases the entry buffers and the arrays.
void tool_free_tables();
// Clears entry n to the state of an empty tool (the tool table reader's reset of one entry).
void tool_reset_entry(int32_t n);
// 1 when n indexes the allocated tables, else 0.
int tool_magazine_in_range(int32_t n);

// ---------------------------------------------------------------------------------------------
// Current tool (copied by tool selection)
// ---------------------------------------------------------------------------------------------

extern ToolEntry current_tool;
extern ToolLengthEntry tool_current_lengths;
extern HolderProfile current_holder;
extern ToolOptFeedTable current_tool_opt_feed_table;
extern float current_tool_length;
extern int32_t current_pen;
extern uint8_t tool_pen_attribute;
extern int32_t tool_pen_code_bits;

// ---------------------------------------------------------------------------------------------
// Holder file (.ATL)
// ---------------------------------------------------------------------------------------------

// Parses the numbers of an ARBOR, ARBOR2 or ARBOR3 holder line into holder (kind, point count,
// diameters, lengths, step integers). pos is the scan position just after the keyword. Does not
// set the defined flag. Shared with the tool table reader. Returns the position where the reading
// stopped.
int32_t tool_parse_holder_words(int32_t kind, int32_t pos, const char* line, HolderProfile& holder);

// Reads the holder file name (completed with the tool table folder when it has no folder; name
// is rewritten with the full name) into holder. For default_holder also records holder_file_time
// and sets holder_file_loaded.
void atl_read_holder_file(std::string& name, HolderProfile& holder);

// ---------------------------------------------------------------------------------------------
// DXF tool profile
// ---------------------------------------------------------------------------------------------

// Reads the LINE and ARC entities of a DXF profile into buffer (TOOL_PROFILE_SEGMENT_MAX records),
// normalises and chains them. count 0 means no profile.
void tool_import_dxf_profile(const std::string& path, int32_t& count, ToolProfileSegment* buffer,
                             double extent[2]);
void tool_profile_bounds(int32_t count, const ToolProfileSegment* segments, double min[2], double max[2]);
void tool_angle_cos_sin(double angle, double& c, double& s);
void tool_snap_zero_angle(double& angle);
void tool_classify_profile_segments(int32_t count, int32_t group_start[3], ToolProfileSegment* segments);
void tool_import_profile_sizes(int32_t count, const int32_t group_start[3], const ToolProfileSegment* segments,
                               float& diameter, float& corner_radius, float& length, float& length_value6,
                               float& length_value1, float& holder_d0, float& holder_l0);

// ---------------------------------------------------------------------------------------------
// Derived geometry of the current tool
// ---------------------------------------------------------------------------------------------

extern double tool_corner_radius;
extern double tool_corner_radius_squared;
extern double tool_point_radius;
extern double tool_point_slope;
extern double tool_point_offset;
extern double tool_taper_slope;
extern double tool_taper_offset;
extern double tool_corner_offset;
extern double tool_bottom_radius;
extern double tool_centre_height;
extern double tool_taper_start_radius;
extern double tool_bound_radius;
extern double tool_point_length;
extern double tool_taper_start_height;
extern double tool_taper_end_height;
extern double tool_oval_radius;
extern double tool_oval_radius_squared;
extern double tool_oval_height;
extern double tool_oval_offset;
extern double tool_upper_radius;
extern int32_t tool_has_upper_radius;
extern double tool_cut_radius;
extern double tool_shank_radius;
extern double tool_vertical_inner_radius_squared;
extern double tool_upper_end_height;
extern double tool_neck_radius;
extern double tool_neck_taper_factor;
extern double tool_lt_slope;
extern double tool_neck_taper_length;
constexpr int32_t HOLDER_RING_MAX = HOLDER_POINT_MAX + 2;
extern double holder_ring_radii[HOLDER_RING_MAX];
extern double holder_ring_heights[HOLDER_RING_MAX];

extern double t_throw_neck_height;
extern double t_throw_upper_corner_radius;
extern double t_throw_upper_corner_height;
extern double t_throw_width;
extern double t_throw_cone_low_height;
extern double t_throw_cone_high_height;
extern double t_throw_cone_low_radius;
extern double t_throw_cone_high_radius;
extern double t_throw_r_arc_angle;   // degrees swept by the lower corner arc
extern double t_throw_r2_arc_angle;  // degrees swept by the upper corner arc

// The derived shape values of one tool, named as the current tool's values above: the derivation
// writes them here, and tool_derive_current_geometry copies them into the current tool's values.
struct ToolShapeValues {
    double tool_corner_radius = 0.0;
    double tool_corner_radius_squared = 0.0;
    double tool_point_radius = 0.0;
    double tool_point_slope = 0.0;
    double tool_point_offset = 0.0;
    double tool_taper_slope = 0.0;
    double tool_taper_offset = 0.0;
    double tool_corner_offset = 0.0;
    double tool_bottom_radius = 0.0;
    double tool_centre_height = 0.0;
    double tool_taper_start_radius = 0.0;
    double tool_bound_radius = 0.0;
    double tool_point_length = 0.0;
    double tool_taper_start_height = 0.0;
    double tool_taper_end_height = 0.0;
    double tool_oval_radius = 0.0;
    double tool_oval_radius_squared = 0.0;
    double tool_oval_height = 0.0;
    double tool_oval_offset = 0.0;
    double tool_upper_radius = 0.0;
    int32_t tool_has_upper_radius = 0;
    double tool_cut_radius = 0.0;
    double tool_shank_radius = 0.0;
    double tool_vertical_inner_radius_squared = 0.0;
    double tool_upper_end_height = 0.0;
    double tool_neck_radius = 0.0;
    double tool_neck_taper_factor = 0.0;
    double tool_lt_slope = 0.0;
    double tool_neck_taper_length = 0.0;
    double t_throw_neck_height = 0.0;
    double t_throw_upper_corner_radius = 0.0;
    double t_throw_upper_corner_height = 0.0;
    double t_throw_width = 0.0;
    double t_throw_cone_low_height = 0.0;
    double t_throw_cone_high_height = 0.0;
    double t_throw_cone_low_radius = 0.0;
    double t_throw_cone_high_radius = 0.0;
    double t_throw_r_arc_angle = 0.0;
    double t_throw_r2_arc_angle = 0.0;
    double holder_ring_radii[HOLDER_RING_MAX] = {};
    double holder_ring_heights[HOLDER_RING_MAX] = {};
};

// Derives the shape values of tool with its length record and holder into g, starting from the
// values g holds (a type leaves some of them alone). A kind NONE record gets its first value (the
// tool length above the cutting part) set to 6 x the shank radius. needed_length is the length an
// A kind's shank needs (0 for other kinds): the tool's length is to be raised to it when shorter.
// Reads the height-check settings; touches no current-tool value.
void tool_derive_shape_values(const ToolEntry& tool, ToolLengthEntry& lengths, const HolderProfile& holder,
                              ToolShapeValues& g, double& needed_length);
// The T_THROW part of the derivation (tool_bottom_radius, tool_centre_height, t_throw_*) into g.
void tool_derive_taper_values(const ToolEntry& tool, ToolShapeValues& g);

// Derives the shape values above from current_tool, tool_current_lengths and current_holder.
// magazine is the table entry the current tool came from (the A length kinds raise its length
// too); pass -1 when there is none.
void tool_derive_current_geometry(int32_t magazine);
// T_THROW values, tool_bottom_radius and tool_centre_height of a T_THROW tool.
void tool_derive_taper_geometry(const ToolEntry& tool);
// Radius of a SPHERE (lollipop) tool's neck: half its shank diameter when that is given and
// thinner than the ball, else the ball's radius (a ball end mill).
double tool_sphere_neck_radius(const ToolEntry& tool);
// Radial position of the corner centre of an OVAL tool with a corner radius.
double tool_derive_oval_corner(double e, double f, double rc, double diameter);
// Radius at height z of the inner edge of a corner radius r on a tool of diameter D.
double tool_corner_inner_radius(double diameter, double r, double z);

// tan and cot of an angle in degrees, exactly 1 at 45.
double tool_tan_deg(double angle);
double tool_cot_deg(double angle);

// ---------------------------------------------------------------------------------------------
// Revolved profile and rings
// ---------------------------------------------------------------------------------------------

constexpr int32_t TOOL_PROFILE_POINT_MAX = 49;
constexpr int32_t TOOL_RING_POINTS = 36;

extern double tool_ring_radii[TOOL_PROFILE_POINT_MAX];
extern double tool_ring_heights[TOOL_PROFILE_POINT_MAX];
// Three ring arrays (plain, turned for an angle head, scratch), each TOOL_PROFILE_POINT_MAX rings
// of TOOL_RING_POINTS points of (X, Y, Z); null until tool_alloc_rings.
extern double* tool_ring_points[3];
extern int32_t tool_ring_count;
extern int32_t tool_cut_ring_count;
extern int32_t tool_profile_ring_count;
extern int32_t tool_neck_ring_index;
extern int32_t tool_ring_point_count;
// 1 when the last profile needed more than TOOL_PROFILE_POINT_MAX points and was cut short.
extern int32_t tool_profile_truncated;

struct ToolBox {
    double min[3];
    double max[3];
    double corners[24];
};
extern ToolBox tool_box;
extern ToolBox neck_box;
extern ToolBox holder_box;

// Tool tip to spindle gauge point of the current tool, including TOOL HOLDER OFFSET: the one
// length that places the tool in the machine (set by every tool selection).
extern double tool_gauge_length;
extern double tool_assembly_height;
extern double holder_length;

// Point j of ring i in ring array a (0 plain, 1 turned, 2 scratch).
inline double* tool_ring_point(int a, int ring, int j) {
    return tool_ring_points[a] + ((ring * TOOL_RING_POINTS) + j) * 3;
}

// Builds the profile points, rings, boxes and gauge length of the current tool. Returns TOOL_OK,
// TOOL_ERR_PROFILE_FULL when the profile was cut to TOOL_PROFILE_POINT_MAX points (a message is
// shown), or TOOL_ERR_NOT_ALLOCATED when the ring arrays are missing.
int tool_build_profile();
// The points of an IMPORT_TOOL from its segments (from index 0 of the point list).
int tool_build_import_profile();
int tool_alloc_rings();
void tool_free_profile();
void tool_rotate_point_2d(double angle, double x, double y, double& out_x, double& out_y);

// Restores every process-wide value of the tool area (frees the tables and rings).
void tool_reset_state();
