// A machine file read after another gives the machine that file gives read first: no value of the
// machine before it stays where the new file leaves a key out. Checked for every bundled machine
// after every other, and for near-copies of them with lines left out (drawn from a seed).
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "machine_file_test_support.h"
#include "definitions/machine_file.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"

namespace machine_file_reread_test {

namespace {

// The values a machine file sets, byte for byte, with the names of what differs.
struct Snapshot {
    std::vector<std::pair<std::string, std::string>> fields;
};

// A terminated text: what follows its end is no value.
void put_text(Snapshot& s, const char* name, const char* text) { s.fields.emplace_back(name, std::string(text)); }

template <typename T>
void put(Snapshot& s, const char* name, const T& value) {
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    s.fields.emplace_back(name, bytes);
}

Snapshot take() {
    Snapshot s;
    put(s, "rapid_feedrates", rapid_feedrates);
    put(s, "rapid_accelerations", rapid_accelerations);
    put(s, "max_feedrates", max_feedrates);
    put(s, "max_accelerations", max_accelerations);
    put(s, "tool_change_time", tool_change_time);
    put(s, "atc_type", atc_type);
    put(s, "tool_word_split", tool_word_split);
    put(s, "tool_word_offset_digits", tool_word_offset_digits);
    put(s, "tool_change_position_set", tool_change_position_set);
    put(s, "tool_change_position", tool_change_position);
    put_text(s, "tool_change_route_text", tool_change_route_text);
    put(s, "tool_change_steps", tool_change_steps);
    put(s, "tool_change_route_length", tool_change_route_length);
    put_text(s, "machine_name", machine_name);
    put(s, "rotary_axis_letters", rotary_axis_letters);
    put(s, "rotary_axis_negated", rotary_axis_negated);
    put(s, "table1_kind", table1_kind);
    put(s, "table2_kind", table2_kind);
    put(s, "head_kind", head_kind);
    put(s, "head1_kind", head1_kind);
    put(s, "head2_kind", head2_kind);
    put(s, "head_slide_flags", head_slide_flags);
    put(s, "rotary_type", rotary_type);
    put(s, "rotary_axis1_index", rotary_axis1_index);
    put(s, "rotary_axis2_index", rotary_axis2_index);
    put(s, "rotary_axis1_direction", rotary_axis1_direction);
    put(s, "rotary_axis2_direction", rotary_axis2_direction);
    put(s, "axis_inclined_flags", axis_inclined_flags);
    put(s, "axis_tilted_flags", axis_tilted_flags);
    put(s, "axis1_vector", axis1_vector);
    put(s, "axis2_vector", axis2_vector);
    put(s, "table_position", table_position);
    put(s, "table_offset", table_offset);
    put(s, "table_second_axis_pivot", table_second_axis_pivot);
    put(s, "head_position", head_position);
    put(s, "head_offset", head_offset);
    put(s, "tool_holder_offset", tool_holder_offset);
    put(s, "base_tool_direction", base_tool_direction);
    put(s, "angle_head_angles", angle_head_angles);
    put(s, "table_moved_axes", table_moved_axes);
    put(s, "view_code", view_code);
    put(s, "machine_view_center", machine_view_center);
    put(s, "machine_view_center_set", machine_view_center_set);
    put(s, "stroke_config_flags", stroke_config_flags);
    put(s, "stroke_ranges", stroke_ranges);
    put(s, "stroke_config_count", stroke_config_count);
    return s;
}

// The names of the values that differ.
std::string differences(const Snapshot& a, const Snapshot& b) {
    std::string out;
    for (size_t i = 0; i < a.fields.size(); ++i)
        if (a.fields[i].second != b.fields[i].second) out += " " + a.fields[i].first;
    return out;
}

Snapshot read_machine(const std::string& path) {
    machine_file_path = path;
    mtl_read_machine_file(1);
    EXPECT_EQ(machine_file_loaded, 1) << path;
    return take();
}

// The machine read alone, from the state of a fresh start.
Snapshot read_fresh(const std::string& path) {
    mtltest::reset_all();
    return read_machine(path);
}

std::vector<std::string> bundled_machines() {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(ZORVEK_SAMPLES_DIR))
        if (entry.path().extension() == ".mtl") out.push_back(entry.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

class MachineReread : public ::testing::Test {
protected:
    void SetUp() override { mtltest::reset_all(); }
    void TearDown() override { mtltest::reset_all(); }
};

}  // namespace

// Every bundled machine read after every other (itself too) is the machine read first.
TEST_F(MachineReread, EveryBundledMachineAfterAnyOtherIsTheMachineReadFirst) {
    const std::vector<std::string> machines = bundled_machines();
    ASSERT_GE(machines.size(), 4u);
    for (const std::string& m : machines) {
        const Snapshot fresh = read_fresh(m);
        for (const std::string& before : machines) {
            mtltest::reset_all();
            read_machine(before);
            const Snapshot after = read_machine(m);
            EXPECT_EQ(differences(fresh, after), "")
                << std::filesystem::path(m).filename() << " read after " << std::filesystem::path(before).filename();
        }
    }
}

// Near-copies of the bundled machines, each with lines left out at random (the meshes' lines too,
// so the copies read quickly), read after a bundled machine: the same as read first. A key left out
// takes its start-up value, never the one the machine before gave.
TEST_F(MachineReread, ANearCopyWithLinesLeftOutKeepsNothingOfTheMachineBefore) {
    mtltest::ScratchFolder scratch;
    const std::vector<std::string> machines = bundled_machines();
    std::mt19937 rng(20261215);
    for (int round = 0; round < 24; ++round) {
        const std::string& source = machines[rng() % machines.size()];
        const std::string& before = machines[rng() % machines.size()];
        std::ostringstream copy;
        for (const std::string& line : lines_of(source)) {
            if (rng() % 3 == 0) continue;
            // Model lines name meshes beside the source: kept out of the copy (it stands elsewhere).
            if (line.find(".stl") != std::string::npos || line.find(".STL") != std::string::npos) continue;
            copy << line << "\n";
        }
        const std::string path = scratch.write("copy" + std::to_string(round) + ".mtl", copy.str());
        const Snapshot fresh = read_fresh(path);
        mtltest::reset_all();
        read_machine(before);
        const Snapshot after = read_machine(path);
        EXPECT_EQ(differences(fresh, after), "")
            << "round " << round << ": a copy of " << std::filesystem::path(source).filename() << " read after "
            << std::filesystem::path(before).filename() << "\n"
            << copy.str();
    }
}

}  // namespace machine_file_reread_test
