#pragma once
// What one invocation of wqsim-batch will do, worked out and checked before any work
// starts: the base set-up, the pack catalogue, the sweep, this shard's cases and where
// the rows go. Every problem found here is a TBatchInputError (exit status 2).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "batch/BatchOptions.h"
#include "batch/Sweep.h"
#include "docs/uWQDistJson.h"
#include "packs/uVehiclePackJson.h"

struct TBatchPlan {
    TWQDistConfig Base;
    std::string CataloguePath;
    std::vector<TVehiclePack> Catalogue;
    TSweepAxes Axes;
    TShard Shard;
    int64_t Total = 0;  // cases of the whole sweep
    std::vector<TBatchCase> Cases;  // this shard's
    std::string Out, PdfDir;
    // Shared by every case: I Limit Max (A) typed in (nullopt: the pack's figure stays) and
    // whether the runs follow their pack's charge curve.
    std::optional<double> ILimitMaxA;
    bool FollowCurve = false;
    int Jobs = 1;
    bool Header = true, Quiet = false, ListPacks = false;
};

TBatchPack BatchPackOf(const TVehiclePack& p);

// programDir: where the catalogue is looked for first when --catalogue is not given, as the
// window does; cores: the default number of workers.
TBatchPlan PlanBatch(const TBatchOptions& o, const std::string& programDir, int cores);
