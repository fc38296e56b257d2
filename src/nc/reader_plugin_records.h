// Records of the reader plug-in: with a reader plug-in selected the interpreter takes one path
// record per fetch instead of a text line, and the block parser takes the record as the block.
//
// Called on the interpreter's thread (and by the view for path picking, into its own copy of the
// kind and end point). Nothing allocates.
#pragma once

#include <cstdint>

struct ReaderPluginRecord {
    int32_t kind;        // 0 rapid, 1 line, 2 and 3 arcs, 1000 + n a tool change to tool n
    int32_t plane;       // 17, 18 or 19
    double unread[6];
    double end_point[6]; // X, Y, Z and the tool direction I, J, K
    double centre[6];    // the first three are the arc centre
    double feed;
};
extern ReaderPluginRecord reader_plugin_record;
// The view's copy of the kind and end point.
extern int32_t view_plugin_kind;
extern double view_plugin_end_point[6];

// Fetches the next record from the selected reader plug-in; status nonzero when one was delivered.
void nc_plugin_read_path_record(int32_t& status);
void nc_plugin_read_path_record_for_view(int32_t& status);
