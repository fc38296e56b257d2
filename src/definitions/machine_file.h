// Machine definition file (.MTL): tool changer, speeds, rotary configuration, stroke ranges, the
// machine-part model lines, and the machine-part meshes loaded from the STL files those lines name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "definitions/controller.h"
#include "definitions/settings.h"
#include "definitions/machine_records.h"
#include "definitions/part_mesh_tree.h"
#include "definitions/stl.h"
#include "run/axis_position.h"

// ---------------------------------------------------------------------------------------------
// Machine file values besides the kinematics records
// ---------------------------------------------------------------------------------------------

// Tool changer kind.
enum AtcType : int32_t { ATC_DIRECT = 1, ATC_WAIT = 2, ATC_WAIT2 = 3 };

// Kinds of the table and head parts drawn by the view.
enum PartKind : int32_t {
    PART_KIND_NONE = 0,
    PART_KIND_PLANE = 1,
    PART_KIND_CIRCLE = 2,
    PART_KIND_AXIS = 3,
    PART_KIND_LATHE = 4,
};

// One step of the tool-change route: 1 when the axis (X, Y, Z, first rotary, second rotary) moves
// to its tool-change position in this step.
struct ToolChangeStep {
    int32_t move[5];
};

enum {
    TOOL_CHANGE_STEP_MAX = 6,      // steps of one route
    TOOL_CHANGE_ROUTE_TEXT_MAX = 10,
    MACHINE_NAME_MAX = 255,
    MTL_LINE_MAX = 1023,
    ROTARY_STROKE_LINE_MAX = 8,    // STROKE RANGE lines with a rotary letter, resolved after the file
};

extern int32_t machine_file_loaded;       // 1 read, -1 missing, 0 never read
extern int64_t machine_file_time;         // last-write time of the file when it was read

extern int32_t atc_type;                  // AtcType
extern int32_t tool_word_split;           // 4: a T word carries the tool and the length offset number
extern int32_t tool_word_offset_digits;   // digits of the length offset number in a split T word
extern int32_t tool_change_position_set;  // TOOL CHANGE POSITION was given
extern AxisPosition tool_change_position;
extern char tool_change_route_text[TOOL_CHANGE_ROUTE_TEXT_MAX + 1];
extern ToolChangeStep tool_change_steps[TOOL_CHANGE_STEP_MAX];
extern int32_t tool_change_route_length;
extern int32_t tool_change_step_count;    // steps of a running route
extern int32_t tool_change_step_index;    // next step of a running route
// The rotary axes as the last machine file's ROTARY AXIS lines name them (A, B or C; blank for an
// axis no line names), whatever letters the controller's program words use for them.
extern char machine_rotary_letters[2];

extern float rapid_feedrates[3];
extern float rapid_accelerations[3];
extern float max_feedrates[3];
extern float max_accelerations[3];
extern float tool_change_time;

extern char machine_name[MACHINE_NAME_MAX + 1];
extern int32_t machine_name_length;

extern int32_t table1_kind;
extern int32_t table2_kind;
extern int32_t head_kind;
extern int32_t head1_kind;
extern int32_t head2_kind;
// Entry 0: 1 after TOOL AND ARBOR SLIDE. Entry 1: 2 after ARBOR AND HEAD FIX, 1 after SLIDE.
extern int32_t head_slide_flags[2];

// Reads machine_file_path. keep_user_vice is passed on to part_clear_model_names: 1 at start-up and
// when the machine file itself is loaded or reloaded, 0 when it is read again with another table.
void mtl_read_machine_file(int32_t keep_user_vice);

// The rotary axis (0 first, 1 second) a machine file's letter names, or -1: a letter a ROTARY AXIS
// line gives an axis names that axis, before the letters in force (the controller's, which its
// program words use). The rotary STROKE RANGE lines and the tool-change route go by this.
int32_t mtl_rotary_axis_of_letter(char letter);

// Turns a route text ("Z-XY-AB") into tool_change_steps and tool_change_route_length. Returns 1, or
// -1 when the text asks for more steps than the table holds (the extra steps are dropped, reported).
int32_t mtl_build_tool_change_route(const char* route_text);

// Tool direction of an angle head from its A (tilt) and C (turn about Z) or B angle, degrees.
void mtl_tool_direction_from_angles(const double angles[3], double direction[3]);
// The inverse for a direction without a B angle: A (tilt) and C (turn about Z) in degrees.
void mtl_angles_from_tool_direction(const double direction[3], double* angle_a, double* angle_c);

// 1 when text begins with prefix, letters compared without regard to case.
int32_t mtl_prefix_matches(const char* text, const char* prefix);

// Restores every value of this file (not the kinematics records) to its start-up state.
void mtl_reset_machine_file_state();

// ---------------------------------------------------------------------------------------------
// Part model lines
// ---------------------------------------------------------------------------------------------

enum {
    PART_MODEL_LIST_MAX = 5,   // basic models and vices
    PART_MODEL_NAME_MAX = 255,
};

