// Run commands, timer 101 and the run keys of the main window (see app_run.h).
#include "app/app_run.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>
#include <string>

#include "app/app_sounds.h"
#include "app/app_timers.h"
#include "app/main_window.h"
#include "app/stop_key_watch.h"
#include "app/panel/panel.h"
#include "app/panel/panel_cells.h"
#include "app/view_widget.h"
#include "dialogs/tool_display.h"
#include "platform/platform.h"
#include "app/app_layout.h"
#include "app/app_menus.h"
#include "app/panel/panel_widget.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "definitions/table_reload.h"
#include "nc/program_file.h"
#include "platform/shell_open.h"
#include "platform/shell_values.h"
#include "platform/sound.h"
#include "run/command_line_flags.h"
#include "run/progress.h"
#include "run/run_state.h"
#include "run/status_display.h"
#include "run/worker_flags.h"
#include "simulation/run_control.h"
#include "simulation/status_texts.h"
#include "view/display_lists.h"
#include "workmodel/work_model.h"

namespace {

QTimer* run_timer = nullptr;    // timer 101
QTimer* blink_timer = nullptr;  // timer 5
int64_t applied_sequence = -1;

void set_run_timer(int32_t ms)
{
    if (run_timer == nullptr) return;
    if (ms <= 0) run_timer->stop();
    else run_timer->start(ms);
}

void set_blink_timer(int32_t ms)
{
    if (blink_timer == nullptr) return;
    if (ms <= 0) blink_timer->stop();
    else blink_timer->start(ms);
}

void redraw()
{
    if (main_window == nullptr || silent_mode) return;
    if (panel_widget != nullptr) app_panel_poll();
    // The cut changed blocks of the current level: its lists are rebuilt in this frame.
    if (work_defined > 0) {
        WorkModel& work = work_models[current_work_index];
        view_update_point_marker_list_id(work);
        if (static_cast<size_t>(work.current_level) < work_list_dirty.size())
            view_raise_dirty(work_list_dirty[static_cast<size_t>(work.current_level)]);
    }
    // The worker waits at its handshake: the tool numbers hold still while the tool display draws.
    if (tool_display_visible) dlg_tool_display_serve_request(tool_display_window);
    app_view_repaint();  // the frame is finished before the worker is let go
}

void paint_block_line(int32_t state, int32_t line, const char* text)
{
    if (main_window == nullptr || silent_mode || panel_widget == nullptr) return;
    app_panel_poll();  // during a run this takes the run's block line
    if (run_mode > 0 && state == 2) return;
    // The program's name (a run sent back to its start), or a kept stop's block with no run on.
    panel_block_display_state = state;
    panel_run.block_line = line;
    panel_copy_text(panel_run.block_text, sizeof panel_run.block_text, text);
    panel_run.subprogram_depth = ui_block_level.depth;
    panel_copy_text(panel_run.subprogram_name, sizeof panel_run.subprogram_name, ui_block_level.name);
    panel_build_block_line();
    app_panel_flush();
}

void paint_stop_cells(int32_t)
{
    if (main_window != nullptr && !silent_mode && panel_widget != nullptr) app_panel_poll();
}

void set_menus_for_run(int32_t running)
{
    // The worker has ended: the panel's Max and Min rows read the cut work, whatever the run's mode
    // (a result-mode run draws nothing while it runs).
    if (running == 0 && panel_widget != nullptr && !silent_mode) {
        panel_build_work_extent();
        app_panel_flush();
    }
    if (main_menu == nullptr) return;
    for (QAction* top : main_menu->actions()) {
        if (top->menu() == nullptr) continue;
        for (QAction* a : top->menu()->actions()) {
            const int32_t id = a->data().toInt();
            // The run commands stay enabled: they change the mode of a running run.
            if (id == 32774 || id == 32775 || id == 32776 || id == 105) continue;
            if (id >= 32771 && id <= 32999) a->setEnabled(running == 0);
        }
    }
    // After the run the items that need a work (or a base shape) stay greyed without one, and so
    // does the home page's without an address.
    if (running == 0) {
        app_enable_work_menus(main_menu, work_defined ? 0 : 1);
        app_update_menu_checks(main_menu);
    }
}

int32_t stop_key_down()
{
    const int32_t down = app_stop_key_down();
    return main_window != nullptr && main_window->isActiveWindow() ? down : 0;
}

// The desktop's opener of the window (watched: a failure is said in the status bar).
void open_with_shell(const char* path)
{
    if (path != nullptr) plat_shell_open(path);
}

void work_level_pushed()
{
    WorkModel& work = work_models[current_work_index];
    view_copy_block_list_ids(work, block_list_ids[view_work_record_index(work)]);
    view_update_point_marker_list_id(work);
    view_rebuild_current_level(work);
}

void play_alarm_image() { app_play_sound(SOUND_POKIN, PLAT_SOUND_ASYNC); }

void pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

bool is_escape_key(int key)
{
    switch (escape_key) {
        case 3: return key == Qt::Key_Cancel;
        case 19: return key == Qt::Key_Pause;
        default: return key == Qt::Key_Escape;
    }
}

}  // namespace

