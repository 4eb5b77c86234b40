#include "batch/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

std::string Clock(double seconds) {
    const long s = long(std::max(seconds, 0.0) + 0.5);
    char buf[32];
    if (s >= 3600) std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

std::string ProgressText(int64_t done, int64_t total, int64_t failed, double elapsedS, int width) {
    const double part = total > 0 ? double(done) / double(total) : 1.0;
    const int filled = int(part * width);
    std::string s = "[" + std::string(size_t(filled), '#') + std::string(size_t(width - filled), '.') + "]  ";
    s += std::to_string(done) + "/" + std::to_string(total);
    if (failed > 0) s += "  " + std::to_string(failed) + " failed";
    s += "  " + Clock(elapsedS) + " elapsed";
    if (done > 0 && done < total) s += "  " + Clock(elapsedS / double(done) * double(total - done)) + " left";
    return s;
}

TProgress::TProgress(int64_t total, bool quiet)
    : FTotal(total), FQuiet(quiet), FTerminal(::isatty(STDERR_FILENO) == 1), FStart(std::chrono::steady_clock::now()) {}

double TProgress::Elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
}

void TProgress::Update(int64_t done, int64_t failed) {
    if (FQuiet) return;
    const double t = Elapsed();
    // A terminal line is cheap to redraw; a log gets a line every few seconds.
    if (t - FLastShown < (FTerminal ? 0.1 : 5.0) && done < FTotal) return;
    FLastShown = t;
    const std::string text = ProgressText(done, FTotal, failed, t, 30);
    if (FTerminal) std::fprintf(stderr, "\r%s\033[K", text.c_str());
    else std::fprintf(stderr, "wqsim-batch: %s\n", text.c_str());
}

void TProgress::ClearLine() {
    if (!FQuiet && FTerminal) std::fprintf(stderr, "\r\033[K");
}

void TProgress::Finish(int64_t done, int64_t failed, const std::string& note) {
    if (FQuiet) return;
    if (FTerminal) std::fprintf(stderr, "\r\033[K");
    std::fprintf(stderr, "wqsim-batch: %lld of %lld cases in %s, %lld failed%s\n", (long long)done, (long long)FTotal,
                 Clock(Elapsed()).c_str(), (long long)failed, note.c_str());
}
