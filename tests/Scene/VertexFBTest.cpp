#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Scene/VertexFB.h"

using namespace QOR;

namespace {

const float kFbIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kFbViewport[4] = {0, 0, 200, 100};
const float kNoAmbient[4] = {0, 0, 0, 1};
const float kLightZ[4] = {0, 0, 1, 0};

// Identity matrices: a data point (x, y, z) lands at window ((x+1)*100, (y+1)*50), depth (z+1)/2.
void StartRecording(std::vector<float>* buf, const float* ambient = kNoAmbient)
{
    CVertexFB::SetEnv(true, kFbIdentity, kFbIdentity, kFbViewport, ambient, kLightZ, 1, 1, 1, buf);
}

std::string Sorted(const std::vector<float>& buf)
{
    std::ostringstream os;
    CVertexFB::WriteSorted(os, buf);
    return os.str();
}

}  // namespace

TEST(VertexFB, RecordsTokensAndProjectedVertices)
{
    std::vector<float> buf{42};  // SetEnv appends, it does not clear
    StartRecording(&buf);
    const float red[3] = {1, 0, 0};
    CVertexFB::SetColor(red);
    CVertexFB::AddPointTok();
    CVertexFB::AddVtx(0, 0, 0);
    CVertexFB::AddPolyTok(3);
    CVertexFB::AddVtx(0, 0, 0);
    CVertexFB::AddVtx(1, 0, 0);
    CVertexFB::AddVtx(0, 1, 0);
    CVertexFB::AddLineTok();
    CVertexFB::AddVtx(-1, -1, 1);
    CVertexFB::AddVtx(1, 1, -1);
    ASSERT_EQ(buf.size(), 1u + 8 + 2 + 21 + 15);
    EXPECT_EQ(buf[1], 1793);
    const std::vector<float> pointVtx{100, 50, 0.5f * 0.99f, 1, 0, 0, 1};
    EXPECT_EQ(std::vector<float>(buf.begin() + 2, buf.begin() + 9), pointVtx);
    EXPECT_EQ(buf[9], 1795);
    EXPECT_EQ(buf[10], 3);
    EXPECT_FLOAT_EQ(buf[13], 0.5f * 0.99f + 0.005f);  // polygons sort behind edges at equal depth
    EXPECT_FLOAT_EQ(buf[18], 200);
    EXPECT_EQ(buf[32], 1794);
    EXPECT_FLOAT_EQ(buf[33], 0);
    EXPECT_FLOAT_EQ(buf[35], 0.99f);
    EXPECT_FLOAT_EQ(buf[40], 200);
    EXPECT_FLOAT_EQ(buf[42], 0);

    // Without a buffer nothing is recorded and nothing fails.
    StartRecording(nullptr);
    CVertexFB::AddPointTok();
    CVertexFB::AddVtx(0, 0, 0);
}

