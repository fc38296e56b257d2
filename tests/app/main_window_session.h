// The whole program's main window run by a test: app_main on the current folder (a copy of the
// samples) with English captions, a session that acts inside its event loop and closes the window,
// the failures it met, and waits for a modal window that a command opens.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/app_main.h"
#include "app/app_menus.h"
#include "app/main_window.h"
#include "definitions/settings.h"
#include "app_test_support.h"
#include "dialog_window_test_support.h"
#include "gui_test_support.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "workmodel/work_model.h"
#include "run/command_line_flags.h"
#include "run/run_state.h"
#include "simulation/run_threads.h"
#include "simulation/status_texts.h"

namespace gui_test {

inline std::vector<std::string> session_failures;
inline std::function<void()> session_body;
inline bool session_ran = false;

inline void check(bool ok, const std::string& what) {
  if (!ok) session_failures.push_back(what);
}

// Puts the English caption file beside the samples so that menus and dialogs speak English.
inline void use_english_captions() {
  std::error_code ec;
  std::filesystem::copy_file(ZORVEK_RESOURCES_DIR "/zorvek5.mes", "zorvek5.mes",
                             std::filesystem::copy_options::overwrite_existing, ec);
}

// Runs the program with the built program's path as its first word (so that it finds what the
// build put beside it), then args; body runs once the window is exposed, and the window is closed
// after it. Returns app_main's exit code; the failures are reported to the running test.
inline int run_main_window(const std::function<void()>& body, const std::vector<std::string>& args = {}) {
  session_failures.clear();
  session_ran = false;
  // The status bar starts as a fresh program's does: a macro cell's "Complete Macro" of an earlier
  // session of the same test must not answer a wait for this session's.
  sim_reset_status_display();
  session_body = body;
  record_messages();
  app_loop_started_hook = [] {
    if (main_window == nullptr) return;
    session_ran = true;
    check(QTest::qWaitForWindowExposed(main_window, 30000), "main window exposed");
    session_body();
    app_dispatch_command(105, 0);
  };
  std::vector<std::string> words{ZORVEK_EXE};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : words) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int32_t english = ui_english, tool_display = tool_display_visible;
  const int rc = app_main(static_cast<int>(words.size()), argv.data());
  // What the session changed of the process's state goes back for the tests after it.
  ui_english = english;
  tool_display_visible = tool_display;
  work_model_reset();
  work_defined = 0;
  app_loop_started_hook = nullptr;
  session_body = nullptr;
  plat_set_message_handler(nullptr);
  EXPECT_TRUE(session_ran) << "the session did not run";
  for (const std::string& f : session_failures) ADD_FAILURE() << f;
  return rc;
}

// Acts on the first modal window of type T that opens from now on (polled by the event loop; the
// caller then runs the command that opens it). act must close it.
template <typename T>
void when_modal(std::function<void(T*)> act) {
  auto* timer = new QTimer(qApp);
  auto deadline = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act, deadline] {
    T* w = qobject_cast<T*>(QApplication::activeModalWidget());
    if (w == nullptr || !w->isVisible()) {
      if (++*deadline > 6000) {  // 60 s
        check(false, "no modal window appeared");
        timer->deleteLater();
        timer->stop();
      }
      return;
    }
    timer->stop();
    timer->deleteLater();
    act(w);
  });
  timer->start(10);
}

// The next message box's caption and text are added to boxes as a line of their own, and the box is
// closed with OK.
inline void read_next_box(std::string& boxes) {
  when_modal<QMessageBox>([&boxes](QMessageBox* box) {
    boxes += "\n  " + box->windowTitle().toStdString() + ": " + box->text().toStdString();
    box->accept();
  });
}

// The status bar's message cell, whole (as its tooltip has it).
inline std::string status_message() { return status_bar_labels[0]->property("full_text").toString().toStdString(); }

// Run > Real Cut of the program selected: the boxes it opens are read into boxes and closed; waits
// for the run's end and returns the status bar's text once it gives the Result ("" when it never does).
inline std::string real_cut_reading_boxes(std::string& boxes) {
  read_next_box(boxes);
  app_dispatch_command(32774, 0);
  check(wait_for([] { return run_mode == 0 && !sim_thread_running(THREAD_WORKER); }, run_deadline_ms), "the run ended");
  std::string status;
  check(wait_for([&status] {
          status = status_message();
          return status.rfind("Result:", 0) == 0;
        }),
        "the status bar says the result");
  return status;
}

// A block of stock 12 x 9 x 5 as the current work, with the work menu's items that need one enabled,
// as after a definition.
inline void define_block_work() {
  WorkModel& w = work_models[current_work_index];
  w = WorkModel{};
  w.level_count = 1;
  const double box[6] = {0, 0, 0, 12, 9, 5};
  check(work_create_box(w, box, 1.0) == 1, "block");
  work_defined = 1;
  app_enable_work_menus(main_menu, 0);
}

}  // namespace gui_test
