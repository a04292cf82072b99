// Alerts: the one way the program reports anything to the user, and the fatal-error exit.
// The drawn box itself is alert_box_loop (hl_mnw_alert_box.cpp); this is the logic around it.
#include "Common/GenC/hl_mnw_alert.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/Thread/hl_thread.h"

bool fatal_alerts_throw = false;

namespace {
bool fatal_box_shown = false;

// A fatal alert raised while the shut-down of another one runs must not start a second shut-down.
bool fatal_in_progress = false;

const char* source_name(const char* file) { return file ? file : "(unknown)"; }

void log_fatal(const std::string& l1, const std::string& l2, const std::string& l3, const std::string& l4,
               const char* file, int line) {
    error_log << "file: " << source_name(file) << ", line: " << line << "\n"
              << l1 << "\n" << l2 << "\n" << l3 << "\n" << l4 << "\n";
    error_log.flush();
}

void print_to_stdout(const std::string& l1, const std::string& l2, const std::string& l3, const std::string& l4) {
    std::printf("Corvane Error:\n");
    std::printf("%s\n\n%s\n\n%s\n\n%s\n\n", l1.c_str(), l2.c_str(), l3.c_str(), l4.c_str());
    std::printf("Sorry.\n");
    std::fflush(stdout);
}

[[noreturn]] void fatal_exit() {
    quit_flag = 1;
    std::fflush(stdout);
    std::cout.flush();
    error_log.flush();
    if (!fatal_in_progress) {
        fatal_in_progress = true;
        MACIBM_shutdown(0);
    }
    std::fflush(stdout);
    std::abort();
}
}  // namespace

int fatal_alert_showing() { return fatal_box_shown ? 1 : 0; }

void notice_after_signal(const std::string& line1, const std::string& line2, const std::string& line3,
                         const std::string& line4) {
    if (!MACIBM_shutting_down()) MACIBM_end_run_on_signal();
    MACIBM_report(line1, line2, line3, line4);
}

void MACIBM_report(const std::string& line1, const std::string& line2, const std::string& line3,
                   const std::string& line4) {
    for (const std::string* line : {&line1, &line2, &line3, &line4}) {
        if (line->empty()) continue;
        std::printf("%s\n", line->c_str());
        error_log << *line << "\n";
    }
    std::fflush(stdout);
    error_log.flush();
}

void MACIBM_alert(int return_window, const std::string& line1, const std::string& line2,
                  const std::string& line3, const std::string& line4, int kind, const char* source_file,
                  int source_line) {
    // A worker thread must not touch the window or the log: the exception carries the alert to
    // whoever waits for the job.
    if (threads_running() && !is_main_thread())
        throw CorvaneException(line1, line2, line3, line4, source_file, source_line);
    if (kind == ALERT_FATAL && fatal_alerts_throw)
        throw CorvaneException(line1, line2, line3, line4, source_file, source_line);

    // Only one box at a time. A notice raised meanwhile is dropped; a fatal one is not, since its
    // caller relies on the call never returning: it is logged, and the run ends without the box.
    const bool box_already_shown = current_window == WINDOW_ALERT;
    if (box_already_shown && kind != ALERT_FATAL) return;
    if (termination_requested && kind != ALERT_FATAL) {
        notice_after_signal(line1, line2, line3, line4);
        return;
    }

    std::string l1 = line1, l2 = line2, l3 = line3;
    if (kind == ALERT_ABOUT) {
        l1 = "Astrelle, Version 1.40: a spaceflight and spaceship-battle simulator with a ship designer.";
        l2 = "Astrelle is free software: you may use, share and change it.";
        l3 = "See the README that came with it for how to build, play and test it.";
    }

    if (kind == ALERT_FATAL) log_fatal(l1, l2, l3, line4, source_file, source_line);

    // A fatal alert that no box can show (another box is up, or the shut-down of an earlier fatal
    // one runs) still reaches the player on standard output.
    const bool box_possible = !box_already_shown && !fatal_in_progress;
    if (!gui_ready || (kind == ALERT_FATAL && !box_possible)) {
        print_to_stdout(l1, l2, l3, line4);
    } else if (box_possible) {
        if (kind == ALERT_FATAL) fatal_box_shown = true;
        alert_box_loop(return_window, l1, l2, l3, line4, kind);
    }

    if (kind == ALERT_FATAL) fatal_exit();
}
