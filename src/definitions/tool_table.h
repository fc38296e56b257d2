// Tool table file (.TTL): the reader that fills the per-magazine tool records, and the selection
// that makes one magazine entry the current tool with its derived geometry, rings and mesh.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "definitions/tools.h"

// Initial tool of the table ("I" line), and the tool waiting for the next change.
extern int32_t current_tool_number;
extern int32_t standby_tool_number;
// The tool in the spindle where a run from the start state begins: the table's "I" line (or the
// command line's tool) at every read, or the tool the user puts in the spindle outside a run. A
// run's tool changes leave it, so the verification report reads a program from it however often
// the program ran before.
extern int32_t start_tool_number;
// Largest magazine number a MAGAZINE line named (at least 11 after a read).
extern int32_t highest_magazine_number;
// Last-write time of the table file read last, and 1 read / -1 missing / 0 never read.
extern int64_t tool_table_file_time;
extern int32_t tool_table_loaded;
// Vertical extent of the tool display's pictures: 0 the whole tool with its holder, 1 the tool without
// the holder, 2 a square of the tool's width at its tip. Every table read sets it to 0.
extern int32_t tool_picture_mode;

// Minimum and maximum corner of the current IMPORT mesh and its eight box corners.
extern double tool_mesh_min[3];
extern double tool_mesh_max[3];
extern double tool_mesh_box_corners[8][3];

// Reads tool_table_path into the tool records, then selects current_tool_number. A missing file
// leaves every entry reset (tool_table_loaded = -1) and selects nothing.
void ttl_read_tool_table();

// Limits the maximum diameter of a tapered tool to the diameter at the tangent point of the corner
// radius (lower bound) and the diameter the side reaches at the tool's top (upper bound). Angles
// in degrees. Bounds that give no finite value are not applied.
void tool_taper_extent(float diameter, float corner_radius, float bottom_angle, float side_angle,
                       float length, float& max_diameter);

// 1 when the value at pos of line carries a "%" (before the next ",") and a "," follows that "%".
int32_t tool_percent_before_comma(int32_t pos, const char* line);

// Makes magazine entry n the current tool. pitch above 0 enlarges the holder-side diameters of
// the copies by ARBOR CLEARANCE. A number outside the tables is reported (once, see below) and
// nothing changes.
void tool_select_current(int32_t n, double pitch);
// Tool numbers outside the tables that a selection has already reported: each is reported once
// until the tool table is read again or another program is selected (tool_forget_range_warnings).
extern std::vector<int32_t> tool_range_warned;
// Tool numbers inside the tables but not defined that a program's check or run selected: reported
// once each, forgotten with the numbers above.
extern std::vector<int32_t> tool_undefined_warned;
// The first line at which a run fed with no tool in the spindle (after T0, or with the spindle empty
// from the start), 0 when none: such a feed cuts and checks nothing. Reported once, as an undefined
// tool is (tool_warn_empty_spindle_feed), and forgotten with the numbers above.
extern int32_t tool_empty_spindle_feed_line;
void tool_warn_empty_spindle_feed(int32_t line);
// Tool names that a program's check or run called (TOOL CALL "MILL_D10", T="MILL_D10") and no tool
// of the table has: the spindle is left empty, and each name is reported once, as an undefined tool
// number is, and forgotten with the numbers above.
extern std::vector<std::string> tool_undefined_names_warned;
void tool_warn_undefined_name(const std::string& name);
void tool_forget_range_warnings();

// Diameter d enlarged for ARBOR CLEARANCE (a length: d + 2 * length; YES: by the work pitch).
float tool_arbor_clearance_diameter(float d);

// Reads the STL file named by the tool's name (placed by its offset; turned into the tool direction
// when along_tool_axis is 1) into the current IMPORT mesh, releasing the earlier mesh first, and
// sets the mesh corners. Returns the triangle count (0: no mesh).
int32_t tool_load_import_mesh(const ToolEntry& tool, int32_t along_tool_axis);

// Restores the values above to their start-up state (for tests).
void ttl_reset_state();
