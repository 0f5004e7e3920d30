/*
 * Keeps a GL texture name and a share count on the heap, and lets several holders point at both.
 * Copying raises the count and letting go lowers it; at zero the texture and both heap cells are
 * freed. An upload starts a fresh pair, so earlier copies of an empty holder stay empty.
 */
#include "Scene/GLTex.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace QOR {

CglTex::CglTex(const CglTex& other) : m_pnRef(other.m_pnRef), m_pnTex(other.m_pnTex)
{
    if (m_pnRef)
        ++*m_pnRef;
}

CglTex& CglTex::operator=(const CglTex& other)
{
    // Covers self-assignment, two holders that already share and two empty ones; the count stays
    // as it is.
    if (this == &other || m_pnRef == other.m_pnRef)
        return *this;
    DeleteTex();
    m_pnRef = other.m_pnRef;
    m_pnTex = other.m_pnTex;
    if (m_pnRef)
        ++*m_pnRef;
    return *this;
}

CglTex::~CglTex()
{
    DeleteTex();
}

void CglTex::DeleteTex()
{
    if (!m_pnRef)
        return;
    if (--*m_pnRef == 0) {
        glDeleteTextures(1, m_pnTex);
        delete m_pnRef;
        delete m_pnTex;
    }
    m_pnRef = nullptr;
    m_pnTex = nullptr;
}

void CglTex::GenerateTex(const unsigned char* rgb, int width, int height)
{
    if (m_pnRef || !rgb || width <= 0 || height <= 0)
        return;
    m_pnRef = new int(1);
    m_pnTex = new unsigned int(0);
    glGenTextures(1, m_pnTex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, *m_pnTex);
    // Rows of width * 3 bytes are not padded to four: read them byte-aligned, then restore.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // A row 3 pixels wide has 9 bytes; with an alignment of 4, GL would step 12 bytes to the next
    // row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, so this filter
    // is needed for a complete texture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

void CglTex::Activate() const
{
    if (!m_pnTex)
        return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, *m_pnTex);
    glEnable(GL_TEXTURE_2D);
}

void CglTex::Deactivate() const
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

}  // namespace QOR
