#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "common/TextFile.h"
#include "reports/CsvExport.h"
#include "reports/ReportMetrics.h"
#include "reports/uPdfExportDist.h"
#include "ui/Chart.h"
#include "ui/HeadlessHost.h"

namespace {
std::filesystem::path BenchDir() {
    auto dir = std::filesystem::temp_directory_path() / ("wqsim_bench_reports_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// A pulsed wave of 200001 samples at 1000 Hz, amperes.
std::vector<double> PulseWave() {
    std::vector<double> w(200001);
    for (size_t i = 0; i < w.size(); ++i) w[i] = 62.5 + 93.75 * std::sin(double(i) * 0.0314159) + (i % 7) * 0.001;
    return w;
}

// Pictures without a screen toolkit: the cost of the chart renderer itself is not part of
// the report's own work measured here; the pixels are filled like a white chart with a trace.
struct TStubPictureHost : THeadlessHost {
    bool DrawChart(TChart&, int w, int h, std::vector<uint8_t>& rgb) override {
        rgb.assign(size_t(w) * size_t(h) * 3, 255);
        for (int x = 0; x < w; ++x) {
            const int y = h / 2 + int(std::sin(x * 0.05) * h / 3);
            std::memset(&rgb[(size_t(y) * size_t(w) + size_t(x)) * 3], 0, 3);
        }
        return true;
    }
};
}  // namespace

// The table of "Export CSV": 200001 rows built in one buffer and written atomically.
static void BM_ExportCsv(benchmark::State& st) {
    const auto dir = BenchDir();
    const std::string file = (dir / "preview.csv").string();
    const std::vector<double> wave = PulseWave();
    for (auto _ : st) WriteFileAtomic(file, BuildPreviewCsv(wave, 1000));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

// The same table without the disk.
static void BM_BuildPreviewCsv(benchmark::State& st) {
    const std::vector<double> wave = PulseWave();
    for (auto _ : st) {
        std::string csv = BuildPreviewCsv(wave, 1000);
        benchmark::DoNotOptimize(csv.data());
    }
}
BENCHMARK(BM_BuildPreviewCsv)->Unit(benchmark::kMillisecond);

// The full session report: figures, seven chart images (1100 x 300 and six 530 x 220),
// three pages, written atomically.
static void BM_ExportPdf(benchmark::State& st) {
    const auto dir = BenchDir();
    const std::string file = (dir / "report.pdf").string();
    TStubPictureHost host;
    host.ProgDir = dir.string();
    TChart charts[7] = {{nullptr, "chTotal"}, {nullptr, "chPS1"}, {nullptr, "chPS2"}, {nullptr, "chPS3"},
                        {nullptr, "chPS4"},   {nullptr, "chOCV"}, {nullptr, "chT"}};
    TReportCharts rc;
    rc.Total = &charts[0];
    for (int i = 0; i < 4; ++i) rc.PS[i] = &charts[i + 1];
    rc.OCV = &charts[5];
    rc.Temp = &charts[6];
    TReportInputs in;
    in.PackLoaded = true;
    in.Pack.Make = "Tesla";
    in.Pack.UsableKWh = 75;
    in.Pack.EstMaxKW = 250;
    in.WQCMode = 2;
    const std::vector<double> lut = {0, 0.25, 0.5, 1, 0.5, 0.25};
    in.ChemValid = true;
    in.ChemLUT = lut;
    in.ChemCycleMs = 1000;
    for (auto _ : st) {
        const TDistPdfMetrics m = ComputeReportMetrics(in);
        benchmark::DoNotOptimize(TDistPdfExporter::ExportToPdf(host, file, m, rc));
    }
    st.counters["bytes"] = double(std::filesystem::file_size(file));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond);
