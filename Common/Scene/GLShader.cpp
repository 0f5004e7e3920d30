/*
 * Builds GLSL programs from source text, selects them and deletes them, with a pair of fragment
 * programs for volumes on top. Installing compiles first and replaces the old program only once
 * the compiles succeed, then links. The volume class binds its samplers once after each install,
 * because a program keeps its uniform values. A draw then selects a program, and for the lit one
 * sets the gradient step while it is selected. The program names held by the volume class are zero
 * whenever nothing is installed.
 */
#include "Scene/GLShader.h"

#include <cstdio>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include "Foundation/Report.h"

namespace QOR {

namespace {

// Compiles one shader; 0 when it fails.
GLuint Compile(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    if (!shader)
        return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // A failed compile still leaves a shader object behind, so it is deleted before 0 is returned.
    if (ok != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool IsProgram(unsigned long prog)
{
    // unsigned long can be 64 bits wide while GL names have 32. Without the range test 0x100000001
    // would be cut to 1 and could match an unrelated program.
    return prog != 0 && prog <= 0xffffffffUL && glIsProgram(GLuint(prog)) == GL_TRUE;
}

// The voxel's red channel is the coordinate into the colour map. Discarded fragments write no
// depth either; an alpha of 2/255 (0.0078) is dropped, 3/255 (0.0118) is kept.
const char* const kPlainFS =
    "\tuniform sampler3D VolumeTex;                                        \n"
    "\tuniform sampler1D ColorMapTex;                                      \n"
    "\tvoid main()                                                         \n"
    "\t{                                                                   \n"
    "\t    float v = texture3D(VolumeTex, gl_TexCoord[0].stp).r;          \n"
    "\t    gl_FragColor = texture1D(ColorMapTex, v);                       \n"
    "\t    if(gl_FragColor.a <= 0.01) discard;                             \n"
    "\t}                                                                   \n";

// A voxel without gradient (inside a uniform region) is lit by the ambient term only; the
// normal of a zero gradient is not a number.
const char* const kLightFS =
    "\tuniform sampler3D VolumeTex;                                        \n"
    "\tuniform sampler1D ColorMapTex;                                      \n"
    "\tuniform vec3 v3Sample;                                              \n"
    "\tvoid main()                                                         \n"
    "\t{                                                                   \n"
    "\t    vec3 c = gl_TexCoord[0].stp;                                    \n"
    "\t    float v = texture3D(VolumeTex, c).r;                            \n"
    "\t    gl_FragColor = texture1D(ColorMapTex, v);                       \n"
    "\t    if(gl_FragColor.a <= 0.01) discard;                             \n"
    "\t    vec3 dx = vec3(v3Sample.x, 0.0, 0.0);                           \n"
    "\t    vec3 dy = vec3(0.0, v3Sample.y, 0.0);                           \n"
    "\t    vec3 dz = vec3(0.0, 0.0, v3Sample.z);                           \n"
    "\t    vec3 n = vec3(texture3D(VolumeTex, c + dx).g - texture3D(VolumeTex, c - dx).g,\n"
    "\t                  texture3D(VolumeTex, c + dz).g - texture3D(VolumeTex, c - dz).g,\n"
    "\t                  texture3D(VolumeTex, c + dy).g - texture3D(VolumeTex, c - dy).g);\n"
    "\t    vec3 l = gl_LightSource[0].position.xyz;                        \n"
    "\t    float L = 0.0;                                                  \n"
    "\t    if(length(n) > 0.0 && length(l) > 0.0)                          \n"
    "\t        L = length(normalize(n) * normalize(l));                    \n"
    "\t    vec3 rgb = gl_FragColor.rgb;                                    \n"
    "\t    gl_FragColor.rgb = rgb * gl_LightSource[0].ambient.rgb          \n"
    "\t                     + rgb * gl_LightSource[0].diffuse.rgb * L;     \n"
    "\t}                                                                   \n";

}  // namespace

bool CglShader::IsAvailable()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    // glGetString gives null without a current context. "1.5" yields major 1 and fails, "4.6.0"
    // yields 4 and passes, and text that does not start with a number fails the scan.
    return version && std::sscanf(version, "%d.%d", &major, &minor) == 2 && major >= 2;
}

bool CglShader::Install(const char* vertexSrc, const char* fragmentSrc, unsigned long* prog)
{
    if (!IsAvailable() || (!vertexSrc && !fragmentSrc))
        return false;
    GLuint vs = 0, fs = 0;
    if (vertexSrc && !(vs = Compile(GL_VERTEX_SHADER, vertexSrc)))
        return false;
    if (fragmentSrc && !(fs = Compile(GL_FRAGMENT_SHADER, fragmentSrc))) {
        if (vs)
            glDeleteShader(vs);
        return false;
    }
    // *prog is read here, so the caller must have initialised it; 0 means there is no old program
    // to delete.
    if (IsProgram(*prog))
        glDeleteProgram(GLuint(*prog));
    const GLuint program = glCreateProgram();
    *prog = program;
    if (program) {
        if (vs)
            glAttachShader(program, vs);
        if (fs)
            glAttachShader(program, fs);
        glLinkProgram(program);
    }
    GLint linked = GL_FALSE;
    if (program)
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // An attached shader is only marked for deletion and goes away with its program, so this is
    // right after a good link as well as a failed one.
    if (vs)
        glDeleteShader(vs);
    if (fs)
        glDeleteShader(fs);
    if (linked != GL_TRUE) {
        if (program)
            glDeleteProgram(program);
        *prog = 0;
        return false;
    }
    return true;
}

void CglShader::Uninstall(unsigned long prog)
{
    if (!IsAvailable())
        return;
    // GL puts off deleting a program that is in use, so it is deselected first.
    glUseProgram(0);
    if (IsProgram(prog))
        glDeleteProgram(GLuint(prog));
}

void CglShader::Enable(unsigned long prog)
{
    if (IsAvailable() && IsProgram(prog))
        glUseProgram(GLuint(prog));
}

void CglShader::Disable()
{
    if (IsAvailable())
        glUseProgram(0);
}

CVolumeShader::CVolumeShader() : m_strPlainFS(kPlainFS), m_strLightFS(kLightFS) {}

void CVolumeShader::BindSamplers(unsigned long prog)
{
    // glUniform1i writes to the selected program, hence the Enable. The values are texture unit
    // numbers, not texture names.
    Enable(prog);
    glUniform1i(glGetUniformLocation(GLuint(prog), "VolumeTex"), 0);
    glUniform1i(glGetUniformLocation(GLuint(prog), "ColorMapTex"), 1);
    Disable();
}

bool CVolumeShader::Install()
{
    if (!CglShader::Install(nullptr, m_strPlainFS.c_str(), &m_nPlainProg)) {
        ReportError("CVolumeShader::Install", "Failed to install volume shader.");
        return false;
    }
    BindSamplers(m_nPlainProg);
    // Lit volumes then draw with the plain program (Program).
    if (!CglShader::Install(nullptr, m_strLightFS.c_str(), &m_nLightProg)) {
        ReportError("CVolumeShader::Install", "Failed to install lighting shader");
        return true;
    }
    BindSamplers(m_nLightProg);
    return true;
}

void CVolumeShader::Uninstall()
{
    CglShader::Uninstall(m_nPlainProg);
    CglShader::Uninstall(m_nLightProg);
    // GL may reuse deleted names, so the old ones must not be kept.
    m_nPlainProg = 0;
    m_nLightProg = 0;
}

// The step is in texture coordinates: on an axis of 64 voxels, 1/64 reaches the neighbouring voxel
// on either side. A step of zero on all axes compares each sample with itself and leaves only
// ambient light.
void CVolumeShader::SetData_v3Sample(float x, float y, float z)
{
    if (!IsProgram(m_nLightProg))
        return;
    // The location belongs to the lit program but the value goes to whichever is selected, so
    // Enable must come first.
    glUniform3f(glGetUniformLocation(GLuint(m_nLightProg), "v3Sample"), x, y, z);
}

}  // namespace QOR
