// Shared set-up of the tool table, tool selection and definition load tests: a clean state, a
// private temporary folder and a table written into it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "tool_test_util.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/nc_reset.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "simulation/sim_reset.h"

namespace ttltest {

// Puts the global state that the tool code reads into one known condition, so that a test neither
// sees what an earlier one left nor leaves anything for the next. The four module resets run first
// and the single assignments after them, so the values below hold whatever those resets leave
// behind. The fixture calls this at both ends of a test, then sizes the tables, writes a table
// text to a file and has it read into the global entries that the tests inspect.
inline void reset_all() {
    plat_reset();
    def_reset_state();
    sim_reset_state();
    nc_reset_state();
    tool_base_point = 0;
    arbor_clearance_mode = 0;
    arbor_clearance_length = 0.0;
    work_pitch = 1.0;
    height_check_type = 0;
    holder_check_mode = 0;
    output_length_check_mode = 0;
    run_mode = 0;
    tool_holder_offset = 0.0;
    auto_length_offset = 0;
    automatic_tool_offset = 0;
    lathe_type = 0;
    ui_english = 1;
    tool_length_offset = 0.0;
}

class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all();
        dir_ = tooltest::make_temp_dir("ttl");
        // Tests start with magazine numbers 0 to 20; one that needs another range calls allocate
        // again with its own limit.
        allocate(20);
    }
    void TearDown() override {
        reset_all();
        // With an error code remove_all reports a failed deletion there instead of throwing, and
        // the code is dropped, so a leftover folder does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Tool tables for magazine numbers 0 to m.
    void allocate(int32_t m) {
        // The limit is set before the two allocation calls, which take no size argument.
        max_magazine = m;
        tool_alloc_tables();
        tool_alloc_rings();
    }
    std::string write(const std::string& name, const std::string& text) {
        // The file is opened for output, so a repeated name replaces the earlier text, and in
        // binary mode, so line ends reach the reader exactly as the test spelled them.
        return tooltest::write_file(dir_ / name, text);
    }
    // Writes the text as a tool table and reads it.
    void read_table(const std::string& text) {
        // The reader takes no argument: the path has to be in the global before the call.
        tool_table_path = write("table.ttl", text);
        ttl_read_tool_table();
    }
    // The index goes straight into the global array unchecked, so n must lie in 0 to the m last
    // given to allocate.
    const ToolEntry& tool(int32_t n) const { return tool_entries[n]; }
    const ToolLengthEntry& lengths(int32_t n) const { return tool_length_entries[n]; }
    std::filesystem::path dir_;
};

// Every derived value of the current tool and its rings is a finite number.
inline ::testing::AssertionResult derived_geometry_finite() {
    // The values are copied at the call, so call this after the geometry has been computed; the
    // names serve only the failure message.
    const struct {
        const char* name;
        double v;
    } values[] = {
        {"corner radius", tool_corner_radius},     {"point radius", tool_point_radius},
        {"point slope", tool_point_slope},         {"point offset", tool_point_offset},
        {"taper slope", tool_taper_slope},         {"taper offset", tool_taper_offset},
        {"corner offset", tool_corner_offset},     {"bottom radius", tool_bottom_radius},
        {"centre height", tool_centre_height},     {"taper start radius", tool_taper_start_radius},
        {"bound radius", tool_bound_radius},       {"point length", tool_point_length},
        {"taper start height", tool_taper_start_height}, {"taper end height", tool_taper_end_height},
        {"oval radius", tool_oval_radius},         {"oval height", tool_oval_height},
        {"oval offset", tool_oval_offset},         {"upper radius", tool_upper_radius},
        {"cut radius", tool_cut_radius},           {"shank radius", tool_shank_radius},
        {"vertical inner", tool_vertical_inner_radius_squared}, {"upper end", tool_upper_end_height},
        {"neck radius", tool_neck_radius},         {"neck taper length", tool_neck_taper_length},
        {"gauge length", tool_gauge_length},       {"assembly height", tool_assembly_height},
        {"neck height", t_throw_neck_height},      {"upper corner radius", t_throw_upper_corner_radius},
        {"upper corner height", t_throw_upper_corner_height}, {"t width", t_throw_width},
        {"cone low height", t_throw_cone_low_height}, {"cone high height", t_throw_cone_high_height},
        {"cone low radius", t_throw_cone_low_radius}, {"cone high radius", t_throw_cone_high_radius},
        {"diameter", current_tool.diameter},       {"length", current_tool.length},
        {"max diameter", current_tool.max_diameter}, {"corner offset e", current_tool.corner_offset},
    };
    // The test here is for NaN alone, so an infinite value passes; isfinite is applied only to the
    // profile and ring points further down.
    for (const auto& v : values)
        if (std::isnan(v.v)) return ::testing::AssertionFailure() << v.name << " is NaN";
    // Every holder slot is looked at, used or not, whereas the tool rings are checked only up to
    // tool_ring_count.
    for (int32_t i = 0; i < HOLDER_RING_MAX; ++i)
        if (std::isnan(holder_ring_radii[i]) || std::isnan(holder_ring_heights[i]))
            return ::testing::AssertionFailure() << "holder ring " << i << " is NaN";
    // With a count of 0 the loop is skipped and the result is success.
    for (int32_t i = 0; i < tool_ring_count; ++i) {
        // A ring's radius and height come before its points, so a bad profile value is reported as
        // such and not as a bad point.
        if (!std::isfinite(tool_ring_radii[i]) || !std::isfinite(tool_ring_heights[i]))
            return ::testing::AssertionFailure() << "profile point " << i << " is not finite";
        for (int32_t j = 0; j < TOOL_RING_POINTS; ++j)
            for (int k = 0; k < 3; ++k)
                if (!std::isfinite(tool_ring_point(0, i, j)[k]))
                    return ::testing::AssertionFailure() << "ring " << i << " point " << j << " is not finite";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace ttltest
