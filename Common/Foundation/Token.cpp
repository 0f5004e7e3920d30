/*
 * Text enters as file blocks, strings or stream lines, is cut at line ends and reaches the table
 * through AddLine, which splits it into tokens. m_lines holds the text and m_starts the start
 * offset of each token; the two have one entry per row and must change together. Token ends are
 * not stored: TokenEnd looks them up in the current delimiter table whenever a token is read.
 * Delimiters should therefore be set before lines are added, because held lines keep their old
 * starts but get their ends from the new table.
 */
#include "Foundation/Token.h"
#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace QOR {

namespace {

// Splits a byte stream into lines: LF, CR, CR LF and LF CR each end one line; a last line
// without line end still counts, a final line end adds no empty line. Feeds may cut the text
// anywhere, a CR LF pair included.
class LineSplitter {
public:
    // Hands each finished line to emit and keeps the unfinished rest for the next call. Feeding
    // "a\r" and then "\nb" emits "a", skips the LF and holds "b" until Finish. The string passed
    // to emit is cleared right afterwards, so emit must copy what it wants to keep.
    template <class Emit>
    void Feed(const char* p, size_t n, Emit&& emit)
    {
        size_t i = 0;
        // An empty feed leaves m_swallow set, so a pair is still recognised across it.
        if (m_swallow && n > 0) {
            if (p[0] == m_swallow)
                i = 1;
            m_swallow = 0;
        }
        while (i < n) {
            size_t j = i;
            while (j < n && p[j] != '\n' && p[j] != '\r')
                ++j;
            m_current.append(p + i, j - i);
            if (j == n)
                return;
            // Just the opposite character completes a pair; "\n\n" is two line ends and yields an
            // empty line between them.
            const char other = p[j] == '\n' ? '\r' : '\n';
            emit(m_current);
            m_current.clear();
            i = j + 1;
            if (i == n)
                m_swallow = other;
            else if (p[i] == other)
                ++i;
        }
    }

    // Must follow the last Feed, otherwise a last line without line end is lost.
    template <class Emit>
    void Finish(Emit&& emit)
    {
        if (!m_current.empty())
            emit(m_current);
        m_current.clear();
        m_swallow = 0;
    }

private:
    // Text of the line not yet ended, carried from one Feed to the next.
    std::string m_current;
    char m_swallow = 0;   // the other line-end character, skipped when it comes next
};

}  // namespace

CToken::CToken() : m_merge(true), m_delimit(" ,;\r\t\n")
{
    SetDelimTable();
}

CToken::CToken(const std::string& delimiters, bool merge) : m_merge(merge), m_delimit(delimiters)
{
    SetDelimTable();
}

// Has to run after each change of m_delimit, since IsDelim looks at the table alone. The cast
// keeps characters above 127 from becoming negative indices where char is signed.
void CToken::SetDelimTable()
{
    m_isDelim.fill(0);
    for (char c : m_delimit)
        m_isDelim[static_cast<unsigned char>(c)] = 1;
}

void CToken::Clear()
{
    m_lines.clear();
    m_starts.clear();
}

void CToken::SetDelimit(const std::string& delimiters)
{
    if (delimiters.empty())
        return;
    m_delimit = delimiters;
    SetDelimTable();
}

// Returns the start offsets of the tokens. For " a,,b" with space and comma as delimiters, merging
// gives 1, 4; without merging it gives 0, 1, 3, 4, that is an empty token, "a", another empty
// token and "b".
std::vector<int> CToken::Split(const std::string& line) const
{
    // Collected in a reused buffer, then copied once: one exact allocation per line.
    thread_local std::vector<int> starts;
    starts.clear();
    const size_t n = line.size();
    if (m_merge) {
        size_t i = 0;
        while (true) {
            while (i < n && IsDelim(line[i]))
                ++i;
            if (i >= n)
                break;
            starts.push_back(static_cast<int>(i));
            while (i < n && !IsDelim(line[i]))
                ++i;
            if (i >= n)
                break;
        }
    } else if (n > 0) {
        // A delimiter as the last character starts no final empty token.
        starts.push_back(0);
        for (size_t i = 1; i < n; ++i)
            if (IsDelim(line[i - 1]))
                starts.push_back(static_cast<int>(i));
    }
    return std::vector<int>(starts.begin(), starts.end());
}

// For an empty token start already stands on a delimiter, so the result equals start and the
// length is 0.
size_t CToken::TokenEnd(const std::string& line, size_t start) const
{
    size_t i = start;
    while (i < line.size() && !IsDelim(line[i]))
        ++i;
    return i;
}

