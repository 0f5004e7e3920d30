#pragma once
// Checks a face-recognition network file before the network library reads it.
#include <cstddef>
#include <string>

namespace QOR {

// Walks the bytes of a face-recognition network file (the descriptor model of ImgFaceDetection)
// in the network library's serialised form, layer by layer in the model type's exact order:
// every layer and version name must be one that library reads for that layer, the fixed sizes
// (filters, kernels, strides, paddings, image size, outputs) must be the model's, every tensor's
// elements (4 bytes each) must fit in the bytes that remain, every parameter view must fit in its
// layer's parameters, and no byte may follow the network. So no size from a damaged file makes
// an allocation larger than the file. Returns true when the bytes pass; else false with what is
// wrong in *why ("Not a face-recognition network: ...").
bool CheckFaceNetModel(const char* bytes, size_t size, std::string* why);

}  // namespace QOR
