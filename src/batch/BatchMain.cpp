#include "batch/BatchMain.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "batch/BatchPlan.h"
#include "batch/CaseRunner.h"
#include "batch/Progress.h"
#include "batch/WorkerPool.h"
#include "common/Paths.h"
#include "common/TextFile.h"

namespace fs = std::filesystem;

namespace {

constexpr int kExitFailedCase = 1, kExitBadInput = 2;

// Where the rows go. Rows are written whole, one write each, as cases finish: a sweep that
// is interrupted leaves the header and every finished row, and never a partial line.
class TRowSink {
public:
    explicit TRowSink(const std::string& path) : FPath(path.empty() ? "standard output" : path) {
        if (path.empty()) {
            FFd = STDOUT_FILENO;
            return;
        }
        FFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (FFd < 0) throw TBatchInputError("cannot write --out " + path + ": " + std::strerror(errno));
        FOwned = true;
    }
    ~TRowSink() {
        if (FOwned) ::close(FFd);
    }
    TRowSink(const TRowSink&) = delete;
    TRowSink& operator=(const TRowSink&) = delete;

    void WriteLine(const std::string& line) {
        const std::string s = line + "\n";
        size_t off = 0;
        while (off < s.size()) {
            const ssize_t k = ::write(FFd, s.data() + off, s.size() - off);
            if (k < 0 && errno == EINTR) continue;
            if (k <= 0) throw std::runtime_error("writing " + FPath + ": " + std::strerror(k < 0 ? errno : EIO));
            off += size_t(k);
        }
    }

private:
    std::string FPath;
    int FFd = -1;
    bool FOwned = false;
};

// A scratch folder for the run: the program folder the windows see (with a copy of the
// catalogue in the place the window looks for it) and one data folder per worker.
class TScratch {
public:
    explicit TScratch(const std::string& catalogue) {
        std::string tmpl = (fs::temp_directory_path() / "wqsim-batch-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error(std::string("scratch folder: ") + std::strerror(errno));
        FRoot = tmpl;
        fs::create_directories(ProgDir());
        fs::copy_file(catalogue, PathCombine(ProgDir(), "VehiclePacks.json"));
    }
    ~TScratch() {
        std::error_code ec;
        fs::remove_all(FRoot, ec);
    }
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;
    std::string ProgDir() const { return PathCombine(FRoot, "prog"); }
    std::string WorkDir(int workerNo) const { return PathCombine(FRoot, "w" + std::to_string(workerNo)); }

private:
    std::string FRoot;
};

void CheckPdfDir(const std::string& dir) {
    if (dir.empty()) return;
    try {
        ForceDirectories(dir);
    } catch (const std::exception& e) {
        throw TBatchInputError("--pdf-dir " + dir + ": " + e.what());
    }
    if (::access(dir.c_str(), W_OK) != 0) throw TBatchInputError("--pdf-dir " + dir + ": " + std::strerror(errno));
}

void ListPacks(const TBatchPlan& plan) {
    std::printf("pack_id,make,model,variant,chemistry\n");
    for (const TVehiclePack& p : plan.Catalogue) {
        const TBatchPack b = BatchPackOf(p);
        std::printf("%s,%s,%s,%s,%s\n", CsvField(b.Id).c_str(), CsvField(b.Make).c_str(), CsvField(b.Model).c_str(),
                    CsvField(b.Variant).c_str(), CsvField(b.Chemistry).c_str());
    }
}

int RunPlan(const TBatchPlan& plan, TRowSink& sink) {
    TScratch scratch(plan.CataloguePath);
    if (plan.Header) sink.WriteLine(CsvHeader());

    TProgress progress(int64_t(plan.Cases.size()), plan.Quiet);
    int64_t done = 0, failed = 0;
    TPoolJobs jobs;
    jobs.Count = plan.Cases.size();
    jobs.Workers = plan.Jobs;
    jobs.StartWorker = [&](int workerNo) {
        auto runner = std::make_shared<TCaseRunner>(TRunnerSetup{scratch.ProgDir(), scratch.WorkDir(workerNo), plan.Base,
                                                                  plan.PdfDir, plan.ILimitMaxA, plan.FollowCurve});
        return [&plan, runner](size_t i, bool& fail) {
            const TCaseResult r = runner->Run(plan.Cases[i]);
            fail = r.End == TCaseEnd::Error;
            return CsvRow(r);
        };
    };
    jobs.OnLost = [&](size_t i, const std::string& why) { return CsvRow(FailedCase(plan.Cases[i], why)); };
    const bool rowsOnTerminal = plan.Out.empty() && ::isatty(STDOUT_FILENO) == 1;
    jobs.OnDone = [&](size_t, bool fail, const std::string& line) {
        if (rowsOnTerminal) progress.ClearLine();
        sink.WriteLine(line);
        ++done;
        if (fail) ++failed;
        progress.Update(done, failed);
    };

    if (RunPool(jobs) == TPoolEnd::Interrupted) {
        const int sig = PoolStopSignal();
        progress.Finish(done, failed, " -- interrupted by signal " + std::to_string(sig));
        return 128 + sig;
    }
    progress.Finish(done, failed, plan.Out.empty() ? "" : ", rows in " + plan.Out);
    return failed > 0 ? kExitFailedCase : 0;
}

}  // namespace

int RunBatchMain(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    TBatchPlan plan;
    try {
        const TBatchOptions options = ParseBatchArgs(args);
        if (!options.Help.empty()) {
            std::fputs(options.Help.c_str(), stdout);
            return 0;
        }
        const unsigned cores = std::thread::hardware_concurrency();
        plan = PlanBatch(options, ExecutableDir(), int(cores > 0 ? cores : 1));
        if (plan.ListPacks) {
            ListPacks(plan);
            return 0;
        }
        CheckPdfDir(plan.PdfDir);
    } catch (const TBatchInputError& e) {
        std::fprintf(stderr, "wqsim-batch: %s\nRun wqsim-batch --help for the options.\n", e.what());
        return kExitBadInput;
    }

    try {
        // Opened last, once everything else has been checked: bad input leaves no file behind.
        TRowSink sink(plan.Out);
        return RunPlan(plan, sink);
    } catch (const TBatchInputError& e) {
        std::fprintf(stderr, "wqsim-batch: %s\n", e.what());
        return kExitBadInput;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wqsim-batch: %s\n", e.what());
        return kExitFailedCase;
    }
}
