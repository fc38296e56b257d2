// Reload of changed table files (see table_reload.h).
#include "definitions/table_reload.h"

#include <strings.h>

#include "run/run_state.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "run/worker_flags.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "run/worker_flags.h"

int32_t table_watch_running = 0;
std::string table_watch_startup_folder;
std::atomic<int32_t> path_display_running{0};
int32_t table_reload_deferred = 0;
TableReloadHooks table_reload_hooks{};

namespace {

void tell(const char* en, const char* ja) { plat_show_message(PLAT_MESSAGE_INFO, "ZORVEK5", "ZORVEK5", en, ja); }

void sound(const char* file)
{
    if (sound_enabled && table_reload_hooks.play_sound) table_reload_hooks.play_sound(file);
}

// An empty hook is skipped, so the watch also works before a window has installed its own.
void call(void (*hook)())
{
    if (hook) hook();
}

// A file whose time cannot be read (0: gone) counts as changed.
bool changed(const std::string& path, int64_t recorded)
{
    // 0 is tested separately, since a recorded time of 0 would equal it and hide the missing file.
    const int64_t t = plat_file_time(path);
    return t == 0 || t != recorded;
}

// One non-zero state is enough to hold the watch off. The two atomics are read with acquire, so
// writes made before a release store of the value seen are visible here.
bool busy()
{
    return worker_running.load(std::memory_order_acquire) != 0 || run_mode != 0 || data_check_running != 0 ||
           path_display_running.load(std::memory_order_acquire) != 0;
}

}  // namespace

// Takes the files in a fixed order: tool table, holder, controller, machine. A loaded state of 1
// has its file time compared; -1 reports the missing file and drops to 0, so the message is not
// repeated at the next activation or repaint. The result joins the bits: tool table and machine
// both read again give 1 | 8 = 9.
int32_t cfg_watch_table_files()
{
    if (table_watch_running) return -2;
    // An empty start-up folder switches this test off; letter case is ignored.
    if (!table_watch_startup_folder.empty() &&
        strcasecmp(plat_current_folder().c_str(), table_watch_startup_folder.c_str()) != 0)
        return -2;
    // Reading a table frees and replaces the arrays the worker or the interpreter use.
    if (busy()) {
        // No time has been compared yet, so the flag says only that a check was held off. It stays
        // set until a later call gets past this point.
        table_reload_deferred = 1;
        return -1;
    }
    table_reload_deferred = 0;
    // Must be set before the first message, as a call made from inside it then returns -2. A
    // return added below has to clear it, or the watch stays blocked.
    table_watch_running = 1;
    int32_t done = 0;

    if (tool_table_loaded == 1 && changed(plat_resolve_path(tool_table_path), tool_table_file_time)) {
        tell("Because the TTL-file has been update, it reads.", "工具設定ファイルが更新されているので読み込みます。");
        ttl_read_tool_table();
        call(table_reload_hooks.tool_table_reloaded);
        sound("toolchg.wav");
        done |= RELOAD_TOOL_TABLE;
    } else if (tool_table_loaded == -1) {
        tell("The TTL-file is not found.", "工具設定ファイルが見つかりません。");
        tool_table_loaded = 0;
    }

    // Tested after the tool table branch, so it compares with whatever holder time that read left
    // behind. The holder is read again through the tool table reader.
    if (holder_file_loaded == 1 && !holder_file_path.empty() && changed(holder_file_path, holder_file_time)) {
        tell("Because the ATL-file has been update, it reads.", "アーバー定義ファイルが更新されているので読み込みます。");
        ttl_read_tool_table();
        call(table_reload_hooks.tool_table_reloaded);
        sound("toolchg.wav");
        done |= RELOAD_HOLDER;
    }

    // The machine file and the tool table are read again after the controller, in that order, yet
    // only RELOAD_CONTROLLER is set; a missing RELOAD_TOOL_TABLE does not mean that the tool table
    // was left alone.
    if (controller_file_loaded == 1 && changed(plat_resolve_path(controller_file_path), controller_file_time)) {
        tell("Because the CTL-file has been update, it reads.",
             "コントローラー定義ファイルが更新されているので読み込みます。");
        ctl_read_controller_file();
        mtl_read_machine_file(0);
        ttl_read_tool_table();
        call(table_reload_hooks.controller_reloaded);
        sound("workset.wav");
        done |= RELOAD_CONTROLLER;
    } else if (controller_file_loaded == -1) {
        tell("The CTL-file is not found.", "コントローラー定義ファイルが見つかりません。");
        controller_file_loaded = 0;
    }

    // Runs the same chain, controller first and tool table last, and reports it as RELOAD_MACHINE
    // alone.
    if (machine_file_loaded == 1 && changed(plat_resolve_path(machine_file_path), machine_file_time)) {
        tell("Because the MTL-file has been update, it reads.", "機械定義ファイルが更新されているので読み込みます。");
        ctl_read_controller_file();
        mtl_read_machine_file(1);
        ttl_read_tool_table();
        call(table_reload_hooks.machine_reloaded);
        sound("workset.wav");
        done |= RELOAD_MACHINE;
    } else if (machine_file_loaded == -1) {
        tell("The MTL-file is not found.", "機械定義ファイルが見つかりません。");
        machine_file_loaded = 0;
    }

    table_watch_running = 0;
    return done;
}

// Also drops the installed hooks, so a window that wants reload callbacks must install them again
// afterwards. Clearing the folder turns the folder test off until it is set anew.
void cfg_reset_table_reload()
{
    table_watch_running = 0;
    table_watch_startup_folder.clear();
    path_display_running.store(0, std::memory_order_release);
    table_reload_deferred = 0;
    table_reload_hooks = TableReloadHooks{};
}
