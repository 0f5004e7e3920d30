#include "Geom2D/Ring2D.h"

#include "WriteFailure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace QOR;

// The ring file on a full disk and killed halfway keeps the file that was there.
TEST(SaveFailure, RingFileKeepsTheOldFile)
{
    // A circle of 400 points: 6412 bytes, more than the full disk takes.
    std::vector<CPt2D<double>> circle;
    for (int k = 0; k < 400; ++k)
        circle.emplace_back(std::cos(k * 0.0157), std::sin(k * 0.0157));
    const CRing2D<double> ring(circle);
    QOR::Test::ExpectSavesKeepTheOldFile({
        {"ring file", "region.rg", "CRing2D<T>::Save", [&](const std::wstring& p) { return ring.Save(p.c_str()); }, true},
    });
}
