/*
 * Tests a number against a rule's bounds, replaces one that breaks them and words the change for a
 * log. The replacement and the reader of prompt answers both decide through FieldAccepts, so one
 * test settles what is valid.
 */
#include "Foundation/FieldRule.h"

#include <cmath>
#include <cstdio>

#include "Foundation/Token.h"

namespace QOR {

namespace {

bool AboveLow(const SFieldRule& r, double v)
{
    switch (r.loBound) {
    case EFieldBound::None: return true;
    case EFieldBound::Closed: return v >= r.lo;
    case EFieldBound::Open: return v > r.lo;
    }
    return false;
}

bool BelowHigh(const SFieldRule& r, double v)
{
    switch (r.hiBound) {
    case EFieldBound::None: return true;
    case EFieldBound::Closed: return v <= r.hi;
    case EFieldBound::Open: return v < r.hi;
    }
    return false;
}

}  // namespace

std::string FieldNumberText(double value)
{
    // The longest results, such as -1.234567891e-308, take 17 characters, so the text is never
    // cut.
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

std::string FieldRuleWords(const SFieldRule& rule)
{
    if (rule.rule)
        return rule.rule;
    std::string words = "a number";
    if (rule.loBound != EFieldBound::None)
        words += (rule.loBound == EFieldBound::Closed ? " >= " : " > ") + FieldNumberText(rule.lo);
    if (rule.hiBound != EFieldBound::None)
        words += (rule.loBound != EFieldBound::None ? " and" : "") +
                 std::string(rule.hiBound == EFieldBound::Closed ? " <= " : " < ") + FieldNumberText(rule.hi);
    return words;
}

bool FieldAccepts(const SFieldRule& rule, double value)
{
    // Finiteness needs its own test: a side without a bound passes everything, infinities and NaN
    // included.
    return std::isfinite(value) && AboveLow(rule, value) && BelowHigh(rule, value);
}

double FieldHeld(const SFieldRule& rule, double value)
{
    if (FieldAccepts(rule, value))
        return value;
    // NaN fails every comparison, so without this test a closed low bound would turn it into lo.
    if (std::isfinite(value)) {
        if (!AboveLow(rule, value) && rule.loBound == EFieldBound::Closed)
            return rule.lo;
        // With 0 to 30 closed, 42 gives 30; with an open high bound it falls through to the
        // fallback.
        if (!BelowHigh(rule, value) && rule.hiBound == EFieldBound::Closed)
            return rule.hi;
    }
    return rule.fallback;
}

double FieldHeldWithReason(const SFieldRule& rule, const char* key, double value, std::string* why)
{
    const double held = FieldHeld(rule, value);
    // NaN equals nothing, so it is reported too; an accepted value leaves *why untouched.
    if (why && !(held == value)) {
        *why = std::string(key ? key : "") + ": " + FieldNumberText(value) + " breaks its rule (" +
               FieldRuleWords(rule) + "); " + FieldNumberText(held) + " is used";
    }
    return held;
}

bool ReadRuledNumbers(const CToken& answer, int firstColumn, std::initializer_list<SFieldRule> rules, double* values)
{
    int column = firstColumn;
    for (const SFieldRule& rule : rules) {
        const double value = answer.ToDouble(0, column);
        if (!FieldAccepts(rule, value))
            return false;
        // values needs room for one double per rule: with firstColumn 2, the third rule reads
        // column 4 and fills values[2].
        values[column - firstColumn] = value;
        ++column;
    }
    return true;
}

}  // namespace QOR
