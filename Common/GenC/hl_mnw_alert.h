// Alerts: the one way the program tells the user anything, and its fatal-error exit.
#pragma once

#include <string>

// Alert kinds.
inline constexpr int ALERT_LANGUAGE = 13;
inline constexpr int ALERT_ABOUT = 15;
inline constexpr int ALERT_NOTICE = 16;
inline constexpr int ALERT_FATAL = 17;

// Shows four lines in a modal box (or on standard output before the interface is ready).
// A fatal alert logs to "Error.out", shuts down without saving and aborts: it never returns.
void MACIBM_alert(int return_window, const std::string& line1, const std::string& line2,
                  const std::string& line3, const std::string& line4, int kind, const char* source_file,
                  int source_line);

// A notice that no box can show, since nobody is there to accept it (the run ends on a signal) or
// no window exists yet: its lines, the empty ones left out, go to standard output and "Error.out".
void MACIBM_report(const std::string& line1, const std::string& line2, const std::string& line3,
                   const std::string& line4);

// A notice raised or shown after a signal: a box would wait for a click that never comes. Its
// first pass would end the run, so the run ends here; during the shut-down (a notice of its own
// saves) the lines are reported instead and the call returns.
void notice_after_signal(const std::string& line1, const std::string& line2, const std::string& line3,
                         const std::string& line4);

// The three-way question: 1 save, 2 don't save, 3 cancel (or the box was switched away).
int MACIBM_nuke_alert(const std::string& message, int allow_third);

// The drawn modal loop of an alert box (window 996), run when the interface is ready.
void alert_box_loop(int return_window, const std::string& line1, const std::string& line2,
                    const std::string& line3, const std::string& line4, int kind);

// Test seam: when set, a fatal alert throws CorvaneException with its four lines instead of
// logging, showing and aborting, so tests can check the exact texts of every failure.
extern bool fatal_alerts_throw;
