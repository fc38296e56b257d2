// The editor link without a window system: the editor classes and their option defaults, the
// argument lists, the jump macro's file and command id, and the editor plug-in reached from the
// worker's line through the UI poll, with a pick's byte offset for the plug-in's offset entry and
// line 1 after an aborted run.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "definitions/definitions_reset.h"
#include "definitions/settings.h"
#include "nc/program_file.h"
#include "platform/shared_library.h"
#include "run/editor_line.h"
#include "run/plugin_exports.h"
#include "run/editor_line.h"
#include "simulation/plugin_manager.h"
#include "simulation/plugin_slots.h"
#include "simulation/run_control.h"
#include "simulation/sim_reset.h"
#include "run/run_state.h"
#include "simulation/editor_link.h"

namespace editor_link_test {

namespace fs = std::filesystem;

namespace {

// Checks how an NC program is handed to a text editor without starting a process: record_start
// stands in for the launcher and stores the program and its arguments in the shared record
// started. A test sets the global editor settings and nc_file_path, calls editor_open_file and
// compares the record with the kind, option and follow flag left behind. The plug-in tests load a
// library from a private folder, publish lines, some from another thread, and call editor_poll to
// have them delivered. These globals outlive a test, so the fixture resets them before and after.
struct Started {
    std::string program;
    std::vector<std::string> arguments;
    int32_t calls = 0;
};
// Global so that the free function record_start can reach it; it keeps the arguments of the latest
// start only.
Started started;

int32_t record_start(const std::string& program, const std::vector<std::string>& arguments)
{
    started.program = program;
    started.arguments = arguments;
    ++started.calls;
    // Reports success; editor_open_file and editor_launch are expected to return 1 after such a
    // start.
    return 1;
}

class EditorLink : public ::testing::Test {
protected:
    fs::path folder;
    // Loads the test editor plug-in built as the file name and opens /data/a.nc in the editor.
    int32_t open_through_plugin(const char* plugin_file)
    {
        // The test libraries have different names, but the loader is given the fixed name
        // zoeditor.so, so the copy decides which variant is under test.
        fs::copy_file(fs::path(ZORVEK_TEST_PLUGIN_DIR) / plugin_file, folder / "zoeditor.so");
        plat_library_folder = folder.string() + "/";
        plugin_load_all();
        plugin_init_all(1);
        editor_program_path = "/usr/bin/someeditor";
        editor_option = "%1";
        std::snprintf(nc_file_path, sizeof nc_file_path, "%s", "/data/a.nc");
        // 0 means that no block was picked; a nonzero value would take precedence over the current
        // line.
        return editor_open_file(0);
    }
    void SetUp() override
    {
        def_reset_state();
        sim_reset_state();
        editor_link_reset();
        started = Started{};
        editor_start_detached = record_start;
        editor_link_install();
        static int counter = 0;
        // The process id separates test programs running at the same time, and the counter
        // separates the tests within one process.
        folder = fs::path(::testing::TempDir()) / ("zo_editor_" + std::to_string(::getpid()) + "_" +
                                                   std::to_string(counter++));
        fs::create_directories(folder);
        ini_path.clear();
    }
    void TearDown() override
    {
        // The plug-ins are unloaded while the table still holds their library handles, and the
        // folder with the copied library is deleted last.
        plugin_unload_all();
        plugin_reset_table();
        plat_library_folder.clear();
        editor_start_detached = nullptr;
        editor_jump_hook = nullptr;
        editor_follow_hook = nullptr;
        editor_link_reset();
        sim_reset_state();
        def_reset_state();
        fs::remove_all(folder);
    }
};

TEST_F(EditorLink, KnownEditorsGetTheirKindAndOptionDefault)
{
    struct Case {
        const char* program;
        int32_t kind;
        const char* option;  // after opening, from the default "%1"
        int32_t follows;
    };
    // The kind comes from the program's name, with or without a folder or .exe. A known editor has
    // its "%1" replaced by an option that also carries the line, %2, and can be followed. An
    // unknown one keeps "%1", kind 0 and no following.
    const Case cases[] = {
        {"C:\\tools\\TeraPad.exe", 2, "/j=%2 %1", 1}, {"/opt/k2/K2Editor", 3, "/j%2 %1", 1},
        {"hidemaru.exe", 1, "/j%2 %1", 1},            {"/usr/bin/Maruo", 1, "/j%2 %1", 1},
        {"notepad", 0, "%1", 0},                       {"/usr/bin/gedit", 0, "%1", 0},
        {"MIW.exe", 0, "%1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        editor_program_path = c.program;
        // Opening rewrites the option for a known editor, so without this a row would start from
        // the option of the row before it.
        editor_option = "%1";
        editor_kind = 0;
        // Keeps the jump macro inside the test folder; a bare name would be placed next to the
        // editor, for instance in /usr/bin.
        exec_macro_name = (folder / "JUMP.MAC").string();
        std::snprintf(nc_file_path, sizeof nc_file_path, "%s", "/data/part one.nc");
        nc_line_number = 25;
        ASSERT_EQ(editor_open_file(0), 1);
        EXPECT_EQ(editor_kind, c.kind);
        EXPECT_EQ(editor_option, c.option);
        EXPECT_EQ(editor_follow_enabled, c.follows);
        // No editor window is tracked here: the line fetch leaves it alone.
        EXPECT_EQ(editor_window, 0);
    }
}

TEST_F(EditorLink, TeraPadDefaultGivesTheLineAndThePathAsOneArgument)
{
    editor_program_path = "C:\\tools\\TeraPad.exe";
    editor_option = "%1";
    std::snprintf(nc_file_path, sizeof nc_file_path, "%s", "/data/my part.nc");
    nc_line_number = 25;
    ASSERT_EQ(editor_open_file(0), 1);
    EXPECT_EQ(started.program, "C:\\tools\\TeraPad.exe");
    // Blanks in the option separate arguments but blanks in the path do not, so "/j=%2 %1" yields
    // exactly two arguments and needs no quotes.
    EXPECT_EQ(started.arguments, (std::vector<std::string>{"/j=25", "/data/my part.nc"}));
    // A picked block wins over the current line (its absolute value).
    editor_window = 0;
    ASSERT_EQ(editor_open_file(-7), 1);
    EXPECT_EQ(started.arguments[0], "/j=7");
}

TEST_F(EditorLink, OptionExpansionHasNoLengthLimit)
{
    const std::string path = "/" + std::string(600, 'p') + "/x y.nc";
    // Only %1 and %2 are placeholders: %% and %x pass through unchanged, and the double blank
    // before tail yields no empty argument.
    const auto args = editor_expand_arguments("-a %1 --line=%2 %% %x  tail", path, 3);
    EXPECT_EQ(args, (std::vector<std::string>{"-a", path, "--line=3", "%%", "%x", "tail"}));
    // An empty option gives no arguments at all; the path is not added on its own.
    EXPECT_TRUE(editor_expand_arguments("", path, 1).empty());
}

TEST_F(EditorLink, MacroSlotsGiveTheirCommandIds)
{
    const struct {
        int32_t slot, id;
    } cases[] = {{3, 148}, {15, 160}, {16, 205}, {20, 209}, {30, 219}, {31, 234}, {40, 243}, {80, 283}, {-1, 283}};
    for (const auto& c : cases) EXPECT_EQ(editor_select_macro_command(c.slot, 0), c.id) << c.slot;
    // Slot 81 is beyond the last one, so the command passed as the second argument comes back
    // unchanged.
    EXPECT_EQ(editor_select_macro_command(81, 1234), 1234);
}

TEST_F(EditorLink, HidemaruJumpMacroGoesNextToTheEditor)
{
    const fs::path editor = folder / "hidemaru.exe";
    editor_program_path = editor.string();
    exec_macro_name = "ZORVEKJUMP.MAC";
    // The macro name has no folder of its own, so it takes the folder of the editor program.
    EXPECT_EQ(editor_jump_macro_path(), (folder / "ZORVEKJUMP.MAC").string());
    ASSERT_EQ(editor_write_jump_macro(10), 1);
    std::ifstream in(folder / "ZORVEKJUMP.MAC");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "moveto 0,9;\n");
    // Opening writes the macro for line 1 and sets the command of the macro slot.
    editor_macro_slot = 20;
    editor_option = "%1";
    std::snprintf(nc_file_path, sizeof nc_file_path, "%s", "/data/a.nc");
    editor_open_file(0);
    EXPECT_EQ(editor_macro_command, 209);
    std::ifstream again(folder / "ZORVEKJUMP.MAC");
    std::string line;
    std::getline(again, line);
    // The first line is now 0,0 and no longer 0,9, so the file was replaced and not appended to.
    EXPECT_EQ(line, "moveto 0,0;");
}

TEST_F(EditorLink, DefinitionFileEditorGetsThePathAsOneArgument)
{
    // K2Editor is a known editor, yet this call adds no jump option: the path is the only
    // argument.
    ASSERT_EQ(editor_launch("/usr/bin/K2Editor", "/my tools/a b.ttl"), 1);
    EXPECT_EQ(started.program, "/usr/bin/K2Editor");
    EXPECT_EQ(started.arguments, (std::vector<std::string>{"/my tools/a b.ttl"}));
}

TEST_F(EditorLink, EditorPluginHearsTheWorkersLinesOnThePollingThread)
{
    ASSERT_EQ(open_through_plugin("editor_plugin.so"), 1);
    EXPECT_EQ(editor_window_found, 1);
    EXPECT_EQ(editor_follow_enabled, 1);  // the plug-in has JUMP
    ASSERT_NE(editor_window, 0);
    // The worker publishes; nothing reaches the plug-in until the UI thread polls.
    std::thread worker([] {
        editor_follow_current_line(editor_kind, 42);
        editor_jump_to_line(editor_kind, 17, 0);
    });
    // Joining first makes the next check dependable: both lines are published by then, so the -1
    // values can only mean that they have not been delivered.
    worker.join();
    using Query = void (*)(int32_t*, int32_t*, int32_t*, int32_t*, const pthread_t*, int32_t*);
    auto query = reinterpret_cast<Query>(
        plat_library_symbol(plugin_table[PLUGIN_EDITOR].slot[0].library, "zotest_editor_state"));
    ASSERT_NE(query, nullptr);
    // The plug-in gets this thread's id to compare with the thread that called it; same becomes 1
    // only if delivery happened here and not on the worker.
    const pthread_t self = pthread_self();
    int32_t jump = 0, down = 0, top = 0, finds = 0, same = 0;
    query(&jump, &down, &top, &finds, &self, &same);
    EXPECT_EQ(jump, -1);
    EXPECT_EQ(down, -1);
    EXPECT_EQ(finds, 1);
    editor_poll();
    query(&jump, &down, &top, &finds, &self, &same);
    EXPECT_EQ(jump, 17);
    EXPECT_EQ(down, 42);
    EXPECT_EQ(same, 1);
    // Line 1 goes to TOP when the plug-in has it.
    editor_follow_current_line(editor_kind, 1);
    editor_poll();
    query(&jump, &down, &top, &finds, &self, &same);
    EXPECT_EQ(top, 1);
}

// The plug-in's line calls, in order: a pick in the view hands JUMP2 the line's byte offset, the
// run's own jumps hand it 0, and the clean-up of an aborted run moves the editor to line 1.
TEST_F(EditorLink, EditorPluginGetsThePicksOffsetAndLineOneAfterAnAbort)
{
    ASSERT_EQ(open_through_plugin("editor_jump2.so"), 1);
    ASSERT_NE(editor_window, 0);
    using Log = void (*)(char*, int32_t*);
    auto log = reinterpret_cast<Log>(plat_library_symbol(plugin_table[PLUGIN_EDITOR].slot[0].library, "zotest_editor_log"));
    ASSERT_NE(log, nullptr);
    // Reading the log also empties it, so each call returns what the plug-in heard since the one
    // before.
    auto calls = [log] {
        char text[1024] = {};
        int32_t capacity = sizeof text;
        log(text, &capacity);
        return std::string(text);
    };
    // Built after opening, because the expected text contains the editor_kind that opening has
    // set.
    const std::string top_line_1 = "TOP " + std::to_string(editor_kind) + ",1;";
    struct Row {
        const char* what;
        std::function<void()> act;
        std::string calls;
    } rows[] = {
        {"a pick of line 4, 31 bytes into the file", [] { editor_jump_to_line(editor_kind, 4, 31); }, "JUMP2 31;"},
        {"the run's jump", [] { std::thread([] { editor_jump_to_line(editor_kind, 17, 0); }).join(); }, "JUMP2 0;"},
        {"an aborted run's clean-up",
         [] {
             // Pretends that a run is in force; the clean-up must set run_mode back to 0, which is
             // checked after the loop.
             run_mode = 1;
             sim_finish_aborted_run();
         },
         top_line_1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Discards what the plug-in logged during opening or an earlier row, so that the
        // comparison sees this row alone.
        calls();
        r.act();
        editor_poll();
        EXPECT_EQ(calls(), r.calls);
    }
    EXPECT_EQ(run_mode, 0);
}

TEST_F(EditorLink, ANamedEditorDropsTheEditorPlugin)
{
    fs::copy_file(fs::path(ZORVEK_TEST_PLUGIN_DIR) / "editor_plugin.so", folder / "zoeditor.so");
    plat_library_folder = folder.string() + "/";
    plugin_load_all();
    // Proves that the entry exists first; otherwise the nullptr after opening would say nothing
    // about the plug-in being dropped.
    ASSERT_NE(plugin_editor_entry(EDITOR_JUMP), nullptr);
    editor_program_path = "notepad";
    std::snprintf(nc_file_path, sizeof nc_file_path, "%s", "/data/a.nc");
    editor_open_file(0);
    EXPECT_EQ(plugin_editor_entry(EDITOR_JUMP), nullptr);
    EXPECT_EQ(editor_kind, 0);
    EXPECT_EQ(editor_follow_enabled, 0);
    EXPECT_EQ(started.arguments, (std::vector<std::string>{"/data/a.nc"}));
}

}  // namespace

}  // namespace editor_link_test
