/*
 * Carries three display settings between a document and the shared settings file, one line per
 * key. Reading starts from the document's current values, lets the lines found overwrite them, and
 * stores the outcome only once the file has been read. Saving builds the same three lines from the
 * document and hands them over with their keys. Colours are 0..1 in memory and 0..255 in the file.
 */
#include "Neb/NebSetting.h"

#include <vector>

#include "Figure/NebFile.h"
#include "Foundation/Token.h"
#include "SettingFile.h"

using namespace QOR;

namespace {

const char kBKColorKey[] = "XA_3D_BK_COLOR";
const char kAxisShowKey[] = "XA_3D_AXIS_SHOW";
const char kAxisColorKey[] = "XA_3D_AXIS_COLOR";

// Tokens 1 to 3 as colour components 0..1; missing or unreadable tokens read as 0.
void ReadColor(const CToken& table, int row, float* rgb)
{
    // Token 0 is the key, hence k + 1. A component of 51 becomes 0.2.
    for (int k = 0; k < 3; ++k)
        rgb[k] = table.ToFloat(row, k + 1, nullptr) / 255.0f;
}

std::string ColorLine(const char* key, const float* rgb)
{
    std::string line = key;
    for (int k = 0; k < 3; ++k) {
        // A component of 0.5 gives 127.5 and is written as 127.
        const float scaled = rgb[k] * 255.0f;  // truncated toward zero
        line += ' ';
        line += std::to_string(static_cast<int>(scaled));
    }
    return line;
}

}  // namespace

bool ReadNebSetting(const std::wstring& path, CNebFile* doc)
{
    // Loaded beforehand so that a key absent from the file keeps the document's value.
    float bk[3], axis[3];
    doc->GetBKColor(bk);
    doc->GetAxisColor(axis);
    bool show = doc->GetSharedInfo().bAxis;
    const bool read = ReadSettingLines(path, {kBKColorKey, kAxisShowKey, kAxisColorKey},
                                       [&](const CToken& table, int row) {
                                           // The last branch takes kAxisShowKey without testing
                                           // for it, so a further key in the list would need its
                                           // own test.
                                           const std::string key = table.GetToken(row, 0);
                                           if (key == kBKColorKey)
                                               ReadColor(table, row, bk);
                                           else if (key == kAxisColorKey)
                                               ReadColor(table, row, axis);
                                           else
                                               show = table.ToFloat(row, 1, nullptr) > 0;
                                       });
    if (!read)
        return false;
    doc->SetBKColor(bk);
    doc->SetAxisColor(axis);
    doc->GetSharedInfo().bAxis = show;
    return true;
}

bool SaveNebSetting(const std::wstring& path, const CNebFile& doc)
{
    float bk[3], axis[3];
    doc.GetBKColor(bk);
    doc.GetAxisColor(axis);
    const std::vector<std::string> lines = {
        ColorLine(kBKColorKey, bk),
        std::string(kAxisShowKey) + (doc.GetSharedInfo().bAxis ? " 1" : " 0"),
        ColorLine(kAxisColorKey, axis),
    };
    return SaveSettingLines(path, {kBKColorKey, kAxisShowKey, kAxisColorKey}, lines);
}
