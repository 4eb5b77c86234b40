// wqsim-batch: headless charging sessions over a sweep, one CSV row per case.
#include "batch/BatchMain.h"
#include "common/TextFile.h"

int main(int argc, char** argv) {
    IgnoreFileSizeSignal();  // a full disk or a file-size limit is a failed write, not a crash
    return RunBatchMain(argc, argv);
}
