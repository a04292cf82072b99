/*
 * Carries four alert lines and a source position from a failure to the error log or an alert
 * window. Reporting depends on the thread: a worker, while the pool runs, passes the exception to
 * the main thread, and other callers get a notice directly. Showing it raises the fatal alert
 * instead, without a thread check.
 */
#include "Common/GenC/corvane_exception.h"

#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/Thread/hl_thread.h"

CorvaneException::CorvaneException() : file("no exception"), line(0) {}

CorvaneException::CorvaneException(const std::string& l1, const std::string& l2, const std::string& l3,
                                   const std::string& l4, const char* f, int n)
    : line1(l1), line2(l2), line3(l3), line4(l4), file(f), line(n)
{
}

CorvaneException::CorvaneException(const CorvaneException& other) = default;

CorvaneException& CorvaneException::operator=(const CorvaneException& other)
{
    file = other.file;
    line = other.line;
    line1 = other.line1;
    line2 = other.line2;
    line3 = other.line3;
    line4 = other.line4;
    return *this;
}

CorvaneException::~CorvaneException() = default;

void log_exception(const CorvaneException& e)
{
    // Inserting a null character pointer into a stream is undefined, so a null file name is logged
    // as empty text.
    error_log << "Logging Exception thrown from file: " << (e.file ? e.file : "") << ", line " << e.line
              << ".\n"
              << e.line1 << "\n"
              << e.line2 << "\n"
              << e.line3 << "\n"
              << e.line4 << "\n";
    // Flushing pushes the text out of the stream buffer before a possible shutdown.
    error_log.flush();
}

void report_exception(const CorvaneException& e)
{
    if (threads_running() && !is_main_thread()) {
        // The log, the window and the shut-down belong to the main thread: hand the report over.
        hand_report_to_main_thread(e);
        return;
    }
    MACIBM_alert(current_window, e.line1, e.line2, e.line3, e.line4, ALERT_NOTICE, "Common/Files/io_utils",
                 __LINE__);
}

void show_exception(const CorvaneException& e)
{
    MACIBM_alert(current_window, e.line1, e.line2, e.line3, e.line4, ALERT_FATAL, "Common/Files/io_utils",
                 __LINE__);
}
