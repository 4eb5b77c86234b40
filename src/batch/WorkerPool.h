#pragma once
// Runs a list of jobs in worker processes (fork), a few at a time, and hands each finished
// job's output line to the caller as it arrives. Processes rather than threads because the
// window model and its host are process-wide and not thread-safe.
//
// A worker that dies takes only its current job with it: the caller gets a failure for
// that job and a new worker takes over the rest. Workers die with the pool's process.
#include <cstddef>
#include <functional>
#include <string>

struct TPoolJobs {
    size_t Count = 0;
    int Workers = 1;
    // Called once in each new worker process; returns the function that runs job i and
    // gives its output line and whether it failed.
    std::function<std::function<std::string(size_t i, bool& failed)>(int workerNo)> StartWorker;
    // Called in the pool's process for every finished job, in finishing order.
    std::function<void(size_t i, bool failed, const std::string& line)> OnDone;
    // Called for a job whose worker died; returns its output line.
    std::function<std::string(size_t i, const std::string& why)> OnLost;
};

enum class TPoolEnd { Done, Interrupted };

// Runs every job unless SIGINT or SIGTERM arrives, which ends the workers and returns
// Interrupted after the lines already delivered. OnDone may throw; the workers are ended
// before the exception leaves.
TPoolEnd RunPool(const TPoolJobs& jobs);

// The signal that interrupted the pool (0 when none).
int PoolStopSignal();
