#pragma once
// A sink that keeps what the drawing code sends: each Begin/End pair with its vertices, the
// normal and colour current at each vertex, and the other calls, for tests without a GL context.
#include <array>
#include <functional>
#include <vector>

#include "Scene/GLBuffer.h"

namespace scene_test {

struct SRecordedPrim {
    unsigned mode = 0;
    std::vector<std::array<float, 3>> vertex, normal;
    std::vector<std::array<float, 4>> colour;
};

class CRecordingSink : public QOR::CglSink {
public:
    std::vector<SRecordedPrim> prims;
    std::vector<float> pointSizes;
    std::vector<std::array<float, 4>> colourCalls;  // every colour call, bytes as byte / 255
    std::vector<std::array<unsigned char, 4>> byteColours;
    int calls = 0;

    void Begin(unsigned mode) override { prims.push_back(SRecordedPrim{mode, {}, {}, {}}); }
    void End() override {}
    void Color4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a) override
    {
        byteColours.push_back({r, g, b, a});
        Color4f(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    }
    void Color4f(float r, float g, float b, float a) override
    {
        m_colour = {r, g, b, a};
        colourCalls.push_back(m_colour);
    }
    void Normal3f(float x, float y, float z) override { m_normal = {x, y, z}; }
    void Vertex3f(float x, float y, float z) override
    {
        prims.back().vertex.push_back({x, y, z});
        prims.back().normal.push_back(m_normal);
        prims.back().colour.push_back(m_colour);
    }
    void PointSize(float size) override { pointSizes.push_back(size); }
    void Call(const std::function<void()>&) override { ++calls; }

private:
    std::array<float, 3> m_normal{0, 0, 0};
    std::array<float, 4> m_colour{0, 0, 0, 0};
};

}  // namespace scene_test
