#pragma once
// Runs the wqsim-batch program as a user would, with its standard output and error caught
// in files, and reads its CSV back.
#include <fcntl.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/TestPaths.h"

inline const std::string kBatchFixtures = FixturesDir() + "/batch/";
inline const std::string kBatchCatalogue = kBatchFixtures + "packs.json";

struct TBatchRun {
    int Status = -1;  // exit status; 128 + signal when killed
    std::string Out, Err;
};

// A started program; Wait collects it.
class TBatchProcess {
public:
    TBatchProcess(const std::vector<std::string>& args, const TTempDir& dir) : FDir(dir) {
        FPid = ::fork();
        if (FPid == 0) {
            const int out = ::open(dir.Path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(dir.Path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(err, 2);
            // The program's scratch folder too, so a killed run leaves nothing elsewhere.
            ::setenv("TMPDIR", dir.Root().c_str(), 1);
            std::vector<std::string> all{BatchExe()};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    void Kill(int sig) { ::kill(FPid, sig); }
    TBatchRun Wait() {
        int status = 0;
        ::waitpid(FPid, &status, 0);
        TBatchRun r;
        r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.Out = ReadBytes(FDir.Path("stdout"));
        r.Err = ReadBytes(FDir.Path("stderr"));
        return r;
    }

private:
    const TTempDir& FDir;
    pid_t FPid = -1;
};

inline TBatchRun RunBatch(const std::vector<std::string>& args, const TTempDir& dir) {
    return TBatchProcess(args, dir).Wait();
}

// Splits a CSV line into fields (quoted fields may hold commas and doubled quotes).
inline std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') fields.back() += line[++i];
            else if (c == '"') quoted = false;
            else fields.back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
