// The PDF writer: object bodies and file layout byte for byte, text escaping, number
// texts, JPEG size detection, RGB images, the atomic save, and qpdf's verdict on a page.
#include <gtest/gtest.h>

#include <cmath>

#include <zlib.h>

#include "common/Locale.h"
#include "common/TextFile.h"
#include "support/TempDir.h"
#include "reports/ReportTestUtil.h"
#include "reports/uPdfWriter.h"

namespace {
// Every cross-reference entry points at its object's header, and startxref at "xref".
void ExpectOffsetsMatch(const std::string& pdf, int count) {
    const size_t xref = pdf.rfind("\nxref\n") + 1;
    ASSERT_GT(xref, 0u);
    EXPECT_NE(pdf.find("startxref\n" + std::to_string(xref) + "\n%%EOF\n"), std::string::npos);
    size_t entry = pdf.find("0000000000 65535 f \n", xref);
    ASSERT_NE(entry, std::string::npos);
    for (int k = 1; k <= count; ++k) {
        entry += 20;
        const std::string line = pdf.substr(entry, 20);
        ASSERT_EQ(line.substr(10), " 00000 n \n") << "entry " << k;
        const size_t off = std::stoul(line.substr(0, 10));
        EXPECT_EQ(pdf.compare(off, std::to_string(k).size() + 6, std::to_string(k) + " 0 obj"), 0) << "object " << k;
    }
}

std::string FakeJpeg(bool withFrame) {
    std::string j = "\xFF\xD8";                                       // start of image
    j += std::string("\xFF\xE0\x00\x06JFIF", 8);                      // APP0, length 6
    if (withFrame) j += std::string("\xFF\xC2\x00\x0B\x08\x01\x2C\x02\x58\x03\x01", 11);  // SOF2 300 x 600
    j += std::string("\xFF\xDA\x00\x02", 4);                          // start of scan
    j += std::string(20, '\x55');
    j += "\xFF\xD9";
    return j;
}
}  // namespace

TEST(PdfWriter, CatalogOnlyFileIsExact) {
    TPdfDoc doc;
    EXPECT_EQ(doc.AddCatalog(0), 1);
    const std::string obj = "1 0 obj << /Type /Catalog /Pages 0 0 R >> endobj";
    const std::string expected = "%PDF-1.4\n" + obj + "\n" + "xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \n" +
                                 "trailer\n<< /Size 2 /Root 1 0 R >>\nstartxref\n" + std::to_string(9 + obj.size() + 1) +
                                 "\n%%EOF\n";
    EXPECT_EQ(doc.Bytes(), expected);
}

TEST(PdfWriter, ObjectBodiesAndLayout) {
    TPdfDoc doc;
    EXPECT_EQ(doc.AddFont("Helvetica"), 1);
    EXPECT_EQ(doc.AddStreamObj("BT ET\n"), 2);
    EXPECT_EQ(doc.AddPage(5, 595, 842, 2, "/Font << /F1 1 0 R >>"), 3);
    EXPECT_EQ(doc.NewObj(), 4);  // allocated, never set
    EXPECT_EQ(doc.AddPages({3, 7}), 5);
    EXPECT_EQ(doc.AddRawObj("6 0 obj null endobj"), 6);
    EXPECT_EQ(doc.Obj(1), "1 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> endobj");
    EXPECT_EQ(doc.Obj(2), "2 0 obj\n<< /Length 6 >>\nstream\nBT ET\n\nendstream\nendobj");
    EXPECT_EQ(doc.Obj(3), "3 0 obj\n<< /Type /Page /Parent 5 0 R\n /MediaBox [0 0 595 842]\n /Contents 2 0 R\n "
                          "/Resources << /Font << /F1 1 0 R >> >> >>\nendobj");
    EXPECT_EQ(doc.Obj(4), "");
    EXPECT_EQ(doc.Obj(5), "5 0 obj\n<< /Type /Pages /Count 2 /Kids [3 0 R 7 0 R] >>\nendobj");
    EXPECT_THROW(doc.SetObj(7, "x"), Exception);

    const std::string pdf = doc.Bytes();
    EXPECT_EQ(pdf.find('\r'), std::string::npos);
    // The unset object is an empty line between its neighbours.
    EXPECT_NE(pdf.find("endobj\n\n5 0 obj"), std::string::npos);
    const size_t xref = pdf.rfind("\nxref\n") + 1;
    EXPECT_EQ(pdf.substr(xref, 11), "xref\n0 7\n00");
    EXPECT_NE(pdf.find("trailer\n<< /Size 7 /Root 6 0 R >>"), std::string::npos);
    // Object 4 has an offset too (its empty line); check the set ones.
    for (int k : {1, 2, 3, 5, 6}) {
        const size_t off = std::stoul(pdf.substr(xref + 9 + 20 * size_t(k), 10));
        EXPECT_EQ(pdf.compare(off, 7, std::to_string(k) + " 0 obj"), 0) << k;
    }
}

