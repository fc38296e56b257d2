// Helpers shared by the tool tests: a unique temporary folder and file writer, a clean tool state.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/platform.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "run/run_state.h"

namespace tooltest {

inline std::filesystem::path make_temp_dir(const std::string& tag) {
    static std::atomic<int> serial{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("zorvek_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return path.string();
}

// A clean tool area with tables for max_magazine 10 and the ring arrays.
inline void reset_tools() {
    tool_reset_state();
    plat_reset();
    max_magazine = 10;
    work_pitch = 1.0;
    height_check_type = 0;
    height_check_offset = 0.0;
    holder_check_mode = 0;
    output_length_check_mode = 0;
    run_mode = 0;
    tool_holder_offset = 0.0;
    angle_head_active = 0;
    angle_head_angles[0] = angle_head_angles[1] = angle_head_angles[2] = 0.0;
    tool_alloc_tables();
    tool_alloc_rings();
}

// Makes a plain current tool of the given type.
inline void set_current(int32_t type, float d, float r, float h) {
    current_tool = ToolEntry{};
    current_tool.defined = 1;
    current_tool.type = type;
    current_tool.diameter = d;
    current_tool.corner_radius = r;
    current_tool.length = h;
    current_tool.group_start[0] = current_tool.group_start[1] = current_tool.group_start[2] = -1;
    tool_current_lengths = ToolLengthEntry{};
    tool_current_lengths.semicolon_value = -1.0f;
    current_holder = HolderProfile{};
}

}  // namespace tooltest
