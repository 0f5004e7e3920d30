#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "CutFixtures.h"
#include "CutShapes.h"
#include "Fabricate/GridCut.h"
#include "Fabricate/MeshSeparate.h"
#include "SolidAudit.h"

using namespace QOR;
using namespace CutFixtures;

TEST(GridCut, CellsOfABox)
{
    const CMesh<float> box = MeshOf(MeshFixtures::Box(0, 0, 0, 4, 4, 4));
    std::vector<CMesh<float>> pieces;
    std::vector<CPt3D<int>> idx;
    EXPECT_EQ(GridCut(box, 1, 1, 1, false, true, {}, &pieces, &idx, nullptr), 0);
    EXPECT_TRUE(pieces.empty() && idx.empty());

    // A list of the wrong length is ignored: regular cells.
    for (const std::vector<float>& offsets : {std::vector<float>{}, std::vector<float>{0.25f}}) {
        ASSERT_EQ(GridCut(box, 2, 2, 2, false, true, offsets, &pieces, &idx, nullptr), 8);
        std::set<std::tuple<int, int, int>> cells;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_TRUE(Closed(pieces[i]));
            EXPECT_NEAR(pieces[i].Volume(), 8.0, 1e-4);
            EXPECT_FLOAT_EQ(pieces[i].box.x0, 2.0f * float(idx[i].x));
            EXPECT_FLOAT_EQ(pieces[i].box.y0, 2.0f * float(idx[i].y));
            EXPECT_FLOAT_EQ(pieces[i].box.z0, 2.0f * float(idx[i].z));
            cells.insert({idx[i].x, idx[i].y, idx[i].z});
        }
        EXPECT_EQ(cells.size(), 8u);
    }
    // Offsets of the right length shift the inner planes by cell fractions.
    ASSERT_EQ(GridCut(box, 2, 1, 1, false, true, {0.5f}, &pieces, &idx, nullptr), 2);
    EXPECT_NEAR(pieces[0].Volume() + pieces[1].Volume(), 64.0, 1e-3);
    for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(pieces[i].Volume(), idx[i].x == 0 ? 48.0 : 16.0, 1e-3);
}

TEST(GridCut, StaggeredLayersAndUnreachedCells)
{
    const CMesh<float> box = MeshOf(MeshFixtures::Box(0, 0, 0, 4, 4, 4));
    std::vector<CMesh<float>> pieces;
    std::vector<CPt3D<int>> idx;
    ASSERT_EQ(GridCut(box, 1, 2, 2, true, true, {}, &pieces, &idx, nullptr), 5);
    int layer0 = 0, layer1 = 0;
    for (const auto& i : idx) (i.z == 0 ? layer0 : layer1)++;
    EXPECT_EQ(layer0, 2);
    EXPECT_EQ(layer1, 3);
    EXPECT_NEAR(VolumeSum(pieces), 64.0, 1e-3);

    // Two balls in opposite corners: only their two cells give pieces, each with its own index.
    const CMesh<float> two = MeshOf(Joined(MeshFixtures::Sphere(10, 6, 1), Shifted(MeshFixtures::Sphere(10, 6, 1), 4, 4, 0)));
    ASSERT_EQ(GridCut(two, 2, 2, 1, false, true, {}, &pieces, &idx, nullptr), 2);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(idx[i].x, idx[i].y);
        EXPECT_EQ(idx[i].x, pieces[i].box.x0 > 1 ? 1 : 0);
        EXPECT_TRUE(Closed(pieces[i]));
    }
}

TEST(GridCut, RadialSectors)
{
    const CMesh<float> ball = MeshOf(MeshFixtures::Sphere(24, 12, 2));
    std::vector<CMesh<float>> pieces;
    ASSERT_EQ(RadialCut(ball, 2, 2, 0.3, CPt3D<float>(0, 0, 0), true, &pieces, nullptr), 4);
    for (const auto& p : pieces) EXPECT_TRUE(Closed(p));
    EXPECT_NEAR(VolumeSum(pieces), ball.Volume(), 1e-3);
    // Planes through the poles and a row of vertices leave slivers at the cut; they are capped too.
    ASSERT_EQ(RadialCut(ball, 0, 3, 0, CPt3D<float>(0, 0, 0), true, &pieces, nullptr), 6);
    for (const auto& p : pieces) EXPECT_TRUE(Closed(p));
    EXPECT_NEAR(VolumeSum(pieces), ball.Volume(), 1e-3);
    EXPECT_EQ(RadialCut(ball, 2, 0, 0, CPt3D<float>(0, 0, 0), true, &pieces, nullptr), 0);
    // All planes pass beside the ball: nothing is divided.
    EXPECT_EQ(RadialCut(ball, 2, 2, 0, CPt3D<float>(9, 9, 0), true, &pieces, nullptr), 0);
    EXPECT_TRUE(pieces.empty());
}