extern std::string basic_model_names[PART_MODEL_LIST_MAX];
extern int32_t basic_model_count;
extern double basic_model_offset[3];

extern std::string vice_model_names[PART_MODEL_LIST_MAX];
extern int32_t vice_model_count;
extern double vice_model_offsets[PART_MODEL_LIST_MAX][3];
extern int32_t vice_offset_count;
// Set when the user picked a vice file through the menu: keeps the vices over a read with argument 0.
extern int32_t vice_chosen_by_user;

extern std::string table_model_name, table1_model_name, table2_model_name;
extern std::string table_x_model_name, table_y_model_name, table_z_model_name;
extern std::string head_model_name, head1_model_name, head2_model_name;
extern std::string head_x_model_name, head_y_model_name, head_z_model_name;
extern std::string head_xy_model_name, head_yz_model_name, head_zx_model_name;

extern double table_model_offset[3], table1_model_offset[3], table2_model_offset[3];
extern double table_x_model_offset[3], table_y_model_offset[3], table_z_model_offset[3];
extern double head_model_offset[3], head1_model_offset[3], head2_model_offset[3];
extern double head_x_model_offset[3], head_y_model_offset[3], head_z_model_offset[3];
extern double head_xy_model_offset[3], head_yz_model_offset[3], head_zx_model_offset[3];

// Handles one line of the machine file when it is a part-model line: returns 1 when it was, 0 when
// the line is none of the part-model keys. machine_folder is the machine file's folder (ending in
// '/', or empty): a relative model name that does not open as written is looked for there.
int32_t mtl_read_part_model_line(const char* line, const std::string& machine_folder);

// After the whole file: vices without an offset line take the last offset given.
void mtl_finish_vice_offsets();

// ---------------------------------------------------------------------------------------------
// Machine-part meshes
// ---------------------------------------------------------------------------------------------

// One loaded part or piece of a part. A count of 0 with empty arrays means not loaded.
struct PartMesh {
    int32_t count = 0;
    std::vector<StlTriangle> triangles;     // moved by the part's model offset
    std::vector<TriangleBounds> bounds;     // table, rotary table, vice and basic meshes only
    double min_corner[3] = {0, 0, 0};
    double max_corner[3] = {0, 0, 0};
    double box_corners[8][3] = {};          // head meshes only (part_box_corners)
    PartTree tree;                          // head meshes only (part_tree_build over triangles)
};

enum {
    TABLE1_PIECE_MAX = 19,   // rotary table 1 of a table machine
    BASIC_PIECE_MAX = 18,    // a single basic model
};

extern PartMesh table_mesh;
extern PartMesh table1_meshes[TABLE1_PIECE_MAX];
extern int32_t table1_piece_count;      // 19 on table machines, 1 on mixed machines, 0 not loaded
extern PartMesh table2_mesh;
extern PartMesh vice_meshes[PART_MODEL_LIST_MAX];
extern PartMesh head_mesh, head1_mesh, head2_mesh;
// One basic model: its 18 pieces. Several: one whole mesh per model in entries 0 to count - 1.
extern PartMesh basic_meshes[BASIC_PIECE_MAX];
extern int32_t basic_mesh_count;        // entries of basic_meshes in use (18, or the model count)
// Free space around the table centre: per basic model a low and a high gap corner (entry 0 for a
// single model).
extern double basic_gap_low[PART_MODEL_LIST_MAX][3];
extern double basic_gap_high[PART_MODEL_LIST_MAX][3];

void part_load_models();
int32_t part_load_needed_models();
void part_load_vice_models();
void part_free_models();
void part_free_vice_models();
void part_clear_model_names(int32_t keep_user_vice_flag);
int32_t part_any_model_named();
// 1 when the file opens for reading; otherwise the user is told and 0.
int32_t part_check_model_file(const std::string& file_name);
void part_box_corners(const double min_corner[3], const double max_corner[3], double out[8][3]);

// Piece index (0-18) of a triangle in the 19-piece split, with lo the end of the lower region and hi
// the start of the upper region on each axis. basic selects the 18-piece rule (last class 0).
int32_t part_piece_of_triangle(const StlTriangle& t, const double lo[3], const double hi[3], int32_t basic);
// Gap corners around centre over count triangles (low from -1e11, high from 1e11).
void part_gap_corners(const StlTriangle* triangles, int32_t count, const double centre[3], double low[3],
                      double high[3]);
// Centre of the free space used by the basic models for the current rotary type and meshes.
void part_basic_centre(double centre[3]);

// Reads one mesh with bounds and sort (with_bounds 1) or with box corners (0). Returns 1 when
// triangles were read, 0 for an empty or unreadable file, a negative code when memory ran out.
int32_t part_read_mesh(PartMesh& mesh, const std::string& file_name, const double offset[3], int32_t with_bounds);

// Every part-model value and mesh to its start-up state (for tests).
void part_reset_models();
