#pragma once
// Shared pieces of the report tests: a host that "draws" charts as flat pictures and
// remembers what it was asked to draw, and the independent PDF tools (qpdf, poppler).
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

#include "ui/Chart.h"
#include "ui/HeadlessHost.h"

// Draws every chart as its background colour with a band of the first series' colour
// across the middle, and records each request.
class TPictureHost : public THeadlessHost {
public:
    struct Drawn {
        std::string Name;
        int W = 0, H = 0;
        TColor Back = 0;
        bool BackWallVisible = true;
        std::vector<TColor> SeriesColors, PenColors;
        TColor LeftLabels = clDefault;
    };
    std::vector<Drawn> Draws;

    bool DrawChart(TChart& chart, int w, int h, std::vector<uint8_t>& rgb) override {
        Drawn d{chart.Name(), w, h, chart.BackColor, chart.BackWallVisible, {}, {}, chart.LeftAxis().LabelsColor};
        for (int i = 0; i < chart.SeriesCount(); ++i) {
            d.SeriesColors.push_back(chart.Series(i)->Color);
            d.PenColors.push_back(chart.Series(i)->PenColor);
        }
        Draws.push_back(d);
        if (w <= 0 || h <= 0) return false;
        rgb.assign(size_t(w) * size_t(h) * 3, 0);
        const TColor line = d.SeriesColors.empty() ? clBlack : d.SeriesColors[0];
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const TColor c = (y >= h / 2 - 2 && y <= h / 2 + 2) ? line : d.Back;
                uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
                p[0] = GetRValue(c);
                p[1] = GetGValue(c);
                p[2] = GetBValue(c);
            }
        return true;
    }
};

struct TToolResult {
    int Status = -1;
    std::string Output;
};

// Runs a command line (stderr joined to stdout) and returns its exit status and output.
inline TToolResult RunTool(const std::string& cmd) {
    TToolResult r;
    FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.Output.append(buf.data(), n);
    const int st = ::pclose(p);
    r.Status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

// qpdf's verdict on a file: exit status 0 and no warnings.
inline bool QpdfClean(const std::string& pdf, std::string* output = nullptr) {
    const TToolResult r = RunTool("qpdf --check " + Quote(pdf));
    if (output) *output = r.Output;
    return r.Status == 0 && r.Output.find("WARNING") == std::string::npos;
}

// The text of the file as poppler reads it, page layout kept.
inline std::string PdfText(const std::string& pdf) {
    return RunTool("pdftotext -layout " + Quote(pdf) + " -").Output;
}

// Where poppler places each word of one page: points from the top left corner.
struct TWordBox {
    std::string Text;
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};
inline std::vector<TWordBox> PdfWordBoxes(const std::string& pdf, int page) {
    const std::string p = std::to_string(page);
    const std::string xml = RunTool("pdftotext -bbox -f " + p + " -l " + p + " " + Quote(pdf) + " -").Output;
    std::vector<TWordBox> words;
    for (size_t at = xml.find("<word "); at != std::string::npos; at = xml.find("<word ", at + 1)) {
        TWordBox w;
        if (std::sscanf(xml.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">", &w.X0, &w.Y0,
                        &w.X1, &w.Y1) != 4)
            continue;
        const size_t open = xml.find('>', at) + 1, close = xml.find("</word>", open);
        w.Text = xml.substr(open, close - open);
        words.push_back(w);
    }
    return words;
}

// Pairs of words whose boxes overlap by more than `slack` points each way, as "a / b" texts.
inline std::vector<std::string> OverlappingWords(const std::vector<TWordBox>& words, double slack = 0.5) {
    std::vector<std::string> hits;
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t j = i + 1; j < words.size(); ++j) {
            const TWordBox &a = words[i], &b = words[j];
            const double w = std::min(a.X1, b.X1) - std::max(a.X0, b.X0);
            const double h = std::min(a.Y1, b.Y1) - std::max(a.Y0, b.Y0);
            if (w > slack && h > slack) hits.push_back(a.Text + " / " + b.Text);
        }
    return hits;
}

// Limits the size of any file this process writes; undone on destruction.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : FOldHandler(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit tiny = FOld;
        tiny.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    void (*FOldHandler)(int);
    rlimit FOld{};
};
