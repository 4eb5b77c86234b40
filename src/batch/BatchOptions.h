#pragma once
// The command line of wqsim-batch and its sweep file. The swept settings are kept as the
// texts the user wrote (the sweep file's values turned into the same texts), so both go
// through one set of parsers; the command line wins over the file.
#include <map>
#include <string>
#include <vector>

struct TBatchOptions {
    std::string Base, SweepFile, Catalogue, Out, PdfDir, Shard;
    // Swept settings by key ("packs", "make", "model", "modes", "soc", "c-rate", "pattern",
    // "minutes", "dt-ms") and the two run settings every case shares ("i-limit-max", "curve");
    // a key that is absent keeps its default.
    std::map<std::string, std::string> Sweep;
    int Jobs = 0;     // 0: one worker per core
    int Header = -1;  // -1: only shard 1 writes the header; 0 never; 1 always
    bool Quiet = false, ListPacks = false;
    std::string Help;  // not empty: --help was given; print this and stop
};

// The keys a sweep file may hold: the swept settings and "base".
const std::vector<std::string>& SweepKeys();

// Throws TBatchInputError with a message naming the problem.
TBatchOptions ParseBatchArgs(const std::vector<std::string>& args);
// The sweep file's keys as option texts: a string as it is, a number as written, a list
// joined with commas. Throws TBatchInputError for a missing file, text that is not a JSON
// object, an unknown key or a value of another kind.
std::map<std::string, std::string> ReadSweepFile(const std::string& path);
