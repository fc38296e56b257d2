// A run from the main window: the run command starts the worker on the sample face-milling
// program, timer 101 polls it and shows the run state in the title and the status bar, the G key
// resumes a held block and the escape key aborts; no message box blocks, the window stays usable.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMoveEvent>
#include <QTest>

#include "app/app_commands.h"
#include "app/app_main.h"
#include "app/app_run.h"
#include "app/main_window.h"
#include "app_test_support.h"
#include "gui_test_support.h"
#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "definitions/table_reload.h"
#include "definitions/tool_table.h"
#include "nc/program_file.h"
#include "run/run_state.h"
#include "simulation/run_control.h"
#include "simulation/run_threads.h"

namespace run_window_test {

namespace {

using namespace gui_test;

std::vector<std::string> failures;
void expect(bool ok, const std::string& what)
{
    if (!ok) failures.push_back(what);
}

// The table watch as the window calls it: what each call returned and whether a run was on.
struct WatchCall {
    int32_t run_mode;
    int32_t result;
};
std::vector<WatchCall> watch_calls;
int32_t recording_watch()
{
    const int32_t mode = run_mode;
    const int32_t r = cfg_watch_table_files();
    watch_calls.push_back({mode, r});
    return r;
}

bool is_reload_message(const std::string& m)
{
    return m.find("TTL-file") != std::string::npos || m.find("工具設定ファイル") != std::string::npos;
}

void run_session()
{
    if (main_window == nullptr) return;
    expect(exposed(main_window), "window exposed");
    record_messages();
    // Without a program the run command says so and starts nothing.
    nc_file_path[0] = 0;
    app_dispatch_command(32775, 0);
    expect(run_mode == 0 && recorded_messages.size() == 1, "no program: a message, no run");
    std::snprintf(nc_file_path, NC_FILE_PATH_SIZE, "%s", "face_default.nc");
    recorded_messages.clear();
    skip_block_count = 5;
    block_stop_mode = 3;  // single block: every block holds
    app_dispatch_command(32775, 0);
    expect(run_mode == 2, "skip cut started");
    const std::string title = main_window->windowTitle().toStdString();
    expect(title.find(" 加工 : スキップ:5") != std::string::npos || title.find("Cutting : Skip:5") != std::string::npos,
           "title shows the skip cut: " + title);
    expect(title.find("Check-") != std::string::npos || title.find("干渉チェック-") != std::string::npos,
           "title shows the checks: " + title);
    expect(wait_for([] { return blink_timer_running != 0; }), "held at the first block");
    // A move of the window during the run calls the table watch, which holds the reload back; the
    // tool table "changes" meanwhile and is read again once the run has ended.
    app_table_watch = recording_watch;
    watch_calls.clear();
    QMoveEvent moved(main_window->pos() + QPoint(1, 0), main_window->pos());
    QCoreApplication::sendEvent(main_window, &moved);
    expect(!watch_calls.empty() && watch_calls.back().run_mode == 2 && watch_calls.back().result == -1,
           "watch during the run defers: " + std::to_string(watch_calls.size()) + " calls, " +
               (watch_calls.empty() ? std::string()
                                    : std::to_string(watch_calls.back().run_mode) + " " +
                                          std::to_string(watch_calls.back().result)) +
               " state " + std::to_string(table_watch_state));
    expect(table_reload_deferred == 1, "reload deferred");
    expect(tool_table_loaded == 1, "sample tool table watched");
    tool_table_file_time -= 1;
    expect(status_bar_labels[3]->text() == QString::fromUtf8("停止") || status_bar_labels[3]->text() == "STOP",
           "status part 3 shows the hold: " + status_bar_labels[3]->text().toStdString());
    QTest::keyClick(main_window, Qt::Key_G);
    expect(blink_timer_running == 0, "G resumed");
    block_stop_mode = 0;
    expect(wait_for([] { return blink_timer_running != 0 || run_mode == 0; }), "next hold or end");
    if (blink_timer_running) QTest::keyClick(main_window, Qt::Key_G);
    expect(wait_for([] { return run_mode == 0; }, run_deadline_ms), "run ended");
    expect(wait_for([] { return table_reload_deferred == 0; }), "deferred reload done");
    bool reloaded = false;
    for (const WatchCall& c : watch_calls)
        if (c.run_mode == 0 && c.result > 0 && (c.result & RELOAD_TOOL_TABLE)) reloaded = true;
    expect(reloaded, "tool table read again after the run");
    const size_t before = recorded_messages.size();
    std::erase_if(recorded_messages, is_reload_message);
    expect(recorded_messages.size() + 1 == before, "the reload told once");
    app_table_watch = cfg_watch_table_files;
    expect(status_bar_labels[1]->text().isEmpty(), "progress text cleared at the end");
    expect(!progress_bars[0]->isVisible(), "progress bar hidden at the end");
    // The first run ended with its alarm (if any) shown once, through the message sink.
    expect(recorded_messages.size() <= 1, "at most one alarm per run");
    recorded_messages.clear();
    // A second run, aborted with the escape key while held: no alarm.
    block_stop_mode = 3;
    app_dispatch_command(32774, 0);
    expect(wait_for([] { return blink_timer_running != 0; }), "second run held");
    QTest::keyClick(main_window, Qt::Key_Escape);
    expect(wait_for([] { return run_mode == 0; }), "aborted run ended");
    expect(abort_requested.load() == 0 && abort_cleanup_active == 0, "abort cleaned up");
    for (const std::string& m : recorded_messages) failures.push_back("unexpected message: " + m);
    block_stop_mode = 0;
    // Each stop key holds a run as CTRL does: held down as the run starts, or tapped before the
    // run's first poll, the run holds and stays held with the key up; G goes on.
    const int32_t stop_key_before = stop_key;
    skip_view_count = 1;  // real cut shown at every step: the run lasts
    const auto ended = [] { return run_mode == 0 && !sim_thread_running(THREAD_WORKER); };
    struct StopKey {
        int32_t setting;
        Qt::Key key;
        const char* name;
    };
    for (const StopKey& k : {StopKey{32, Qt::Key_Space, "SPACE"}, StopKey{19, Qt::Key_Pause, "PAUSE"}}) {
        stop_key = k.setting;
        main_window->activateWindow();
        expect(wait_for([] { return main_window->isActiveWindow(); }), std::string(k.name) + ": the window in front");
        for (const bool tapped : {false, true}) {
            const std::string name = std::string(k.name) + (tapped ? " tapped" : " held");
            expect(wait_for(ended, run_deadline_ms), name + ": no run before");
            if (!tapped) QTest::keyPress(main_window, k.key);
            app_dispatch_command(32774, 0);
            expect(run_mode == 1, name + ": the run started");
            if (tapped) QTest::keyClick(main_window, k.key);
            expect(wait_for([] { return blink_timer_running != 0 || run_mode == 0; }, run_deadline_ms) && run_mode != 0,
                   name + " holds the run");
            if (!tapped) QTest::keyRelease(main_window, k.key);
            expect(flush_posted() && worker_paused.load() != 0, name + ": the hold stays with the key up");
            QTest::keyClick(main_window, Qt::Key_G);
            expect(worker_paused.load() == 0 && blink_timer_running == 0, name + ": G goes on");
            if (run_mode != 0) QTest::keyClick(main_window, Qt::Key_Escape);
            expect(wait_for(ended), name + ": the run ended");
        }
    }
    // Under CTRL the other two keys do nothing.
    stop_key = 17;
    QTest::keyPress(main_window, Qt::Key_Space);
    app_dispatch_command(32776, 0);
    expect(run_mode == 3, "the run under CTRL started");
    QTest::keyRelease(main_window, Qt::Key_Space);
    expect(wait_for([] { return blink_timer_running != 0 || run_mode == 0; }, run_deadline_ms) && run_mode == 0,
           "SPACE holds nothing under CTRL");
    if (run_mode != 0) QTest::keyClick(main_window, Qt::Key_Escape);
    expect(wait_for(ended), "the run under CTRL ended");
    stop_key = stop_key_before;
    app_dispatch_command(105, 0);
}

}  // namespace

TEST(RunWindow, RunCommandsPollHoldResumeAndAbort)
{
    SampleFolder folder;
    failures.clear();
    app_loop_started_hook = run_session;
    char name[] = "zorvek";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(app_main(1, argv), 0);
    app_loop_started_hook = nullptr;
    plat_set_message_handler(nullptr);
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace run_window_test
