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

std::string NumberText(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

}  // namespace

bool FieldAccepts(const SFieldRule& rule, double value)
{
    return std::isfinite(value) && AboveLow(rule, value) && BelowHigh(rule, value);
}

double FieldHeld(const SFieldRule& rule, double value)
{
    if (FieldAccepts(rule, value))
        return value;
    if (std::isfinite(value)) {
        if (!AboveLow(rule, value) && rule.loBound == EFieldBound::Closed)
            return rule.lo;
        if (!BelowHigh(rule, value) && rule.hiBound == EFieldBound::Closed)
            return rule.hi;
    }
    return rule.fallback;
}

double FieldHeldWithReason(const SFieldRule& rule, const char* key, double value, std::string* why)
{
    const double held = FieldHeld(rule, value);
    if (why && !(held == value)) {
        *why = std::string(key ? key : "") + ": " + NumberText(value) + " breaks its rule (" +
               (rule.rule ? rule.rule : "") + "); " + NumberText(held) + " is used";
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
        values[column - firstColumn] = value;
        ++column;
    }
    return true;
}

}  // namespace QOR
