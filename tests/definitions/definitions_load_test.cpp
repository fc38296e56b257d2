// Start-up load of the definition files: settings, tool table, controller, machine, tool table.
#include <fstream>
#include <sstream>

#include "tool_table_test_support.h"
#include "definitions/controller.h"
#include "definitions/definitions_load.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "platform/platform.h"

namespace definitions_load_test {

namespace {

class DefinitionsLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ttltest::reset_all();
        dir_ = tooltest::make_temp_dir("defload");
    }
    void TearDown() override {
        ttltest::reset_all();
        // With an error code the removal does not throw, so a folder that cannot be deleted does
        // not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    static std::string sample(const std::string& name) { return std::string(ZORVEK_SAMPLES_DIR) + "/" + name; }
    // The sample settings with the three table lines replaced.
    std::string settings_with(const std::string& tool_table, const std::string& controller,
                              const std::string& machine) {
        std::ifstream in(sample("zorvek.ini"));
        std::stringstream text;
        std::string line;
        while (std::getline(in, line)) {
            // rfind with position 0 can match only at the start of the line, so this is a prefix
            // test. Other lines are copied unchanged.
            if (line.rfind("TOOL_TABLE=", 0) == 0) line = "TOOL_TABLE=" + tool_table;
            else if (line.rfind("CONTROLLER_TABLE=", 0) == 0) line = "CONTROLLER_TABLE=" + controller;
            else if (line.rfind("MACHINE_TABLE=", 0) == 0) line = "MACHINE_TABLE=" + machine;
            text << line << "\n";
        }
        // The settings are written to the temporary folder, so a bare table name such as
        // "order.ttl" refers to a file beside them.
        return tooltest::write_file(dir_ / "zorvek.ini", text.str());
    }
    std::filesystem::path dir_;
};

TEST_F(DefinitionsLoadTest, SampleSettingsWithTheirTables) {
    ASSERT_EQ(def_load_definitions(sample("zorvek.ini")), DEF_OK) << plat_last_message();
    EXPECT_EQ(tool_table_loaded, 1);
    EXPECT_EQ(controller_file_loaded, 1);
    EXPECT_EQ(machine_file_loaded, 1);
    EXPECT_EQ(max_magazine, 200);
    // One entry more than max_magazine, 200 + 1, as the table is indexed from 0.
    EXPECT_EQ(tool_table_entry_count, 201);
    EXPECT_EQ(tool_entries[12].type, IMPORT_TOOL);
    EXPECT_EQ(current_tool_number, 1);
    EXPECT_EQ(current_tool.type, FLAT);
    EXPECT_EQ(rotary_type, ROTARY_NONE);
    EXPECT_EQ(plat_message_count(), 0) << plat_last_message();
}

TEST_F(DefinitionsLoadTest, EveryFiveAxisMachine) {
    for (const char* machine : {"head_5axis.mtl", "table_5axis.mtl", "mix_5axis.mtl"}) {
        SCOPED_TRACE(machine);
        // Clears the tables of the previous machine, so a value left from it cannot satisfy the
        // checks for this one.
        ttltest::reset_all();
        const std::string ini = settings_with(sample("atc.ttl"), sample("hanuc.ctl"), sample(machine));
        ASSERT_EQ(def_load_definitions(ini), DEF_OK) << plat_last_message();
        EXPECT_NE(rotary_type, ROTARY_NONE);
        EXPECT_EQ(tool_entries[13].type, IMPORT);
        EXPECT_EQ(current_tool.defined, 1);
        // The gauge length must contain the holder offset of the machine file as well as the
        // height of the tool assembly, whichever machine is loaded.
        EXPECT_NEAR(tool_gauge_length, tool_holder_offset + tool_assembly_height, 1e-9);
        EXPECT_EQ(plat_message_count(), 0) << plat_last_message();
    }
}

TEST_F(DefinitionsLoadTest, SettingsInASubFolderFindTheirTablesFromAnyWorkingFolder) {
    // The 5-axis sample settings name their tool table and controller beside them and the machine
    // file in the folder above ("../table_5axis.mtl").
    const std::filesystem::path previous = std::filesystem::current_path();
    for (const std::filesystem::path& folder :
         {dir_, std::filesystem::path(sample("")), std::filesystem::path(sample("unattended"))}) {
        SCOPED_TRACE(folder.string());
        ttltest::reset_all();
        std::filesystem::current_path(folder);
        const int32_t result = def_load_definitions(sample("unattended/mill5.ini"));
        // The working folder belongs to the whole process, and ASSERT_EQ leaves the test at once
        // when it fails. Restoring the folder before the check keeps later tests from running in
        // the wrong place.
        std::filesystem::current_path(previous);
        ASSERT_EQ(result, DEF_OK) << plat_last_message();
        EXPECT_EQ(rotary_type, ROTARY_TABLE);
        // Only the file name is compared, because the folder part depends on how the path was
        // resolved.
        EXPECT_EQ(plat_path_name(machine_file_path), "table_5axis.mtl");
        EXPECT_EQ(plat_path_name(controller_file_path), "mill3.ctl");
        EXPECT_EQ(plat_message_count(), 0) << plat_last_message();
    }
}

TEST_F(DefinitionsLoadTest, InitialToolIsSelectedWithTheMachineValues) {
    tooltest::write_file(dir_ / "order.mtl", "TOOL HOLDER OFFSET = 100\n");
    tooltest::write_file(dir_ / "order.ttl", "MAGAZINE 1 = FLAT 10, 20 LENGTH 30 ARBOR 40, 25\n");
    // Both names are relative and are found beside the settings file that is written here.
    const std::string ini = settings_with("order.ttl", sample("hanuc.ctl"), "order.mtl");
    ASSERT_EQ(def_load_definitions(ini), DEF_OK) << plat_last_message();
    EXPECT_DOUBLE_EQ(tool_holder_offset, 100);
    // The sum is holder offset 100 + tool length 30 + arbor length 25 = 155. The offset comes from
    // the machine file, which is loaded after the first pass over the tool table, so a tool
    // selected only in that pass would lack it.
    EXPECT_NEAR(tool_gauge_length, 155, 1e-9);
}

TEST_F(DefinitionsLoadTest, FailuresAreReportedByTheFirstFileThatFailed) {
    // Only the tool table is missing here. The load still goes on to the controller and the
    // machine, as their flags show, and returns the tool table's error at the end.
    std::string ini = settings_with("none.ttl", sample("hanuc.ctl"), sample("oguma.mtl"));
    EXPECT_EQ(def_load_definitions(ini), DEF_ERR_TOOL_TABLE);
    EXPECT_EQ(controller_file_loaded, 1);
    EXPECT_EQ(machine_file_loaded, 1);
    ttltest::reset_all();
    // Two files are missing now, and the controller's error is returned because it comes before
    // the machine in the load order.
    ini = settings_with(sample("atc.ttl"), "none.ctl", "none.mtl");
    EXPECT_EQ(def_load_definitions(ini), DEF_ERR_CONTROLLER);
    EXPECT_EQ(tool_table_loaded, 1);
    // The reset also keeps the flags and errors of the previous load from reaching the next one.
    ttltest::reset_all();
    EXPECT_EQ(def_load_definitions((dir_ / "absent.ini").string()), DEF_ERR_SETTINGS);
}

}  // namespace

}  // namespace definitions_load_test