TEST(GridCut, RadialPlanesAlongMeridiansGiveEverySector)
{
    // The planes of these fans run along meridians of the ball: every one divides its half, so
    // each sector is a piece of its own, closed, plain or with plugs.
    const std::vector<float> small = Shifted(MeshFixtures::Sphere(16, 8, 6), 6, 6, 6);
    for (bool plugs : {false, true})
        for (int n : {4, 8, 16, 24}) {
            SCOPED_TRACE(testing::Message() << n << " planes, plugs " << plugs);
            CMesh<float> ball = MeshOf(small);
            if (plugs)
                ball.SetConnector(CONNECTOR_TERRACE_PLUG, SHAPE_SQUARE, ball.BoundingCube().MaxDim() * 0.1f, 1.5, 0,
                                  0.2f, 1);
            std::vector<CMesh<float>> pieces;
            std::vector<float> dowels;
            ASSERT_EQ(RadialCut(ball, 2, n, 0, CPt3D<float>(6, 6, 0), true, &pieces, &dowels), 2 * n);
            for (const auto& p : pieces) EXPECT_TRUE(ExactlyClosed(p));
        }
}

TEST(GridCut, FailedCutFailsTheGridAndTheFan)
{
    // A prism whose section crosses itself beside a solid: the plane divides the mesh, but no cap
    // closes the cut. Keeping the mesh whole would hand out two cells or sectors as one piece, so
    // the cut fails with the cap's message.
    const std::vector<float> soup =
        Joined(Shifted(CutShapes::SelfCrossingPrism(), 0, -1.5f, 0), Shifted(MeshFixtures::Tetrahedron(), 4, 0, 1));
    const CMesh<float> odd = MeshOf(soup);
    std::vector<CMesh<float>> pieces(1);
    std::vector<CPt3D<int>> cells(1);
    std::vector<float> dowels = {1, 2, 3};
    testing::internal::CaptureStderr();
    EXPECT_EQ(GridCut(odd, 1, 2, 1, false, true, {}, &pieces, &cells, &dowels), -1);
    EXPECT_TRUE(pieces.empty() && cells.empty());
    pieces.resize(1);
    EXPECT_EQ(RadialCut(odd, 2, 1, M_PI / 2, CPt3D<float>(0, 0, 0), true, &pieces, &dowels), -1);
    EXPECT_TRUE(pieces.empty());
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 2) << told;
    EXPECT_EQ(told.rfind("[CMesh::CloseCutPlane] ", 0), 0u) << told;
    EXPECT_EQ(dowels, std::vector<float>({1, 2, 3}));
    // Double meshes alike.
    const CMesh<double> oddDouble = MeshOf<double>(soup);
    std::vector<CMesh<double>> doublePieces;
    testing::internal::CaptureStderr();
    EXPECT_EQ(GridCut(oddDouble, 1, 2, 1, false, true, {}, &doublePieces, &cells, nullptr), -1);
    EXPECT_EQ(RadialCut(oddDouble, 2, 1, M_PI / 2, CPt3D<double>(0, 0, 0), true, &doublePieces, nullptr), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(doublePieces.empty());
}

// The pieces of grid and radial cuts pass the exact audit of a printable solid (corners are the
// same when their floats are, as a slicer joins them): every side used once each way, outward, no
// face of no area, none pressed on another, and one body per piece of a ball.
namespace {

// The mesh of the soup, with terrace plugs a tenth of its size where asked.
CMesh<float> GridCutMesh(const std::vector<float>& soup, bool plugs)
{
    CMesh<float> mesh = MeshOf(soup);
    if (plugs)
        mesh.SetConnector(CONNECTOR_TERRACE_PLUG, SHAPE_SQUARE, mesh.BoundingCube().MaxDim() * 0.1f, 1.5, 0, 0.2f, 1);
    return mesh;
}

// Every piece passes the exact audit (closed, clean, outward; one body each where asked); the
// pieces' volumes summed.
double GridCutAuditedPieces(const std::vector<CMesh<float>>& pieces, bool oneBody)
{
    double volume = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::vector<float> soup;
        pieces[i].GetCoord(&soup, nullptr);
        const solid_audit::SAudit a = solid_audit::Audit(soup);
        EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward()) << "piece " << i << ": " << a.Describe();
        if (oneBody) {
            EXPECT_EQ(a.Bodies(), 1) << "piece " << i << ": " << a.Describe();
        }
        volume += a.volume;
    }
    return volume;
}

}  // namespace

