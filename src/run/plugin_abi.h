/* The binary interface of the plug-in libraries, usable from C and C++.
 *
 * A plug-in is a shared library "<base name>.so" found in the program folder first, then on the
 * loader's search path. Its exports are plain C functions (extern "C", no name mangling) named by
 * the stem of its kind and a function word, for example ZOREADSUFFIX; a library may instead
 * export every name with a leading underscore (_ZOREADSUFFIX). Every argument is a pointer to a
 * fixed-width value or array; nothing is returned. Text is 8-bit, NUL-terminated.
 *
 * Base names and stems: zoread, zoread1..3 (ZOREAD), zosim..3 (ZOSIM), zoload..3 (ZOLOAD),
 * zomod..3 (ZOMOD), zosave..3 (ZOSAVE), zonccom (ZONCCOM), zoeditor (ZOEDITOR), zosync (ZOSYNC).
 *
 * Out buffers: the sizes below are what a plug-in may fill, terminator included (a suffix list
 * 10, a display name 50, a tool name 256). The host passes larger buffers and terminates them
 * itself, and treats a text longer than its size as missing.
 */
#ifndef ZORVEK_PLUGIN_ABI_H
#define ZORVEK_PLUGIN_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    ZO_SUFFIX_SIZE = 10,     /* ";"-separated suffix list, ".ABC;.XYZ" */
    ZO_NAME_SIZE = 50,       /* display name in the chosen language */
    ZO_TOOL_NAME_SIZE = 256, /* a reader's tool name */
    ZO_PATH_COLOURS = 10,    /* at most this many path colours */
    ZO_SAVE_PATH_SIZE = 1024, /* the path in a saver's record, terminator included */
    ZO_LANGUAGE_ENGLISH = 1  /* language value of the naming exports; anything else Japanese */
};

/* ---- every kind but the editor ---- */
/* INIT: *accepted 0 refuses (the library is unloaded at once). */
typedef void (*zo_init_fn)(int32_t* accepted);
/* FREE: at main-window destruction. */
typedef void (*zo_free_fn)(void);

/* ---- reader (ZOREAD...) ---- */
typedef void (*zo_suffix_fn)(char* suffixes);                        /* SUFFIX (also loader, saver) */
typedef void (*zo_name_fn)(int32_t* language, char* name);           /* KIND, MENUITEM */
typedef void (*zo_path_colour_fn)(int32_t* count, uint32_t* colours); /* PATHCOLOR, 0x00BBGGRR */
typedef void (*zo_total_block_fn)(const char* path, uint32_t* blocks); /* TOTALBLOCK */
typedef void (*zo_open_fn)(const char* path);                        /* OPEN */
typedef void (*zo_close_fn)(void);                                   /* CLOSE */
/* TOOL: kind, diameter, values A[6], sizes 4, 5, 6, values B[2], C[2], size 13, name, tool length
 * (-0.0123: none), pen (below 0: none). Kind below 100: the tool type; 100 + type; 1000 and 1100:
 * drills. */
typedef void (*zo_reader_tool_fn)(int32_t* kind, float* diameter, float* a_values, float* size4, float* size5,
                                  float* size6, float* b_values, float* c_values, float* size13, char* name,
                                  float* tool_length, int32_t* pen);
/* TOOLLEN: length kind, three length values, extra values[3] (the sixth length value, and for
 * length kind 3 the fourth and fifth). */
typedef void (*zo_reader_length_fn)(int32_t* kind, float* value1, float* value2, float* value3, float* extra);
/* ARBOR: defined, kind, point count (0..10), diameters[11], lengths[10], steps[10]. */
typedef void (*zo_reader_holder_fn)(int32_t* defined, int32_t* kind, int32_t* point_count, float* diameters,
                                    float* lengths, int32_t* steps);
/* STARTPOINT: X, Y, Z, A, B (mm, degrees). */
typedef void (*zo_start_point_fn)(double* position);
/* PATH: block number (0: counted by the host), motion kind (0-3, 1000 + n tool call n), six unread
 * values, end point and tool direction (six), centre (six), plane code (17, 18, 19), feed, two
 * areas of at least 4096 bytes (the second is the line text), status (0: the program ended). */
typedef void (*zo_path_fn)(int32_t* block_number, int32_t* kind, double* unread, double* end_point, double* centre,
                           int32_t* plane, double* feed, void* out1, void* out2, int32_t* status);
/* PATHIJK: block number, motion kind, end point (six), tool direction (three), feed, the two
 * areas, status. */
typedef void (*zo_path_ijk_fn)(int32_t* block_number, int32_t* kind, double* end_point, double* ijk, double* feed,
                               void* out1, void* out2, int32_t* status);

/* ---- NC-comment tools (ZONCCOM...) ---- */
typedef void (*zo_comment_tool_fn)(const char* text, int32_t* type, float* diameter, float* radius_values,
                                   float* corner_offset, float* corner_height, float* angle_values,
                                   float* side_angle_values, float* vertical_values, float* length, char* name,
                                   float* shift, int32_t* pen, int32_t* status);
typedef void (*zo_comment_length_fn)(const char* text, int32_t* kind, float* value1, float* value2, float* value3,
                                     float* length_values, int32_t* status);
typedef void (*zo_comment_holder_fn)(const char* text, int32_t* defined, int32_t* kind, int32_t* point_count,
                                     float* diameters, float* lengths, int32_t* steps, int32_t* status);

/* ---- work saver (ZOSAVE...) ---- */
/* PARAMETER: the save record: the result (1: saved), 1 while the save runs from the save dialog
 * (0 in automation), and the path the work is to be written to. */
typedef struct ZoSaverRecord {
    int32_t result;
    int32_t from_dialog;
    char path[ZO_SAVE_PATH_SIZE];
} ZoSaverRecord;
typedef void (*zo_saver_parameter_fn)(ZoSaverRecord* record);

/* ---- synchronisation partner (ZOSYNC...) ---- */
/* GET / PUT: D offsets, D wear, H offsets, H wear (from code 1), 200 work-offset records of five
 * floats, changed flag (GET: nonzero makes the host refresh). */
typedef int32_t (*zo_sync_exchange_fn)(float* d_offsets, float* d_wear, float* h_offsets, float* h_wear,
                                       float* work_offsets, int32_t* changed);
/* GETNAME: the machine name, out nonzero when positions can be exchanged. */
typedef int32_t (*zo_sync_name_fn)(const char* machine_name, int32_t* active);

/* ---- editor (ZOEDITOR...) ---- */
/* EXECPROGRAM / EXECOPTION: the settings text in a buffer of capacity bytes, may be replaced. */
typedef void (*zo_editor_text_fn)(char* text, int32_t* capacity);
/* FINDWINDOW: the NC path, out 1 once the editor window is known. */
typedef void (*zo_editor_find_fn)(const char* path, int32_t* found);
/* TOP: kind and line; DOWN, JUMP: line; DOWN2: the run's progress count; JUMP2: the extra value. */
typedef void (*zo_editor_kind_line_fn)(int32_t* kind, int32_t* line);
typedef void (*zo_editor_line_fn)(int32_t* line);
typedef void (*zo_editor_count_fn)(int64_t* count);
/* EXIT: kind. */
typedef void (*zo_editor_exit_fn)(int32_t* kind);

#ifdef __cplusplus
}
#endif

#endif
