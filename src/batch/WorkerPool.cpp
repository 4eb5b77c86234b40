#include "batch/WorkerPool.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

volatile std::sig_atomic_t gStopSignal = 0;
void OnStopSignal(int sig) { gStopSignal = sig; }

// Fixed descriptors of a worker: jobs in, results out.
constexpr int kJobFd = 3, kResultFd = 4;

// Moves all n bytes through io (::read or ::write), going on after a signal; false at the end
// of input or on an error.
template <class Io, class Byte>
bool MoveAll(Io io, int fd, Byte* p, size_t n) {
    while (n > 0) {
        const ssize_t k = io(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}
bool WriteAll(int fd, const void* data, size_t n) { return MoveAll(::write, fd, static_cast<const char*>(data), n); }
bool ReadAll(int fd, void* data, size_t n) { return MoveAll(::read, fd, static_cast<char*>(data), n); }

// A result: job index, failed flag, line length, then the line.
struct TResultHeader {
    uint32_t Job, Failed, Length;
};

[[noreturn]] void WorkerMain(const TPoolJobs& jobs, int workerNo) {
    int code = 0;
    try {
        auto run = jobs.StartWorker(workerNo);
        uint32_t job = 0;
        while (ReadAll(kJobFd, &job, sizeof job)) {
            bool failed = false;
            const std::string line = run(job, failed);
            const TResultHeader h{job, failed ? 1u : 0u, uint32_t(line.size())};
            if (!WriteAll(kResultFd, &h, sizeof h) || !WriteAll(kResultFd, line.data(), line.size())) break;
        }
    } catch (...) {
        code = 1;
    }
    // No exit handlers: they belong to the pool's process (its buffered output among them).
    ::_exit(code);
}

struct TWorker {
    int No = 0;
    pid_t Pid = -1;
    int JobFd = -1, ResultFd = -1;
    long Current = -1;  // job in progress
    std::string Buffer;
};

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void Spawn(TWorker& w, const TPoolJobs& jobs) {
    int job[2], result[2];
    if (::pipe2(job, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    if (::pipe2(result, O_CLOEXEC) != 0) {
        ::close(job[0]);
        ::close(job[1]);
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(1);
        std::signal(SIGINT, SIG_IGN);  // the pool decides what an interrupt ends
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGPIPE, SIG_DFL);
        // Only its own pipes stay open: another worker's job pipe held open here would
        // keep that worker from ever seeing the end of its jobs. Standard output may be
        // the pool's CSV: nothing a worker prints may land there.
        const int in = ::fcntl(job[0], F_DUPFD, 100), out = ::fcntl(result[1], F_DUPFD, 100);
        ::dup2(in, kJobFd);
        ::dup2(out, kResultFd);
        ::close_range(kResultFd + 1, ~0u, 0);
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            ::dup2(devnull, STDOUT_FILENO);
            ::close(devnull);
        }
        WorkerMain(jobs, w.No);
    }
    ::close(job[0]);
    ::close(result[1]);
    w.Pid = pid;
    w.JobFd = job[1];
    w.ResultFd = result[0];
    w.Current = -1;
    w.Buffer.clear();
}

std::string DescribeExit(int status) {
    if (WIFSIGNALED(status))
        return "worker process killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    if (WIFEXITED(status)) return "worker process exited with status " + std::to_string(WEXITSTATUS(status));
    return "worker process ended";
}

int Reap(TWorker& w) {
    int status = 0;
    if (w.Pid > 0)
        while (::waitpid(w.Pid, &status, 0) < 0 && errno == EINTR) {
        }
    w.Pid = -1;
    return status;
}

// Ends every worker still running, on every way out of the pool.
class TWorkerGuard {
public:
    explicit TWorkerGuard(std::vector<TWorker>& w) : FWorkers(w) {}
    ~TWorkerGuard() {
        for (TWorker& w : FWorkers) {
            CloseFd(w.JobFd);
            CloseFd(w.ResultFd);
            if (w.Pid > 0 && FKill) ::kill(w.Pid, SIGKILL);
            Reap(w);
        }
    }
    void Release() { FKill = false; }  // all jobs done: the workers end on their own

private:
    std::vector<TWorker>& FWorkers;
    bool FKill = true;
};

class TSignalScope {
public:
    TSignalScope() {
        gStopSignal = 0;
        struct sigaction sa {};
        sa.sa_handler = OnStopSignal;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGINT, &sa, &FOldInt);
        ::sigaction(SIGTERM, &sa, &FOldTerm);
        // A closed output or a dead worker shows as a failed write, not a dead pool.
        struct sigaction ign {};
        ign.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ign, &FOldPipe);
    }
    ~TSignalScope() {
        ::sigaction(SIGINT, &FOldInt, nullptr);
        ::sigaction(SIGTERM, &FOldTerm, nullptr);
        ::sigaction(SIGPIPE, &FOldPipe, nullptr);
    }

private:
    struct sigaction FOldInt {}, FOldTerm {}, FOldPipe {};
};

}  // namespace

