// Controller definition (.CTL file): dialect, units, modal defaults, checks, cycle constants, code
// strings, replacement rules, stop and skip options, axis letters and plane codes, and the offset
// memories (D, H, F, work offsets, reference points) with the rewrite of their lines.
//
// Every value below is process-wide and restored to its default at the start of each read of the
// controller file (except where noted). The NC interpreter, the worker, the path display and the
// information panel read them; only the controller reader and the offset writers change them
// (the block parser also writes the work offsets on G10).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "definitions/machine_records.h"
#include "run/axis_position.h"

// ---------------------------------------------------------------------------------------------
// Capacities
// ---------------------------------------------------------------------------------------------

enum {
    CTL_REPLACE_RULE_MAX = 1000,     // replacement rules
    CTL_CODE_STRING_MAX = 20,        // characters of one controller code string
    CTL_STOP_STRING_MAX = 20,        // stop words
    CTL_STOP_STRING_SIZE = 10,       // bytes per stop word slot (9 characters and a terminator)
    CTL_WAIT_ENTRY_MAX = 16,         // WAIT M-CODE entries
    CTL_WAIT_NAME_SIZE = 15,         // bytes per wait file name (14 characters and a terminator)
    CTL_BLOCK_SKIP_SWITCHES = 10,    // "/" and "/1" to "/9"
    CTL_CYCLE_CLEARANCE_COUNT = 20,  // G70 to G89
    CTL_NAME_MAX = 256,              // characters of the controller name
    CTL_OFFSET_CODE_COUNT = 1000,    // D and H memories, codes 1-999 (entry 0 unused)
    CTL_FEED_MEMORY_COUNT = 100,     // F memories, codes 0-99
    CTL_WORK_OFFSET_COUNT = 201,     // 0 external, 1-6 G54-G59, 7-200 extended
    CTL_REFERENCE_POINT_COUNT = 4,   // REF-PT1 to REF-PT4
    CTL_LINE_MAX = 1024,             // line buffer of the reader (1023 characters and a terminator)
};

// Result codes of the offset writers.
enum {
    CTL_OK = 1,
    CTL_ERR_NO_FILE = -1,       // the controller file cannot be opened for reading
    CTL_ERR_CREATE_NEW = -2,    // the ".new" file cannot be created
    CTL_ERR_WRITE_NEW = -3,     // writing or closing the ".new" file failed
    CTL_ERR_ROTATE = -4,        // the ".bak" / ".new" exchange failed (original kept or restored)
    CTL_ERR_BAD_KIND = -5,      // tool offset kind other than 0 (D) or 1 (H)
};

// ---------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------

// One replacement rule for program lines: pattern and replacement, each a heap block of exactly
// its length without terminator (an empty replacement holds a single NUL). Owned by the table.
struct ReplaceRule {
    int32_t pattern_length;      // at least 1
    int32_t replacement_length;  // 0 or more
    char* pattern;
    char* replacement;
};

// A code that switches a machine function (lathe, cutting, rotary clamp): only the first `length`
// characters count, no terminator; length 0 means the code is not defined.
struct ControllerCodeString {
    int32_t length;
    char text[CTL_CODE_STRING_MAX];
};

// ---------------------------------------------------------------------------------------------
// File state
// ---------------------------------------------------------------------------------------------

// 1 after a read, -1 when the file was missing (0 before the first read).
extern int32_t controller_file_loaded;
// Last-write time of the controller file as recorded by the reader and by the offset writers
// (plat_file_time units); the reload watch compares it with the file's current time.
extern int64_t controller_file_time;

// ---------------------------------------------------------------------------------------------
// General keys
// ---------------------------------------------------------------------------------------------

// NAME(MAX20): name drawn in the information panel (no terminator) and its colours (R, G, B 0-255).
extern char controller_name[CTL_NAME_MAX];
extern int32_t controller_name_length;
extern int32_t controller_name_colour[3];      // 255, 0, 0
extern int32_t controller_name_background[3];  // 255, 255, 0

// REPLACE / REPLACE TYPE.
extern ReplaceRule replace_rules[CTL_REPLACE_RULE_MAX];
extern int32_t replace_rule_count;
extern int32_t replace_type;  // 0, or 1 for REPLACE TYPE 2
// Raised whenever the rules are freed or one is read, never lowered (no reset sets it back): what
// is derived from the rules is derived again when it changed, even where a new rule's texts took
// the addresses of the old ones.
extern uint32_t replace_rules_version;

// Units.
extern int32_t length_unit_divisor;  // controller units per millimetre: 1000, 100 or 10000
extern double min_move_length;       // 0.0005 (0.00005 with 1/10000)
extern int32_t scale_unit_divisor;   // 1000 or 100000
extern int32_t angle_unit_divisor;   // 1000 or 100000
extern int32_t decimal_point_default;  // 0 NO, 1 YES, 2 other, 3 NORMAL