TEST(PdfWriter, TextEscaping) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"a(b)c\\d", "a\\(b\\)c\\\\d"},
        {"tab\there\r\n", "tabhere"},
        {"caf\xC3\xA9", "caf?"},                        // 2-byte letter
        {"5 \xE2\x82\xAC", "5 ?"},                      // euro sign, 3 bytes
        {"\xF0\x9F\x94\x8B ok", "? ok"},                // 4-byte symbol
        {"bad\xFF\xC3", "bad??"},                       // stray and cut-off bytes
        {"del\x7F", "del\x7F"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PS(c.in), c.out) << c.in;
}

TEST(PdfWriter, NumberTextsUseAPointAndNeverNan) {
    ScopedDecimalSeparator comma(',');
    EXPECT_EQ(FF0(33.333), "33");
    EXPECT_EQ(FF0(-0.4), "0");
    EXPECT_EQ(FF1(14.4), "14.4");
    EXPECT_EQ(FF1(1234567.04), "1234567.0");
    EXPECT_EQ(FF2(2.75), "2.75");
    EXPECT_EQ(FF2(0.999), "1.00");
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        EXPECT_EQ(FF0(bad), "-");
        EXPECT_EQ(FF2(bad), "-");
    }
}

TEST(PdfWriter, ContentOperators) {
    TPdfContent c;
    Tx(c, "A(1)", 22, 736.25, 11);
    TxB(c, "B", 0.04, 10, 6);
    SetC(c, 0.094, 0.165, 0.306);
    HLn(c, 22, 573, 720, 0.5);
    FRec(c, 22, 356, 165, 76, 0.95, 0.97, 1.0);
    Img(c, "ImTotal", 22, 454, 551, 162);
    SecT(c, "Sec", 22, 710);
    R2(c, "Vehicle:", "Tesla", 22, 698);
    const TPdfContent expected = {
        "BT /F1 11 Tf 22.0 736.2 Td (A\\(1\\)) Tj ET",
        "BT /F2 6 Tf 0.0 10.0 Td (B) Tj ET",
        "0.094 0.165 0.306 rg",
        "0.50 w 22.0 720.0 m 573.0 720.0 l S",
        "0.950 0.970 1.000 rg 22.0 356.0 165.0 76.0 re f",
        "0 0 0 rg",
        "q 551 0 0 162 22 454 cm /ImTotal Do Q",
        "0.894 0.114 0.114 rg",
        "BT /F2 8 Tf 22.0 710.0 Td (Sec) Tj ET",
        "0 0 0 rg",
        "BT /F1 7 Tf 22.0 698.0 Td (Vehicle:) Tj ET",
        "BT /F2 7 Tf 107.0 698.0 Td (Tesla) Tj ET",
    };
    EXPECT_EQ(c, expected);
    EXPECT_EQ(PgContent({"a", "bc"}), "a\nbc\n");
    EXPECT_EQ(PgContent({}), "");
}

namespace {
// The pixels of a Flate image stream: the bytes between "stream\n" and "\nendstream",
// inflated; the stated /Length must be their count.
std::string InflatedImage(const std::string& obj) {
    const size_t head = obj.find("stream\n"), tail = obj.rfind("\nendstream\nendobj");
    if (head == std::string::npos || tail == std::string::npos) return "<no stream>";
    const std::string data = obj.substr(head + 7, tail - head - 7);
    if (obj.find("/Length " + std::to_string(data.size()) + " >>") == std::string::npos) return "<length differs>";
    std::string out(1 << 22, '\0');
    uLongf len = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(data.data()),
                   uLong(data.size())) != Z_OK)
        return "<not zlib>";
    out.resize(len);
    return out;
}
}  // namespace

TEST(PdfWriter, RgbImageIsFlateCompressed) {
    TPdfDoc doc;
    EXPECT_EQ(doc.AddImageRGB({255, 0, 0, 0, 0, 255}, 2, 1), 1);
    const std::string& obj = doc.Obj(1);
    EXPECT_EQ(obj.rfind("1 0 obj\n<< /Type /XObject /Subtype /Image\n /Width 2 /Height 1\n /ColorSpace /DeviceRGB "
                        "/BitsPerComponent 8\n /Filter /FlateDecode /Length ",
                        0),
              0u)
        << obj;
    EXPECT_EQ(InflatedImage(obj), std::string("\xFF\0\0\0\0\xFF", 6));
    // Pixels that do not cover the size make no image.
    EXPECT_EQ(doc.AddImageRGB({1, 2, 3}, 2, 1), 0);
    EXPECT_EQ(doc.AddImageRGB({}, 0, 0), 0);
    EXPECT_EQ(doc.Count(), 1);
    EXPECT_EQ(BytesToHex({0x00, 0x0F, 0xA5, 0xFF}), "000FA5FF");

    // A chart-sized picture of paper with a trace shrinks far below its 990 kB of pixels.
    std::vector<uint8_t> rgb(1100 * 300 * 3, 255);
    for (int x = 0; x < 1100; ++x) {
        uint8_t* p = &rgb[(size_t(150 + (x * 7) % 60) * 1100 + size_t(x)) * 3];
        p[0] = 0, p[1] = 128, p[2] = uint8_t(x);
    }
    EXPECT_EQ(doc.AddImageRGB(rgb, 1100, 300), 2);
    EXPECT_LT(doc.Obj(2).size(), 40000u);
    EXPECT_EQ(InflatedImage(doc.Obj(2)), std::string(rgb.begin(), rgb.end()));
}

