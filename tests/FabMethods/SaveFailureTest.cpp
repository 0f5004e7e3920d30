#include "FabMethods/WOModel.h"
#include "FabMethods/WOReadme.h"
#include "FabMethods/WOSettings.h"
#include "Foundation/SmallFunctions.h"

#include "WriteFailure.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace QOR;

// The readme of an export folder on a full disk keeps the file that was there.
TEST(SaveFailure, ReadmeKeepsTheOldFile)
{
    SWOSettings s;
    SWOModel model;
    ASSERT_GT(WOReadmeText(s, model).size(), 300u);
    QOR::Test::ExpectSavesKeepTheOldFile(
        {
            {"readme", "Ball_Readme.txt", "SavePara",
             [&](const std::wstring& p) {
                 return SavePara(s, model, WideFromPath(PathFromWide(p).parent_path()), "Ball");
             }},
        },
        300);
}