bool CToken::Open(const wchar_t* path)
{
    std::ifstream in;
    if (!OpenFileStream(in, path, std::ios::binary)) {
        ReportError("CToken::Open", QOR_UI_TEXT("Failed to open: %s"), {PathText(path)});
        return false;
    }
    // Read in large blocks into a fresh table; the lines held stay until the whole file is in.
    CToken fresh(m_delimit, m_merge);
    // Carries a line, or a CR LF pair, across the block boundaries.
    LineSplitter splitter;
    auto add = [&fresh](const std::string& line) { fresh.AddLine(line); };
    // Blocks of up to 1 MiB; a small file needs no more than its own size.
    size_t blockSize = size_t(1) << 20;
    in.seekg(0, std::ios::end);
    // A stream that cannot seek reports -1 here and the block stays at 1 MiB. A file of 10000
    // bytes gets a block of 10001: the extra byte makes the first read run into the end of the
    // file.
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    if (length >= 0 && length < std::streamoff(blockSize))
        blockSize = std::max<size_t>(size_t(length) + 1, 4096);
    // A failed seek leaves failbit set, and the read loop would then not start.
    in.clear();
    std::vector<char> block(blockSize);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        // The last, short read sets failbit and eofbit but still delivers bytes, so the count
        // decides, not the stream state. For the same reason the check after the loop asks for
        // bad() rather than fail().
        const std::streamsize got = in.gcount();
        if (got > 0)
            splitter.Feed(block.data(), static_cast<size_t>(got), add);
    }
    if (in.bad()) {   // a read error, or a folder in place of a file
        ReportError("CToken::Open", QOR_UI_TEXT("Failed to open: %s"), {PathText(path)});
        return false;
    }
    splitter.Finish(add);
    // Reached after a complete read, so an earlier failure leaves the held lines alone. fresh was
    // built with the same delimiters and merge flag, so its starts fit this object.
    m_lines.swap(fresh.m_lines);
    m_starts.swap(fresh.m_starts);
    return true;
}

// Collects lines in a buffer of about 1 MiB to avoid one Write per line. A failed Write merely
// ends the loop; what the caller learns comes from Commit.
bool CToken::Save(const wchar_t* path) const
{
    CFileReplace file;
    if (!file.Begin(path, "CToken::Save"))
        return false;
    std::string buffer;
    constexpr size_t kFlushSize = 1 << 20;
    buffer.reserve(kFlushSize + 256);
    for (const std::string& line : m_lines) {
        if (buffer.size() + line.size() + 1 > kFlushSize && !buffer.empty()) {
            if (!file.Write(buffer.data(), buffer.size()))
                break;
            buffer.clear();
        }
        // The buffer is empty here: a line this long has made the test above flush whatever was in
        // it, so the order of lines is kept.
        if (line.size() + 1 > kFlushSize) {   // a long line goes out directly
            if (!file.Write(line.data(), line.size()) || !file.Write("\n", 1))
                break;
            continue;
        }
        buffer += line;
        buffer += '\n';
    }
    if (!buffer.empty())
        file.Write(buffer.data(), buffer.size());
    return file.Commit();
}

// An empty line returns true with line empty, so callers must test the result and not the text to
// detect the end.
bool CToken::GetLine(std::istream& in, std::string* line)
{
    line->clear();
    if (in.peek() == std::char_traits<char>::eof())
        return false;
    // Straight on the stream buffer: its get area makes this a pointer walk, not a call per byte.
    std::streambuf* sb = in.rdbuf();
    constexpr int eof = std::char_traits<char>::eof();
    while (true) {
        // Reading from the buffer bypasses the stream's own state, so eofbit has to be set by
        // hand. peek has shown at least one character, hence reaching the end here still means a
        // valid last line.
        const int c = sb->sbumpc();
        if (c == eof) {
            in.setstate(std::ios::eofbit);
            return true;
        }
        if (c == '\n' || c == '\r') {
            const int other = c == '\n' ? '\r' : '\n';
            // Looks at the next character without taking it, so the start of the following line
            // stays in the stream. If nothing follows, eofbit is set at once and the next call
            // returns false, adding no empty line.
            const int next = sb->sgetc();
            if (next == other)
                sb->sbumpc();
            else if (next == eof)
                in.setstate(std::ios::eofbit);
            return true;
        }
        line->push_back(static_cast<char>(c));
    }
}

void CToken::ParseFile(std::istream& in, const std::string& stop)
{
    Clear();
    std::string line;
    while (GetLine(in, &line)) {
        // The stop line itself is stored, and the stream is left just behind it, so the caller can
        // go on reading from there.
        const bool last = !stop.empty() && line.find(stop) != std::string::npos;
        AddLine(line);
        if (last)
            break;
    }
}

bool CToken::NextLine(std::istream& in)
{
    Clear();
    std::string line;
    if (!GetLine(in, &line))
        return false;
    AddLine(std::move(line));
    return true;
}