TEST(VertexFB, LightingModel)
{
    std::vector<float> buf;
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    StartRecording(&buf, ambient);
    CVertexFB::s_bLighting = true;
    const float grey[3] = {0.5f, 1.0f, 0.25f};
    CVertexFB::SetColor(grey);
    struct Case { float nx, ny, nz; float d; };
    const Case cases[] = {{0, 0, 3, 1}, {0, 0, -1, 0}, {1, 0, 1, 0.70710678f}, {0, 0, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        buf.clear();
        CVertexFB::SetNV(c.nx, c.ny, c.nz);
        CVertexFB::AddPointTok();
        CVertexFB::AddVtx(0, 0, 0);
        ASSERT_EQ(buf.size(), 8u);
        if (c.d < 0) {  // a zero normal records black
            EXPECT_EQ(buf[4], 0);
            EXPECT_EQ(buf[5], 0);
            EXPECT_EQ(buf[6], 0);
        } else {
            const float f = 0.8f * c.d + 0.2f;
            EXPECT_FLOAT_EQ(buf[4], f * 0.5f);
            EXPECT_FLOAT_EQ(buf[5], f * 1.0f);
            EXPECT_FLOAT_EQ(buf[6], f * 0.25f);
        }
        EXPECT_EQ(buf[7], 1);
    }

    // Without a fixed aspect the normal is scaled by the squared ranges first: a range of 2 in x
    // and 1 in z turns the normal (1, 0, 1) into (4, 0, 1).
    CVertexFB::SetEnv(false, kFbIdentity, kFbIdentity, kFbViewport, ambient, kLightZ, 2, 1, 1, &buf);
    CVertexFB::s_bLighting = true;
    buf.clear();
    CVertexFB::SetNV(1, 0, 1);
    CVertexFB::AddPointTok();
    CVertexFB::AddVtx(0, 0, 0);
    const float d = 1.0f / std::sqrt(17.0f);
    EXPECT_FLOAT_EQ(buf[4], (0.8f * d + 0.2f) * 0.5f);
    CVertexFB::s_bLighting = false;
}

TEST(VertexFB, SortedPostScript)
{
    // A point at window (100, 50) in red as the first record.
    {
        const std::vector<float> buf{1793, 100, 50, 0.5f, 1, 0, 0, 1};
        EXPECT_EQ(Sorted(buf), "1 0 0 sc\n99.5 49.5 1 1 rf\n");
    }
    // A line from black to red: seven pieces, colours 0, 1/6, ... 1.
    {
        const std::vector<float> buf{1794, 0, 0, 0.5f, 0, 0, 0, 1, 70, 0, 0.5f, 1, 0, 0, 1};
        std::istringstream lines(Sorted(buf));
        std::string line;
        int pieces = 0;
        while (std::getline(lines, line)) {
            float r, g, b, xa, ya, xb, yb;
            char sc[3], mt[3], lt[3], st[3];
            ASSERT_EQ(std::sscanf(line.c_str(), "%f %f %f %2s %f %f %2s %f %f %2s %2s", &r, &g, &b, sc, &xa, &ya, mt,
                                  &xb, &yb, lt, st),
                      11)
                << line;
            EXPECT_NEAR(r, pieces / 6.0f, 1e-5f);
            EXPECT_EQ(g, 0);
            EXPECT_NEAR(xa, pieces * 10.0f, 1e-4f);
            EXPECT_NEAR(xb, pieces * 10.0f + 10, 1e-4f);
            ++pieces;
        }
        EXPECT_EQ(pieces, 7);
    }
    // A line whose ends differ little is one piece in the mean colour.
    {
        const std::vector<float> buf{1794, 1, 2, 0.5f, 0.5f, 0.5f, 0.5f, 1, 3, 4, 0.5f, 0.6f, 0.5f, 0.5f, 1};
        EXPECT_EQ(Sorted(buf), "0.55 0.5 0.5 sc\n1 2 mt 3 4 lt st\n");
        std::vector<float> reset = buf;
        reset[0] = 1799;  // a line-reset record reads like a line
        EXPECT_EQ(Sorted(reset), Sorted(buf));
    }
    // Farthest first; equal keys keep their recorded order; the colour line only on change; an
    // unknown token is skipped by one float; a polygon takes the mean of its vertex colours.
    {
        const std::vector<float> buf{
            1795, 3, 0, 0, 0.2f, 0, 0, 1, 1, 1, 0, 0.2f, 0, 0, 1, 1, 0, 1, 0.2f, 0, 0, 1, 1,  // blue, depth 0.2
            7,                                                                                // unknown token
            1795, 3, 5, 5, 0.2f, 0, 1, 0, 1, 6, 5, 0.2f, 0, 1, 0, 1, 5, 6, 0.2f, 0, 1, 0, 1,  // green, depth 0.2
            1793, 9, 9, 0.9f, 0, 1, 0, 1,                                                     // green point, far
            1795, 3, 0, 0, 0.5f, 1, 0, 0, 1, 2, 0, 0.5f, 0, 1, 0, 1, 0, 2, 0.5f, 0, 0, 1, 1,  // mixed, depth 0.5
        };
        EXPECT_EQ(Sorted(buf), "0 1 0 sc\n8.5 8.5 1 1 rf\n"
                               "0.333333 0.333333 0.333333 sc\n0 0 mt\n2 0 lt\n0 2 lt cp fi\n"
                               "0 0 1 sc\n0 0 mt\n1 0 lt\n0 1 lt cp fi\n"
                               "0 1 0 sc\n5 5 mt\n6 5 lt\n5 6 lt cp fi\n");
    }
    // Truncated or malformed records never read past the buffer.
    {
        const std::vector<float> bufs[] = {{1795, 1e9f, 0, 0}, {1795, -3, 1, 2}, {1794, 1, 2, 3}, {1793}, {1795}};
        for (const std::vector<float>& buf : bufs)
            EXPECT_EQ(Sorted(buf), "");
    }
}
