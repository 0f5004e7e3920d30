#pragma once
// The text primitive of the scene: a byte string with a position and the direction its face
// looks to, drawn as solid extruded letters with one font shared by every text of the process.
// One unit of the text's coordinates is one em; the letters are 0.2 em deep.
//
// The font is the first of "Arial", "Arial Unicode", "Comic Sans MS", "Georgia" and "Tahoma"
// found as a TrueType file, first in /Library/Fonts/, then through fontconfig (which maps these
// names onto installed families such as Liberation and DejaVu). Use with the GL context current,
// on the GUI thread.
#include <string>

#include "Mesh/Pt3D.h"

class FTFont;

namespace QOR {

class CglText {
public:
    // Normalises the direction (a zero vector stays zero), turns it into the two rotation
    // angles and makes the shared font when there is none yet.
    CglText(const std::string& text, const CPt3D<float>& pos, const CPt3D<float>& dir);
    CglText(const CglText&) = default;
    CglText& operator=(const CglText&) = default;

    // Draws the text centred at the current origin, turned to face its direction; the caller
    // has translated to the position and scaled. Nothing without a usable font.
    void Draw() const;

    // Makes the shared font once. When no font file is found, one error line says so and texts
    // are not drawn; the next call looks again. A file that fails to load keeps its error (one
    // line) and no other file is tried until Uninitialize.
    static void Initialize();
    // Deletes the shared font.
    static void Uninitialize();
    // True when the shared font is loaded without error.
    static bool HasFont();
    // The file of the shared font; empty when none was chosen.
    static const std::string& FontFile();

    double GetRotX() const { return m_dRotX; }
    double GetRotY() const { return m_dRotY; }
    const std::string& GetText() const { return m_strText; }
    const CPt3D<float>& GetPos() const { return m_Pos; }
    const CPt3D<float>& GetDir() const { return m_Dir; }

private:
    double m_dRotX = 0;   // degrees about x, applied first
    double m_dRotY = 0;   // degrees about y
    std::string m_strText;
    CPt3D<float> m_Pos;
    CPt3D<float> m_Dir;

    static FTFont* s_pFont;
};

}  // namespace QOR
