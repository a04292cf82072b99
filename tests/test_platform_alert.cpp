// The alert logic: the test seam, the "already shown" return, the worker-thread throw, and the
// fatal exit before the interface is ready (log entry, standard output, shut-down, abort), which
// runs in a child process so that its abort ends only the child.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Common/Files/io_utils.h"
#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/Thread/hl_thread.h"

namespace fs = std::filesystem;

namespace {
// Drives MACIBM_alert down its different paths and checks what it leaves behind. Alerts that must
// end the process go through run_in_child, which gives a forked child its own folder, log and
// output file, waits for it, and returns the wait status with both texts. The other tests call the
// alert directly, with standard output captured or an exception caught. The path taken depends on
// globals such as gui_ready, current_window and fatal_alerts_throw, so the tests set these first
// and the fixture resets them.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "astrelle-alert-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // The error_code overload reports a failed removal through its argument; an exception
        // leaving a destructor would end the test program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct ChildResult {
    // Raw waitpid status, not an exit code: read it with WIFSIGNALED and WTERMSIG. An _exit(90) in
    // the child shows here as 23040 on Linux, 90 times 256.
    int status = 0;
    std::string log;     // "Error.out"
    std::string output;  // standard output
};

// Runs body in a forked child inside a fresh folder, with "Error.out" open as start-up opens it
// and standard output going to a file.
ChildResult run_in_child(const std::function<void()>& body) {
    TempFolder folder;
    fs::create_directories(folder.path() / "Astrelle Resources" / "Preferences");
    // Text still buffered at the fork exists in both processes, and the child's copy could end up
    // in stdout.txt and spoil the exact comparisons.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        // The relative names below resolve in the fresh folder because of this chdir, so it comes
        // first. Codes 90 and 91 tell the two set-up failures apart.
        if (chdir(folder.path().c_str()) != 0) _exit(90);
        const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, 1) < 0) _exit(91);
        error_log.open("Error.out", std::ios::out | std::ios::trunc);
        build_folder_table();
        body();
        // _exit skips destructors, so the child does not delete the folder the parent is about to
        // read. A body that returns ends here with status 0, which the WIFSIGNALED checks reject.
        _exit(0);
    }
    ChildResult result;
    // Blocks until the child has ended; before that, both files could be incomplete.
    waitpid(pid, &result.status, 0);
    result.log = read_all(folder.path() / "Error.out");
    result.output = read_all(folder.path() / "stdout.txt");
    // A fatal alert saves nothing: the preference folder stays empty.
    EXPECT_TRUE(fs::is_empty(folder.path() / "Astrelle Resources" / "Preferences"));
    return result;
}

class Alerts : public ::testing::Test {
protected:
    void SetUp() override {
        saved_window = current_window;
        saved_gui = gui_ready;
        fatal_alerts_throw = false;
    }
    void TearDown() override {
        current_window = saved_window;
        gui_ready = saved_gui;
        fatal_alerts_throw = false;
    }
    int saved_window = 0;
    int saved_gui = 0;
};

TEST_F(Alerts, FatalBeforeTheInterfaceLogsPrintsShutsDownAndAborts) {
    const ChildResult r = run_in_child([] {
        gui_ready = 0;
        current_window = WINDOW_STARTUP;
        MACIBM_alert(0, "First line", "Second line", "", "Fourth line", ALERT_FATAL, "Common/GenC/hl_mnw", 321);
        std::printf("returned\n");  // never reached
    });
    ASSERT_TRUE(WIFSIGNALED(r.status)) << "status " << r.status;
    EXPECT_EQ(WTERMSIG(r.status), SIGABRT);
    // The log ends a line with one newline, standard output with two, so the empty third line adds
    // one newline here and two in the text below.
    EXPECT_EQ(r.log, "file: Common/GenC/hl_mnw, line: 321\nFirst line\nSecond line\n\nFourth line\n");
    EXPECT_EQ(r.output, "Corvane Error:\nFirst line\n\nSecond line\n\n\n\nFourth line\n\nSorry.\n");
    EXPECT_EQ(quit_flag, 0);  // the child's flag, not ours
}

