// Every kernel over random validated records and small photos: no failure of the sanitizers,
// well-formed buffers, and closed one-body solids.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "Litho/Balloon.h"
#include "Litho/BalloonProfile.h"
#include "Litho/BoxPrism.h"
#include "Litho/ArcShell.h"
#include "Litho/Flat.h"
#include "Litho/Revolved.h"
#include "Litho/Sphere.h"
#include "Litho/Spiral.h"
#include "LithoTestUtil.h"

using namespace QOR;
using litho_test::Photo;

// Forty rounds each draw one record and up to three photos and hand them to the kernels in turn:
// plate, ring, curved shells, sphere, spiral, balloon. The seeds are fixed, so a failure repeats
// with the same standard library, and SCOPED_TRACE names its round.
TEST(LithoKernels, RandomValidatedRecords)
{
    // One sequence feeds the records, the photos and the balloon template. A draw added, removed
    // or moved here changes every record that comes after it, which is why later additions bring
    // generators of their own.
    std::mt19937 rng(2024);
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto whole = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        SLithoParams p;
        p.m_positive = whole(0, 1) != 0;
        p.m_upright = whole(0, 1) != 0;
        p.m_oneBody = whole(0, 1) != 0;
        p.m_pillar = whole(0, 1) != 0;
        p.m_brightBorder = whole(0, 1) != 0;
        p.m_hanger = whole(0, 1) != 0;
        p.m_support = whole(0, 1) != 0;
        // The ranges reach past what validation accepts (a size of -5, a border of -1), so the
        // kernels also run on records that ValidateLithoParams had to correct.
        p.m_modelX = real(-5, 60);
        p.m_modelY = real(5, 60);
        p.m_modelZ = real(-5, 40);
        p.m_minThick = real(0, 2);
        p.m_maxThick = real(0.5, 4);
        p.m_resolution = real(0.3, 1.5);
        p.m_borderSize = real(-1, 6);
        p.m_borderThick = real(2, 6);
        p.m_baseLength = real(-2, 12);
        p.m_baseThick = real(0.5, 6);
        p.m_socketType = whole(-1, 2);
        p.m_socketDiameter = real(-2, 25);
        p.m_socketHeight = real(0, 12);
        p.m_slant = whole(-5, 40);
        p.m_tolerance = real(-1, 0.5);
        ValidateLithoParams(&p);
        // May stay empty, so the kernels also meet a record without photos. Pixels come from rng
        // too: a 10 x 20 photo calls real 200 times.
        std::vector<CFltImg> photos;
        // Every draw in a statement of its own: the order in which a call's arguments are evaluated
        // differs between compilers, and with it the records.
        for (int k = whole(0, 3); k > 0; --k) {
            const int pw = whole(1, 40);
            const int ph = whole(1, 40);
            photos.push_back(Photo(pw, ph, [&](int, int) { return float(real(0, 255)); }));
        }

        // A kernel either draws or says why once and appends nothing.
        std::vector<std::string> messages;
        // Appends to messages by reference. The plate and the ring share it, so messages has to be
        // cleared between them; otherwise the line of a refused plate would be counted against the
        // ring.
        const SLithoReport report{[&](const std::string& m) { messages.push_back(m); }, {}};
        // DrawFlat takes its record through a pointer, so it gets a copy and p stays as validated
        // for the kernels below.
        SLithoParams flat = p;
        CNebFile doc;
        SLithoBuffers b;
        const bool drawn = DrawFlat(&flat, photos, &doc, &b, report);
        // Empty buffers pass this check as well, so it can be asked before looking at whether
        // anything was drawn.
        litho_test::ExpectWellFormed(b);
        EXPECT_EQ(messages.size(), drawn ? 0u : 1u);
        EXPECT_EQ(b.Empty(), !drawn);
        messages.clear();
        if (drawn) {
            // ASSERT leaves the whole test, so a failure here also ends the remaining rounds.
            ASSERT_TRUE(AddObject(&doc, &b, "LP_Model", true));
            litho_test::ExpectClosedSolid(&doc, "flat");
        }

        // Four sides go to DrawRect; 6, 8 and 12 go to DrawPoly.
        const int N = std::array<int, 4>{4, 6, 8, 12}[size_t(whole(0, 3))];
        CNebFile ring;
        SLithoBuffers r;
        const bool built = N == 4 ? DrawRect(p, photos, &ring, &r, report) : DrawPoly(p, N, photos, &ring, &r, report);
        litho_test::ExpectWellFormed(r);
        EXPECT_EQ(messages.size(), built ? 0u : 1u);
        if (!built) {
            EXPECT_TRUE(r.Empty());
            // A refusal must leave the document untouched too, since these kernels can add figures
            // to it themselves.
            EXPECT_EQ(ring.NebCount(), 0);
        } else if (p.m_oneBody) {
            ASSERT_TRUE(AddObject(&ring, &r, "LP_Model", true));
            litho_test::ExpectClosedSolid(&ring, "ring");
        } else {
            // Without one body the kernel has already put its parts into the document: 8 figures
            // for a hexagon. They are checked one by one, as parts that touch need not form one
            // closed solid.
            EXPECT_EQ(ring.NebCount(), N + 2);
            litho_test::ExpectClosedParts(&ring, "assembly");
        }

        // The curved shells, from a generator of their own so that the records above stay as
        // they were.
        {
            // Seeded from the round alone, so these records do not depend on how many draws rng
            // has made.
            std::mt19937 crng(7000 + unsigned(round));
            auto creal = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(crng); };
            auto cwhole = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(crng); };
            SLithoParams c = p;
            c.m_support = false;
            c.m_exterior = cwhole(0, 1) != 0;
            c.m_solidBase = cwhole(0, 1) != 0;
            c.m_fixedAspect = cwhole(0, 1) != 0;
            // The whole list is evaluated before one element is picked, so both creal draws are
            // spent whichever index comes up, and the fields drawn afterwards do not shift.
            c.m_arcAngle = std::array<double, 6>{creal(5, 360), 349.9, 350, 360, 300, creal(300, 349)}[size_t(cwhole(0, 5))];
            c.m_modelDiameter = creal(-5, 60);
            c.m_topDiameter = creal(-5, 60);
            c.m_bottomDiameter = creal(-5, 60);
            // 2 and 8 lie just outside the 3 to 7 that validation allows.
            c.m_knotCount = cwhole(2, 8);
            for (double& k : c.m_knotScale)
                k = creal(0.2, 1.1);
            c.m_modelZ = creal(4, 40);
            c.m_resolution = creal(0.4, 1.5);
            ValidateLithoParams(&c);
            for (int shape : {int(LPArc), int(LPCylinder), int(LPCone), int(LPVase)}) {
                SCOPED_TRACE(shape);
                // Set after the validation: the four shapes share one validated record and differ
                // in this field alone.
                c.m_shape = shape;
                std::vector<std::string> said;
                const SLithoReport tell{[&](const std::string& m) { said.push_back(m); }, {}};
                SLithoBuffers cb;
                const bool done = shape == LPArc ? DrawArc(c, photos, nullptr, &cb, tell) : DrawRevo(c, photos, &cb, tell);
                litho_test::ExpectWellFormed(cb);
                for (float f : cb.vertices)
                    ASSERT_TRUE(std::isfinite(f));
                if (!done) {
                    EXPECT_EQ(said.size(), 1u);
                    EXPECT_TRUE(cb.Empty());
                    continue;
                }
                EXPECT_LE(said.size(), 1u);   // the arc may stand without a tab that does not fit
                CNebFile cdoc;
                ASSERT_TRUE(AddObject(&cdoc, &cb, "LP_Model", true));
                litho_test::ExpectClosedSolid(&cdoc, "curved");
            }
            c.m_shape = LPSphere;
            c.m_sphereAngle = creal(0, 400);
            c.m_align = cwhole(-1, 3);
            c.m_topOffset = cwhole(0, 5);
            c.m_bottomOffset = cwhole(0, 5);
            // The sphere fields were drawn after the first validation and can be out of range,
            // such as an angle of 400 or an alignment of -1, so the record is validated again.
            ValidateLithoParams(&c);
            {
                std::vector<std::string> said;
                SLithoSphereState sphere;
                SLithoBuffers sb;
                const bool done = DrawSphere(c, photos, &sphere, &sb, SLithoReport{[&](const std::string& m) { said.push_back(m); }, {}});
                litho_test::ExpectWellFormed(sb);
                for (float f : sb.vertices)
                    ASSERT_TRUE(std::isfinite(f));
                // A drawn sphere may still report one message, so the count is a limit here, while
                // the buffers must be filled exactly when it was drawn.
                EXPECT_LE(said.size(), 1u);
                EXPECT_EQ(sb.Empty(), !done);
                if (done) {
                    CNebFile sdoc;
                    ASSERT_TRUE(AddObject(&sdoc, &sb, "LP_Model", true));
                    litho_test::ExpectClosedSolid(&sdoc, "sphere");
                }
            }
            c.m_shape = LPSpiral;
            {
                std::vector<std::string> said;
                std::string arc;
                SLithoBuffers sb;
                const bool done = DrawSpiral(c, photos, &arc, &sb, SLithoReport{[&](const std::string& m) { said.push_back(m); }, {}});
                for (float f : sb.vertices)
                    ASSERT_TRUE(std::isfinite(f));
                // Stricter than for the sphere: a spiral speaks exactly when it is refused.
                EXPECT_EQ(said.size(), done ? 0u : 1u);
                EXPECT_EQ(sb.Empty(), !done);
            }
        }

        SLithoBalloon balloon;
        const int tw = whole(1, 60);
        const int th = whole(1, 60);
        // A scattered pattern: pixel (5, 1) gives 5 and is white, (2, 4) gives 8 % 7 = 1 and is
        // black. Row 0 and column 0 are black throughout.
        const CFltImg tmpl = Photo(tw, th, [&](int x, int y) { return float((x * y) % 7 > 3 ? 255 : 0); });
        const int left = whole(-5, 10);
        const int top = whole(-5, 10);
        const int right = whole(0, 70);
        const int bottom = whole(0, 70);
        // The rectangle can reach outside the template or be inverted, for example left 10 and
        // right 0, and CalcBln has to cope with both.
        const bool inflated = CalcBln(p, tmpl, CRect<int>(left, top, right, bottom), photos, &balloon, SLithoReport());
        // Holds whether or not CalcBln succeeded: rings and triangles are kept in step.
        EXPECT_EQ(balloon.m_blnRings.size(), balloon.m_blnTriangles.size());
        if (inflated) {
            std::mt19937 brng(static_cast<unsigned>(round));   // the other kernels' draws stay as they were
            SLithoParams bp = p;
            bp.m_shape = LPBalloon;
            bp.m_extraSpace = std::uniform_real_distribution<double>(-1, 2)(brng);
            bp.m_exterior = std::uniform_int_distribution<int>(0, 1)(brng) == 1;
            ValidateLithoParams(&bp);
            SLithoBuffers bb;
            DrawBln(bp, balloon, &bb, SLithoReport());
            litho_test::ExpectWellFormed(bb);
            for (float f : bb.vertices)
                ASSERT_TRUE(std::isfinite(f));
        }
    }
}
