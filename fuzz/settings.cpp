// The settings file: the reading rule of an owner and the language key.
#include "FuzzInput.h"
#include "SettingFile.h"
#include "Foundation/Token.h"
#include "PhotoMagic/PMSettings.h"
#include "FabMethods/WOSettings.h"
#include "Litho/LithoParams.h"
#include "Neb/Split/SplitModel.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QOR::CFuzzFolder folder;
    const std::wstring path = folder.Write("XA_Setting.txt", data, size);
    QOR::ReadSettingLines(path, {"XA_LANGUAGE", "VY_COLOR", "NEB_3D"}, [](const QOR::CToken& table, int row) {
        const int n = table.TokenCount(row);
        for (int col = 1; col < n; ++col)
            table.ToDouble(row, col);
    });
    QOR::ELanguage language{};
    ReadLanguageSetting(path, &language);
    {
        // The photo-magic lines: read as stored, then every value brought into range.
        QOR::SPMParams pm;
        QOR::ReadPMSetting(path, &pm);
        QOR::ValidatePMParams(&pm);
        if (!QOR::ValidatePMParams(&pm))   // once brought into range, nothing may change again
            __builtin_trap();
        QOR::PMValToStr(pm.m_extMX);
    }

    // The fabrication panel's record: read, brought into range, written back as lines.
    {
        QOR::SWOSettings wo;
        if (QOR::ReadWOSettings(path, &wo)) {
            if (!QOR::ValidateWOSettings(&wo))   // what the reader gives keeps to every rule
                __builtin_trap();
            QOR::WOSettingLines(wo);
        }
    }

    // The split panel's keys: read, brought into range (every offset list sized from a count of
    // 1 to 100, the adjusted plane inside its list), written back as lines.
    {
        SSplitSettings split;
        if (ReadSplitSettings(path, &split)) {
            const int sections[3] = {split.m_secX, split.m_secY, split.m_secZ};
            for (int n : sections)
                if (n < 1 || n > 100)
                    __builtin_trap();
            if (split.m_adjPlane < 0 || (split.m_adjPlane > 0 && split.m_adjPlane >= sections[split.m_adjDir] - 1))
                __builtin_trap();
            if (!ValidateSplitSettings(&split))
                __builtin_trap();
            SplitSettingLines(split);
            SplitValToStr(split.m_plugDepth);
        }
    }

    // The lithophane keys: whatever was read, one validation makes the record usable.
    QOR::SLithoParams litho;
    if (QOR::ReadLithoSetting(path, &litho)) {
        QOR::ValidateLithoParams(&litho);
        if (!QOR::IsValidLithoParams(litho))
            std::abort();
    }
    return 0;
}
