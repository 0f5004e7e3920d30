#pragma once
// The suite's one text reader and writer: a table of lines, each split into tokens.
#include <array>
#include <istream>
#include <string>
#include <vector>

namespace QOR {

// A text as a list of narrow lines (no line ends), each split into tokens at delimiter
// characters. With the merge flag (default) a run of delimiters separates two tokens and
// delimiters at either end of a line are ignored; without it every delimiter ends a token, so
// empty tokens count. Rows and columns count from 0; out-of-range access gives empty results.
// Lines end with LF, CR, CR LF or LF CR when read; LF when written.
class CToken {
public:
    CToken();
    // An empty delimiter string is accepted here: a non-empty line is then one token.
    CToken(const std::string& delimiters, bool merge);

    void Clear();
    // Replaces the delimiters (an empty string is ignored); lines held are not re-split.
    void SetDelimit(const std::string& delimiters);

    // Replaces the lines by those of the file. On failure prints
    // "[CToken::Open] Failed to open: <path>" and keeps the lines held.
    bool Open(const wchar_t* path);
    // Writes every line and a line end to a temporary file beside the target, then renames it
    // over the target, so a failed save never leaves a truncated file. On any failure prints
    // "[CToken::Save] Failed to save: <path>" and returns false.
    bool Save(const wchar_t* path) const;

    // Reads one line without its line end; false (line empty) at the end of the stream.
    static bool GetLine(std::istream& in, std::string* line);
    // Replaces the lines by the lines of the stream, up to and including the first line that
    // contains stop (to the end for an empty stop).
    void ParseFile(std::istream& in, const std::string& stop);
    // Replaces the lines by the next line of the stream; false (table empty) at its end.
    bool NextLine(std::istream& in);

    void SetString(const std::string& text);
    // Appends the lines of a multi-line text; a final line end adds no empty line.
    void AddString(const std::string& text);
    // Appends one line as given (line-end characters included if the caller passes any).
    void AddLine(const std::string& line);
    void AddLine(std::string&& line);
    // row may equal the line count (append).
    bool InsertLine(int row, const std::string& line);
    bool ReplaceLine(int row, const std::string& line);
    bool RemoveLine(int row);
    int LineCount() const { return static_cast<int>(m_lines.size()); }
    int TokenCount(int row) const;

    std::string GetToken(int row, int col) const;
    // The line from the start of token from to the end of token to, separators as they stand;
    // to is clamped to the last token and from to 0.
    std::string GetTokensFromTo(int row, int from, int to) const;
    std::string GetTokens(int row) const;
    std::string GetTokensAfter(int row, int col) const;
    std::string GetTokensBefore(int row, int col) const;

    // Standard-library conversions: leading blanks and a sign accepted, the rest of the token
    // after the number ignored. *ok (when given) is false for a missing token, no digits or a
    // value out of range for the type (underflow included); the result is then 0.
    int ToInt(int row, int col, bool* ok = nullptr) const;
    float ToFloat(int row, int col, bool* ok = nullptr) const;
    double ToDouble(int row, int col, bool* ok = nullptr) const;

    // Appends text (which may hold several tokens) to an existing row after the first delimiter
    // character; on a row without tokens the text replaces the line. A text without tokens
    // changes nothing.
    bool AddToken(int row, const std::string& text);
    bool AddToken(int row, int value);      // "%d"
    bool AddToken(int row, double value);   // "%.10g"
    // The same on the last row; an empty table gets an empty line first.
    void AddToken(const std::string& text);
    void AddToken(int value);
    void AddToken(double value);

    // First column at or after from whose token equals text; -1 when none or text is empty.
    int FindInLine(int row, const std::string& text, int from = 0) const;
    // First row at or after from whose token in column col equals text; -1 when none.
    int FindInColumn(int col, const std::string& text, int from = 0) const;

private:
    bool IsDelim(char c) const { return m_isDelim[static_cast<unsigned char>(c)] != 0; }
    void SetDelimTable();
    std::vector<int> Split(const std::string& line) const;
    bool ValidRow(int row) const { return row >= 0 && row < LineCount(); }
    // End offset of the token starting at start (first delimiter at or after it, or line end).
    size_t TokenEnd(const std::string& line, size_t start) const;
    template <class Number>
    Number Convert(int row, int col, bool* ok) const;

    bool m_merge;
    std::string m_delimit;
    std::vector<std::string> m_lines;
    std::vector<std::vector<int>> m_starts;
    std::array<unsigned char, 256> m_isDelim;   // lookup table of m_delimit
};

}  // namespace QOR
