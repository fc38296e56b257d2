// Export slots of the loaded plug-ins that the core calls: the synchronisation plug-in's name
// export, the editor plug-in's two text exports, and the path exports of the reader plug-ins with
// the selected reader. The plug-in manager fills them at start-up and when an NC program is
// selected (UI thread); the interpreter reads the reader slots on the worker thread during a run
// (never written then). Empty while the plug-in or the export is missing. Allocates nothing.
// Reset by sim_reset_state.
#pragma once

#include <cstdint>
#include <string>

#include "run/plugin_abi.h"

// "ZOSYNCGETNAME": the terminated machine name and the address of the selected synchronisation
// plug-in index.
using SyncGetNameExport = int32_t (*)(const char* machine_name, int32_t* plugin_index);
extern SyncGetNameExport sync_get_name_export;
extern int32_t sync_plugin_index;
// Set by the synchronisation plug-in's INIT export: nonzero when positions can be exchanged.
extern int32_t sync_exchange_available;
// The synchronisation plug-in's GET and PUT exports (offset tables from code 1, the 200-record
// work-offset exchange array of five floats a record, the changed flag); null when not exported.
using SyncExchangeExport = int32_t (*)(float* d_offsets, float* d_wear, float* h_offsets, float* h_wear,
                                       float* work_offsets, int32_t* changed);
extern SyncExchangeExport sync_get_export;
extern SyncExchangeExport sync_put_export;

// Editor plug-in exports. Each is handed the settings text and may replace it.
using EditorTextExport = void (*)(std::string& text);
extern EditorTextExport plugin_editor_exec_program;  // "ZOEDITOREXECPROGRAM"
extern EditorTextExport plugin_editor_exec_option;   // "ZOEDITOREXECOPTION"

// "ZOREADPATH": block number, motion kind, six unread values, end point and tool direction (six),
// centre block (six), plane code, feed, two output areas not read, status (nonzero: a record).
using ReaderPathExport = void (*)(int32_t* block_number, int32_t* kind, double* unread, double* end_point,
                                  double* centre, int32_t* plane, double* feed, void* out1, void* out2,
                                  int32_t* status);
// "ZOREADPATHIJK": block number, motion kind, end point (six), tool direction (three), feed, two
// output areas not read, status.
using ReaderPathIjkExport = void (*)(int32_t* block_number, int32_t* kind, double* end_point, double* ijk,
                                     double* feed, void* out1, void* out2, int32_t* status);
// "ZOREADTOTALBLOCK": the NC file path and the number of blocks (out).
using ReaderTotalBlockExport = void (*)(const char* path, uint32_t* blocks);

enum { PLUGIN_READER_SLOTS = 3 };

// The exports of one reader library that the interpreter calls.
struct ReaderPluginExports {
    ReaderPathExport path;
    ReaderPathIjkExport path_ijk;
    ReaderTotalBlockExport total_block;
    zo_open_fn open;
    zo_close_fn close;
    zo_reader_tool_fn tool;
    zo_reader_length_fn length;
    zo_reader_holder_fn holder;
    zo_start_point_fn start_point;
};

// NC-comment tool plug-in ("zonccom"): the tool, length and holder exports, per block
// ("ZONCCOMTOOL", "ZONCCOMTOOLLEN", "ZONCCOMARBOR") and for the whole file (the same with "F").
using NcCommentToolExport = void (*)(const char* text, int32_t* type, float* diameter, float* radius_values,
                                     float* corner_offset, float* corner_height, float* angle_values,
                                     float* side_angle_values, float* vertical_values, float* length, char* name,
                                     float* shift, int32_t* pen, int32_t* status);
using NcCommentLengthExport = void (*)(const char* text, int32_t* kind, float* value1, float* value2, float* value3,
                                       float* length_values, int32_t* status);
using NcCommentHolderExport = void (*)(const char* text, int32_t* defined, int32_t* kind, int32_t* point_count,
                                       float* diameters, float* lengths, int32_t* steps, int32_t* status);
struct NcCommentExports {
    NcCommentToolExport tool, tool_file;
    NcCommentLengthExport length, length_file;
    NcCommentHolderExport holder, holder_file;
};

// The reader part of the plug-in export table, one entry per reader slot, and the NC-comment
// plug-in's exports.
struct PluginExportTable {
    int32_t reader_count;
    ReaderPluginExports reader[PLUGIN_READER_SLOTS];
    NcCommentExports nc_comment;
};
extern PluginExportTable plugin_exports;

// Index of the selected reader plug-in; below 0 when the NC file is read directly.
extern int32_t reader_plugin_index;