int PoolStopSignal() { return gStopSignal; }

TPoolEnd RunPool(const TPoolJobs& jobs) {
    TSignalScope signals;
    std::vector<TWorker> workers(size_t(std::clamp<size_t>(size_t(std::max(jobs.Workers, 1)), 1, std::max<size_t>(jobs.Count, 1))));
    TWorkerGuard guard(workers);
    size_t next = 0, done = 0;

    const auto assign = [&](TWorker& w) {
        if (next >= jobs.Count) {
            w.Current = -1;
            CloseFd(w.JobFd);  // no more jobs: the worker ends
            return;
        }
        w.Current = long(next++);
        const uint32_t job = uint32_t(w.Current);
        WriteAll(w.JobFd, &job, sizeof job);  // a worker that died shows as the end of its results
    };
    for (size_t i = 0; i < workers.size() && i < jobs.Count; ++i) {
        workers[i].No = int(i);
        Spawn(workers[i], jobs);
        assign(workers[i]);
    }

    std::vector<pollfd> fds;
    std::vector<TWorker*> polled;
    char chunk[1 << 16];
    while (done < jobs.Count) {
        if (gStopSignal) return TPoolEnd::Interrupted;
        fds.clear();
        polled.clear();
        for (TWorker& w : workers)
            if (w.ResultFd >= 0) {
                fds.push_back({w.ResultFd, POLLIN, 0});
                polled.push_back(&w);
            }
        if (fds.empty()) throw std::runtime_error("no worker left with jobs to run");
        if (::poll(fds.data(), fds.size(), 500) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        }
        for (size_t k = 0; k < fds.size(); ++k) {
            if (!fds[k].revents) continue;
            TWorker& w = *polled[k];
            const ssize_t n = ::read(w.ResultFd, chunk, sizeof chunk);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n > 0) {
                w.Buffer.append(chunk, size_t(n));
                TResultHeader h;
                while (w.Buffer.size() >= sizeof h) {
                    std::memcpy(&h, w.Buffer.data(), sizeof h);
                    if (w.Buffer.size() < sizeof h + h.Length) break;
                    const std::string line = w.Buffer.substr(sizeof h, h.Length);
                    w.Buffer.erase(0, sizeof h + h.Length);
                    ++done;
                    jobs.OnDone(h.Job, h.Failed != 0, line);
                    assign(w);
                }
                continue;
            }
            // End of the results: the worker has gone.
            CloseFd(w.ResultFd);
            CloseFd(w.JobFd);
            const int status = Reap(w);
            if (w.Current >= 0) {
                const size_t lost = size_t(w.Current);
                w.Current = -1;
                ++done;
                jobs.OnDone(lost, true, jobs.OnLost(lost, DescribeExit(status)));
                if (next < jobs.Count) {
                    Spawn(w, jobs);
                    assign(w);
                }
            }
        }
    }
    guard.Release();
    return TPoolEnd::Done;
}
