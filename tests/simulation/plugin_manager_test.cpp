// The plug-in manager with small plug-ins of our own (tests/plugins): which libraries keep a slot,
// what a refusal leaves in the table, the out buffers a plug-in fills, and an NC program read and
// cut through a reader.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "worker_host.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/plugin_tool_sizes.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/comment_tools.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "platform/shared_library.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/plugin_exports.h"
#include "run/progress.h"
#include "run/run_state.h"
#include "simulation/move_source.h"
#include "simulation/position_update.h"
#include "simulation/plugin_manager.h"
#include "simulation/plugin_slots.h"
#include "simulation/worker_state.h"
#include "run/axis_position.h"

namespace plugin_manager_test {

using namespace worktest;
namespace fs = std::filesystem;

namespace {

// Copies prebuilt test libraries into a private folder under the base names the loader looks for,
// has them loaded and initialised, then checks the tables, exports and tool state this leaves in
// process-wide globals. The order is fixed: install, plugin_load_all, plugin_init_all, and only
// then a lookup, an open or a run. Two tests go on to run a whole NC program against a small stock
// and compare the tool that results, one of them also the volume cut. The counter below keeps
// folder names distinct within one process; the process id keeps parallel runs apart.
std::atomic<int> folder_counter{0};

// Every test works on the same globals, so the state is reset both before and after it. Between
// the two, plat_library_folder points at the test's own folder, and what a test loads comes from
// what it installed there.
class PluginManager : public ::testing::Test {
protected:
    fs::path folder;

