// A video device's frame buffer as the capture layer converts it: the first ten bytes give the
// width and height (16 bits each), the signed stride (32 bits) and the pixel format (one of
// BGR24, YUYV, NV12, GREY, MJPEG by the byte's value), the rest is the buffer, whose length the
// conversion must respect whatever the header says.
#include "video/VideoCap.h"

#include <linux/videodev2.h>

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 10)
        return 0;
    uint16_t w = 0, h = 0;
    int32_t stride = 0;
    std::memcpy(&w, data, 2);
    std::memcpy(&h, data + 2, 2);
    std::memcpy(&stride, data + 4, 4);
    static const uint32_t kFormats[] = {V4L2_PIX_FMT_BGR24, V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_NV12, V4L2_PIX_FMT_GREY,
                                        V4L2_PIX_FMT_MJPEG};
    const uint32_t format = kFormats[data[8] % 5];
    // The buffer in a block of its own, so that a read past its end is caught.
    const std::vector<unsigned char> buffer(data + 10, data + size);
    QOR::SDispPicture picture;
    ConvertVideoFrame(buffer.empty() ? nullptr : buffer.data(), stride, buffer.size(), w, h, format, &picture);
    // A second frame into the same picture, as the reader thread reuses it.
    ConvertVideoFrame(buffer.empty() ? nullptr : buffer.data(), -int64_t(stride), buffer.size(), w, h, format,
                      &picture);
    return 0;
}
