// Saving the work through a saver plug-in: the save command hands the saver's PARAMETER export
// the save record with the path to write; how the plug-in saves is its own affair. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "run/plugin_abi.h"

// The save record: the result word (1: saved), 1 while a save from the save dialog runs, the path.
extern ZoSaverRecord plugin_saver_record;

// 1 when saver slot `slot` (0-2) holds a library.
int32_t plugin_saver_present(int32_t slot);
// Calls PARAMETER of saver slot `slot` with the save record holding path, its result word cleared
// first; a saver without that export counts as saved (result word 1). Returns the result word, or
// -1 when the slot holds no library or the path does not fit the record (nothing called).
int32_t plugin_saver_save(int32_t slot, const std::string& path);
