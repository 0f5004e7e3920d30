// STL files, ASCII or binary as the reader decides, and both forms forced; the soup is then
// welded into a mesh, and the file is read straight into a mesh as opening a model does.
#include "FuzzInput.h"
#include "Mesh/StlFile.h"
#include "Mesh/TriMesh.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QOR::CFuzzFolder folder;
    const std::wstring path = folder.Write("input.stl", data, size);
    std::vector<float> soup;
    if (QOR::ReadSTL(path.c_str(), &soup) && !soup.empty()) {
        QOR::CMesh<float> mesh;
        mesh.SetMesh(soup.data(), int(soup.size()), nullptr);
    }
    QOR::CMesh<float> direct;
    direct.ReadSTL(path.c_str());
    std::vector<float> ascii, binary;
    QOR::ReadASCIISTL(path.c_str(), &ascii);
    QOR::ReadBinarySTL(path.c_str(), &binary);
    return 0;
}
