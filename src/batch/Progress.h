#pragma once
// Progress of a sweep on stderr: a bar with the time left on a terminal, plain lines (at most
// one every few seconds) otherwise, and a closing summary.
#include <chrono>
#include <cstdint>
#include <string>

// "[#########...........]  12/261  4 failed  0:12 elapsed  3:40 left"; width counts the bar.
std::string ProgressText(int64_t done, int64_t total, int64_t failed, double elapsedS, int width);
// "0:07", "12:30", "1:02:03".
std::string Clock(double seconds);

class TProgress {
public:
    TProgress(int64_t total, bool quiet);
    void Update(int64_t done, int64_t failed);
    // Takes the bar off its line, so that rows written to the same terminal start clean.
    void ClearLine();
    // Ends the bar's line and prints the summary.
    void Finish(int64_t done, int64_t failed, const std::string& note);

private:
    double Elapsed() const;

    int64_t FTotal;
    bool FQuiet, FTerminal;
    std::chrono::steady_clock::time_point FStart;
    double FLastShown = -1e9;
};
