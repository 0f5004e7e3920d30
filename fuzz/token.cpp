// CToken: a text file read into lines and tokens, every token converted to every number type,
// and the first line read as a prompt's answer is, its numbers held to their rules.
// Spans of tokens are asked for a few tokens long (and the whole line once), so the work per
// token stays fixed and a slow input says something of the reader, not of this loop.
#include "FuzzInput.h"
#include "Foundation/FieldRule.h"
#include "Foundation/Token.h"

#include <cstdint>

constexpr int kSpan = 3;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QOR::CFuzzFolder folder;
    const std::wstring path = folder.Write("input.txt", data, size);
    for (bool merge : {true, false}) {
        QOR::CToken token(" \t,;", merge);
        if (!token.Open(path.c_str()))
            continue;
        static constexpr QOR::SFieldRule kRules[] = {QOR::FieldRange(-36000, 36000, 0, nullptr),
                                                     QOR::FieldAbove(0, 1, nullptr), QOR::FieldAtLeast(0, 0, nullptr)};
        double values[3];
        QOR::ReadRuledNumbers(token, 0, {kRules[0], kRules[1], kRules[2]}, values);
        QOR::ReadRuledNumbers(token, 1, {kRules[2]}, values);
        for (int row = 0; row < token.LineCount(); ++row) {
            const int n = token.TokenCount(row);
            for (int col = -1; col <= n; ++col) {
                bool ok = false;
                token.ToInt(row, col, &ok);
                token.ToFloat(row, col, &ok);
                token.ToDouble(row, col, &ok);
                token.GetTokensFromTo(row, col, col + kSpan);
                token.GetTokensFromTo(row, col, col - 1);
            }
            token.GetTokensFromTo(row, -1, n + 1);
            token.GetTokensAfter(row, n / 2);
            token.GetTokensBefore(row, n / 2);
        }
    }
    return 0;
}
