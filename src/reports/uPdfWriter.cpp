#include "reports/uPdfWriter.h"

#include <cmath>
#include <cstdio>

#include <zlib.h>

#include "common/Exceptions.h"
#include "common/NumFormat.h"
#include "common/TextFile.h"

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The JPEG markers that start a frame and carry its size.
bool IsStartOfFrame(uint8_t m) {
    return (m >= 0xC0 && m <= 0xCF) && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

unsigned BigEndian16(std::string_view b, size_t at) {
    return (unsigned(uint8_t(b[at])) << 8) | unsigned(uint8_t(b[at + 1]));
}

// Length of the UTF-8 sequence starting with `lead` when it is well formed at `at`, else 0.
size_t Utf8SequenceLength(std::string_view s, size_t at) {
    const auto lead = uint8_t(s[at]);
    size_t n = 0;
    if (lead >= 0xC2 && lead <= 0xDF) n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) n = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) n = 4;
    else return 0;
    if (at + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((uint8_t(s[at + k]) & 0xC0) != 0x80) return 0;
    return n;
}

// zlib stream of the bytes. Chart pictures are mostly white paper with thin traces, so they
// shrink to a few percent of their raw size.
std::string Deflate(const uint8_t* data, size_t n) {
    uLongf len = compressBound(uLong(n));
    std::string out(len, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &len, data, uLong(n), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw Exception("PDF image could not be compressed");
    out.resize(len);
    return out;
}

std::string FF(std::string_view pattern, double v) {
    if (!std::isfinite(v)) return "-";
    return FormatFloat(pattern, v, '.');
}
}  // namespace

// ---- TPdfDoc ---------------------------------------------------------------------------

int TPdfDoc::NewObj() {
    FObjs.emplace_back();
    return ++FCount;
}

void TPdfDoc::SetObj(int n, std::string body) {
    if (n < 1 || n > FCount) throw Exception("PDF object " + std::to_string(n) + " was not allocated");
    FObjs[size_t(n - 1)] = std::move(body);
}

int TPdfDoc::AddRawObj(std::string body) {
    const int n = NewObj();
    SetObj(n, std::move(body));
    return n;
}

int TPdfDoc::AddStreamObj(std::string_view data) {
    const int n = NewObj();
    std::string body = FormatInv("%d 0 obj\n<< /Length %d >>\nstream\n", n, data.size());
    body.reserve(body.size() + data.size() + 20);
    body.append(data).append("\nendstream\nendobj");
    SetObj(n, std::move(body));
    return n;
}

int TPdfDoc::AddFont(const std::string& baseName) {
    const int n = NewObj();
    SetObj(n, FormatInv("%d 0 obj << /Type /Font /Subtype /Type1 /BaseFont /%s /Encoding /WinAnsiEncoding >> endobj",
                        n, baseName));
    return n;
}

int TPdfDoc::AddImageRGB(const std::vector<uint8_t>& rgb, int w, int h) {
    if (w <= 0 || h <= 0 || rgb.size() != size_t(w) * size_t(h) * 3) return 0;
    const std::string data = Deflate(rgb.data(), rgb.size());
    const int n = NewObj();
    std::string body = FormatInv(
        "%d 0 obj\n<< /Type /XObject /Subtype /Image\n /Width %d /Height %d\n /ColorSpace /DeviceRGB "
        "/BitsPerComponent 8\n /Filter /FlateDecode /Length %d >>\nstream\n",
        n, w, h, data.size());
    body.reserve(body.size() + data.size() + 20);
    body.append(data).append("\nendstream\nendobj");
    SetObj(n, std::move(body));
    return n;
}

int TPdfDoc::AddImageJpeg(const std::string& path) {
    if (path.empty() || !FileExists(path)) return 0;
    std::string jpeg;
    try {
        jpeg = ReadFileBytes(path);
    } catch (const EFileError&) {
        return 0;  // unreadable letterhead: the page goes without it
    }
    int w = 0, h = 0;
    JpegSize(jpeg, w, h);
    const int n = NewObj();
    std::string body = FormatInv(
        "%d 0 obj\n<< /Type /XObject /Subtype /Image\n /Width %d /Height %d\n /ColorSpace /DeviceRGB "
        "/BitsPerComponent 8\n /Filter /DCTDecode /Length %d >>\nstream\n",
        n, w, h, jpeg.size());
    body.append(jpeg).append("\nendstream\nendobj");
    SetObj(n, std::move(body));
    return n;
}

int TPdfDoc::AddPage(int parentRef, int pw, int ph, int contentsRef, const std::string& resDict) {
    const int n = NewObj();
    SetObj(n, FormatInv("%d 0 obj\n<< /Type /Page /Parent %d 0 R\n /MediaBox [0 0 %d %d]\n /Contents %d 0 R\n "
                        "/Resources << %s >> >>\nendobj",
                        n, parentRef, pw, ph, contentsRef, resDict));
    return n;
}

int TPdfDoc::AddPages(const std::vector<int>& kids) {
    const int n = NewObj();
    std::string refs;
    for (size_t i = 0; i < kids.size(); ++i) {
        if (i > 0) refs += ' ';
        refs += std::to_string(kids[i]) + " 0 R";
    }
    SetObj(n, FormatInv("%d 0 obj\n<< /Type /Pages /Count %d /Kids [%s] >>\nendobj", n, kids.size(), refs));
    return n;
}

