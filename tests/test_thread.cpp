// The worker pool: start and stop in every order, jobs on the caller's thread and on the worker,
// exceptions carried back to the waiter, waiting with a limit, and signals while the worker waits.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenH/hl_string.h"
#include "Common/Thread/hl_thread.h"

namespace {

std::atomic<int> ran_on_main{-1};

int record_thread(int arg)
{
    ran_on_main = is_main_thread();
    return arg * 2;
}

int throw_corvane(int arg)
{
    throw CorvaneException("job failed", "second", "third", std::to_string(arg), "tests/job", 7);
}

// On a worker a fatal alert arrives as an exception, carrying its exact lines.
int overflow_a_buffer(int)
{
    char buffer[capacity::text_buffer];
    strcpy_checked(std::string(600, 'z'), buffer);
    return 1;
}

int square(int arg)
{
    return arg * arg;
}

class WorkerPool : public ::testing::Test {
protected:
    void SetUp() override { start_worker_threads(); }
    void TearDown() override { stop_worker_threads(); }
};

TEST(WorkerPoolLifecycle, StopIsSafeWithoutStartAndTwice)
{
    stop_worker_threads();
    stop_worker_threads();
    EXPECT_EQ(threads_running(), 0);
    start_worker_threads();
    EXPECT_EQ(threads_running(), 1);
    EXPECT_EQ(is_main_thread(), 1);
    start_worker_threads();  // a second start keeps the one pool
    stop_worker_threads();
    EXPECT_EQ(threads_running(), 0);
    stop_worker_threads();
    // Without a pool every job runs on the caller's thread.
    const int id = dispatch_async(square, 9, 1);
    EXPECT_EQ(wait_async(id, 1.0f), 1);
    EXPECT_EQ(async_result(id), 81);
    release_async(id);
}

TEST_F(WorkerPool, FlagZeroRunsOnTheCallersThreadBeforeReturning)
{
    ran_on_main = -1;
    const int id = dispatch_async(record_thread, 21, 0);
    EXPECT_EQ(ran_on_main, 1);
    EXPECT_EQ(wait_async(id, 1.0f), 1);
    EXPECT_EQ(async_result(id), 42);
    release_async(id);
}

TEST_F(WorkerPool, FlagOneRunsOnTheWorker)
{
    ran_on_main = -1;
    const int id = dispatch_async(record_thread, 5, 1);
    ASSERT_EQ(wait_async(id, 10.0f), 1);
    EXPECT_EQ(ran_on_main, 0);
    EXPECT_EQ(async_result(id), 10);
    release_async(id);
}

TEST_F(WorkerPool, ManyJobsEachKeepTheirOwnResult)
{
    std::vector<int> ids;
    for (int i = 0; i < 50; ++i) ids.push_back(dispatch_async(square, i, 1));
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(wait_async(ids[i], 10.0f), 1) << i;
        EXPECT_EQ(async_result(ids[i]), i * i);
        release_async(ids[i]);
    }
}

TEST_F(WorkerPool, AnExceptionInAJobIsRethrownToTheWaiter)
{
    for (int flag : {0, 1}) {
        const int id = dispatch_async(throw_corvane, 3, flag);
        try {
            wait_async(id, 10.0f);
            ADD_FAILURE() << "not rethrown, flag " << flag;
        } catch (const CorvaneException& e) {
            EXPECT_EQ(e.line1, "job failed");
            EXPECT_EQ(e.line4, "3");
            EXPECT_STREQ(e.file, "tests/job");
            EXPECT_EQ(e.line, 7);
        }
        EXPECT_EQ(async_result(id), 0);
        release_async(id);
    }
}

TEST_F(WorkerPool, AFatalAlertOnTheWorkerComesBackAsTheException)
{
    fatal_alerts_throw = false;  // the worker path alone must not show or abort
    const int id = dispatch_async(overflow_a_buffer, 0, 1);
    try {
        wait_async(id, 10.0f);
        ADD_FAILURE() << "not rethrown";
    } catch (const CorvaneException& e) {
        EXPECT_EQ(e.line1, "String too long!");
        EXPECT_EQ(e.line4, std::string(600, 'z'));
        EXPECT_STREQ(e.file, "Common/GenH/hl_string");
        EXPECT_EQ(e.line, 29);
    }
    EXPECT_EQ(async_result(id), 0);
    release_async(id);
}

TEST_F(WorkerPool, WaitingGivesUpAtItsLimit)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(wait_async(123456, 0.05f), 0);  // never dispatched
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
    EXPECT_EQ(wait_async(123456, 0.0f), 0);
    EXPECT_EQ(wait_async(123456, -1.0f), 0);

    const int id = dispatch_async(square, 4, 0);
    release_async(id);
    EXPECT_EQ(async_result(id), 0);
    EXPECT_EQ(wait_async(id, 0.02f), 0);  // forgotten
}

constexpr int stress_jobs = 400;
std::array<std::atomic<int>, stress_jobs> stress_runs{};

