#include "Foundation/FieldRule.h"
#include "Foundation/Token.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace QOR;

TEST(FieldRule, HoldsEveryValueToItsRule)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const SFieldRule positive = FieldAbove(0, 5, "Base thickness must be > 0.");
    const SFieldRule nonNegative = FieldAtLeast(0, 5, "Base thickness must be >= 0.");
    const SFieldRule slant = FieldRange(0, 30, 0, "Slant must be in between 0 and 30.");
    const SFieldRule ratio = FieldBetween(0, EFieldBound::Open, 1, EFieldBound::Closed, 0.5, "Low poly must be in between (0, 1].");
    struct Case { const SFieldRule* rule; double value; bool accepted; double held; };
    const Case cases[] = {
        {&positive, 3, true, 3},     {&positive, 0, false, 5},     {&positive, -5, false, 5},
        {&positive, nan, false, 5},  {&positive, inf, false, 5},   {&positive, 1e300, true, 1e300},
        {&nonNegative, 0, true, 0},  {&nonNegative, -5, false, 0}, {&nonNegative, -inf, false, 5},
        {&slant, 30, true, 30},      {&slant, 31, false, 30},      {&slant, -1, false, 0},
        {&slant, nan, false, 0},     {&ratio, 1, true, 1},         {&ratio, 0, false, 0.5},
        {&ratio, 2, false, 1},       {&ratio, 1e-9, true, 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FieldAccepts(*c.rule, c.value), c.accepted);
        EXPECT_EQ(FieldHeld(*c.rule, c.value), c.held);
        EXPECT_TRUE(FieldAccepts(*c.rule, FieldHeld(*c.rule, c.value)));
    }
}

TEST(FieldRule, SaysWhichKeyChangedAndWhy)
{
    const SFieldRule rule = FieldAtLeast(0, 5, "Base thickness must be >= 0.");
    std::string why;
    EXPECT_EQ(FieldHeldWithReason(rule, "WO_BASE_T", 2, &why), 2);
    EXPECT_TRUE(why.empty());
    EXPECT_EQ(FieldHeldWithReason(rule, "WO_BASE_T", -5, &why), 0);
    EXPECT_EQ(why, "WO_BASE_T: -5 breaks its rule (Base thickness must be >= 0.); 0 is used");
}

TEST(FieldRule, PromptNumbersAreReadWholeAndHeldToTheirRules)
{
    const SFieldRule angle = FieldRange(-36000, 36000, 0, nullptr);
    const SFieldRule positive = FieldAbove(0, 1, nullptr);
    struct Case { const char* answer; bool read; double first, second; };
    const Case cases[] = {
        {"1 10 0.5", true, 10, 0.5},   {"1 -5 2", true, -5, 2},       {"1 nan 1", false, 0, 0},
        {"1 inf 1", false, 0, 0},      {"1 -inf 1", false, 0, 0},     {"1 1e308 1", false, 0, 0},
        {"1 10", false, 0, 0},         {"1 10 0", false, 0, 0},       {"1 10 x", false, 0, 0},
        {"1 2147483647 1", false, 0, 0},
        // a missing or unreadable number reads as 0, as the prompts have always read it
        {"1 x 1", true, 0, 1},         {"1 1e309 1", true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        CToken t;
        t.SetString(c.answer);
        double values[2] = {-1, -1};
        ASSERT_EQ(ReadRuledNumbers(t, 1, {angle, positive}, values), c.read);
        if (c.read) {
            EXPECT_EQ(values[0], c.first);
            EXPECT_EQ(values[1], c.second);
        }
    }
}
