// Reload of changed table files: one reload per change, the offset rewrite is not a change, a
// vanished file is reported once, and nothing is read while a run, a data check or the path
// display is in progress.
#include <vector>

#include "controller_test_util.h"
#include "nc/move_record.h"
#include "run/run_state.h"
#include "simulation/worker_state.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "definitions/table_reload.h"
#include "platform/platform.h"
#include "run/worker_flags.h"

namespace table_reload_test {

using ctltest::ControllerFiles;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> messages;
void keep_message(int, const std::string&, const std::string& text) { messages.push_back(text); }
int controller_hook_calls = 0;
void count_controller_hook() { ++controller_hook_calls; }

int count(const std::string& text)
{
    int n = 0;
    for (const std::string& m : messages) n += m == text;
    return n;
}

// Moves the file's write time on by seconds, as an editor's save does.
void touch(const std::string& path, int seconds)
{
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
}

class TableReload : public ControllerFiles {
protected:
    void SetUp() override
    {
        ControllerFiles::SetUp();
        cfg_reset_table_reload();
        messages.clear();
        controller_hook_calls = 0;
        plat_set_message_handler(keep_message);
        table_reload_hooks.controller_reloaded = count_controller_hook;
    }
    void TearDown() override
    {
        plat_set_message_handler(nullptr);
        cfg_reset_table_reload();
        worker_running = 0;
        run_mode = 0;
        data_check_running = 0;
        ControllerFiles::TearDown();
    }
};

const char* kChanged = "Because the CTL-file has been update, it reads.";
const char* kMissing = "The CTL-file is not found.";

}  // namespace

TEST_F(TableReload, ChangedControllerIsReadOnceAndTheOwnOffsetRewriteIsNoChange)
{
    const std::string path = load("MEMORY D01= 3,0\n");
    ASSERT_EQ(controller_file_loaded, 1);
    EXPECT_EQ(cfg_watch_table_files() & RELOAD_CONTROLLER, 0);

    // The user edits the file: one reload, then quiet.
    write("test.ctl", "MEMORY D01= 4,0\n");
    touch(path, 5);
    EXPECT_NE(cfg_watch_table_files() & RELOAD_CONTROLLER, 0);
    EXPECT_FLOAT_EQ(radius_offsets[1], 4.0f);
    EXPECT_EQ(count(kChanged), 1);
    EXPECT_EQ(controller_hook_calls, 1);
    EXPECT_EQ(cfg_watch_table_files() & RELOAD_CONTROLLER, 0);
    EXPECT_EQ(count(kChanged), 1);

    // The system rewrites its offset lines: not a change.
    radius_offsets[1] = 6.0f;
    ASSERT_EQ(ctl_write_tool_offsets(0), CTL_OK);
    EXPECT_EQ(cfg_watch_table_files() & RELOAD_CONTROLLER, 0);
    EXPECT_EQ(count(kChanged), 1);
}

TEST_F(TableReload, NothingIsReadWhileARunADataCheckOrThePathDisplayIsInProgress)
{
    const std::string path = load("MEMORY D01= 3,0\n");
    write("test.ctl", "MEMORY D01= 4,0\n");
    touch(path, 5);
    for (int which = 0; which < 4; ++which) {
        worker_running = which == 0;
        run_mode = which == 1 ? 1 : 0;
        data_check_running = which == 2;
        path_display_running = which == 3;
        EXPECT_EQ(cfg_watch_table_files(), -1) << which;
        EXPECT_EQ(table_reload_deferred, 1);
        EXPECT_FLOAT_EQ(radius_offsets[1], 3.0f);
    }
    worker_running = 0;
    run_mode = 0;
    data_check_running = 0;
    path_display_running = 0;
    // Once the run is over the deferred change is read.
    EXPECT_NE(cfg_watch_table_files() & RELOAD_CONTROLLER, 0);
    EXPECT_FLOAT_EQ(radius_offsets[1], 4.0f);
    EXPECT_EQ(table_reload_deferred, 0);
}

TEST_F(TableReload, VanishedFileIsReadAgainThenReportedOnceAndAnotherFolderIsNotCompared)
{
    const std::string path = load("MEMORY D01= 3,0\n");
    fs::remove(path);
    EXPECT_NE(cfg_watch_table_files() & RELOAD_CONTROLLER, 0);
    EXPECT_EQ(controller_file_loaded, -1);
    cfg_watch_table_files();
    EXPECT_EQ(count(kMissing), 1);
    EXPECT_EQ(controller_file_loaded, 0);
    cfg_watch_table_files();
    EXPECT_EQ(count(kMissing), 1);

    // A file dialog changed the working folder: nothing is compared.
    load("MEMORY D01= 3,0\n");
    table_watch_startup_folder = "/no/such/start/folder/";
    touch(controller_file_path, 5);
    EXPECT_EQ(cfg_watch_table_files(), -2);
    table_watch_startup_folder = plat_current_folder();
    EXPECT_NE(cfg_watch_table_files() & RELOAD_CONTROLLER, 0);
}

}  // namespace table_reload_test
