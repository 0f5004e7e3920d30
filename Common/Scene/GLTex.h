#pragma once
// A 2D RGB texture shared by reference between its holders: copies share one GL texture name and
// the last holder to let go deletes it. Use with a GL context current, on the GUI thread.

namespace QOR {

class CglTex {
public:
    CglTex() = default;
    CglTex(const CglTex& other);
    CglTex& operator=(const CglTex& other);
    ~CglTex();

    // Gives up this holder's share; the texture is deleted with its last share.
    void DeleteTex();
    // Uploads width x height RGB pixels (rows of width * 3 bytes, no padding) as a new texture;
    // does nothing when this holder already has one.
    void GenerateTex(const unsigned char* rgb, int width, int height);
    // Binds the texture to unit 0 and enables 2D texturing; nothing without a texture.
    void Activate() const;
    // Unbinds unit 0 and disables 2D texturing.
    void Deactivate() const;

    bool HasTex() const { return m_pnTex != nullptr; }
    unsigned int GetTexName() const { return m_pnTex ? *m_pnTex : 0; }
    int GetShareCount() const { return m_pnRef ? *m_pnRef : 0; }

private:
    int* m_pnRef = nullptr;
    unsigned int* m_pnTex = nullptr;
};

}  // namespace QOR