void CToken::SetString(const std::string& text)
{
    Clear();
    AddString(text);
}

void CToken::AddString(const std::string& text)
{
    // A new splitter for each call: text is not joined to the line before, so adding "ab" twice
    // gives two lines.
    LineSplitter splitter;
    auto add = [this](const std::string& line) { AddLine(line); };
    splitter.Feed(text.data(), text.size(), add);
    splitter.Finish(add);
}

void CToken::AddLine(const std::string& line)
{
    m_starts.push_back(Split(line));
    m_lines.push_back(line);
}

void CToken::AddLine(std::string&& line)
{
    // Split must come before the move, which may leave line empty.
    m_starts.push_back(Split(line));
    m_lines.push_back(std::move(line));
}

bool CToken::InsertLine(int row, const std::string& line)
{
    if (row < 0 || row > LineCount())
        return false;
    // row equal to the line count makes both positions end(), which appends.
    m_starts.insert(m_starts.begin() + row, Split(line));
    m_lines.insert(m_lines.begin() + row, line);
    return true;
}

bool CToken::ReplaceLine(int row, const std::string& line)
{
    if (!ValidRow(row))
        return false;
    m_starts[row] = Split(line);
    m_lines[row] = line;
    return true;
}

bool CToken::RemoveLine(int row)
{
    if (!ValidRow(row))
        return false;
    // Later rows move up by one, so a loop that removes several rows should run from the last to
    // the first.
    m_starts.erase(m_starts.begin() + row);
    m_lines.erase(m_lines.begin() + row);
    return true;
}

int CToken::TokenCount(int row) const
{
    // 0 stands both for an invalid row and for a row without tokens.
    return ValidRow(row) ? static_cast<int>(m_starts[row].size()) : 0;
}

std::string CToken::GetToken(int row, int col) const
{
    if (!ValidRow(row) || col < 0 || col >= static_cast<int>(m_starts[row].size()))
        return std::string();
    const std::string& line = m_lines[row];
    const size_t start = static_cast<size_t>(m_starts[row][col]);
    return line.substr(start, TokenEnd(line, start) - start);
}

std::string CToken::GetTokensFromTo(int row, int from, int to) const
{
    if (!ValidRow(row))
        return std::string();
    const std::vector<int>& starts = m_starts[row];
    // A row without tokens gives to = -1, which the from > to test turns into an empty result.
    to = std::min(to, static_cast<int>(starts.size()) - 1);
    from = std::max(from, 0);
    if (from > to)
        return std::string();
    const std::string& line = m_lines[row];
    const size_t begin = static_cast<size_t>(starts[from]);
    // Separators between the tokens are kept, those after the last one are not: tokens 0 to 1 of
    // "a, b;c" are "a, b".
    const size_t end = TokenEnd(line, static_cast<size_t>(starts[to]));
    return line.substr(begin, end - begin);
}

std::string CToken::GetTokens(int row) const
{
    return GetTokensFromTo(row, 0, INT_MAX);
}

std::string CToken::GetTokensAfter(int row, int col) const
{
    // col + 1 would overflow; GetTokensBefore guards col - 1 in the same way.
    if (col == INT_MAX)
        return std::string();
    return GetTokensFromTo(row, col + 1, INT_MAX);
}

std::string CToken::GetTokensBefore(int row, int col) const
{
    if (col == INT_MIN)
        return std::string();
    return GetTokensFromTo(row, 0, col - 1);
}

template <class Number>
Number CToken::Convert(int row, int col, bool* ok) const
{
    if (ok)
        *ok = true;
    bool good = false;
    Number value = 0;
    if (ValidRow(row) && col >= 0 && col < static_cast<int>(m_starts[row].size())) {
        const std::string& line = m_lines[row];
        const size_t start = static_cast<size_t>(m_starts[row][col]);
        const char* first = line.data() + start;
        const char* last = line.data() + TokenEnd(line, start);
        // from_chars is exact like strtol/strtod in the C locale but faster; it is taken only for
        // a token it reads whole into a normal value. Anything else (a sign '+', trailing text,
        // hexadecimal, zero, underflow, overflow) goes through the C conversion and its rules.
        Number fast{};
        const auto [end, error] = std::from_chars(first, last, fast);
        // Requires the whole token to be consumed: "12abc" stops early, goes to strtol and gives
        // 12, and "+5" gets there too because from_chars accepts no plus sign.
        bool taken = error == std::errc() && end == last;
        if constexpr (std::is_floating_point_v<Number>)
            taken = taken && (std::isnormal(fast) || std::isinf(fast) || std::isnan(fast));
        if (taken) {
            value = fast;
            good = true;
        } else if (first != last) {
            // The C functions need a terminating null, which a token inside a line lacks; without
            // the copy they could read on into the following text.
            const std::string token(first, last);
            char* stop = nullptr;
            // The C conversions set errno on a range error but do not reset it, so an old ERANGE
            // would spoil a good value.
            errno = 0;
            if constexpr (std::is_same_v<Number, int>) {
                // strtol is 64-bit here: check the int range as well.
                const long v = std::strtol(token.c_str(), &stop, 10);
                good = stop != token.c_str() && errno != ERANGE && v >= INT_MIN && v <= INT_MAX;
                value = good ? static_cast<int>(v) : 0;
            } else if constexpr (std::is_same_v<Number, float>) {
                value = std::strtof(token.c_str(), &stop);
                good = stop != token.c_str() && errno != ERANGE;
            } else {
                value = std::strtod(token.c_str(), &stop);
                good = stop != token.c_str() && errno != ERANGE;
            }
        }
    }
    if (!good) {
        if (ok)
            *ok = false;
        return 0;
    }
    return value;
}