TEST_F(Alerts, FatalWhileAnotherAlertIsShownLogsPrintsAndAborts) {
    const ChildResult r = run_in_child([] {
        gui_ready = 1;  // the box of the other alert is on screen
        // A notice is dropped in this state, as a later test shows; a fatal alert must still get
        // through.
        current_window = WINDOW_ALERT;
        MACIBM_alert(0, "Out of range!", "", "", "", ALERT_FATAL, "init", 44);
        std::printf("returned\n");
    });
    ASSERT_TRUE(WIFSIGNALED(r.status)) << "status " << r.status;
    EXPECT_EQ(WTERMSIG(r.status), SIGABRT);
    EXPECT_EQ(r.log, "file: init, line: 44\nOut of range!\n\n\n\n");
    // No box can show it, so the player reads it on standard output.
    EXPECT_EQ(r.output, "Corvane Error:\nOut of range!\n\n\n\n\n\n\n\nSorry.\n");
}

TEST_F(Alerts, NoticeBeforeTheInterfaceIsPrintedAndReturns) {
    gui_ready = 0;
    current_window = WINDOW_STARTUP;
    testing::internal::CaptureStdout();
    MACIBM_alert(0, "a", "b", "c", "d", ALERT_NOTICE, "space", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Corvane Error:\na\n\nb\n\nc\n\nd\n\nSorry.\n");
}

TEST_F(Alerts, AboutBoxReplacesTheFirstThreeLines) {
    gui_ready = 0;
    current_window = WINDOW_FLIGHT;
    testing::internal::CaptureStdout();
    MACIBM_alert(0, "x", "y", "z", "caller's own", ALERT_ABOUT, "space", 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Astrelle"), std::string::npos);
    EXPECT_NE(out.find("Version 1.40"), std::string::npos);
    EXPECT_NE(out.find("caller's own"), std::string::npos);
    // The newlines around x match it as a whole line, so an x inside another word does not count.
    EXPECT_EQ(out.find("\nx\n"), std::string::npos);
}

TEST_F(Alerts, NoticeWhileAnAlertIsShownIsDropped) {
    gui_ready = 0;
    current_window = WINDOW_ALERT;
    testing::internal::CaptureStdout();
    MACIBM_alert(0, "dropped", "", "", "", ALERT_NOTICE, "space", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(current_window, WINDOW_ALERT);
}

TEST_F(Alerts, SeamThrowsTheFourLinesInsteadOfAborting) {
    fatal_alerts_throw = true;
    try {
        MACIBM_alert(0, "String too long!", "two", "three", "four", ALERT_FATAL, "Common/GenH/hl_string", 29);
        FAIL() << "a fatal alert returned";
    } catch (const CorvaneException& e) {
        EXPECT_EQ(e.line1, "String too long!");
        EXPECT_EQ(e.line2, "two");
        EXPECT_EQ(e.line3, "three");
        EXPECT_EQ(e.line4, "four");
        EXPECT_STREQ(e.file, "Common/GenH/hl_string");
        EXPECT_EQ(e.line, 29);
    }
}

TEST_F(Alerts, WorkerThreadGetsAnExceptionAndNothingIsShown) {
    // The seam is off and the alert is a mere notice, which the main thread would print and return
    // from; the throw therefore comes from being on a worker thread.
    start_worker_threads();
    gui_ready = 0;
    bool thrown = false;
    std::string first_line;
    testing::internal::CaptureStdout();
    std::thread worker([&] {
        try {
            MACIBM_alert(0, "from a worker", "", "", "", ALERT_NOTICE, "Common/Thread/hl_thread", 7);
        } catch (const CorvaneException& e) {
            thrown = true;
            first_line = e.line1;
        }
    });
    // thrown and first_line are plain variables written by the worker, so they may be read only
    // after this join.
    worker.join();
    const std::string out = testing::internal::GetCapturedStdout();
    stop_worker_threads();
    EXPECT_TRUE(thrown);
    EXPECT_EQ(first_line, "from a worker");
    EXPECT_EQ(out, "");
}
}  // namespace