    void SetUp() override
    {
        reset_all();
        // A fresh folder per test: a library path the loader has seen stays cached while loaded.
        folder = fs::path(::testing::TempDir()) / ("zo_plugins_" + std::to_string(::getpid()) + "_" +
                                                   std::to_string(folder_counter++));
        fs::remove_all(folder);
        fs::create_directories(folder);
        plat_library_folder = folder.string() + "/";
    }
    void TearDown() override
    {
        // The table's slots hold the library handles, so the libraries are unloaded before the
        // table is cleared, and the folder is deleted only after both.
        plugin_unload_all();
        plugin_reset_table();
        plat_library_folder.clear();
        fs::remove_all(folder);
        reset_all();
        tool_free_tables();
    }
    // Puts the built plug-in `built` into the folder under the base name `base`.
    void install(const std::string& base, const std::string& built)
    {
        // copy_file without an overwrite option throws if the target exists, so a base name can be
        // installed only once per test.
        fs::copy_file(fs::path(ZORVEK_TEST_PLUGIN_DIR) / (built + ".so"), folder / (base + ".so"));
    }
    // Maps base name to built library. All the files are in place before the single load pass, so
    // the order of copying does not decide the slots.
    void load(const std::map<std::string, std::string>& libraries)
    {
        for (const auto& [base, built] : libraries) install(base, built);
        plugin_load_all();
        plugin_init_all(1);
    }
};

// Slots are handed out by order of valid libraries, not by the digit in the base name: zoread2
// alone gets slot 0, and slot 1 stays empty.
TEST_F(PluginManager, OnlyZoread2PresentTakesReaderSlot0)
{
    load({{"zoread2", "reader_bull"}});
    EXPECT_EQ(plugin_table[PLUGIN_READER].count, 1);
    EXPECT_NE(plugin_table[PLUGIN_READER].slot[0].library, nullptr);
    EXPECT_EQ(plugin_table[PLUGIN_READER].slot[1].library, nullptr);
    EXPECT_EQ(plugin_reader_names[0], "Test reader");
    EXPECT_EQ(plugin_reader_suffixes[0], ".A;.B");
    EXPECT_NE(plugin_exports.reader[0].path, nullptr);
}

// The fourth library, zoread3, can be loaded as a reader too, as the overlong-text test shows;
// here it is left out only because three slots are taken.
TEST_F(PluginManager, OfFourValidReadersTheFirstThreeStay)
{
    load({{"zoread", "reader_bull"}, {"zoread1", "reader_drill"}, {"zoread2", "reader_underscore"},
          {"zoread3", "reader_long_suffix"}});
    EXPECT_EQ(plugin_table[PLUGIN_READER].count, 3);
    EXPECT_EQ(plugin_reader_names[0], "Test reader");
    EXPECT_EQ(plugin_reader_names[1], "Drill reader");
    // Exports with a leading underscore are found as well.
    EXPECT_EQ(plugin_reader_names[2], "Underscore reader");
    EXPECT_NE(plugin_exports.reader[2].open, nullptr);
}

// A library passed over for its exports uses up no slot, unlike one that refuses, which leaves its
// slot empty behind it.
TEST_F(PluginManager, ReadersWithoutTheirDecidingOrRequiredExportsArePassedOver)
{
    // No SUFFIX in either form; SUFFIX but no KIND; then a valid one, which takes slot 0.
    load({{"zoread", "reader_no_suffix"}, {"zoread1", "reader_no_kind"}, {"zoread2", "reader_drill"}});
    EXPECT_EQ(plugin_table[PLUGIN_READER].count, 1);
    EXPECT_EQ(plugin_reader_names[0], "Drill reader");
}

// The refusing reader already holds slot 0 when it is turned down, so everything derived from it
// must go: the handle, the raw entries, the typed exports and the library pointer kept beside the
// name.
TEST_F(PluginManager, ARefusedLibraryLeavesNoEntryPointBehind)
{
    load({{"zoread", "reader_refuse"}, {"zoread1", "reader_bull"}});
    const PluginSlot& refused = plugin_table[PLUGIN_READER].slot[0];
    EXPECT_EQ(refused.library, nullptr);
    for (void* e : refused.entry) EXPECT_EQ(e, nullptr);
    EXPECT_EQ(plugin_exports.reader[0].path, nullptr);
    EXPECT_EQ(plugin_exports.reader[0].open, nullptr);
    EXPECT_EQ(plugin_reader_libraries[0], nullptr);
    // The slots are not compacted: the second reader keeps slot 1.
    EXPECT_NE(plugin_exports.reader[1].path, nullptr);
    EXPECT_EQ(plugin_reader_names[1], "Test reader");
    // Selecting the emptied slot must make the open report 0 instead of calling through a null
    // pointer.
    reader_plugin_index = 0;
    EXPECT_EQ(plugin_open_nc_program(), 0);
}

TEST_F(PluginManager, OverlongTextsAreMissingAndColourCountsAreClamped)
{
    load({{"zoread", "reader_long_suffix"}, {"zoread1", "reader_bull"}});
    EXPECT_EQ(plugin_reader_suffixes[0], "");
    // With its suffix text dropped, the reader in slot 0 offers nothing to match, so even a file
    // with a long suffix finds no reader.
    EXPECT_EQ(plugin_reader_for_file("x.ABCDEFGH"), -1);
    // The reader claims 12 colours; there is room for 10.
    EXPECT_EQ(plugin_reader_colour_count[1], 10);
    // Index 9 is the last colour that fits. The value expected there is 0xff + 9 = 0x108, so the
    // entries up to the limit are the reader's own.
    EXPECT_EQ(plugin_reader_colours[1][9], 0x000000ffu + 9u);
}

TEST_F(PluginManager, SuffixListSelectsTheReaderInAnyCase)
{
    load({{"zoread", "reader_bull"}});
    // The misses pin down the match: "xa" lacks the dot, and "x.ab" only begins like the suffix
    // .A, which must match whole.
    const struct {
        const char* name;
        int32_t reader;
    } cases[] = {{"x.a", 0}, {"x.B", 0}, {"/p/PART.A", 0}, {"x.c", -1}, {"xa", -1}, {"x.ab", -1}};
    for (const auto& c : cases) EXPECT_EQ(plugin_reader_for_file(c.name), c.reader) << c.name;
}

// Both rounds share one folder. In the second, zoread is still there from the first, so the bull
// reader takes slot 0 again and the drill reader slot 1, which is why i serves as the reader
// index.
TEST_F(PluginManager, ReaderToolLengthHolderAndStartPointBecomeCurrent)
{
    struct Case {
        const char* built;
        int32_t type;
        // Of the two sizes the tool type decides which is taken over: the bull tool shows only
        // size9, as max_diameter, and the drill only size7, as bottom_angle_extra.
        float size7, size9;
        float length;  // expected current length (77 before the open)
    };
    const Case cases[] = {{"reader_bull", BULL, 0.0f, 9.5f, 55.0f}, {"reader_drill", DRILL, 6.0f, 0.0f, 77.0f}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.built);
        const std::string base = i == 0 ? "zoread" : "zoread1";
        install(base, c.built);
        plugin_load_all();
        plugin_init_all(1);
        // The open fills row 0 of the tool tables, pen and length among them, so the tables must
        // exist first.
        ASSERT_EQ(tool_alloc_tables(), TOOL_OK);
        reader_plugin_index = i;
        // A marker value: the bull reader replaces it with 55, while after the drill reader's open
        // it must still be 77.
        current_tool_length = 77.0f;
        std::snprintf(nc_file_path, sizeof nc_file_path, "%s", "part.a");
        ASSERT_EQ(plugin_open_nc_program(), 1);
        EXPECT_EQ(current_tool.type, c.type);
        EXPECT_FLOAT_EQ(current_tool.diameter, 10.0f);
        EXPECT_FLOAT_EQ(current_tool.bottom_angle_extra, c.size7);
        EXPECT_FLOAT_EQ(current_tool.max_diameter, c.size9);
        EXPECT_FLOAT_EQ(current_tool_length, c.length);
        ASSERT_NE(current_tool.name, nullptr);
        EXPECT_STREQ(current_tool.name, "PLUGIN TOOL");
        EXPECT_EQ(tool_from_comment, 1);
        // Pen 40 from the reader: pen codes stop at 15.
        EXPECT_EQ(tool_pen[0], 15);
        EXPECT_EQ(current_holder.point_count, HOLDER_POINT_MAX);
        EXPECT_FLOAT_EQ(tool_current_lengths.values[0], 30.0f);
        EXPECT_DOUBLE_EQ(program_position[0], -30.0);
        EXPECT_DOUBLE_EQ(program_position[2], 50.0);
        // Closing calls into the reader, so it has to come before the unload.
        plugin_close_nc_program();
        plugin_unload_all();
        ++i;
    }
}

TEST_F(PluginManager, ProgressThroughAReaderCountsItsBlocks)
{
    load({{"zoread", "reader_bull"}});
    reader_plugin_index = 0;
    // The test creates no part.a on disk, so the count of 3 can only come from the reader.
    EXPECT_EQ(sim_progress_begin_for_nc("part.a", "", ""), 3);
    sim_progress_end();
}

TEST_F(PluginManager, DerivedSizesOfPluginTools)
{
    ToolEntry ball{};
    ball.type = BALL;
    ball.diameter = 8.0f;
    plugin_complete_tool_dimensions(ball);
    EXPECT_FLOAT_EQ(ball.corner_radius, 4.0f);
    EXPECT_FLOAT_EQ(ball.corner_height, 4.0f);
    ToolEntry bull{};
    bull.type = BULL;
    bull.diameter = 10.0f;
    bull.corner_radius = 1.0f;
    plugin_complete_tool_dimensions(bull);
    EXPECT_FLOAT_EQ(bull.corner_height, 1.0f);
    // Half the diameter less the corner radius: 10 / 2 - 1 = 4.
    EXPECT_FLOAT_EQ(bull.corner_offset, 4.0f);
    ToolEntry radius{};
    radius.type = RADIUS;
    radius.diameter = 10.0f;
    radius.corner_radius = 2.0f;
    radius.corner_height = 1.0f;  // below r: c = sqrt(4 - 1)
    plugin_complete_tool_dimensions(radius);
    // With c = 1.732 the offset is 5 - 2 - 1.732 = 1.268.
    EXPECT_NEAR(radius.corner_offset, 5.0 - 2.0 - std::sqrt(3.0), 1e-6);
}

TEST_F(PluginManager, ProgramReadThroughTheReaderRunsAndCuts)
{
    const std::string dir = ZORVEK_SAMPLES_DIR;
    machine_file_path = dir + "/oguma.mtl";
    mtl_read_machine_file(1);
    ASSERT_EQ(machine_file_loaded, 1);
    ctl_read_controller_file_at(dir + "/unattended/mill3_vice.ctl");
    tool_table_path = dir + "/unattended/mill3.ttl";
    ttl_read_tool_table();
    install("zoread", "reader_bull");
    plugin_load_all();
    plugin_init_all(1);
    make_stock(-50, -30, -200, -30, -10, -180, 0.5);  // work 0..20 under G54
    work_pitch = 0.5;
    move_pitch_length = 0.5;
    std::snprintf(nc_file_path, sizeof nc_file_path, "%s", "part.B");
    reader_plugin_index = plugin_reader_for_file(nc_file_path);
    ASSERT_EQ(reader_plugin_index, 0);
    sim_use_interpreter_source();
    program_position = AxisPosition{{0, 0, 150, 0, 0}};
    // The machine position is derived from program_position, so this has to follow the assignment
    // and precede the run.
    sim_update_current_position();
    const double before = z_grid_volume();
    run_mode = 3;
    run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    EXPECT_EQ(current_tool.type, BULL);
    EXPECT_EQ(nc_line_number, 30);  // the reader's block numbers
    EXPECT_DOUBLE_EQ(program_position[0], 50.0);
    EXPECT_DOUBLE_EQ(program_position[2], 19.0);
    // The D10 tool went across the 20 mm block: material went, at most a 10 mm wide slot through.
    const double removed = before - z_grid_volume();
    // The tip ends at Z19, 1 mm below the block's top at 20. A full slot that deep is about 10 x
    // 20 x 1 = 200 cubic mm, and the rounded corners leave a little of it standing, hence 150 as
    // the lower bound.
    EXPECT_GT(removed, 150.0);
    EXPECT_LT(removed, 20.0 * 11.0 * 20.0);
}

TEST_F(PluginManager, ToolsDefinedInProgramCommentsGetTheirDerivedSizes)
{
    // The comment plug-in gives the main sizes; a run of the program completes the rest.
    const std::string dir = ZORVEK_SAMPLES_DIR;
    machine_file_path = dir + "/oguma.mtl";
    mtl_read_machine_file(1);
    ASSERT_EQ(machine_file_loaded, 1);
    ctl_read_controller_file_at(dir + "/unattended/mill3_vice.ctl");
    tool_table_path = dir + "/unattended/mill3.ttl";
    ttl_read_tool_table();
    install("zonccom", "nccom_tools");
    plugin_load_all();
    plugin_init_all(1);
    ASSERT_NE(plugin_exports.nc_comment.tool, nullptr);
    // Goes in as the upper limit, the 100 of the drill row below, and comes back lowered. The
    // check for less than 100 makes sure the taper really shortened it, so that the drill row
    // tests a derived value.
    float drill_max = 100.0f;
    tool_taper_extent(6.0f, 0.0f, 118.0f, 5.0f, 30.0f, drill_max);
    ASSERT_LT(drill_max, 100.0f);
    // The 10 degrees are the beta of the TAPERBALL row. With r = 2 its expected diameter is 4 x
    // (0.0306 - 0.1763 + 0.9848), about 3.356, although the comment gives D as 0.
    const double taper = 10.0 * M_PI / 180.0;
    struct Case {
        const char* comment;  // code D r f beta max h
        int32_t type;
        float diameter, radius, offset, height, max_diameter;
    } cases[] = {
        {"(ZT 1 8 0 0 0 0 30)", BALL, 8.0f, 4.0f, 0.0f, 4.0f, 0.0f},
        {"(ZT 3 10 1 0 0 0 30)", BULL, 10.0f, 1.0f, 4.0f, 1.0f, 0.0f},
        {"(ZT 4 0 2 0 10 0 30)", TAPERBALL,
         float(4.0 * (std::sin(taper) * std::tan(taper) - std::tan(taper) + std::cos(taper))), 2.0f, 0.0f, 0.0f, 0.0f},
        {"(ZT 9 10 2 1 0 0 30)", RADIUS, 10.0f, 2.0f, float(5.0 - 2.0 - std::sqrt(3.0)), 1.0f, 0.0f},
        {"(ZT 1100 6 0 0 5 100 30)", DRILL, 6.0f, 0.0f, 0.0f, 0.0f, drill_max},
    };
    const std::string program = (folder / "comment_tool.nc").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        {
            // Mode "w" empties the file, so each case replaces the program of the one before. It
            // is closed before the run so that the text is on disk when the interpreter reads it.
            std::FILE* f = std::fopen(program.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fprintf(f, "%s\nG0 X5. Y5. Z30.\nG1 Z15. F500\nM30\n", c.comment);
            std::fclose(f);
        }
        make_stock(-50, -30, -200, -30, -10, -180, 0.5);  // work 0..20 under G54
        work_pitch = 0.5;
        move_pitch_length = 0.5;
        std::snprintf(nc_file_path, sizeof nc_file_path, "%s", program.c_str());
        // -1 means no reader, so the program comes from the file itself and its first line reaches
        // the comment plug-in.
        reader_plugin_index = -1;
        sim_use_interpreter_source();
        program_position = AxisPosition{{0, 0, 150, 0, 0}};
        sim_update_current_position();
        run_mode = 3;
        run_with_host();
        EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
        EXPECT_EQ(tool_from_comment, 1);
        // The completed sizes must be in both places, the table row and the copy in use.
        for (const ToolEntry* t : {&tool_entries[0], &current_tool}) {
            EXPECT_EQ(t->type, c.type);
            EXPECT_FLOAT_EQ(t->diameter, c.diameter);
            EXPECT_FLOAT_EQ(t->corner_radius, c.radius);
            EXPECT_NEAR(t->corner_offset, c.offset, 1e-6);
            EXPECT_FLOAT_EQ(t->corner_height, c.height);
            EXPECT_FLOAT_EQ(t->max_diameter, c.max_diameter);
            ASSERT_NE(t->name, nullptr);
            EXPECT_STREQ(t->name, "COMMENT TOOL");
        }
        // Cleared so that the next round's check of this flag proves that its own comment was
        // read.
        tool_from_comment = 0;
        nc_reset_comment_tool_status();
    }
}

TEST_F(PluginManager, SyncPartnerExchangesPositions)
{
    load({{"zosync", "sync_plugin"}});
    ASSERT_NE(sync_get_export, nullptr);
    ASSERT_NE(sync_put_export, nullptr);
    EXPECT_EQ(sync_exchange_available, 1);
    float d[4] = {}, dw[4] = {}, h[4] = {}, hw[4] = {}, work[1000] = {};
    int32_t changed = 0;
    sync_get_export(d, dw, h, hw, work, &changed);
    EXPECT_FLOAT_EQ(d[0], 5.0f);
    EXPECT_EQ(changed, 1);
    // Differs from the 5 just received, so the query below can tell what was put from what was
    // fetched.
    d[0] = 6.0f;
    h[0] = 101.0f;
    work[5] = 13.5f;
    sync_put_export(d, dw, h, hw, work, &changed);
    using Query = void (*)(float*, float*, float*, int32_t*);
    // Fetches a test-only export straight from the loaded library to see what the put call
    // delivered. The cast checks nothing, so Query must match the plug-in's signature exactly.
    auto query = reinterpret_cast<Query>(
        plat_library_symbol(plugin_table[PLUGIN_SYNC].slot[0].library, "zotest_sync_put"));
    ASSERT_NE(query, nullptr);
    float d1 = 0, h1 = 0, x = 0;
    int32_t calls = 0;
    query(&d1, &h1, &x, &calls);
    EXPECT_FLOAT_EQ(d1, 6.0f);
    EXPECT_FLOAT_EQ(h1, 101.0f);
    EXPECT_FLOAT_EQ(x, 13.5f);
    EXPECT_EQ(calls, 1);
}

TEST_F(PluginManager, DroppingTheEditorPluginClearsItsExports)
{
    load({{"zoeditor", "editor_plugin"}});
    ASSERT_NE(plugin_editor_entry(EDITOR_FINDWINDOW), nullptr);
    std::string program = "notepad";
    ASSERT_NE(plugin_editor_exec_program, nullptr);
    plugin_editor_exec_program(program);
    EXPECT_EQ(program, "plugin-editor");
    // Set to something other than the plain "%1", so that the last check shows the drop puts the
    // option back.
    editor_option = "/x %1";
    plugin_drop_editor();
    for (int32_t i = 0; i < PLUGIN_EXPORT_MAX; ++i) EXPECT_EQ(plugin_editor_entry(i), nullptr);
    EXPECT_EQ(plugin_editor_exec_program, nullptr);
    EXPECT_EQ(editor_option, "%1");
}

}  // namespace

}  // namespace plugin_manager_test
