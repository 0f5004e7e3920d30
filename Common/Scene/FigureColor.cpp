/*
 * Converts values and opacities to bytes and looks up table colours, which the pass and item
 * setters hand to GL as the current colour; a failed lookup leaves that colour unchanged.
 */
#include "Scene/FigureColor.h"

#include <cmath>

#include <GL/gl.h>

#include "Foundation/ColorTable.h"

namespace QOR {

unsigned char ColorIndex(float v, float lo, float hi)
{
    // The negated test also catches NaN limits, and the one on k below catches a NaN value before
    // the cast.
    if (!(hi > lo))
        return 0;
    const double k = double(v - lo) * 255.0 / double(hi - lo) + 0.5;
    if (!(k > 0))
        return 0;
    if (k >= 255)
        return 255;
    return static_cast<unsigned char>(k);
}

bool TableColor(int table, int index, SColor* out)
{
    if (table < 0 || table >= SColorTable::kTableCount || index < 0 || index >= SColorTable::kEntryCount)
        return false;
    const SColor* entries = SColorTable::ppCT[table];
    if (!entries)
        return false;
    *out = entries[index];
    return true;
}

unsigned char AlphaByte(float alpha)
{
    if (!(alpha > 0))
        return 0;
    if (alpha >= 1)
        return 255;
    // Truncates, so 0.5 gives 127.
    return static_cast<unsigned char>(alpha * 255.0f);
}

void SetPassColor(int table, const float* rgb, float alpha)
{
    if (table == -1)
        glColor4f(rgb[0], rgb[1], rgb[2], alpha);
}

void SetItemColor(int table, int index, float alpha)
{
    SColor c;
    if (TableColor(table, index, &c))
        glColor4ub(c.r, c.g, c.b, AlphaByte(alpha));
}

}  // namespace QOR
