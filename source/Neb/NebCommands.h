#pragma once
// The computations behind the NEB window's File menu commands, free of the toolkit so tests and
// benchmarks call them without a window.
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Foundation/Records.h"

namespace QOR {
class CToken;
}

// The four buffers of one BasicShape figure: vertex floats stored (x, z, y), start offsets
// (IndexToFloat), primitive codes and one colour per vertex.
struct SNebShapeBuffers {
    std::vector<float> x;
    std::vector<float> y;
    std::vector<float> z;
    std::vector<QOR::SColor> colors;
};

// The X floats and primitive code of Create > Cube, Cylinder, Sphere or Torus (ids FileCreateCube to
// FileCreateTorus) from the typed answer (line 0; missing or unparsable numbers read as 0); false for any
// other id.
bool BuildSolidPrimitive(int id, const QOR::CToken& answer, std::vector<float>* x, float* code);

// A w x h RGB picture (rows top down) wrapped around a cylinder of the given height and radius:
// h - 1 quad strips of 2 (w + 1) vertex-coloured vertices, the top row at the top. False, the
// buffers empty, for a picture of fewer than two rows or one too large for a figure.
bool BuildImageCylinder(const unsigned char* rgb, int w, int h, float height, float radius,
                        SNebShapeBuffers* out);
// The picture's centred disc laid on a sphere like an azimuthal map, its centre at the top pole:
// a top fan, quad strips between the rings and a bottom fan. False, the buffers empty, for a
// picture under 5 pixels on its smaller side.
bool BuildImageSphere(const unsigned char* rgb, int w, int h, float radius, SNebShapeBuffers* out);

// Running mean and sample standard deviation over every number of the table in reading order
// (a token that is no number counts as 0): means[N - 1] is the mean of the first N values,
// deviations[N - 2] their deviation. A stable running update, so large offsets keep their digits.
void ProgressiveStatistics(const QOR::CToken& table, std::vector<float>* means, std::vector<float>* deviations);

// The name itself the first time, then name_2, name_3, ...: one import never writes two of its
// results to one file.
std::string UniqueOutputName(const std::string& name, std::set<std::string>* used);

// The number of picture k of a multi-view sequence of n pictures, with as many digits as the
// smallest power of ten that is at least 10 and greater than n has zeros.
std::string MultiviewNumber(int k, int n);

// ---- the Batch menu ----

// The batch loop over a list that reading may shorten: for i = 0, 1, ... while i < count():
// progress(i) false ends it; read(i) reads entry i (an unreadable entry is dropped and the one
// taking its place read) and gives the index read, so a result other than i (the list ran out
// or fell back to an entry already done) ends it; otherwise process(i). Returns the number of
// entries processed.
int RunBatchEntries(const std::function<int()>& count, const std::function<bool(int)>& progress,
                    const std::function<int(int)>& read, const std::function<void(int)>& process);

// Where a batch run writes the result of an entry: the entry's own path, or its file name in
// folder when one is given, with the extension ext (empty: the entry's own). A path that the
// run has written already (kept in used) gets "_2", "_3", ... after the name, so one run never
// writes two results over each other; *renamed tells whether that happened.
std::filesystem::path BatchOutputPath(const std::filesystem::path& entry, const std::filesystem::path& folder,
                                      const std::string& ext, std::set<std::filesystem::path>* used,
                                      bool* renamed);

// The mesh result's extension of an entry: "obj" for obj, the entry's own for stl (any case),
// "stl" for every other (compared without regard to case).
std::string MeshResultExtension(const std::string& entryExt);
// The scene result's extension: "obj", "stl" as the entry's (its own spelling kept), "nbs" for any other.
std::string SceneResultExtension(const std::string& entryExt);

// The wildcard of choice k of Load folder's format list (0 "*"); empty out of range.
std::string LoadFolderWildcard(int k);
// True when the extension (any case) is one a batch can read.
bool IsBatchExtension(const std::string& ext);
// Every file under folder whose name matches the wildcard (* and ?, without regard to case) and
// whose extension a batch can read: all subfolders, hidden ones included, in listing order.
// Links to folders are not followed, so a link loop ends.
std::vector<std::filesystem::path> ListBatchFolder(const std::filesystem::path& folder, const std::string& wildcard);

// The log lines of List names after the count: a folder line whenever the folder changes along
// the list, then each entry's file name with extension.
std::vector<std::filesystem::path> BatchNameLines(const std::vector<std::filesystem::path>& entries);

// One row of Batch > Mesh > Statistics: name, then "\t%g" extents X, Y, Z and their product,
// "\t%d" vertices and triangles. The name is copied as it stands.
std::string MeshStatisticsRow(const std::string& name, float x, float y, float z, int vertices, int triangles);
// The triangle count Simplify asks for: SimplifyTarget of Neb/NebMesh.h, shared with Mesh > Simplify.

// One batch object operation read from its answer (line 0): scale factors (a zero factor is 1),
// rotation angles in radians or offsets.
struct SBatchObjectOp {
    enum EKind { Rescale, Rotate, Translate } kind = Rescale;
    double value[3] = {1, 1, 1};
};
// False for an id outside BatchObjectRescale .. BatchObjectTranslate.
bool ReadBatchObjectOp(int id, const QOR::CToken& answer, SBatchObjectOp* op);

// The answer of Rename: prefix, start index (values below 1 are 0), digits and postfix.
struct SBatchRename {
    std::string prefix;
    int start = 0;
    int digits = 0;
    std::string postfix;
};
// False for fewer than 1 or more than 4 tokens and for a prefix or postfix holding a path
// separator or naming a parent folder.
bool ReadBatchRename(const QOR::CToken& answer, SBatchRename* rename);
// The index text of number n: zero-padded to digits places while n fits them and digits lies in
// 1 .. 9, otherwise the plain number.
std::string RenameIndexText(int n, int digits);
// True for a plain file name in the entry's own folder: not empty, no path separator, not "."
// or "..".
bool IsPlainBatchFileName(const std::string& name);

// The 0-based positions Delete removes from a list of count entries, highest first: the 1-based
// first (values below 1 count as 1), first + gap, ... (gap below 1 counts as 1).
std::vector<int> BatchDeletePositions(int count, int first, int gap);
// The current index after entry removed left a list that now holds count entries.
int BatchIndexAfterRemoval(int current, int removed, int count);
