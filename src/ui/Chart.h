#pragma once
// Chart model: title, colours, three axes and a list of series. Any non-const access to an
// axis or series marks the chart dirty and tells the view once; the view redraws when it
// gets to it and clears the flag. BeginUpdate/EndUpdate hold the notification back so a
// bulk refill redraws once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Control.h"

enum class TAxisKind { Left, Right, Bottom };

struct TChartAxis {
    bool Automatic = true;
    double Minimum = 0, Maximum = 0;
    double Increment = 0;  // label spacing; 0 = automatic
    std::string Title;
    TColor TitleColor = clDefault;
    TColor AxisColor = clDefault;    // axis line and ticks
    TColor LabelsColor = clDefault;
    std::string LabelsFormat;        // FormatFloat picture, empty = automatic
    bool Visible = true;
    bool GridVisible = true;
    bool GridCentered = false;
    bool MinorTicksVisible = true;
    // Replaces the text of a label: called with the value and its default text.
    std::function<void(double value, std::string& text)> OnGetLabel;

    void SetMinMax(double mn, double mx) {
        Automatic = false;
        Minimum = mn;
        Maximum = mx;
    }
    // Colours title, line and labels alike.
    void SetColors(TColor c) { TitleColor = AxisColor = LabelsColor = c; }
};

enum class TSeriesKind { Line, FastLine, Point };
enum class TPointerStyle { Rectangle, Circle, Diamond, SmallDot, Triangle };

struct TSeriesPointer {
    bool Visible = false;
    TPointerStyle Style = TPointerStyle::Rectangle;
    int Size = 4;
    TColor Color = clDefault;         // fill
    TColor OutlineColor = clDefault;  // border
};

class TChart;

// The colour a series without one of its own (clDefault) is drawn in: the n-th entry of
// the chart's palette, in order of creation.
TColor DefaultSeriesColor(int index);

class TChartSeries {
public:
    TChartSeries(std::string name, TSeriesKind kind) : Kind(kind), FName(std::move(name)) {}
    const std::string& Name() const { return FName; }
    TChart* ParentChart() const { return FChart; }

    TSeriesKind Kind;
    std::string Title;
    TColor Color = clDefault;
    TColor PenColor = clDefault;  // clDefault: same as Color
    int PenWidth = 1;
    bool LineVisible = true;
    TAxisKind VertAxis = TAxisKind::Left;
    TSeriesPointer Pointer;
    bool XSorted = false;        // draw in ascending x order
    bool DrawAllPoints = true;
    bool ShowInLegend = true;
    bool Visible = true;

    int Count() const { return int(FX.size()); }
    double XValue(int i) const { return FX.at(size_t(i)); }
    double YValue(int i) const { return FY.at(size_t(i)); }
    const std::vector<double>& XValues() const { return FX; }
    const std::vector<double>& YValues() const { return FY; }

    void AddXY(double x, double y);
    void Clear();
    void Reserve(size_t n) { FX.reserve(n); FY.reserve(n); }
    // Replaces all points at once.
    void SetData(std::vector<double> x, std::vector<double> y);
    void BeginUpdate();
    void EndUpdate();
    // Call after changing style fields directly.
    void Changed();

private:
    friend class TChart;
    std::string FName;
    TChart* FChart = nullptr;
    std::vector<double> FX, FY;
};

class TChart : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TChart"; }

    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& t) {
        if (t == FTitle) return;
        FTitle = t;
        Invalidate();
    }
    bool TitleVisible = true;

    TColor BackColor = clDefault;  // chart background
    TColor BackWallColor = clDefault;
    bool BackWallVisible = true;
    bool LegendVisible = false;
    bool View3D = false;
    // Size the view last showed the chart at, in pixels (0 while never shown); pictures
    // "at the on-screen size" use it.
    int ScreenWidth = 0, ScreenHeight = 0;

    TChartAxis& Axis(TAxisKind k) { Invalidate(); return FAxes[int(k)]; }
    const TChartAxis& Axis(TAxisKind k) const { return FAxes[int(k)]; }
    TChartAxis& LeftAxis() { return Axis(TAxisKind::Left); }
    TChartAxis& RightAxis() { return Axis(TAxisKind::Right); }
    TChartAxis& BottomAxis() { return Axis(TAxisKind::Bottom); }
    const TChartAxis& LeftAxis() const { return Axis(TAxisKind::Left); }
    const TChartAxis& RightAxis() const { return Axis(TAxisKind::Right); }
    const TChartAxis& BottomAxis() const { return Axis(TAxisKind::Bottom); }

    int SeriesCount() const { return int(FSeries.size()); }
    TChartSeries* Series(int i) { Invalidate(); return FSeries.at(size_t(i)).get(); }
    const TChartSeries* Series(int i) const { return FSeries.at(size_t(i)).get(); }
    TChartSeries* FindSeries(const std::string& name) const;
    // Takes ownership; the series leaves any chart it was on.
    TChartSeries* AddSeries(std::unique_ptr<TChartSeries> s);
    TChartSeries* AddSeries(const std::string& name, TSeriesKind kind);
    // Moves a series from its current chart to this one.
    void AdoptSeries(TChartSeries* s);
    std::unique_ptr<TChartSeries> RemoveSeries(TChartSeries* s);
    void FreeAllSeries();
    // Takes over title, colours, flags, axes and deep copies of the series of `src`, so a
    // picture can be drawn from a restyled copy while the original stays untouched.
    void Assign(const TChart& src);

    void BeginUpdate() { ++FUpdate; }
    void EndUpdate();

    // Marks the chart for redraw; tells observers once until the view clears the flag.
    void Invalidate();
    bool Dirty() const { return FDirty; }
    void ClearDirty() { FDirty = false; }
    // Explicit repaint request (the desktop's Repaint/Invalidate on a chart).
    void Repaint() { Invalidate(); }

private:
    std::string FTitle;
    TChartAxis FAxes[3];
    std::vector<std::unique_ptr<TChartSeries>> FSeries;
    int FUpdate = 0;
    bool FPending = false;
    bool FDirty = false;
};