int TPdfDoc::AddCatalog(int pagesRef) {
    const int n = NewObj();
    SetObj(n, FormatInv("%d 0 obj << /Type /Catalog /Pages %d 0 R >> endobj", n, pagesRef));
    return n;
}

std::string TPdfDoc::Bytes() const {
    size_t total = 9 + 64 + 20 * size_t(FCount) + 96;
    for (const std::string& o : FObjs) total += o.size() + 1;
    std::string out;
    out.reserve(total);
    out = "%PDF-1.4\n";
    std::vector<size_t> offsets(static_cast<size_t>(FCount));
    for (int k = 0; k < FCount; ++k) {
        offsets[size_t(k)] = out.size();
        out.append(FObjs[size_t(k)]).push_back('\n');
    }
    const size_t xref = out.size();
    out += FormatInv("xref\n0 %d\n0000000000 65535 f \n", FCount + 1);
    char entry[32];
    for (size_t off : offsets) {
        std::snprintf(entry, sizeof entry, "%.10zu 00000 n \n", off);
        out += entry;
    }
    // The file ends with the "%%EOF" marker that PDF readers look for (two percent signs).
    out += FormatInv("trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n", FCount + 1, FCount, xref);
    return out;
}

void TPdfDoc::Save(const std::string& fileName) const { WriteFileAtomic(fileName, Bytes()); }

// ---- free functions ----------------------------------------------------------------------

void JpegSize(std::string_view jpeg, int& w, int& h) {
    w = h = 0;
    size_t pos = 2;  // after the start-of-image marker
    while (jpeg.size() >= 8 && pos < jpeg.size() - 8) {
        if (uint8_t(jpeg[pos]) != 0xFF) break;
        const auto marker = uint8_t(jpeg[pos + 1]);
        if (IsStartOfFrame(marker)) {
            h = int(BigEndian16(jpeg, pos + 5));
            w = int(BigEndian16(jpeg, pos + 7));
            break;
        }
        const unsigned len = BigEndian16(jpeg, pos + 2);
        if (len < 2) break;
        pos += len + 2;
    }
    if (w == 0) w = 595;
    if (h == 0) h = 80;
}

std::string BytesToHex(const uint8_t* data, size_t n) {
    std::string s(n * 2, '\0');
    for (size_t i = 0; i < n; ++i) {
        s[2 * i] = kHexDigits[data[i] >> 4];
        s[2 * i + 1] = kHexDigits[data[i] & 15];
    }
    return s;
}

std::string PS(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size();) {
        const auto c = uint8_t(s[i]);
        if (c >= 128) {
            // One "?" per character: a whole sequence when well formed, else the stray byte.
            const size_t n = Utf8SequenceLength(s, i);
            out += '?';
            i += n ? n : 1;
            continue;
        }
        ++i;
        if (c < 32) continue;
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += char(c);
    }
    return out;
}

std::string FF0(double v) { return FF("0", v); }
std::string FF1(double v) { return FF("0.0", v); }
std::string FF2(double v) { return FF("0.00", v); }

void Tx(TPdfContent& c, std::string_view s, double x, double y, int size) {
    c.push_back(FormatInv("BT /F1 %d Tf %.1f %.1f Td (%s) Tj ET", size, x, y, PS(s)));
}

void TxB(TPdfContent& c, std::string_view s, double x, double y, int size) {
    c.push_back(FormatInv("BT /F2 %d Tf %.1f %.1f Td (%s) Tj ET", size, x, y, PS(s)));
}

void SetC(TPdfContent& c, double r, double g, double b) { c.push_back(FormatInv("%.3f %.3f %.3f rg", r, g, b)); }

void Black(TPdfContent& c) { c.emplace_back("0 0 0 rg"); }

void HLn(TPdfContent& c, double x1, double x2, double y, double width) {
    c.push_back(FormatInv("%.2f w %.1f %.1f m %.1f %.1f l S", width, x1, y, x2, y));
}

void FRec(TPdfContent& c, double x, double y, double w, double h, double r, double g, double b) {
    c.push_back(FormatInv("%.3f %.3f %.3f rg %.1f %.1f %.1f %.1f re f", r, g, b, x, y, w, h));
    Black(c);
}

void Img(TPdfContent& c, const std::string& name, int x, int y, int w, int h) {
    c.push_back(FormatInv("q %d 0 0 %d %d %d cm /%s Do Q", w, h, x, y, name));
}

void SecT(TPdfContent& c, std::string_view s, double x, double y) {
    SetC(c, 0.894, 0.114, 0.114);
    TxB(c, s, x, y, 8);
    Black(c);
}

void R2(TPdfContent& c, std::string_view label, std::string_view value, double x, double y) {
    Tx(c, label, x, y, 7);
    TxB(c, value, x + 85, y, 7);
}

std::string PgContent(const TPdfContent& c) {
    size_t total = 0;
    for (const std::string& l : c) total += l.size() + 1;
    std::string s;
    s.reserve(total);
    for (const std::string& l : c) s.append(l).push_back('\n');
    return s;
}
