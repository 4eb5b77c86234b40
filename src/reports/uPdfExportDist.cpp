// The session report's document: object order (fonts, letterhead, charts, contents, page
// tree, pages, catalog), the shared resource dictionary and the atomic save.
#include "reports/uPdfExportDist.h"

#include <ctime>

#include "common/NumFormat.h"
#include "ui/Host.h"

namespace {
constexpr int kPageW = 595, kPageH = 842;

// The image object of a chart drawn at W x H, 0 when there is no chart or no picture.
int AddImg(TPdfDoc& doc, Host& host, const TChart* chart, int w, int h) {
    std::vector<uint8_t> rgb;
    if (!ChartToRGB(host, chart, w, h, rgb)) return 0;
    return doc.AddImageRGB(rgb, w, h);
}

void AddImgToDict(std::string& dict, const char* name, int ref) {
    if (ref > 0) dict += FormatInv(" /%s %d 0 R", name, ref);
}
}  // namespace

TReportDateTime TReportDateTime::Now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

std::string TReportDateTime::Text() const {
    return FormatInv("%.4d-%.2d-%.2d %.2d:%.2d", Year, Month, Day, Hour, Minute);
}

std::string TReportDateTime::Stamp() const {
    return FormatInv("%.4d%.2d%.2d_%.2d%.2d", Year, Month, Day, Hour, Minute);
}

void TDistPdfExporter::BuildReport(TPdfDoc& doc, Host& host, const TDistPdfMetrics& m, const TReportCharts& charts,
                                   const std::string& headerPath, const std::string& footerPath) {
    const int f1 = doc.AddFont("Helvetica");
    const int f2 = doc.AddFont("Helvetica-Bold");

    const std::string exeDir = host.ProgramDir();
    const int hdr = doc.AddImageJpeg(FindImg(headerPath, "AntHeader.jpg", exeDir));
    const int ftr = doc.AddImageJpeg(FindImg(footerPath, "AntFooter.jpg", exeDir));

    const int total = AddImg(doc, host, charts.Total, 1100, 300);
    int ps[4];
    for (int i = 0; i < 4; ++i) ps[i] = AddImg(doc, host, charts.PS[i], 530, 220);
    const int ocv = AddImg(doc, host, charts.OCV, 530, 220);
    const int temp = AddImg(doc, host, charts.Temp, 530, 220);

    std::string images;
    AddImgToDict(images, "ImHdr", hdr);
    AddImgToDict(images, "ImFtr", ftr);
    AddImgToDict(images, "ImTotal", total);
    const char* psNames[4] = {"ImPS1", "ImPS2", "ImPS3", "ImPS4"};
    for (int i = 0; i < 4; ++i) AddImgToDict(images, psNames[i], ps[i]);
    AddImgToDict(images, "ImOCV", ocv);
    AddImgToDict(images, "ImTemp", temp);
    std::string resources = FormatInv("/Font << /F1 %d 0 R /F2 %d 0 R >>", f1, f2);
    if (!images.empty()) resources += " /XObject <<" + images + " >>";

    TReportImages im;
    im.Hdr = hdr > 0;
    im.Ftr = ftr > 0;
    im.Total = total > 0;
    for (int i = 0; i < 4; ++i) im.PS[i] = ps[i] > 0;
    im.OCV = ocv > 0;
    im.Temp = temp > 0;
    const int contents[3] = {doc.AddStreamObj(PgContent(ReportPage1(m, im))),
                             doc.AddStreamObj(PgContent(ReportPage2(m, im))),
                             doc.AddStreamObj(PgContent(ReportPage3(m, im)))};

    const int pages = doc.NewObj();
    int kids[3];
    for (int i = 0; i < 3; ++i) {
        kids[i] = doc.NewObj();
        doc.SetObj(kids[i], FormatInv("%d 0 obj\n<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d]\n /Contents %d 0 R "
                                      "/Resources << %s >> >>\nendobj",
                                      kids[i], pages, kPageW, kPageH, contents[i], resources));
    }
    doc.SetObj(pages, FormatInv("%d 0 obj\n<< /Type /Pages /Count 3 /Kids [%d 0 R %d 0 R %d 0 R] >>\nendobj", pages,
                                kids[0], kids[1], kids[2]));
    const int catalog = doc.NewObj();
    doc.SetObj(catalog, FormatInv("%d 0 obj << /Type /Catalog /Pages %d 0 R >> endobj", catalog, pages));
}

bool TDistPdfExporter::ExportToPdf(Host& host, const std::string& fileName, const TDistPdfMetrics& m,
                                   const TReportCharts& charts, const std::string& headerPath,
                                   const std::string& footerPath) {
    TPdfDoc doc;
    BuildReport(doc, host, m, charts, headerPath, footerPath);
    doc.Save(fileName);
    return true;
}