// PRODUCT: program dialect.
extern int32_t controller_dialect;  // 0 default, 1 OSP, 11 HEIDENHAIN
extern int32_t dialect_osp;
extern int32_t dialect_mazak;
extern int32_t dialect_siemens;
extern int32_t dialect_heidenhain;
extern int32_t tcl_coordinate_mode;  // 1 (TCL COORDINATE TABLE: 0)

extern int32_t only_g40_mode;         // 1 OFFSET, 2 RESET
extern int32_t initial_plane;         // INITIAL PLANE: 17, 18 or 19
extern int32_t return_level_default;  // 0 R (G99), 1 INITIAL (G98)
extern int32_t check_f0;
extern float r_tolerance;             // 1000000 at start-up; kept across reads
extern int32_t code_check_enabled;
extern char* check_chars;             // heap text (terminated) or nullptr
extern int32_t check_char_count;
extern int32_t radius_offset_stop;
extern int32_t radius_offset_log_mode;  // 1 LIST, 2 OPEN
extern int32_t radius_offset_check;
extern int32_t reverse_arc_check;
extern float smooth_angle;            // 2 at start-up; kept across reads
extern int32_t warnings_enabled;      // 1
extern int32_t feedrate_mode;         // 0 DIRECT, 1 INDIRECT, 2 AUTO1, 3 AUTO2
extern int32_t g10_mode;              // 1 FANUC-A, 2 FANUC-B, 3 FANUC-C (default)
extern int32_t g92_mode;              // 0 NORMAL, 1 MOVE
extern int32_t g49_mode;              // 0 NORMAL, 1 KEEP
extern int32_t rapid_traverse_mode;   // G00MODE: 0 LINE, 1 ASYNC1 (dog-leg), 2 ASYNC2 / ASYNC (time profile)
extern int32_t rapid_path_line;       // G00PATH LINE
extern uint8_t optional_block_skip_switches[CTL_BLOCK_SKIP_SWITCHES];
extern int32_t optional_block_skip_active;  // 1 when any of switches 1-9 is on
extern char stop_strings[CTL_STOP_STRING_MAX][CTL_STOP_STRING_SIZE];
extern int32_t stop_string_count;
extern ControllerCodeString lathe_on_codes[2];
extern ControllerCodeString lathe_off_codes[2];
extern ControllerCodeString cut_on_code;
extern ControllerCodeString cut_off_code;
extern int32_t cut_enabled_default;   // 1; 0 when a CUT ON CODE comes before any CUT OFF CODE
extern int32_t concave_arc_feed_adjust;  // 1 (KEEP: 0)
extern int32_t block_stop_mode;       // 0 NONE, 1 NORMAL, 2 M01, 3 SINGLE, 4 DEFINE
extern int32_t wait_m_codes[CTL_WAIT_ENTRY_MAX];
extern char wait_file_names[CTL_WAIT_ENTRY_MAX][CTL_WAIT_NAME_SIZE];
extern int32_t wait_m_code_count;
extern double g83_clearance_amount;   // 0.1
extern double g73_retract_amount;     // 0.1
extern double cycle_clearances[CTL_CYCLE_CLEARANCE_COUNT];  // entry n - 70 for Gn
extern int32_t cycle_l0_ignore;
extern int32_t cycle_k0_ignore;
extern int32_t spindle_control_enabled;
extern char spindle_control_letter;   // blank
extern int32_t scale_axis_flags[3];   // 1, 1, 1
extern double scale_factors[3];       // 1, 1, 1
extern double rotation_angle_default;
extern int32_t length_offset_type;    // 0 FANUC-A, 1 FANUC-B, 2 FANUC-C
extern char end_of_record_char;       // blank
extern int32_t tcl_vector_interpolation;
extern int32_t wire_type;
extern int32_t lathe_type;
extern int32_t zce_coordinate;
extern int32_t auto_length_offset;
extern int32_t auto_length_position;  // 0 BOTTOM, 1 BALL-CENTER, 2 F-CENTER, 3 R-HEIGHT
extern int32_t d_code_value_auto;
extern int32_t h_code_value_auto;
extern int32_t automatic_tool_offset;
extern int32_t tcp_mode_default;      // 0 NO, 1 TYPE1, 2 TYPE2
extern ControllerCodeString rotary_lock_codes[2];
extern ControllerCodeString rotary_unlock_codes[2];
extern double view_center[3];         // kept across reads
extern int32_t view_center_set;
extern int32_t no60_bit2;

// ---------------------------------------------------------------------------------------------
// Axis letters and plane codes
// ---------------------------------------------------------------------------------------------

