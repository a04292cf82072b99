// Worker threads with a job queue: jobs are int fn(int); the main thread waits for a job with a
// time limit and sees a CorvaneException thrown inside it rethrown.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <thread>

#include "Common/GenC/corvane_exception.h"

using job_function = int (*)(int);

// One queued job; (0, nullptr, 0) is the stop job.
struct async_job {
    int id;
    job_function fn;
    int arg;
};

struct JobQueue {
    sem_t count;               // counts queued jobs
    std::mutex mutex;          // guards jobs
    std::list<async_job> jobs; // in arrival order
    bool ready = false;        // the semaphore is initialised
};

extern JobQueue job_queue;
extern std::mutex job_table_mutex;  // guards every job table below and next_job_id
extern int next_job_id;
extern std::map<int, int> job_done;
extern std::map<int, int> job_result;
extern std::map<int, int> job_failed;
extern std::map<int, CorvaneException> job_exception;
extern std::atomic<int> workers_running;  // 1 from the end of start until stop begins
extern std::atomic<int> worker_count;  // written by start and stop, read by dispatches

// Start-up: one worker waiting on the queue. A thread that cannot be created is fatal.
void start_worker_threads();
// Shut-down: asks every worker to stop and joins it. Safe when nothing was started, and twice.
void stop_worker_threads();

int job_queue_push(int id, job_function fn, int arg);
// Blocks until a job is queued (signals do not wake it early).
void job_queue_pop(int* id, job_function* fn, int* arg);
void job_queue_init(JobQueue& queue);
void job_queue_destroy(JobQueue& queue);

// Registers a job and returns its id. With no worker, or one worker and flag 0, the job runs at once
// on the calling thread; otherwise a worker takes it from the queue.
int dispatch_async(job_function fn, int arg, int flag);
// 1 when the job is done, 0 when the time ran out (or seconds is not positive); rethrows the
// CorvaneException the job ended with.
int wait_async(int id, float seconds);
int async_result(int id);
void release_async(int id);
// Runs one job and records its outcome, capturing a CorvaneException.
void run_async_job(int id, job_function fn, int arg);
void* worker_thread_main(void* index);

// 1 on the thread that started the pool (before any pool: the thread that started the program).
int is_main_thread();
// 1 while the pool runs.
int threads_running();

// Called by the frame loop each pass on the main thread: when a worker has handed over an
// exception report, logs it to "Error.out", shuts down with the preferences saved and exits
// with status 1. Does nothing otherwise.
void poll_worker_reports();
// Worker side of the hand-over (report_exception uses it); the first report is kept.
void hand_report_to_main_thread(const CorvaneException& e);
// Takes the pending report, if any: 1 and the report in out, else 0.
int take_worker_report(CorvaneException& out);
