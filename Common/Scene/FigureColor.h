#pragma once
// Colouring of the figure objects' marks: a value's index into a colour table, and the colour a
// drawing pass gives an item. A pass uses one colour-table number: 0..13 colours each item by
// its index into that table, -1 gives every item the pass's solid colour, other numbers set no
// colour (the item takes the current one).
#include "Foundation/Records.h"

namespace QOR {

// The integer part of (v - lo) * 255 / (hi - lo) + 0.5, held to 0..255; 0 when hi is not above
// lo or the value is not a number.
unsigned char ColorIndex(float v, float lo, float hi);

// Entry index of built-in table t; false (out unchanged) when t is not 0..13 or the tables have
// not been built.
bool TableColor(int table, int index, SColor* out);

// The alpha byte of an opacity: the integer part of alpha * 255, alpha held to 0..1.
unsigned char AlphaByte(float alpha);

// With table -1: the solid colour rgb with alpha, once before the items (glColor4f).
void SetPassColor(int table, const float* rgb, float alpha);
// With table 0..13: the table's entry index with the alpha byte of alpha (glColor4ub).
void SetItemColor(int table, int index, float alpha);

}  // namespace QOR
