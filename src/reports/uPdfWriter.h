#pragma once
// The program's own small PDF 1.4 writer: numbered objects written with a cross-reference
// table, two standard Type 1 fonts, uncompressed content streams, RGB images (Flate
// compressed) and JPEG images (passed through), and the drawing operators the session report
// needs. Everything is plain ASCII except image data; the file is assembled in memory and
// written in one atomic replace.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TPdfDoc {
public:
    // Allocates the next object number (1-based) with an empty body.
    int NewObj();
    // Replaces the body of object n (1..Count()); raises Exception for any other n.
    void SetObj(int n, std::string body);
    int AddRawObj(std::string body);
    // A content stream holding `data` as is.
    int AddStreamObj(std::string_view data);
    // A Type 1 font with the WinAnsi encoding ("Helvetica", "Helvetica-Bold" ...).
    int AddFont(const std::string& baseName);
    // An image from W x H RGB triples, rows top to bottom, stored Flate compressed (zlib). Returns
    // 0 and adds nothing when the size is not positive or the bytes do not hold exactly W x H
    // pixels.
    int AddImageRGB(const std::vector<uint8_t>& rgb, int w, int h);
    // A JPEG file embedded unchanged; 0 and nothing added when the path is empty or names
    // no readable file.
    int AddImageJpeg(const std::string& path);
    int AddPage(int parentRef, int pw, int ph, int contentsRef, const std::string& resDict);
    int AddPages(const std::vector<int>& kids);
    // The catalog is the trailer's root and must be the last object allocated.
    int AddCatalog(int pagesRef);

    int Count() const { return FCount; }
    const std::string& Obj(int n) const { return FObjs.at(size_t(n - 1)); }

    // The whole file: header, objects, cross-reference table and trailer.
    std::string Bytes() const;
    // Writes Bytes() atomically; raises EFileError when the file cannot be written (an
    // existing file is then left as it was).
    void Save(const std::string& fileName) const;

private:
    std::vector<std::string> FObjs;
    int FCount = 0;
};

// Width and height from a JPEG's first start-of-frame marker; 595 x 80 when none is found.
void JpegSize(std::string_view jpeg, int& w, int& h);

// Upper-case hexadecimal, two digits per byte, no separators.
std::string BytesToHex(const uint8_t* data, size_t n);
inline std::string BytesToHex(const std::vector<uint8_t>& b) { return BytesToHex(b.data(), b.size()); }

// Text for a PDF literal string: control characters dropped, parentheses and backslash
// escaped, every character above 127 (a whole UTF-8 sequence, or a stray byte) as "?".
std::string PS(std::string_view s);

// Numbers as the report prints them: patterns "0", "0.0", "0.00" with a point. A value
// that is not finite prints as "-", so no "nan" or "inf" ever reaches a page.
std::string FF0(double v);
std::string FF1(double v);
std::string FF2(double v);

// ---- page content: one operator sequence per line -----------------------------------
using TPdfContent = std::vector<std::string>;

// Text in the regular (/F1) and bold (/F2) font at baseline (x, y).
void Tx(TPdfContent& c, std::string_view s, double x, double y, int size);
void TxB(TPdfContent& c, std::string_view s, double x, double y, int size);
// Fill colour, components 0..1.
void SetC(TPdfContent& c, double r, double g, double b);
// The fill colour back to black.
void Black(TPdfContent& c);
// Horizontal rule from x1 to x2 at y.
void HLn(TPdfContent& c, double x1, double x2, double y, double width);
// Filled rectangle; the fill colour is black again afterwards.
void FRec(TPdfContent& c, double x, double y, double w, double h, double r, double g, double b);
// Image XObject `name` scaled to w x h with its lower left corner at (x, y).
void Img(TPdfContent& c, const std::string& name, int x, int y, int w, int h);
// Section title: bold 8 points in the section red, then black.
void SecT(TPdfContent& c, std::string_view s, double x, double y);
// Label (regular 7 points) and value (bold 7 points, 85 points to the right).
void R2(TPdfContent& c, std::string_view label, std::string_view value, double x, double y);
// The stream data: every line followed by one LF.
std::string PgContent(const TPdfContent& c);