TEST(GridCut, PiecesPassTheExactAudit)
{
    const std::vector<float> ball = Shifted(MeshFixtures::Sphere(24, 12, 60), 60, 60, 60);
    const std::vector<float> small = Shifted(MeshFixtures::Sphere(16, 8, 6), 6, 6, 6);
    const std::vector<float> torus = Shifted(MeshFixtures::Torus(48, 24, 30, 10), 40, 40, 10);
    const std::vector<float> notch =
        Extruded({{0, 0}, {60, 0}, {60, 30}, {33, 30}, {33, 6}, {27, 6}, {27, 30}, {0, 30}}, 40);
    struct Case {
        const char* what;
        const std::vector<float>* soup;
        bool plugs;
        int planes;   // of a radial cut about the box's vertical centre line; 0: a 6 x 6 x 6 grid
        bool ball;    // every piece one body
        float off = 0;   // the fan's axis moved by this share of the box in x and in y
    };
    const std::vector<float> block = MeshFixtures::Box(0, 0, 0, 60, 40, 30);
    const Case cases[] = {
        // The second plane meets the poles, whose faces it crosses within rounding of a corner.
        {"radial cut through the poles", &ball, false, 2, true},
        // Planes along meridians: a sliver along the meridian in a split face and in the cap.
        {"radial cut along meridians", &ball, false, 12, true},
        // Later planes cut off the flared far ends of plugs that stand in the next cells.
        {"grid through the plugs of a small ball", &small, true, 0, true},
        // Sectors of 6 degrees: a socket sunk from one cap must not run into the socket of the
        // cap before, nor may the plugs' ends stay in the next sectors.
        {"radial cut through the plugs of a small ball", &small, true, 30, true},
        // Crossings that round onto a side next to them, and plug outlines crossed where their
        // straight sides meet a later plane, give triangles of no area.
        {"grid of a notched block", &notch, false, 0, false},
        {"grid through the plugs of a torus", &torus, true, 0, false},
        // Every plane through the plug that the first cap puts across the axis, along which the
        // crossings of the earlier caps lie within rounding of each later plane.
        {"radial cut through the plugs of a large ball", &ball, true, 30, true},
        {"radial cut of a torus with plugs about an axis off its centre", &torus, true, 12, false, 0.25f},
        // The axis on an edge of the block: the planes at 0 and 90 degrees hold its faces.
        {"radial cut about an edge of a block", &block, true, 12, true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CMesh<float> mesh = GridCutMesh(*c.soup, c.plugs);
        std::vector<CMesh<float>> pieces;
        std::vector<CPt3D<int>> cells;
        std::vector<float> dowels;
        const CPt3D<float> axis(mesh.box.Center().x + c.off * (mesh.box.x1 - mesh.box.x0),
                                mesh.box.Center().y + c.off * (mesh.box.y1 - mesh.box.y0), 0);
        if (c.planes > 0)
            ASSERT_GT(RadialCut(mesh, 2, c.planes, 0, axis, true, &pieces, &dowels), 0);
        else
            ASSERT_GT(GridCut(mesh, 6, 6, 6, false, true, {}, &pieces, &cells, &dowels), 0);
        GridCutAuditedPieces(pieces, c.ball);
    }
}

// Fans of 16, 32 and 64 sectors through a ball turned about z whose meridians lie a hair beside
// the planes through its axis, about that axis and about axes across it through the ball's
// centre: every plane meets the surface and the caps before it at the axis, where it crosses the
// sides passing a hair beside it. The sectors share their points on the axis (every vertex that
// near it lies on it exactly), and each passes the exact audit, no two faces pressed together,
// and, cleaned as the split panel writes it, without faces of next to no area; the plain
// sectors' volumes sum to the ball's.
TEST(GridCut, RadialFansMeetTheAxisOfATurnedBallAtSharedPoints)
{
    const std::vector<float> ball = Shifted(CutShapes::TurnedBall(48, 16, 20), 20, 20, 20);
    // How near the axis a vertex is put onto it: 1e-5 of the ball's extent.
    const double reach = 1e-5 * 40;
    struct Fan {
        int planes;
        bool plugs;
    };
    const Fan fans[] = {{8, false}, {16, false}, {32, false}, {32, true}};
    for (const Fan& fan : fans)
        for (int axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE(testing::Message() << fan.planes << " planes about axis " << axis << ", plugs " << fan.plugs);
            const CMesh<float> mesh = GridCutMesh(ball, fan.plugs);
            std::vector<CMesh<float>> pieces;
            std::vector<float> dowels;
            ASSERT_EQ(RadialCut(mesh, axis, fan.planes, 0, CPt3D<float>(20, 20, 20), true, &pieces, &dowels),
                      2 * fan.planes);
            const double volume = GridCutAuditedPieces(pieces, false);
            if (!fan.plugs) {
                EXPECT_NEAR(volume, mesh.Volume(), 1e-3 * std::fabs(mesh.Volume()));
            }
            for (size_t i = 0; i < pieces.size(); ++i) {
                for (const auto& v : pieces[i].vertices) {
                    const double u = axis == 0 ? v.pos.y : v.pos.x, w = axis == 2 ? v.pos.y : v.pos.z;
                    const double off = std::hypot(u - 20, w - 20);
                    EXPECT_TRUE(off == 0 || off > reach) << "piece " << i << ": a vertex " << off << " beside the axis";
                }
                CMesh<float> written = pieces[i];
                FoldFlatFaces(&written, true);
                FoldTinyFaces(&written);
                std::vector<float> soup;
                written.GetCoord(&soup, nullptr);
                const solid_audit::SAudit a = solid_audit::Audit(soup);
                EXPECT_TRUE(a.Closed() && a.Clean() && a.thin == 0) << "piece " << i << ": " << a.Describe();
            }
        }
}

// Shells that cross or touch face to face: the first plane caps each shell on its own, the caps
// overlapping where the shells do, and the later planes cross the sides of both shells at the
// same points (a side of one shell's cap running through a point of the other's rim, bottoms in
// one plane, walls pressed together). Each shell must keep points of its own there, or the
// pieces get edges of four faces.
TEST(GridCut, CutsOfCrossingAndTouchingShellsAreClosed)
{
    const std::vector<float> crossing = Joined(MeshFixtures::Box(0, 10, 0, 40, 30, 20), MeshFixtures::Box(30, 0, 0, 50, 40, 15));
    const std::vector<float> touching = Joined(MeshFixtures::Box(0, 0, 0, 30, 30, 20), MeshFixtures::Box(30, 10, 0, 40, 20, 20));
    struct Case {
        const char* what;
        const std::vector<float>* soup;
        int cells;    // of a grid n x n x n; 0: a radial cut
        int planes;   // of the radial cut about the box's vertical centre line
        bool plugs;
        float axisX = -1, axisY = -1;   // the radial cut's axis there instead, when given
    };
    const Case cases[] = {
        {"grid 2 of crossing boxes", &crossing, 2, 0, false},
        {"grid 4 of crossing boxes", &crossing, 4, 0, false},
        {"grid 6 of crossing boxes with plugs", &crossing, 6, 0, true},
        {"grid 3 of boxes face to face", &touching, 3, 0, false},
        {"grid 6 of boxes face to face", &touching, 6, 0, false},
        {"radial cut of crossing boxes", &crossing, 0, 30, false},
        {"radial cut of boxes face to face", &touching, 0, 30, false},
        // The axis in a side of one box, inside the other: the first plane holds that side, the
        // second crosses its faces and the first cap's exactly at the axis.
        {"radial cut of crossing boxes about an axis in a side", &crossing, 0, 2, false, 40, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CMesh<float> mesh = GridCutMesh(*c.soup, c.plugs);
        std::vector<CMesh<float>> pieces;
        std::vector<CPt3D<int>> cells;
        std::vector<float> dowels;
        if (c.cells > 0)
            ASSERT_GT(GridCut(mesh, c.cells, c.cells, c.cells, false, true, {}, &pieces, &cells, &dowels), 0);
        else
            ASSERT_GT(RadialCut(mesh, 2, c.planes, 0,
                                c.axisX < 0 ? mesh.box.Center() : CPt3D<float>(c.axisX, c.axisY, 0), true, &pieces,
                                &dowels),
                      0);
        const double volume = GridCutAuditedPieces(pieces, false);
        if (!c.plugs) {
            EXPECT_NEAR(volume, SignedVolume(mesh), 1e-3 * SignedVolume(mesh));
        }
    }
}

TEST(GridCut, ModulesOfALongBarFitThePrinter)
{
    CMesh<float> bar = MeshOf(MeshFixtures::Box(0, 0, 0, 10, 1.5f, 1));
    bar.SetConnector(CONNECTOR_TERRACE_PLUG, SHAPE_SQUARE, 0.5f, 0.5, 0.02f, 0, 1);
    std::vector<CMesh<float>> pieces;
    std::vector<std::vector<int>> paths;
    std::vector<int> unfit;
    const int n = Module(bar, false, false, CSize3D<float>(3, 3, 3), &pieces, nullptr, &paths, &unfit);
    ASSERT_GE(n, 4);
    EXPECT_TRUE(unfit.empty());
    ASSERT_EQ(paths.size(), pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Closed(pieces[i]));
        EXPECT_LE(pieces[i].box.x1 - pieces[i].box.x0, 3.0f);
        if (i > 0) {
            EXPECT_LT(paths[i], paths[i - 1]);
        }
    }
    // A cylinder volume compares the enclosing circle with the diameter.
    ASSERT_GE(Module(bar, false, true, CSize3D<float>(3, 0, 3), &pieces, nullptr, &paths, &unfit), 4);
    for (const auto& p : pieces) {
        CPt2D<double> c;
        double r = 0;
        ASSERT_TRUE(p.MinBoundingCircleXY(&c, &r));
        EXPECT_LE(2 * r, 3.0 + 1e-4);
    }
    // A model that fits is one piece with the empty path; bad volumes give nothing.
    ASSERT_EQ(Module(bar, false, false, CSize3D<float>(20, 20, 20), &pieces, nullptr, &paths), 1);
    EXPECT_TRUE(paths[0].empty());
    EXPECT_EQ(Module(bar, false, false, CSize3D<float>(3, 0, 3), &pieces, nullptr, &paths), 0);
    EXPECT_TRUE(pieces.empty() && paths.empty());
    // Too few cuts allowed: the pieces that still overflow are reported, nothing is lost.
    ASSERT_GE(Module(bar, false, false, CSize3D<float>(3, 3, 3), &pieces, nullptr, &paths, &unfit, 1), 2);
    EXPECT_FALSE(unfit.empty());
    EXPECT_NEAR(VolumeSum(pieces), 15.0, 0.2);
}

// Natural seams over a sphere whose poles the cuts pass through (the quarters' seams meet the
// fan of faces round a pole): every module is a closed solid, with or without connectors.
TEST(GridCut, NaturalModulesOfASphereAreClosed)
{
    std::vector<float> ball = MeshFixtures::Sphere(48, 24, 60);
    for (float& v : ball)
        v += 60;
    for (bool connectors : {false, true}) {
        SCOPED_TRACE(connectors);
        CMesh<float> mesh = MeshOf(ball);
        if (connectors)
            mesh.SetConnector(CONNECTOR_TERRACE_PLUG, SHAPE_SQUARE, 14.0f, 1.5, 0.0f, 0.2f, 1);
        std::vector<CMesh<float>> pieces;
        std::vector<std::vector<int>> paths;
        ASSERT_GE(Module(mesh, true, false, CSize3D<float>(70, 70, 70), &pieces, nullptr, &paths, nullptr, 3), 8);
        for (size_t i = 0; i < pieces.size(); ++i)
            EXPECT_TRUE(ExactlyClosed(pieces[i])) << "piece " << i;
    }
}

// A model of four shells that overlap (balls, a box, a torus) cut into modules with plugs and
// with dowels: every cut meets sections inside each other that are no holes, and every module
// is still a closed solid, wound outward, without faces of no area.
TEST(GridCut, ModulesOfOverlappingShellsAreClosed)
{
    for (EConnectorType type : {CONNECTOR_TERRACE_PLUG, CONNECTOR_PYRAMID_DOWEL}) {
        SCOPED_TRACE(int(type));
        CMesh<float> mesh = MeshOf(CutShapes::OverlappingShells());
        mesh.SetConnector(type, SHAPE_SQUARE, 8, 1.0, 0, 0.2f, 1);
        std::vector<CMesh<float>> pieces;
        std::vector<float> dowels;
        std::vector<std::vector<int>> paths;
        ASSERT_GE(Module(mesh, false, false, CSize3D<float>(30, 30, 30), &pieces, &dowels, &paths), 20);
        for (size_t i = 0; i < pieces.size(); ++i) {
            std::vector<float> soup;
            pieces[i].GetCoord(&soup, nullptr);
            const solid_audit::SAudit a = solid_audit::Audit(soup);
            EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward()) << "piece " << i << ": " << a.Describe();
        }
    }
}

