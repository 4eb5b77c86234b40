#pragma once
// Basic value types of the control model: colours, fonts, rectangles, keys.
#include <cstdint>
#include <string>

// Colour as 0xRRGGBB.
using TColor = uint32_t;

constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) { return (TColor(r) << 16) | (TColor(g) << 8) | b; }
constexpr uint8_t GetRValue(TColor c) { return uint8_t(c >> 16); }
constexpr uint8_t GetGValue(TColor c) { return uint8_t(c >> 8); }
constexpr uint8_t GetBValue(TColor c) { return uint8_t(c); }

// The named colours the window uses.
constexpr TColor clBlack = 0x000000, clWhite = 0xFFFFFF, clRed = 0xFF0000, clLime = 0x00FF00,
                 clBlue = 0x0000FF, clYellow = 0xFFFF00, clAqua = 0x00FFFF, clFuchsia = 0xFF00FF,
                 clSilver = 0xC0C0C0, clGray = 0x808080, clGreen = 0x008000, clNavy = 0x000080,
                 clKhaki = 0xF0E68C, clDarkSalmon = 0xE9967A, clHotLight = 0x0066CC,
                 clAzure = 0x0080FF, clBtnFace = 0xF0F0F0, clWindow = 0xFFFFFF,
                 clWindowText = 0x000000;
// "No colour set": the view uses its default.
constexpr TColor clDefault = 0xFF000000u;

struct TFont {
    std::string Name = "Segoe UI";
    int SizePx = 12;
    TColor Color = clDefault;
    bool Bold = false;
    bool operator==(const TFont&) const = default;
};

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

// Keyboard: the few keys and modifiers the window reacts to.
enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;
constexpr int VK_F1 = 0x70;
constexpr int VK_A = 'A';
