// The program's one exception type: what a fatal alert would have shown, plus where it came from.
#pragma once

#include <string>

class CorvaneException {
public:
    CorvaneException();
    CorvaneException(const std::string& line1, const std::string& line2, const std::string& line3,
                     const std::string& line4, const char* file, int line);
    CorvaneException(const CorvaneException& other);
    CorvaneException& operator=(const CorvaneException& other);
    virtual ~CorvaneException();

    std::string line1;
    std::string line2;
    std::string line3;
    std::string line4;
    const char* file;  // not owned: always a string literal naming the source unit
    int line;
};

// Writes the exception to "Error.out" and flushes it.
void log_exception(const CorvaneException& e);
// On a worker thread while the pool runs: hands the report to the main thread, which logs it,
// shuts down and exits non-zero at its next poll_worker_reports(). Otherwise: a notice.
void report_exception(const CorvaneException& e);
// Shows the exception as a fatal alert.
void show_exception(const CorvaneException& e);
