#pragma once
// GLSL programs: installing, selecting and deleting them, and the two fragment programs of the
// volume renderer. Everything here needs OpenGL 2.0 and does nothing without it; use with the
// GL context current, on the GUI thread.
#include <string>

namespace QOR {

class CglShader {
public:
    // True when the current context offers OpenGL 2.0 or later.
    static bool IsAvailable();

    // Compiles each given source (a missing one counts as compiled); when both compiled, deletes
    // the program in *prog, creates a new one into *prog, attaches and links. False when both
    // sources are null (*prog untouched), when a compile fails (*prog untouched) or when the
    // link fails (*prog then 0).
    bool Install(const char* vertexSrc, const char* fragmentSrc, unsigned long* prog);
    // Deselects programs and deletes prog when it is a program.
    void Uninstall(unsigned long prog);
    // Selects prog when it is a program.
    void Enable(unsigned long prog);
    // Deselects programs.
    void Disable();
};

// The volume programs: the plain one looks every sample up in the colour map and drops nearly
// transparent fragments; the lit one also shades with the voxels' gradient and light 0.
class CVolumeShader : public CglShader {
public:
    CVolumeShader();

    // Installs both programs with their samplers bound to units 0 (voxels) and 1 (colour map).
    // False, with one error line, when the plain program fails; a lit program that fails gives
    // its own line and leaves the plain program to draw lit volumes too.
    bool Install();
    void Uninstall();
    // The gradient step of the lit program; it must be the selected program.
    void SetData_v3Sample(float x, float y, float z);

    // The program for a lit or a plain draw: the lit one falls back to the plain one when it
    // is not installed.
    unsigned long Program(bool lit) const { return lit && m_nLightProg ? m_nLightProg : m_nPlainProg; }
    unsigned long GetLightProg() const { return m_nLightProg; }
    unsigned long GetPlainProg() const { return m_nPlainProg; }

protected:
    unsigned long m_nLightProg = 0;
    unsigned long m_nPlainProg = 0;
    std::string m_strPlainFS;
    std::string m_strLightFS;

private:
    // Binds the two samplers of prog to their units.
    void BindSamplers(unsigned long prog);
};

}  // namespace QOR
