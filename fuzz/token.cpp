// CToken: a text file read into lines and tokens, every token converted to every number type.
// Spans of tokens are asked for a few tokens long (and the whole line once), so the work per
// token stays fixed and a slow input says something of the reader, not of this loop.
#include "FuzzInput.h"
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