int CToken::ToInt(int row, int col, bool* ok) const { return Convert<int>(row, col, ok); }
float CToken::ToFloat(int row, int col, bool* ok) const { return Convert<float>(row, col, ok); }
double CToken::ToDouble(int row, int col, bool* ok) const { return Convert<double>(row, col, ok); }

bool CToken::AddToken(int row, const std::string& text)
{
    if (!ValidRow(row))
        return false;
    const std::vector<int> textStarts = Split(text);
    if (textStarts.empty())
        return true;
    std::string& line = m_lines[row];
    std::vector<int>& starts = m_starts[row];
    // A row of nothing but delimiters counts as without tokens too, and loses them here.
    if (starts.empty()) {
        line = text;
        starts = textStarts;
        return true;
    }
    // Possible through the constructor, as SetDelimit ignores an empty string. "ab" plus "cd"
    // becomes the single token "abcd".
    if (m_delimit.empty()) {   // no separator exists: the line stays one token
        line += text;
        starts = Split(line);
        return true;
    }
    // The new starts are moved rather than the whole line split again; the 1 is the separator.
    // Adding "c d" to "a b" gives a shift of 4 and new starts 4 and 6. It must be computed before
    // line grows.
    const int shift = static_cast<int>(line.size()) + 1;
    line += m_delimit[0];
    line += text;
    for (int s : textStarts)
        starts.push_back(s + shift);
    return true;
}

bool CToken::AddToken(int row, int value)
{
    // The longest int, "-2147483648", takes 11 characters, so the conversion cannot run out of
    // room.
    char text[16];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return AddToken(row, std::string(text, result.ptr));
}

bool CToken::AddToken(int row, double value)
{
    // to_chars with a precision formats exactly as printf's "%.10g" in the C locale.
    char text[64];
    // Ten significant digits: 1.0 / 3 is stored as "0.3333333333", so reading it back need not
    // give the same double.
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 10);
    return AddToken(row, std::string(text, result.ptr));
}

void CToken::AddToken(const std::string& text)
{
    // The added row has no tokens, so the text becomes the whole line, without a leading
    // delimiter. The row stays even if text holds no token.
    if (m_lines.empty())
        AddLine(std::string());
    AddToken(LineCount() - 1, text);
}

void CToken::AddToken(int value)
{
    if (m_lines.empty())
        AddLine(std::string());
    AddToken(LineCount() - 1, value);
}

void CToken::AddToken(double value)
{
    if (m_lines.empty())
        AddLine(std::string());
    AddToken(LineCount() - 1, value);
}

int CToken::FindInLine(int row, const std::string& text, int from) const
{
    if (text.empty() || !ValidRow(row))
        return -1;
    const std::string& line = m_lines[row];
    const std::vector<int>& starts = m_starts[row];
    for (size_t col = static_cast<size_t>(std::max(from, 0)); col < starts.size(); ++col) {
        const size_t start = static_cast<size_t>(starts[col]);
        // The length is compared first, so "ab" does not match the token "abc". A negative from
        // counts as 0.
        if (TokenEnd(line, start) - start == text.size() && line.compare(start, text.size(), text) == 0)
            return static_cast<int>(col);
    }
    return -1;
}

int CToken::FindInColumn(int col, const std::string& text, int from) const
{
    if (col < 0 || text.empty())
        return -1;
    for (int row = std::max(from, 0); row < LineCount(); ++row) {
        const std::vector<int>& starts = m_starts[row];
        // A row too short for col is skipped and does not end the search.
        if (col >= static_cast<int>(starts.size()))
            continue;
        const std::string& line = m_lines[row];
        const size_t start = static_cast<size_t>(starts[col]);
        if (TokenEnd(line, start) - start == text.size() && line.compare(start, text.size(), text) == 0)
            return row;
    }
    return -1;
}

}  // namespace QOR
