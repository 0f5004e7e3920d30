#pragma once
// Photos, scene triangles and solid checks shared by the lithophane tests.
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Display/FltImg.h"
#include "Figure/NebFile.h"
#include "Foundation/ExternalTools.h"
#include "Foundation/TempFiles.h"
#include "Litho/LithoBuffers.h"
#include "Mesh/TriMesh.h"
#include "Scene/Axis.h"
#include "Scene/MeshCheck.h"
#include "SolidAudit.h"

namespace litho_test {

inline std::string UnmatchedEdges(const std::vector<float>& t, size_t show);

// A w x h photo whose pixel (x, y) (row 0 at the top) is f(x, y).
inline QOR::CFltImg Photo(int w, int h, const std::function<float(int, int)>& f)
{
    QOR::CFltImg img;
    img.Alloc(w, h);
    float* d = img.Data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d[size_t(y) * size_t(w) + size_t(x)] = f(x, y);
    return img;
}

// Every triangle of the document's figures as the scene makes them (nine floats each).
inline std::vector<float> SceneTriangles(QOR::CNebFile* doc, QOR::CAxis* root = nullptr)
{
    QOR::CAxis own;
    QOR::CAxis& r = root ? *root : own;
    r.SynNebFile(doc);
    QOR::CMesh<float> mesh;
    std::vector<float> tri;
    if (!r.GetMesh(&mesh))
        return tri;
    for (const auto& face : mesh.faces)
        for (int k = 0; k < 3; ++k) {
            const QOR::CPt3D<float>& v = mesh.Corner(face, k);
            tri.insert(tri.end(), {v.x, v.y, v.z});
        }
    return tri;
}

// The checks of a printable solid: every edge shared by exactly two triangles of opposite
// directions, a positive volume, and admesh's report of the STL the scene writes (where admesh is
// installed). Returns the volume.
inline double ExpectClosedSolid(QOR::CNebFile* doc, const char* what)
{
    SCOPED_TRACE(what);
    QOR::CAxis root;
    const std::vector<float> tri = SceneTriangles(doc, &root);
    EXPECT_FALSE(tri.empty());
    EXPECT_TRUE(scene_test::EdgesSharedTwice(tri)) << UnmatchedEdges(tri, 4);
    const double volume = scene_test::SignedVolume6(tri) / 6;
    EXPECT_GT(volume, 0);
    if (std::system(QOR::Test::kAdmeshProbe) == 0) {
        QOR::Test::TempFolder folder("litho");
        EXPECT_TRUE(root.SaveSTL(folder.WPath("solid.stl").c_str()));
        const QOR::Test::SAdmeshReport report = QOR::Test::CheckSTL(folder.Path("solid.stl"));
        EXPECT_TRUE(report.Closed()) << "facets " << report.facets << ", disconnected " << report.disconnectedFacets
                                     << ", degenerate " << report.degenerateFacets << ", backwards "
                                     << report.backwardsEdges << ", reversed " << report.facetsReversed
                                     << ", volume " << report.volume;
    }
    return volume;
}

// The same checks for every figure of the document on its own (parts that may touch).
inline void ExpectClosedParts(QOR::CNebFile* doc, const char* what)
{
    SCOPED_TRACE(what);
    QOR::CAxis root;
    root.SynNebFile(doc);
    const bool admesh = std::system(QOR::Test::kAdmeshProbe) == 0;
    QOR::Test::TempFolder folder("litho");
    for (int i = 0; i < root.GetChildCount(); ++i) {
        SCOPED_TRACE(doc->GetInfo(i).name);
        std::vector<float> tri;
        root.GetChild(i)->GetTri(&tri, nullptr);
        EXPECT_FALSE(tri.empty());
        EXPECT_TRUE(scene_test::EdgesSharedTwice(tri)) << UnmatchedEdges(tri, 4);
        EXPECT_GT(scene_test::SignedVolume6(tri), 0);
        if (admesh) {
            const std::string name = "part" + std::to_string(i) + ".stl";
            EXPECT_TRUE(root.GetChild(i)->SaveSTL(folder.WPath(name).c_str()));
            const QOR::Test::SAdmeshReport report = QOR::Test::CheckSTL(folder.Path(name));
            EXPECT_TRUE(report.Closed()) << "facets " << report.facets << ", disconnected " << report.disconnectedFacets
                                         << ", degenerate " << report.degenerateFacets << ", volume " << report.volume;
        }
    }
}

// The vertices (x, y, z) of buffers as triples.
struct SVtx { float x, y, z; };
inline std::vector<SVtx> Vertices(const QOR::SLithoBuffers& b)
{
    std::vector<SVtx> v;
    for (size_t i = 0; i + 2 < b.vertices.size(); i += 3)
        v.push_back({b.vertices[i], b.vertices[i + 1], b.vertices[i + 2]});
    return v;
}

// Every primitive is well formed: starts increase from 0 by whole vertices, one colour per vertex.
inline void ExpectWellFormed(const QOR::SLithoBuffers& b)
{
    ASSERT_EQ(b.starts.size(), b.codes.size());
    ASSERT_EQ(b.vertices.size() % 3, 0u);
    ASSERT_EQ(b.colours.size(), b.vertices.size() / 3);
    int previous = -1;
    for (float s : b.starts) {
        const int start = QOR::FloatToIndex(s);
        EXPECT_EQ(start % 3, 0);
        EXPECT_GT(start, previous);
        previous = start;
    }
    if (!b.starts.empty()) {
        EXPECT_EQ(QOR::FloatToIndex(b.starts[0]), 0);
    }
}

}  // namespace litho_test

namespace litho_test {

// The directed edges that have no single opposite partner, for a failure message.
inline std::string UnmatchedEdges(const std::vector<float>& t, size_t show)
{
    const solid_audit::SAudit a = solid_audit::Audit(t, show);
    return a.badEdges + std::to_string(a.unpaired) + " bad edges";
}

}  // namespace litho_test
