#pragma once
// Crafted AVI files the import must bound, made byte by byte.
#include <cstdint>
#include <string>

namespace QOR::Test {

// An AVI file of n 8-bit MS-RLE frames of w x h whose every packet is only "end of picture":
// a few bytes per frame that decode to a whole black frame.
inline std::string EmptyRleAvi(int w, int h, int n)
{
    const auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    const auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    const auto chunk = [&](const std::string& tag, const std::string& data) {
        return tag + u32(uint32_t(data.size())) + data + (data.size() % 2 ? std::string(1, '\0') : std::string());
    };
    const auto list = [&](const std::string& kind, const std::string& data) { return chunk("LIST", kind + data); };
    std::string avih = u32(40000) + u32(0) + u32(0) + u32(0x10) + u32(uint32_t(n)) + u32(0) + u32(1) + u32(0) +
                       u32(uint32_t(w)) + u32(uint32_t(h)) + std::string(16, '\0');
    std::string strh = "vidsmrle" + u32(0) + u16(0) + u16(0) + u32(0) + u32(1) + u32(25) + u32(0) + u32(uint32_t(n)) +
                       u32(0) + u32(0xFFFFFFFF) + u32(0) + u16(0) + u16(0) + u16(uint16_t(w)) + u16(uint16_t(h));
    std::string strf = u32(40) + u32(uint32_t(w)) + u32(uint32_t(h)) + u16(1) + u16(8) + u32(1) + u32(0) + u32(0) +
                       u32(0) + u32(256) + u32(0) + std::string(1024, '\0');
    std::string frames, index;
    uint32_t offset = 4;
    for (int k = 0; k < n; ++k) {
        const std::string c = chunk("00dc", std::string("\x00\x01", 2));
        index += "00dc" + u32(0x10) + u32(offset) + u32(2);
        frames += c;
        offset += uint32_t(c.size());
    }
    const std::string body = "AVI " + list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf))) +
                             list("movi", frames) + chunk("idx1", index);
    return "RIFF" + u32(uint32_t(body.size())) + body;
}

}  // namespace QOR::Test
