#pragma once
// The whole of wqsim-batch: the command line checked, the sweep run, the rows written.
// Returns the exit status: 0 every case ran, 1 a case failed (or the output broke off),
// 2 bad input (nothing was run and no output file was made), 128 + signal when interrupted.
int RunBatchMain(int argc, char** argv);
