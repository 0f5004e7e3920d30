/*
 * Gives the C++ shapes through which CKinect talks to the sensor runtime: a sensor opens streams
 * and lends out frames, a frame refers to a texture, and locking the texture exposes its bytes.
 */
#pragma once
#include <cstdint>

// The runtime's interfaces as this back-end calls them: an object whose first member points to
// its table of methods, each taking the object first; results below 0 are failures.
struct SKinectTexture;
struct SKinectLockedRect {
    int32_t pitch = 0;
    int32_t size = 0;
    // Valid only between LockRect and UnlockRect.
    unsigned char* bits = nullptr;
};
struct SKinectTextureMethods {
    int32_t (*LockRect)(SKinectTexture*, uint32_t level, SKinectLockedRect*, void* rect, uint32_t flags);
    int32_t (*UnlockRect)(SKinectTexture*, uint32_t level);
};
struct SKinectTexture {
    const SKinectTextureMethods* methods;
};
struct SKinectImageFrame {
    int64_t timeStamp = 0;
    uint32_t frameNumber = 0;
    int32_t imageType = 0;
    int32_t resolution = 0;
    // Read directly for colour and infrared; depth streams take their texture from a separate
    // call.
    SKinectTexture* texture = nullptr;
    uint32_t flags = 0;
};
struct SKinectSensor;
// Methods are reached by their position in this table, so reordering, inserting or retyping a
// member would call the wrong function.
struct SKinectSensorMethods {
    int32_t (*NuiInitialize)(SKinectSensor*, uint32_t flags);
    void (*NuiShutdown)(SKinectSensor*);
    int32_t (*NuiImageStreamOpen)(SKinectSensor*, int32_t imageType, int32_t resolution, uint32_t flags,
                                  uint32_t frameLimit, void* event, void** stream);
    int32_t (*NuiImageStreamGetNextFrame)(SKinectSensor*, void* stream, uint32_t waitMs, SKinectImageFrame*);
    int32_t (*NuiImageStreamReleaseFrame)(SKinectSensor*, void* stream, SKinectImageFrame*);
    int32_t (*NuiStatus)(SKinectSensor*);
    int32_t (*NuiImageFrameGetDepthImagePixelFrameTexture)(SKinectSensor*, void* stream, SKinectImageFrame*,
                                                           int32_t* nearMode, SKinectTexture** texture);
};
struct SKinectSensor {
    const SKinectSensorMethods* methods;
};