int count_run(int arg)
{
    stress_runs[static_cast<std::size_t>(arg)].fetch_add(1);
    return arg;
}

// The pool stopped while another thread dispatches: every job is run exactly once, by the worker
// before it stops or at once on the dispatching thread afterwards; none is lost in the queue and
// no push finds the queue gone. Run under ThreadSanitizer as well.
TEST(WorkerPoolStress, StopDuringDispatchRunsEveryJobOnce)
{
    fatal_alerts_throw = true;
    for (int round = 0; round < 10; ++round) {
        for (auto& r : stress_runs) r = 0;
        start_worker_threads();
        std::vector<int> ids;
        std::atomic<bool> failed{false};
        std::atomic<bool> going{false};
        std::thread dispatcher([&] {
            going = true;
            try {
                for (int i = 0; i < stress_jobs; ++i) ids.push_back(dispatch_async(count_run, i, i % 3 != 0));
            } catch (const CorvaneException&) {
                failed = true;
            }
        });
        while (!going) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(50 * round));
        stop_worker_threads();
        dispatcher.join();
        ASSERT_FALSE(failed) << "a dispatch found no queue, round " << round;
        ASSERT_EQ(ids.size(), static_cast<std::size_t>(stress_jobs));
        for (int i = 0; i < stress_jobs; ++i) {
            EXPECT_EQ(wait_async(ids[static_cast<std::size_t>(i)], 2.0f), 1) << "job " << i << " lost, round " << round;
            EXPECT_EQ(stress_runs[static_cast<std::size_t>(i)].load(), 1) << "job " << i << ", round " << round;
            release_async(ids[static_cast<std::size_t>(i)]);
        }
        if (HasFailure()) break;
    }
    fatal_alerts_throw = false;
}

std::atomic<int> signals_seen{0};
void count_signal(int)
{
    signals_seen.fetch_add(1);
}

std::atomic<pthread_t> worker_thread_seen{};
int record_worker_thread(int)
{
    worker_thread_seen = pthread_self();
    return 0;
}

TEST(WorkerPoolSignals, ASignalDoesNotMakeTheWorkerTakeAJobFromAnEmptyQueue)
{
    struct sigaction action {};
    struct sigaction old_action {};
    action.sa_handler = count_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: the worker's wait is interrupted
    sigaction(SIGUSR1, &action, &old_action);

    start_worker_threads();
    // The signals go to the worker itself (a signal to the process may land on any thread, a
    // sanitizer's own among them): a first job tells which thread it is, then it waits again.
    const int first = dispatch_async(record_worker_thread, 0, 1);
    ASSERT_EQ(wait_async(first, 10.0f), 1);
    release_async(first);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    signals_seen = 0;
    for (int i = 0; i < 3; ++i) pthread_kill(worker_thread_seen.load(), SIGUSR1);
    for (int i = 0; i < 2000 && signals_seen.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(signals_seen.load(), 0);

    // The worker is still waiting for real work.
    const int id = dispatch_async(square, 7, 1);
    EXPECT_EQ(wait_async(id, 10.0f), 1);
    EXPECT_EQ(async_result(id), 49);
    release_async(id);
    stop_worker_threads();

    sigaction(SIGUSR1, &old_action, nullptr);
}

// report_exception on a worker hands the report over instead of touching the log or the window.
int report_from_worker(int)
{
    report_exception(CorvaneException("worker trouble", "b", "c", "d", "tests/report", 11));
    return 5;
}

TEST_F(WorkerPool, AWorkerReportIsHandedToTheMainThread)
{
    CorvaneException taken;
    while (take_worker_report(taken)) {
    }
    const int id = dispatch_async(report_from_worker, 0, 1);
    ASSERT_EQ(wait_async(id, 10.0f), 1);
    EXPECT_EQ(async_result(id), 5);
    release_async(id);
    ASSERT_EQ(take_worker_report(taken), 1);
    EXPECT_EQ(taken.line1, "worker trouble");
    EXPECT_STREQ(taken.file, "tests/report");
    EXPECT_EQ(taken.line, 11);
    EXPECT_EQ(take_worker_report(taken), 0);
    poll_worker_reports();  // nothing pending: returns
}

TEST(WorkerReportDeathTest, TheMainThreadLogsShutsDownAndExitsNonZero)
{
    GTEST_FLAG_SET(death_test_style, "fast");  // forked, so the child sees the same folder name
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("astrelle_report_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path log = folder / "Error.out";
    EXPECT_EXIT(
        {
            fs::current_path(folder);
            error_log.open(log);
            hand_report_to_main_thread(CorvaneException("lost", "the", "thread", "here", "tests/worker", 3));
            poll_worker_reports();
            std::exit(0);  // not reached
        },
        ::testing::ExitedWithCode(1), "");
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().rfind("EXCEPTION REPORTED FROM THREAD!!  File: tests/worker, line 3.\nlost\nthe\nthread\nhere\n", 0),
              0u)
        << text.str();
    fs::remove_all(folder);
}

}  // namespace
