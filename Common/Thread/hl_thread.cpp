/*
 * Runs int jobs either on a worker thread or on the caller, and keeps their outcomes in tables
 * keyed by job id. dispatch_async registers an id, then either queues the job for
 * worker_thread_main or runs it on the spot; both ways end in run_async_job, which records the
 * outcome that wait_async and async_result read until release_async drops it. The job tables share
 * one lock, and where the queue's lock is needed too, it is taken second. Apart from the jobs, a
 * one-place slot carries an exception report from a worker to the main thread.
 */
#include "Common/Thread/hl_thread.h"

#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"

JobQueue job_queue;
std::mutex job_table_mutex;
int next_job_id = 0;
std::map<int, int> job_done;
std::map<int, int> job_result;
std::map<int, int> job_failed;
std::map<int, CorvaneException> job_exception;
std::atomic<int> workers_running{0};
std::atomic<int> worker_count{0};

namespace {

constexpr const char* unit_name = "Common/Thread/hl_thread";

sem_t job_done_sem;
// True only while job_done_sem is initialised; wait_async tests it because jobs run on their
// caller can be waited for without any pool.
std::atomic<bool> job_done_sem_ready{false};
// Static initialisation runs on the thread that starts the program; start-up records it again.
std::atomic<pthread_t> main_thread_id{pthread_self()};
// No lock guards this list, so start and stop must not run at the same time; a non-empty list
// makes a second start do nothing.
std::vector<pthread_t> worker_ids;

std::mutex report_mutex;
std::optional<CorvaneException> pending_report;

double monotonic_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// nanosleep writes the unslept time back into ts, so a signal does not lengthen or shorten the
// total sleep.
void sleep_one_ms()
{
    timespec ts{0, 1000000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace

void job_queue_init(JobQueue& queue)
{
    std::lock_guard lock(queue.mutex);
    if (queue.ready) return;
    queue.jobs.clear();
    sem_init(&queue.count, 0, 0);
    queue.ready = true;
}

// No thread may still be waiting on the semaphore here, which is why stop_worker_threads joins its
// workers first.
void job_queue_destroy(JobQueue& queue)
{
    std::lock_guard lock(queue.mutex);
    if (!queue.ready) return;
    sem_destroy(&queue.count);
    queue.jobs.clear();
    queue.ready = false;
}

int job_queue_push(int id, job_function fn, int arg)
{
    // Posted under the lock, so that a destroy cannot come between the append and the post.
    std::lock_guard lock(job_queue.mutex);
    if (!job_queue.ready) return -1;
    job_queue.jobs.push_back(async_job{id, fn, arg});
    sem_post(&job_queue.count);
    return 0;
}

// The wait is done without the queue's lock, since a push needs that lock to post. Each push adds
// one job and one post, so a successful wait finds a job in the list. If the wait fails for a
// reason other than a signal, the outputs stay (0, nullptr, 0), which the worker takes as its stop
// job.
void job_queue_pop(int* id, job_function* fn, int* arg)
{
    async_job job{0, nullptr, 0};
    // A signal interrupting the wait is no job: wait again.
    int rc;
    while ((rc = sem_wait(&job_queue.count)) != 0 && errno == EINTR) {
    }
    if (rc == 0) {
        std::lock_guard lock(job_queue.mutex);
        if (!job_queue.jobs.empty()) {
            job = job_queue.jobs.front();
            job_queue.jobs.pop_front();
        }
    }
    if (id) *id = job.id;
    if (fn) *fn = job.fn;
    if (arg) *arg = job.arg;
}

// The job runs with no lock held, so it may itself dispatch jobs or read results. Flag, exception,
// done mark and result are then written under one lock, so a waiter that sees the job done also
// sees its failure. A failed job has result 0.
void run_async_job(int id, job_function fn, int arg)
{
    int result = 0;
    std::optional<CorvaneException> failure;
    if (fn != nullptr) {
        try {
            result = fn(arg);
        } catch (const CorvaneException& e) {
            failure = e;
            result = 0;
        }
    }
    std::lock_guard lock(job_table_mutex);
    if (failure) {
        job_failed[id] = 1;
        job_exception[id] = *failure;
    }
    job_done[id] = 1;
    job_result[id] = result;
}

void* worker_thread_main(void*)
{
    for (;;) {
        int id = 0;
        job_function fn = nullptr;
        int arg = 0;
        job_queue_pop(&id, &fn, &arg);
        if (fn == nullptr) break;  // the stop job
        run_async_job(id, fn, arg);
        sem_post(&job_done_sem);
    }
    return nullptr;
}

void start_worker_threads()
{
    if (!worker_ids.empty()) return;  // already running
    worker_count = 1;
    if (!job_done_sem_ready.load()) {
        sem_init(&job_done_sem, 0, 0);
        job_done_sem_ready = true;
    }
    main_thread_id = pthread_self();
    job_queue_init(job_queue);
    for (int i = 0; i < worker_count; ++i) {
        pthread_t thread{};
        if (pthread_create(&thread, nullptr, worker_thread_main,
                           reinterpret_cast<void*>(static_cast<std::intptr_t>(i))) != 0) {
            worker_count = static_cast<int>(worker_ids.size());
            MACIBM_alert(0, "pthread_create failed", "", "", "", ALERT_FATAL, unit_name, __LINE__);
            return;
        }
        worker_ids.push_back(thread);
    }
    // Set last, so dispatches made before the worker exists run on their caller.
    workers_running = 1;
}

void stop_worker_threads()
{
    {
        // Under the job-table lock: a dispatch that chose the queue has pushed its job before the
        // stop jobs go in, so the worker still runs it; later dispatches run on their caller.
        std::lock_guard lock(job_table_mutex);
        workers_running = 0;
    }
    // One stop job per worker, because a worker leaves its loop after taking one. The queue is
    // first in, first out, so jobs already queued run before it.
    for (std::size_t i = 0; i < worker_ids.size(); ++i) job_queue_push(0, nullptr, 0);
    for (pthread_t thread : worker_ids) pthread_join(thread, nullptr);
    worker_ids.clear();
    worker_count = 0;
    job_queue_destroy(job_queue);
    if (job_done_sem_ready.exchange(false)) sem_destroy(&job_done_sem);
}

int dispatch_async(job_function fn, int arg, int flag)
{
    int id;
    int pushed = 0;
    bool queued = false;
    {
        std::lock_guard lock(job_table_mutex);
        id = next_job_id++;
        job_done[id] = 0;
        job_result[id] = 0;
        job_failed[id] = 0;
        // The choice and the push happen under the lock that a stop takes first.
        const int workers = worker_count.load();
        // With one worker, flag 0 gives (workers == 1 && flag == 0), so the job runs on the
        // caller; flag 1 queues it.
        queued = workers_running && !(workers == 0 || (workers == 1 && flag == 0));
        if (queued) pushed = job_queue_push(id, fn, arg);
    }
    if (!queued) {
        // Must come after the lock is released: run_async_job takes the same non-recursive mutex
        // and would deadlock.
        run_async_job(id, fn, arg);
    } else if (pushed != 0) {
        MACIBM_alert(0, "enqueue failed for async dispatch.", "", "", "", ALERT_FATAL, unit_name, __LINE__);
    }
    return id;
}

// The tables decide the outcome, not the semaphore, whose posts do not say which job ended. An id
// that was never dispatched, or was released, uses up the whole time and gives 0. The negated test
// also turns away a NaN time.
int wait_async(int id, float seconds)
{
    if (!(seconds > 0.0f)) return 0;
    const double deadline = monotonic_seconds() + seconds;
    double remaining = seconds;
    bool done = false;
    std::optional<CorvaneException> failure;
    while (remaining > 0.0) {
        {
            std::lock_guard lock(job_table_mutex);
            const auto failed = job_failed.find(id);
            if (failed != job_failed.end() && failed->second) {
                const auto e = job_exception.find(id);
                if (e != job_exception.end()) failure = e->second;
            }
            const auto d = job_done.find(id);
            if (d != job_done.end() && d->second) done = true;
        }
        if (done) break;
        // Poll in 1 ms steps; a finished job's post only cuts the sleep short.
        const double steps = remaining * 1000.0;
        // With 2.5 s left this allows 2500 sleeps before the clock is read again; with 0.4 ms left
        // it still allows one. The cap of a million keeps the cast to long in range for huge
        // times.
        const long limit = steps < 1.0 ? 1 : (steps > 1e6 ? 1000000L : static_cast<long>(steps));
        for (long k = 0; k < limit; ++k) {
            sleep_one_ms();
            if (job_done_sem_ready.load() && sem_trywait(&job_done_sem) == 0) break;
        }
        remaining = deadline - monotonic_seconds();
    }
    // Thrown from a copy after the lock is released; the table keeps its entry, so waiting again
    // on the same id throws again.
    if (failure) throw CorvaneException(*failure);
    return done ? 1 : 0;
}

// Gives 0 for an unknown, unfinished or failed job as well, so only wait_async can tell these from
// a real 0.
int async_result(int id)
{
    std::lock_guard lock(job_table_mutex);
    const auto r = job_result.find(id);
    return r == job_result.end() ? 0 : r->second;
}

// Call it only once the job is done: run_async_job writes through operator[], so a job finishing
// later would put its entries back.
void release_async(int id)
{
    std::lock_guard lock(job_table_mutex);
    job_done.erase(id);
    job_result.erase(id);
    job_failed.erase(id);
    job_exception.erase(id);
}

int is_main_thread()
{
    return pthread_equal(pthread_self(), main_thread_id.load()) ? 1 : 0;
}

int threads_running()
{
    return workers_running.load();
}

void hand_report_to_main_thread(const CorvaneException& e)
{
    std::lock_guard lock(report_mutex);
    if (!pending_report) pending_report = e;
}

// Taking empties the slot, so the next report handed over is kept again; out is left untouched
// when there is none.
int take_worker_report(CorvaneException& out)
{
    std::lock_guard lock(report_mutex);
    if (!pending_report) return 0;
    out = *pending_report;
    pending_report.reset();
    return 1;
}

void poll_worker_reports()
{
    CorvaneException e;
    if (!take_worker_report(e)) return;
    error_log << "EXCEPTION REPORTED FROM THREAD!!  File: " << (e.file ? e.file : "") << ", line " << e.line
              << ".\n"
              << e.line1 << "\n"
              << e.line2 << "\n"
              << e.line3 << "\n"
              << e.line4 << "\n";
    error_log.flush();
    quit_flag = 1;
    MACIBM_shutdown(1);
    std::exit(1);
}