// A model whose vertices are out of the build's order (moved after its build, as the panel moves
// a model to the origin) gives the modules of the same model in order. The cut across both arms
// of the U drops the short arm's top as residual: the pieces it moves to the other side must be
// the right ones, or the cut goes elsewhere (and where the wrong vertices change side, its
// crossings lie far outside the model).
TEST(GridCut, ModulesOfAModelInAnyVertexOrder)
{
    CMesh<float> u = MeshOf(UShape(2.2f));
    u.SetConnector(CONNECTOR_TERRACE_PLUG, SHAPE_SQUARE, 0.4f, 0.5, 0, 0.01f, 1);
    std::vector<double> volumes[2];
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order);
        std::vector<CMesh<float>> pieces;
        std::vector<std::vector<int>> paths;
        std::vector<int> unfit;
        ASSERT_GE(Module(order == 0 ? u : ReversedVertexOrder(u), false, false, CSize3D<float>(3.5f, 3.5f, 2.5f),
                         &pieces, nullptr, &paths, &unfit),
                  2);
        EXPECT_TRUE(unfit.empty());
        for (size_t i = 0; i < pieces.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(ExactlyClosed(pieces[i]));
            const CCube<float>& b = pieces[i].box;
            EXPECT_TRUE(b.x0 >= 0 && b.x1 <= 3 && b.y0 >= 0 && b.y1 <= 1 && b.z0 >= 0 && b.z1 <= 3);
            volumes[order].push_back(std::round(pieces[i].Volume() * 1e4) / 1e4);
        }
        std::sort(volumes[order].begin(), volumes[order].end());
    }
    EXPECT_EQ(volumes[1], volumes[0]);
}