// Panel labels of the five machine axes (X, Y, Z and two rotary axes).
enum { CTL_AXIS_LABEL_COUNT = 5 };

extern char machine_axis_letters[3];      // X, Y, Z
extern char axis_chars[3];                // X, Y, Z
extern char arc_centre_letters[3];        // I, J, K
extern int32_t axis_code_negated[3];      // program X, Y, Z
extern int32_t rotary_code_negated[3];    // letters A, B, C
extern int32_t rotary_axis_negated[2];    // derived after reading
extern char rotary_axis_letters[2];       // blank, blank
// 1 where the machine file named a rotary letter that the controller file left blank: the next
// machine file read blanks it again (the controller reader clears the marks with the letters).
extern int32_t rotary_letter_from_machine[2];
extern char incremental_axis_letters[8];  // X, Y, Z, rotary 1, rotary 2, I, J, K; 0 none
extern int8_t rotary_axis_signs[2];       // +1 / -1
extern int8_t rotary_stroke_flags[2];     // 1: shortest route (the program may change them)
extern int8_t rotary_route_shortest_default[2];
extern double rotary_ranges[2][2];        // minimum, maximum per rotary axis; kept across reads
extern int32_t rotary_range_set[2];
extern int32_t angle_decision_fanuc2;
extern int32_t plane_code_xy;
extern int32_t plane_code_zx;
extern int32_t plane_code_yz;
extern int32_t xy_plane_first_axis;       // 0 at start-up, kept when no plane matches
extern int32_t xy_plane_second_axis;      // 1
extern int32_t xy_plane_normal_axis;      // 2
extern char axis_label_table[CTL_AXIS_LABEL_COUNT][3];  // tab, letter, terminator

// ---------------------------------------------------------------------------------------------
// Offset memories
// ---------------------------------------------------------------------------------------------

extern float radius_offsets[CTL_OFFSET_CODE_COUNT];
extern float radius_wear_offsets[CTL_OFFSET_CODE_COUNT];
extern float length_offsets[CTL_OFFSET_CODE_COUNT];
extern float length_wear_offsets[CTL_OFFSET_CODE_COUNT];
extern float feed_memory[CTL_FEED_MEMORY_COUNT];  // kept across reads
extern AxisPosition work_offsets[CTL_WORK_OFFSET_COUNT];
// Entry 0 of work_offsets (EXOFS).
extern AxisPosition& external_work_offset;
extern float reference_points[CTL_REFERENCE_POINT_COUNT][5];  // values kept across reads
extern int32_t reference_point_set[CTL_REFERENCE_POINT_COUNT];
extern int32_t work_offset_index;           // 0 none, 1-6 G54-G59, 7-200 extended
extern int32_t work_offset_index_at_start;  // the same at the start of a program
// The work-offset table and the active offset at the interpreter reset: a run's end and the report
// command put them back.
extern AxisPosition run_start_work_offsets[CTL_WORK_OFFSET_COUNT];
extern AxisPosition run_start_work_offset;
extern AxisPosition active_work_offset;

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// Resets every value above to its default, reads controller_file_path and derives the axis and
// offset state. Never shows a message to the user.
void ctl_read_controller_file();
// Reads the given file instead of controller_file_path (the same steps).
void ctl_read_controller_file_at(const std::string& path);

// Frees the replacement rules and sets replace_rule_count to 0.
void ctl_free_replace_table();
// Frees the interpreter's in-memory program and sub-program index and clears its nesting levels.
void ctl_free_subprogram_index();

// Computes the plane codes and the XY plane axes from the axis letters.
void ctl_set_plane_codes();

// active_work_offset = external offset (+ entry work_offset_index when it is above 0), then
// activates it in the kinematics.
void ctl_select_work_offset();

// Rewrites the D (kind 0) or H (kind 1) memory lines of the controller file. Returns CTL_OK or a
// negative CTL_ERR_ code (the controller file is then left as it was and a message is shown).
int ctl_write_tool_offsets(int32_t kind);
// Rewrites the EXOFS, G5n and WKn lines. Same results as ctl_write_tool_offsets.
int ctl_write_work_offsets();
// Writes "(v1,v2,v3,v4,v5)\n" with trailing zeros (and a bare point) removed.
void ctl_format_offset_values(FILE* out, const double values[5]);
// The same text into a string (for callers without a stream).
std::string ctl_format_offset_text(const double values[5]);

// Entries of the last read that did not fit their tables or were malformed ("line n: what"); they
// were skipped and reported in one message at the end of the read.
extern std::vector<std::string> controller_read_warnings;

// Frees the heap data of the controller (rules, check characters) and restores every default,
// including the values that a read keeps (for tests and at exit).
void ctl_reset();
