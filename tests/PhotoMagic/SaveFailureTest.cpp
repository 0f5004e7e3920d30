#include "Foundation/SmallFunctions.h"
#include "PhotoMagic/PMReport.h"
#include "PhotoMagic/PMSettings.h"

#include "WriteFailure.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace QOR;

// The settings report of a model folder on a full disk keeps the file that was there.
TEST(SaveFailure, SettingsReportKeepsTheOldFile)
{
    SPMParams p;
    p.m_method = 2;   // the extrusion's report names its font: a long name makes it longer than the limit
    p.m_extPH = false;
    const std::string face(400, 'F');
    ASSERT_GT(PMReportText(p, face, face).size(), 300u);
    QOR::Test::ExpectSavesKeepTheOldFile(
        {
            {"settings report", PMReportBase(p, "cat") + "_Extrusion.txt", "SavePara",
             [&](const std::wstring& path) {
                 return SavePara(WideFromPath(PathFromWide(path).parent_path()), p, "cat", face, face);
             }},
        },
        300);
}
