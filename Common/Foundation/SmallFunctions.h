#pragma once
// Small shared functions: YUV to RGB, Gaussian weights, polynomial roots, label-table merging,
// the sparse-description check, file streams on wide paths, find-and-replace and the machine's
// memory.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace QOR {

// BT.601 video-range YUV to RGB in integer arithmetic, each channel clamped to 0..255.
void YUV_RGB(unsigned char y, unsigned char u, unsigned char v, unsigned char* r, unsigned char* g,
             unsigned char* b);

// exp(-x^2 / (2v)) without normalising factor; v is the variance, not the standard deviation.
double Gauss(double x, double v);
// d/dx of Gauss: -x / v * Gauss(x, v).
double GaussDx(double x, double v);

// Real roots of x^2 + b x + c = 0. Returns 0 (vector emptied) or 2: the root of larger magnitude
// first, a double root twice. b = c = 0 gives 0 twice.
int RootsQuadraticEqu(double b, double c, std::vector<double>* roots);

// Real roots of x^3 + a x^2 + b x + c = 0, each distinct root once. Returns 3 for three distinct
// roots; 2 when one root is double (the simple root first, then the double one); 1 when there is
// one real root (or a triple root).
int RootsCubicEqu(double a, double b, double c, std::vector<double>* roots);

// Merges the classes of labels i and j of a label-equivalence table (entry k points to a label of
// k's class, a root points to itself); the smaller root survives. A label outside the table or a
// chain that leaves the table or does not end in a root is reported and changes nothing.
void UpdateTable(std::vector<int>& table, int i, int j);

// Checks a sparse row description: pnIdx holds nRow counts, then one column index per stored
// element. Reports the first inconsistency found and returns false.
bool CheckIndexAndDim(int nMatASize, const int* pnIdx, int nIdxSize, int nRow, int nCol, int nVecBSize,
                      int nVecXSize);

// The file-system name of a wide path: its UTF-8 bytes, whatever the C locale. False for a null
// path or one holding a value that is no Unicode character (a lone surrogate).
bool WidePathToNarrow(const wchar_t* path, std::string* name);

// A file-system path from a wide name: its UTF-8 bytes as the native name, never the C-locale
// conversion of std::filesystem (which throws on any non-ASCII character). Null gives an empty path.
std::filesystem::path PathFromWide(const wchar_t* path);
std::filesystem::path PathFromWide(const std::wstring& path);
// The wide name of a path whose native name is UTF-8 (the reverse of PathFromWide).
std::wstring WideFromPath(const std::filesystem::path& path);

// Opens the stream on a wide path with mode plus in (out); the path is converted to UTF-8.
// False, stream untouched, when the path cannot be converted; false with failbit set when the
// file cannot be opened. Prints nothing.
bool OpenFileStream(std::ifstream& stream, const wchar_t* path, unsigned int mode = std::ios::in);
bool OpenFileStream(std::ofstream& stream, const wchar_t* path, unsigned int mode = std::ios::out);

// Writes the wide text as UTF-8 (no line end); a text that cannot be converted writes nothing.
std::ostream& OutWchar(std::ostream& stream, const wchar_t* text);

// Replaces every occurrence of find in text by replace, left to right, never searching the
// inserted text again. Returns the number of replacements; an empty find replaces nothing.
int FindReplace(std::string* text, const std::string& find, const std::string& replace);

// The machine's physical memory in bytes; UINT64_MAX when the system does not tell.
uint64_t PhysicalMemoryBytes();

// Asks the C library to keep the memory of freed buffers of up to 32 MB (a picture's planes)
// for the next allocation, up to 64 MB of it, instead of handing it back to the system at once:
// a command run picture after picture then reuses its pages rather than having every new page
// of every buffer cleared by the system again. Called once at start-up; nothing elsewhere.
void KeepFreedMemoryForReuse();

}  // namespace QOR