TEST(PdfWriter, JpegSizeAndPassThrough) {
    int w = 0, h = 0;
    JpegSize(FakeJpeg(true), w, h);
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 300);
    JpegSize(FakeJpeg(false), w, h);
    EXPECT_EQ(w, 595);
    EXPECT_EQ(h, 80);
    // A frame marker inside the last 8 bytes is not looked at; a segment length below 2 stops.
    JpegSize(std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x10", 9), w, h);
    EXPECT_EQ(w, 595);
    const std::string tooShortSegment = std::string("\xFF\xD8\xFF\xE0\x00\x01", 6) + std::string(10, '\0') +
                                        std::string("\xFF\xC0\x00\x11\x08\x00\x10\x00\x20", 9) + std::string(10, '\0');
    JpegSize(tooShortSegment, w, h);
    EXPECT_EQ(w, 595);
    EXPECT_EQ(h, 80);
    JpegSize("", w, h);
    EXPECT_EQ(w, 595);

    TTempDir tmp;
    const std::string jpeg = FakeJpeg(true);
    WriteBytes(tmp.Path("head.jpg"), jpeg);
    TPdfDoc doc;
    EXPECT_EQ(doc.AddImageJpeg(""), 0);
    EXPECT_EQ(doc.AddImageJpeg(tmp.Path("missing.jpg")), 0);
    EXPECT_EQ(doc.Count(), 0);
    EXPECT_EQ(doc.AddImageJpeg(tmp.Path("head.jpg")), 1);
    EXPECT_EQ(doc.Obj(1), "1 0 obj\n<< /Type /XObject /Subtype /Image\n /Width 600 /Height 300\n /ColorSpace /DeviceRGB "
                          "/BitsPerComponent 8\n /Filter /DCTDecode /Length " +
                              std::to_string(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream\nendobj");
}

TEST(PdfWriter, SavedPageIsValidForQpdf) {
    TTempDir tmp;
    TPdfDoc doc;
    const int f1 = doc.AddFont("Helvetica");
    TPdfContent c;
    Tx(c, "Hello (PDF) \xC3\xA9t\xC3\xA9", 22, 800, 12);
    FRec(c, 22, 700, 100, 50, 0.1, 0.55, 0.1);
    const int content = doc.AddStreamObj(PgContent(c));
    const int img = doc.AddImageRGB({255, 0, 0, 0, 0, 255}, 2, 1);
    const int page = doc.AddPage(5, 595, 842, content,
                                 "/Font << /F1 " + std::to_string(f1) + " 0 R >> /XObject << /Im " + std::to_string(img) +
                                     " 0 R >>");
    doc.AddPages({page});
    doc.AddCatalog(5);
    const std::string path = tmp.Path("page.pdf");
    doc.Save(path);
    EXPECT_EQ(ReadBytes(path), doc.Bytes());
    ExpectOffsetsMatch(doc.Bytes(), doc.Count());
    std::string out;
    EXPECT_TRUE(QpdfClean(path, &out)) << out;
    EXPECT_NE(PdfText(path).find("Hello (PDF) ?t?"), std::string::npos);
}

TEST(PdfWriter, FailedSaveKeepsThePreviousFile) {
    TTempDir tmp;
    TPdfDoc doc;
    doc.AddStreamObj(std::string(4096, 'x'));
    doc.AddCatalog(0);
    EXPECT_THROW(doc.Save(tmp.Path("no/such/folder/r.pdf")), EFileError);

    const std::string path = tmp.Path("r.pdf");
    WriteBytes(path, "previous report");
    bool raised = false;
    {
        FileSizeLimit limit(1024);  // a full disk, also for root
        try {
            doc.Save(path);
        } catch (const EFileError&) {
            raised = true;
        }
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(ReadBytes(path), "previous report");
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(tmp.Root())) (void)e, ++entries;
    EXPECT_EQ(entries, 1) << "temporary file left behind";
}
