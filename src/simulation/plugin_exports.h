// Export slots of the plug-in libraries that the core calls, filled by the plug-in manager when it
// loads the libraries (empty while none is loaded), and the selected reader plug-in.
//
// Written on the UI thread at start-up and when an NC program is selected; read by the interpreter
// on the worker thread during a run (never written then). Nothing here allocates.
#pragma once

#include <cstdint>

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
};

// The plug-in export table: the reader part, one entry per reader slot.
struct PluginExportTable {
    int32_t reader_count;
    ReaderPluginExports reader[PLUGIN_READER_SLOTS];
};
extern PluginExportTable plugin_exports;

// Index of the selected reader plug-in; below 0 when the NC file is read directly.
extern int32_t reader_plugin_index;

// Empties every slot and selects no reader.
void plugin_reset_exports();
