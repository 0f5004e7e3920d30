#pragma once
// The rule of one numeric field of a panel or a prompt: the range its value must lie in, the
// default it takes when a settings file or a command text gives a value outside it, and the
// sentence that tells the user the rule. A panel keeps one table of these per record (settings
// key, member, label, unit and rule), read alike by the check of a typed value, the settings
// reader and the kernel's validation, so that a range is written once.
#include <initializer_list>
#include <string>

namespace QOR {

class CToken;

enum class EFieldBound {
    None,    // no bound on this side
    Closed,  // the bound itself is allowed (>= lo, <= hi)
    Open,    // the bound itself is not (> lo, < hi)
};

struct SFieldRule {
    double lo = 0;
    EFieldBound loBound = EFieldBound::None;
    double hi = 0;
    EFieldBound hiBound = EFieldBound::None;
    double fallback = 0;         // the default; must satisfy the rule
    const char* rule = nullptr;  // QOR_UI_TEXT: "Base thickness must be >= 0."
};

// Rules spelled as the panels say them.
constexpr SFieldRule FieldAbove(double lo, double fallback, const char* rule)
{
    return {lo, EFieldBound::Open, 0, EFieldBound::None, fallback, rule};
}
constexpr SFieldRule FieldAtLeast(double lo, double fallback, const char* rule)
{
    return {lo, EFieldBound::Closed, 0, EFieldBound::None, fallback, rule};
}
constexpr SFieldRule FieldRange(double lo, double hi, double fallback, const char* rule)
{
    return {lo, EFieldBound::Closed, hi, EFieldBound::Closed, fallback, rule};
}
constexpr SFieldRule FieldBetween(double lo, EFieldBound loBound, double hi, EFieldBound hiBound,
                                  double fallback, const char* rule)
{
    return {lo, loBound, hi, hiBound, fallback, rule};
}

// True when the value is finite and inside the rule's bounds.
bool FieldAccepts(const SFieldRule& rule, double value);

// The value the rule lets through: the value itself when accepted; the nearest closed bound for
// a finite value beyond it; the fallback otherwise (NaN, infinities, beyond an open bound).
double FieldHeld(const SFieldRule& rule, double value);

// The value held to the rule; when it had to change, *why (if given) receives the line a log
// shows, in English: "KEY: value breaks its rule (rule); held is used", the rule in the words of
// FieldRuleWords.
double FieldHeldWithReason(const SFieldRule& rule, const char* key, double value, std::string* why);

// A number as a log line writes it ("%.10g").
std::string FieldNumberText(double value);
// The rule in words for a log line: its sentence, or for a rule without one its bounds ("a number
// >= 0 and <= 30").
std::string FieldRuleWords(const SFieldRule& rule);

// The numbers of a prompt's answer (line 0 of the token) from firstColumn on, one by each rule in
// order, into values. As everywhere in the prompts, a number that is missing or cannot be read
// (CToken::ToDouble) reads as 0; then each must be accepted by its rule. False when any is not
// (the prompt then says "Wrong parameters" and nothing is sent or computed); values is then left
// in part written.
bool ReadRuledNumbers(const CToken& answer, int firstColumn, std::initializer_list<SFieldRule> rules, double* values);

}  // namespace QOR