TEST(GridCut, SplitTestScoresDividingPlanes)
{
    const CMesh<float> bar = MeshOf(MeshFixtures::Box(0, 0, 0, 10, 1, 1));
    const double middle = SplitTest(bar, CPt3D<float>(1, 0, 0), CPt3D<float>(5, 0.5f, 0.5f));
    const double near = SplitTest(bar, CPt3D<float>(1, 0, 0), CPt3D<float>(1, 0.5f, 0.5f));
    EXPECT_NEAR(middle, 5.0, 1e-4);   // 5 units of volume on a 1 x 1 section
    EXPECT_NEAR(near, 1.0, 1e-4);
    EXPECT_EQ(SplitTest(bar, CPt3D<float>(1, 0, 0), CPt3D<float>(20, 0, 0)), 0);
}

TEST(GridCut, DoubleMeshGridRadialAndModuleCuts)
{
    const CMesh<double> box = MeshOf<double>(MeshFixtures::Box(0, 0, 0, 4, 4, 4));
    std::vector<CMesh<double>> pieces;
    std::vector<CPt3D<int>> idx;
    EXPECT_EQ(GridCut(box, 1, 1, 1, false, true, {}, &pieces, &idx, nullptr), 0);
    ASSERT_EQ(GridCut(box, 2, 2, 2, false, true, {}, &pieces, &idx, nullptr), 8);
    std::set<std::tuple<int, int, int>> cells;
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_TRUE(Closed(pieces[i]));
        EXPECT_NEAR(pieces[i].Volume(), 8.0, 1e-9);
        EXPECT_EQ(pieces[i].box.x0, 2.0 * idx[i].x);
        EXPECT_EQ(pieces[i].box.z0, 2.0 * idx[i].z);
        cells.insert({idx[i].x, idx[i].y, idx[i].z});
    }
    EXPECT_EQ(cells.size(), 8u);
    ASSERT_EQ(GridCut(box, 2, 1, 1, false, true, {0.5}, &pieces, &idx, nullptr), 2);
    for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(pieces[i].Volume(), idx[i].x == 0 ? 48.0 : 16.0, 1e-9);
    ASSERT_EQ(GridCut(box, 1, 2, 2, true, true, {}, &pieces, &idx, nullptr), 5);
    EXPECT_EQ(std::count_if(idx.begin(), idx.end(), [](const CPt3D<int>& i) { return i.z == 1; }), 3);
    EXPECT_NEAR(VolumeSum(pieces), 64.0, 1e-9);

    const CMesh<double> ball = MeshOf<double>(MeshFixtures::Sphere(24, 12, 2));
    ASSERT_EQ(RadialCut(ball, 2, 2, 0.3, CPt3D<double>(0, 0, 0), true, &pieces, nullptr), 4);
    for (const auto& p : pieces) EXPECT_TRUE(Closed(p));
    EXPECT_NEAR(VolumeSum(pieces), ball.Volume(), 1e-9);
    EXPECT_EQ(RadialCut(ball, 2, 2, 0, CPt3D<double>(9, 9, 0), true, &pieces, nullptr), 0);

    const CMesh<double> plainBar = MeshOf<double>(MeshFixtures::Box(0, 0, 0, 10, 1, 1));
    EXPECT_NEAR(SplitTest(plainBar, CPt3D<double>(1, 0, 0), CPt3D<double>(5, 0.5, 0.5)), 5.0, 1e-9);
    EXPECT_NEAR(SplitTest(plainBar, CPt3D<double>(1, 0, 0), CPt3D<double>(1, 0.5, 0.5)), 1.0, 1e-9);
    EXPECT_EQ(SplitTest(plainBar, CPt3D<double>(1, 0, 0), CPt3D<double>(20, 0, 0)), 0);
}

