/*
 * Builds the shared colour tables and finds the entry of a table nearest to a given colour.
 * Initialize allocates the storage first and then fills it: plain ramps in one pass, formula or
 * literal palettes entry by entry, and the pseudo-random table last. All of them live in the
 * static pointer array ppCT, which ClosestColor reads and Clear empties. Initialize must therefore
 * run before lookups, and nobody may keep a table pointer across Clear. There is no locking, so
 * building and clearing must not overlap with readers.
 */
#include "Foundation/ColorTable.h"
#include "Foundation/Report.h"

#include <cstdlib>

namespace QOR {

// The null start values matter: Initialize allocates where it finds null, and ClosestColor takes
// null to mean not built.
SColor* SColorTable::ppCT[SColorTable::kTableCount] = {};

namespace {

using uchar = unsigned char;

// The casts wrap modulo 256 instead of clamping, so the formulas must stay within 0 to 255. A
// component of -1 would become 255.
inline SColor Rgb(int red, int green, int blue)
{
    return SColor(static_cast<uchar>(red), static_cast<uchar>(green), static_cast<uchar>(blue));
}

// "Hot metal 2" follows no formula.
const uchar kHotMetal2[SColorTable::kEntryCount][3] = {
    {0, 0, 0}, {30, 0, 0}, {34, 0, 0}, {38, 0, 0}, {43, 0, 0}, {47, 0, 0}, {51, 0, 0}, {55, 0, 0},
    {60, 0, 0}, {64, 0, 0}, {68, 0, 0}, {72, 0, 0}, {77, 0, 0}, {81, 0, 0}, {85, 0, 0}, {89, 0, 0},
    {94, 0, 0}, {98, 0, 3}, {102, 0, 6}, {106, 0, 9}, {111, 0, 12}, {115, 0, 15}, {119, 0, 18}, {123, 0, 21},
    {128, 0, 24}, {132, 0, 27}, {136, 0, 30}, {140, 0, 33}, {145, 0, 36}, {149, 0, 39}, {153, 0, 42}, {157, 0, 45},
    {162, 0, 48}, {166, 0, 51}, {169, 0, 54}, {173, 0, 57}, {177, 0, 60}, {180, 0, 63}, {184, 0, 66}, {187, 0, 69},
    {190, 0, 72}, {194, 0, 75}, {197, 0, 78}, {200, 0, 81}, {204, 0, 84}, {207, 0, 87}, {210, 0, 90}, {214, 0, 93},
    {217, 0, 96}, {220, 0, 99}, {223, 0, 102}, {227, 0, 105}, {230, 0, 108}, {229, 0, 111}, {228, 0, 114}, {228, 0, 117},
    {227, 0, 120}, {226, 0, 123}, {226, 0, 126}, {225, 0, 129}, {224, 0, 132}, {223, 0, 135}, {219, 0, 138}, {216, 0, 141},
    {212, 0, 144}, {208, 0, 147}, {205, 0, 150}, {201, 0, 153}, {197, 0, 156}, {194, 0, 157}, {190, 0, 159}, {186, 0, 160},
    {183, 0, 162}, {179, 0, 163}, {175, 0, 165}, {172, 0, 166}, {168, 0, 167}, {164, 0, 168}, {161, 0, 170}, {157, 0, 171},
    {153, 0, 173}, {150, 0, 174}, {146, 0, 176}, {142, 0, 177}, {139, 0, 178}, {135, 0, 179}, {131, 0, 181}, {127, 0, 182},
    {124, 0, 184}, {120, 0, 185}, {116, 0, 187}, {113, 0, 188}, {109, 0, 189}, {105, 0, 190}, {102, 0, 192}, {98, 0, 193},
    {94, 0, 195}, {91, 0, 196}, {87, 0, 198}, {83, 0, 199}, {80, 0, 200}, {77, 0, 201}, {73, 3, 203}, {69, 6, 204},
    {66, 8, 206}, {62, 11, 207}, {58, 14, 209}, {55, 17, 210}, {51, 19, 211}, {47, 22, 212}, {44, 25, 214}, {40, 28, 215},
    {37, 30, 217}, {34, 33, 218}, {30, 36, 220}, {26, 39, 221}, {22, 41, 222}, {18, 44, 223}, {15, 47, 225}, {11, 50, 226},
    {7, 52, 228}, {4, 55, 229}, {0, 58, 231}, {0, 61, 232}, {0, 63, 233}, {0, 66, 234}, {0, 69, 236}, {0, 72, 237},
    {0, 74, 239}, {0, 77, 240}, {0, 80, 242}, {0, 83, 243}, {0, 85, 244}, {0, 88, 245}, {0, 91, 247}, {0, 94, 248},
    {0, 96, 250}, {0, 99, 252}, {0, 102, 253}, {0, 105, 254}, {0, 107, 255}, {0, 109, 255}, {0, 111, 255}, {0, 112, 255},
    {0, 114, 255}, {0, 116, 255}, {0, 118, 255}, {0, 119, 255}, {0, 121, 255}, {0, 123, 255}, {0, 125, 255}, {0, 126, 255},
    {0, 128, 255}, {0, 130, 255}, {0, 132, 255}, {0, 133, 255}, {0, 135, 255}, {0, 137, 255}, {0, 139, 255}, {0, 140, 255},
    {0, 142, 255}, {0, 144, 255}, {0, 146, 255}, {0, 147, 255}, {0, 149, 255}, {0, 151, 255}, {0, 153, 255}, {0, 154, 255},
    {0, 156, 255}, {0, 158, 255}, {0, 160, 255}, {0, 161, 255}, {0, 163, 255}, {0, 165, 255}, {0, 167, 255}, {0, 168, 255},
    {0, 170, 255}, {0, 172, 255}, {0, 174, 255}, {0, 175, 255}, {0, 177, 255}, {0, 179, 255}, {0, 181, 255}, {0, 182, 255},
    {0, 184, 255}, {0, 186, 255}, {0, 188, 255}, {0, 189, 255}, {0, 191, 255}, {0, 193, 255}, {0, 195, 255}, {0, 196, 255},
    {0, 198, 255}, {0, 200, 255}, {0, 202, 255}, {0, 203, 255}, {0, 205, 255}, {0, 207, 255}, {0, 209, 255}, {0, 210, 255},
    {0, 212, 255}, {0, 214, 255}, {0, 216, 255}, {0, 217, 255}, {0, 219, 255}, {0, 221, 255}, {0, 223, 255}, {0, 224, 255},
    {0, 226, 255}, {0, 228, 255}, {0, 230, 255}, {0, 231, 255}, {0, 233, 255}, {0, 235, 255}, {0, 237, 255}, {6, 238, 255},
    {13, 240, 255}, {19, 242, 255}, {26, 244, 255}, {32, 245, 255}, {39, 247, 255}, {45, 249, 255}, {52, 251, 255}, {58, 253, 255},
    {65, 255, 255}, {71, 255, 255}, {78, 255, 255}, {84, 255, 255}, {90, 255, 255}, {96, 255, 255}, {102, 255, 255}, {108, 255, 255},
    {114, 255, 255}, {120, 255, 255}, {126, 255, 255}, {132, 255, 255}, {138, 255, 255}, {144, 255, 255}, {150, 255, 255}, {156, 255, 255},
    {162, 255, 255}, {168, 255, 255}, {174, 255, 255}, {182, 255, 255}, {188, 255, 255}, {194, 255, 255}, {201, 255, 255}, {207, 255, 255},
    {213, 255, 255}, {219, 255, 255}, {225, 255, 255}, {231, 255, 255}, {237, 255, 255}, {243, 255, 255}, {249, 255, 255}, {255, 255, 255},
};

// Writes straight through ppCT, so tables 0 to 6 must already be allocated. Entry i carries i in
// the channels of its colour, from black at 0 to full strength at 255.
void FillRamps()
{
    for (int i = 0; i < SColorTable::kEntryCount; ++i) {
        SColorTable::ppCT[0][i] = Rgb(i, i, i);
        SColorTable::ppCT[1][i] = Rgb(i, 0, 0);
        SColorTable::ppCT[2][i] = Rgb(0, i, 0);
        SColorTable::ppCT[3][i] = Rgb(0, 0, i);
        SColorTable::ppCT[4][i] = Rgb(i, i, 0);
        SColorTable::ppCT[5][i] = Rgb(0, i, i);
        SColorTable::ppCT[6][i] = Rgb(i, 0, i);
    }
}

// Black, red, yellow, green, cyan, blue, near white; no entry is pure white.
SColor Rainbow1(int i)
{
    // Entry 0 needs its own case, because 8 * 0 - 1 is -1 and would wrap to a bright red.
    if (i == 0)
        return Rgb(0, 0, 0);
    // Steps of 8 minus 1 run from 7 to 247, so the next segment continues at 255.
    if (i < 32)
        return Rgb(8 * i - 1, 0, 0);
    if (i < 64)
        return Rgb(255, 8 * (i - 32), 0);
    if (i < 96)
        return Rgb(255 - 8 * (i - 64), 255, 0);
    if (i < 128)
        return Rgb(0, 255, 8 * (i - 96));
    // This segment is twice as long, so it uses steps of 4: green falls from 255 to 3 before blue
    // stands alone at 192.
    if (i < 192)
        return Rgb(0, 255 - 4 * (i - 128), 255);
    // Red and green rise together to 252, so the last entry is (252, 252, 255).
    return Rgb(4 * (i - 192), 4 * (i - 192), 255);
}

// Rainbow 1 without its black start: red up to yellow in the first quarter.
SColor Rainbow2(int i)
{
    // The formula below would give green -1 here, which wraps to 255 and would turn the first
    // entry yellow.
    if (i == 0)
        return Rgb(255, 0, 0);
    // Green reaches 251 at entry 63, and Rainbow1 takes over at 64 with (255, 255, 0), so the join
    // shows no jump.
    if (i < 64)
        return Rgb(255, 4 * i - 1, 0);
    return Rainbow1(i);
}

// Runs from black through red, purple, blue and cyan to near white. The segments meet within a few
// levels: entry 63 is (252, 0, 0) and entry 64 is (255, 0, 0).
SColor HotMetal1(int i)
{
    if (i < 64)
        return Rgb(4 * i, 0, 0);
    if (i < 96)
        return Rgb(255, 0, 4 * (i - 64));
    // Red falls from 247 to 7 while blue keeps climbing on the same line as in the segment before.
    if (i < 127)
        return Rgb(8 * (127 - i) - 1, 0, 4 * (i - 64));
    // Continuing the previous formula would give red -1, which wraps to 255; blue 252 is the value
    // that formula yields.
    if (i == 127)
        return Rgb(0, 0, 252);
    if (i < 192)
        return Rgb(0, 4 * (i - 128), 255);
    return Rgb(4 * (i - 192), 255, 255);
}

// Blue, cyan, green, yellow, red; components reach 252, not 255.
SColor RgbRamp(int i)
{
    if (i < 64)
        return Rgb(0, 4 * i, 252);
    if (i < 128)
        return Rgb(0, 252, 252 - 4 * (i - 64));
    if (i < 192)
        return Rgb(4 * (i - 128), 252, 0);
    return Rgb(252, 252 - 4 * (i - 192), 0);
}

// The DXF colour index: entry n is the colour of DXF colour number n.
SColor DxfColor(int i)
{
    static const uchar kFirst[10][3] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
                                        {0, 0, 255},   {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
    static const int kGreys[6] = {51, 91, 132, 173, 214, 255};
    if (i < 10)
        return Rgb(kFirst[i][0], kFirst[i][1], kFirst[i][2]);
    // The last six numbers are greys, which leaves 10 to 249 for the hues.
    if (i >= 250)
        return Rgb(kGreys[i - 250], kGreys[i - 250], kGreys[i - 250]);
    // 24 hues in steps of 15 degrees, ten entries each: five brightnesses, full and pale.
    const int hue = (i - 10) / 10;
    // The step holds two choices: step / 2 picks the brightness and an odd step picks the pale
    // variant.
    const int step = (i - 10) % 10;
    const int brightness[5] = {255, 204, hue < 4 ? 153 : 152, 127, 76};
    const int v = brightness[step / 2];
    // Each sextant covers four hues. One channel stays at v while a second rises or falls in
    // quarters of v, and the third is 0. Hue 4, for example, has j = 0 and gives (v, v, 0).
    const int sextant = hue / 4;
    const int j = hue % 4;
    const int up = v * j / 4;
    const int down = v * (4 - j) / 4;
    int c[3] = {0, 0, 0};
    switch (sextant) {
    case 0: c[0] = v; c[1] = up; break;
    case 1: c[0] = down; c[1] = v; break;
    case 2: c[1] = v; c[2] = up; break;
    case 3: c[1] = down; c[2] = v; break;
    case 4: c[0] = up; c[2] = v; break;
    default: c[0] = v; c[2] = down; break;
    }
    // Pale means halfway towards v, so the strongest channel keeps its value. Entry 35 has hue 2,
    // step 5 and v = 153: (153, 76, 0) becomes (153, 114, 76).
    if (step % 2 == 1) {
        for (int& component : c)
            component = (v + component) / 2;
    }
    return Rgb(c[0], c[1], c[2]);
}

// Pseudo-random colours of medium brightness, each far from its predecessor. Drawn from the
// C library's generator seeded with 1; later users of rand() continue from where it stops.
void FillHighContrast(SColor* table)
{
    // Reseeding on each fill makes the table come out the same whenever it is rebuilt with the
    // same C library.
    std::srand(1);
    table[0] = Rgb(0, 0, 0);
    for (int i = 1; i < SColorTable::kEntryCount; ++i) {
        // Entry i - 1 must be final before i is drawn, so the entries have to be filled in order.
        const SColor& prev = table[i - 1];
        for (;;) {
            // Three draws are taken per attempt, in the order red, green, blue. Changing the order
            // or the number of draws changes the whole table from that point on.
            const int red = std::rand() & 0xFF;
            const int green = std::rand() & 0xFF;
            const int blue = std::rand() & 0xFF;
            // The usual luma weights, with 0.5 added so that the truncation below rounds to
            // nearest.
            const float luminance = ((0.299f * static_cast<float>(red) + 0.587f * static_cast<float>(green)) +
                                     0.114f * static_cast<float>(blue)) + 0.5f;
            const int y = static_cast<int>(luminance);
            const int d = std::abs(red - prev.r) + std::abs(green - prev.g) + std::abs(blue - prev.b);
            // A rejected colour is simply redrawn. After black, (100, 100, 100) passes with y =
            // 100 and d = 300, whereas pure red fails because its y is 76.
            if (y >= 96 && y <= 223 && d >= 128) {
                table[i] = Rgb(red, green, blue);
                break;
            }
        }
    }
}

}  // namespace

void SColorTable::Initialize()
{
    for (SColor*& table : ppCT) {
        // Existing storage is reused, so a repeated call leaks nothing and leaves pointers into
        // the tables valid while their contents are rewritten.
        if (!table)
            table = new SColor[kEntryCount];   // every entry black
    }
    FillRamps();
    for (int i = 0; i < kEntryCount; ++i) {
        ppCT[7][i] = Rainbow1(i);
        ppCT[8][i] = Rainbow2(i);
        ppCT[9][i] = HotMetal1(i);
        ppCT[10][i] = Rgb(kHotMetal2[i][0], kHotMetal2[i][1], kHotMetal2[i][2]);
        ppCT[11][i] = RgbRamp(i);
        ppCT[12][i] = DxfColor(i);
    }
    FillHighContrast(ppCT[13]);
}

void SColorTable::Clear()
{
    for (SColor*& table : ppCT) {
        // Deleting a null pointer does nothing, so Clear may run twice or before Initialize. The
        // reset to null lets a later Initialize allocate again.
        delete[] table;
        table = nullptr;
    }
}

int SColorTable::ClosestColor(int t, const SColor& c)
{
    // The unsigned conversion turns negative numbers into very large ones, so one comparison
    // rejects both ends of the range.
    if (static_cast<unsigned>(t) > 13u)
        return -1;
    const SColor* table = ppCT[t];
    if (!table) {
        // A missing table is reported, while a bad table number returns -1 silently.
        ReportError("SColorTable::ClosestColor", "The colour tables are not built.");
        return -1;
    }
    // Channel differences reach 255 at most, so entry 0 always replaces this start value.
    int best = 256;   // more than any distance
    int result = 0;
    for (int i = 0; i < kEntryCount; ++i) {
        const int dr = std::abs(c.r - table[i].r);
        const int dg = std::abs(c.g - table[i].g);
        const int db = std::abs(c.b - table[i].b);
        // The distance is the largest of the three differences: (10, 20, 30) against (12, 15, 30)
        // gives 5.
        const int d = dr > dg ? (dr > db ? dr : db) : (dg > db ? dg : db);
        // The strict comparison keeps the earlier entry on a tie, and an exact match ends the
        // search because nothing can be nearer.
        if (d < best) {
            if (d == 0)
                return i;
            best = d;
            result = i;
        }
    }
    return result;
}

}  // namespace QOR
