// Reading the pack catalogue.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "packs/uVehiclePackJson.h"

// One make with one model whose single year holds n trims in one object: the shape that
// punishes a reader whose key insertion is linear.
static std::string CatalogueWithTrims(int n) {
    std::string text = R"([{"make":"Acme","models":[{"name":"M","years":{"2024":{"trims":{)";
    for (int i = 0; i < n; ++i) {
        if (i) text += ',';
        text += "\"T" + std::to_string(i) + R"(":{"pack_id":"acme_)" + std::to_string(i) +
                R"(","usable_kwh":77.5,"max_charge_kw":150,"nominal_v":400,"chem_hint":"NMC"})";
    }
    text += "}}}}]}]";
    return text;
}

static void BM_LoadCatalogue100k(benchmark::State& st) {
    const std::string text = CatalogueWithTrims(100000);
    for (auto _ : st) {
        std::vector<TVehiclePack> packs;
        ParseVehiclePackCatalogue(text, "bench.json", packs);
        benchmark::DoNotOptimize(packs.data());
        if (packs.size() != 100000) st.SkipWithError("wrong pack count");
    }
    st.SetLabel(std::to_string(text.size() / 1024) + " KiB");
}
BENCHMARK(BM_LoadCatalogue100k)->Unit(benchmark::kMillisecond);
