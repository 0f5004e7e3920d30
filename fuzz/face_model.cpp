// Face model files (shape predictor, recognition network) read by the face detector, as the face
// commands pass them: the first byte picks which model the rest of the input is.
#include "Display/FaceDetection.h"
#include "FuzzInput.h"

#include <cstdint>
#include <filesystem>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    QOR::CFuzzFolder folder;
    const std::string path = std::filesystem::path(folder.Write("model.dat", data + 1, size - 1)).string();
    std::vector<float> image(64 * 48);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = float((i * 37) % 251);
    std::vector<QOR::CRect<int>> faces;
    std::vector<std::vector<QOR::CPt2D<int>>> landmarks;
    std::vector<std::vector<float>> descriptors;
    const bool network = (data[0] & 1) != 0;
    QOR::ImgFaceDetection<float>(image.data(), 64, 48, QOR::CRect<int>(0, 0, 64, 48), &faces,
                                 network ? "/nonexistent/shape.dat" : path.c_str(), network ? path.c_str() : nullptr,
                                 &landmarks, &descriptors);
    return 0;
}