TEST(GridCut, DoubleMeshModulesFitThePrinterLikeTheFloatMesh)
{
    const std::vector<float> soup = MeshFixtures::Box(0, 0, 0, 10, 1.5f, 1);
    CMesh<float> fBar = MeshOf(soup);
    CMesh<double> bar = MeshOf<double>(soup);
    fBar.SetConnector(CONNECTOR_TERRACE_PLUG, SHAPE_SQUARE, 0.5f, 0.5, 0.02f, 0, 1);
    bar.SetConnector(CONNECTOR_TERRACE_PLUG, SHAPE_SQUARE, 0.5, 0.5, 0.02, 0, 1);
    for (bool cylinder : {false, true}) {
        SCOPED_TRACE(cylinder ? "cylinder" : "box");
        std::vector<CMesh<double>> pieces;
        std::vector<CMesh<float>> fPieces;
        std::vector<std::vector<int>> paths, fPaths;
        std::vector<int> unfit;
        const int n = Module(bar, false, cylinder, CSize3D<double>(3, cylinder ? 0 : 3, 3), &pieces, nullptr, &paths,
                             &unfit);
        ASSERT_GE(n, 4);
        EXPECT_EQ(n, Module(fBar, false, cylinder, CSize3D<float>(3, cylinder ? 0 : 3, 3), &fPieces, nullptr, &fPaths));
        EXPECT_EQ(paths, fPaths);
        EXPECT_TRUE(unfit.empty());
        for (size_t i = 0; i < pieces.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(Closed(pieces[i]));
            CPt2D<double> c;
            double r = 0;
            ASSERT_TRUE(pieces[i].MinBoundingCircleXY(&c, &r));
            if (cylinder) {
                EXPECT_LE(2 * r, 3.0 + 1e-9);
            } else {
                EXPECT_LE(pieces[i].box.x1 - pieces[i].box.x0, 3.0);
            }
            if (i > 0) {
                EXPECT_LT(paths[i], paths[i - 1]);
            }
        }
    }
    std::vector<CMesh<double>> pieces;
    std::vector<std::vector<int>> paths;
    ASSERT_EQ(Module(bar, false, false, CSize3D<double>(20, 20, 20), &pieces, nullptr, &paths), 1);
    EXPECT_TRUE(paths[0].empty());
    EXPECT_EQ(Module(bar, false, false, CSize3D<double>(3, 0, 3), &pieces, nullptr, &paths), 0);
}
