// The exception type: its fields, copies, and the three ways it is written out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"

namespace fs = std::filesystem;

namespace {

TEST(CorvaneException, DefaultLogsNoExceptionAtLineZero)
{
    // The process id in the name keeps test processes running at the same time from writing to one
    // file.
    const fs::path log = fs::temp_directory_path() / ("astrelle_exc_" + std::to_string(getpid()) + ".out");
    error_log.open(log);
    log_exception(CorvaneException());
    log_exception(CorvaneException("one", "two", "three", "four", "Astrelle/init", 88));
    // Closing flushes the buffered text, so the second stream below reads all of it.
    error_log.close();
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // Each record is a header and four text lines, empty ones included: the default exception
    // gives its header's newline plus four more, five in a row.
    EXPECT_EQ(text.str(),
              "Logging Exception thrown from file: no exception, line 0.\n\n\n\n\n"
              "Logging Exception thrown from file: Astrelle/init, line 88.\none\ntwo\nthree\nfour\n");
    fs::remove(log);
}

TEST(CorvaneException, CopiesCarryAllSixFields)
{
    const CorvaneException source("a", "b", "c", "d", "Common/GenC/hl_mnw", 42);
    // All six fields start out different from the source, so a field the assignment missed would
    // show.
    CorvaneException target("w", "x", "y", "z", "elsewhere", 1);
    target = source;
    const CorvaneException copied(source);
    const CorvaneException* both[] = {&target, &copied};
    for (const CorvaneException* e : both) {
        EXPECT_EQ(e->line1, "a");
        EXPECT_EQ(e->line2, "b");
        EXPECT_EQ(e->line3, "c");
        EXPECT_EQ(e->line4, "d");
        EXPECT_STREQ(e->file, "Common/GenC/hl_mnw");
        EXPECT_EQ(e->line, 42);
    }
}

TEST(CorvaneException, ShowIsTheFatalAlertWithTheFourLines)
{
    fatal_alerts_throw = true;
    try {
        show_exception(CorvaneException("l1", "l2", "l3", "l4", "Astrelle/trajectory", 5));
        // Reached only if the call returns; ADD_FAILURE does not leave the test, so the shared
        // flag is still reset below.
        ADD_FAILURE() << "no fatal alert";
    } catch (const CorvaneException& e) {
        EXPECT_EQ(e.line1, "l1");
        EXPECT_EQ(e.line2, "l2");
        EXPECT_EQ(e.line3, "l3");
        EXPECT_EQ(e.line4, "l4");
        // The four texts carry over, but the file is the alert's own, not the
        // "Astrelle/trajectory" passed in.
        EXPECT_STREQ(e.file, "Common/Files/io_utils");
    }
    fatal_alerts_throw = false;
}

}  // namespace