void app_install_run_hooks()
{
    if (run_timer == nullptr && main_window != nullptr) {
        run_timer = new QTimer(main_window);
        run_timer->setObjectName(QStringLiteral("timer_101"));
        QObject::connect(run_timer, &QTimer::timeout, [] { app_run_timer_tick(); });
        blink_timer = new QTimer(main_window);
        blink_timer->setObjectName(QStringLiteral("timer_5"));
        QObject::connect(blink_timer, &QTimer::timeout, [] { app_hold_blink_tick(); });
    }
    run_window_hooks = RunWindowHooks{set_run_timer,    set_blink_timer, redraw,         paint_block_line,
                                      paint_stop_cells, set_menus_for_run, stop_key_down, open_with_shell,
                                      work_level_pushed, play_alarm_image};
    message_pump = pump;
    applied_sequence = -1;
    app_watch_stop_key(main_window);
}

void app_remove_run_hooks()
{
    if (run_timer != nullptr) run_timer->stop();
    if (blink_timer != nullptr) blink_timer->stop();
    run_timer = nullptr;  // owned by the window
    blink_timer = nullptr;
    run_window_hooks = RunWindowHooks{};
    message_pump = nullptr;
}

void app_apply_status_display()
{
    const StatusDisplay s = sim_read_status_display();
    // Nothing published yet: the window's own start texts stay.
    if (s.sequence == applied_sequence || s.sequence == 0) return;
    applied_sequence = s.sequence;
    for (int32_t k = 0; k < STATUS_BAR_PART_COUNT; ++k) app_set_status_text(k, QString::fromStdString(s.parts[k]));
    if (progress_bars[0] != nullptr) {
        progress_bars[0]->setRange(0, 1001);
        progress_bars[0]->setValue(s.progress_per_mille);
        progress_bars[0]->setVisible(s.progress_visible != 0);
    }
    if (progress_bars[1] != nullptr) {
        progress_bars[1]->setRange(0, 1001);
        progress_bars[1]->setValue(s.subprogram_per_mille);
        progress_bars[1]->setVisible(s.subprogram_visible != 0);
    }
    if (main_window != nullptr) {
        QString title = QString::fromStdString(s.title);
        if (title_progress_mode && s.title_progress >= 0) {
            title = QString::fromStdString(progress_title_caption) + QStringLiteral(":%1%").arg(s.title_progress / 10.0, 5, 'f', 1);
            if (worker_paused.load(std::memory_order_acquire)) title += ui_english ? QStringLiteral("-STOP!") : QString::fromUtf8("-停止!");
        }
        if (!title.isEmpty()) main_window->setWindowTitle(title);
    }
}

void app_run_timer_tick()
{
    title_progress_mode_active = title_progress_mode;
    const int32_t state = sim_poll_run();
    app_apply_status_display();
    // A tool change the run asked to show when no redraw came after it (progress in the title, or the end).
    if (state == RUN_POLL_ENDED || state == RUN_POLL_IDLE) {
        dlg_tool_display_serve_request(tool_display_window);
        app_forget_stop_key_press();
    }
    // A table file changed during the run: its reload was held back until now.
    if (state == RUN_POLL_ENDED && table_reload_deferred) app_watch_table_files();
}

int32_t app_run_command(int32_t id)
{
    const int32_t mode = id == 32774 ? 1 : id == 32775 ? 2 : 3;
    if (run_mode == 0 && nc_file_path[0] == '\0') {
        plat_show_message(PLAT_MESSAGE_INFO, "Cut", "切削", "Select the NC data first.", "NCデータを選択して下さい。");
        return 0;
    }
    title_progress_mode_active = title_progress_mode;
    sim_start_run(mode);
    app_apply_status_display();
    return 0;
}

int32_t app_report_command(intptr_t lparam)
{
    if (run_mode > 0) return 0;
    if (nc_file_path[0] == '\0') {
        plat_show_message(PLAT_MESSAGE_INFO, "Report", "帳票出力", "Select the NC data first.", "NCデータを選択して下さい。");
        return 0;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QLabel* const cell = status_bar_labels[0];
    const QString before = cell != nullptr ? cell->property("full_text").toString() : QString();
    const std::string path = sim_report_output(lparam == 1 ? 1 : 0);
    QGuiApplication::restoreOverrideCursor();
    // The status bar names the report written, with its whole path, and keeps what the opening
    // said of it: "<path>: no browser or viewer could be started" when nothing could show it.
    if (!path.empty()) {
        const std::string full = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
        const std::string said = cell != nullptr ? cell->property("full_text").toString().toStdString() : std::string();
        const bool opener_said = cell != nullptr && cell->property("full_text").toString() != before &&
                                 said.size() > full.size() && said.compare(0, full.size(), full) == 0;
        sim_status_set_part(0, (ui_english ? "Report written: " : "帳票を出力しました: ") + (opener_said ? said : full));
    }
    app_apply_status_display();
    if (table_reload_deferred) app_watch_table_files();
    return 0;
}

bool app_run_key(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_G) return sim_resume_run() != 0;
    if (run_mode > 0 && !title_progress_mode && is_escape_key(key)) {
        sim_abort_run();
        return true;
    }
    if (key == Qt::Key_F5) {
        if (nc_file_path[0] != '\0') app_run_command(32776);
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        if (nc_file_path[0] == '\0' || run_mode == 0) return false;
        const bool back = key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        if (!back && run_mode < 3) run_mode += 1;
        else if (back && run_mode > 1) run_mode -= 1;
        sim_update_main_title();
        app_apply_status_display();
        return true;
    }
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && run_mode > 0) {
        int32_t& count = run_mode == 1 ? skip_view_count : skip_block_count;
        if (key == Qt::Key_Left && count > 1) --count;
        if (key == Qt::Key_Right && count < CFG_SKIP_COUNT_MAX) ++count;
        sim_update_main_title();
        app_apply_status_display();
        return true;
    }
    return false;
}
