#pragma once
// The records the GigE (PvApi) and FlyCapture (C interface) SDKs exchange with the program, as
// far as the program reads or writes them; their tails are reserved room the SDK may fill.
#include <cstdint>

// PvApi: one entry of the camera list (180 bytes); the unique id opens the camera.
struct SPvCameraInfoEx {
    uint32_t structVer;
    uint32_t uniqueId;
    char cameraName[32];
    char modelName[32];
    char partNumber[32];
    char serialNumber[32];
    char firmwareVersion[32];
    uint32_t permittedAccess;
    uint32_t interfaceId;
    uint32_t interfaceType;
};
static_assert(sizeof(SPvCameraInfoEx) == 180, "PvApi camera record");

// PvApi: the frame record queued for each grab.
struct SPvFrame {
    void* imageBuffer;
    unsigned long imageBufferSize;
    void* ancillaryBuffer;
    unsigned long ancillaryBufferSize;
    void* context[4];
    unsigned long reserved1[8];
    int32_t status;  // completion status, 0 when the frame is complete
    unsigned long imageSize;
    unsigned long ancillarySize;
    unsigned long width;
    unsigned long height;
    unsigned long regionX;
    unsigned long regionY;
    int32_t format;
    unsigned long bitDepth;
    int32_t bayerPattern;
    unsigned long frameCount;
    unsigned long timestampLo;
    unsigned long timestampHi;
    unsigned long reserved2[32];
};

// PvApi: the wait's time-out result.
constexpr int32_t kPvErrTimeout = 17;

// FlyCapture: a camera's id within the SDK.
struct SFc2Guid {
    uint32_t value[4];
};

// FlyCapture: an image (the SDK's own buffer, or the caller's after fc2SetImageData).
struct SFc2Image {
    uint32_t rows;
    uint32_t cols;
    uint32_t stride;
    unsigned char* pData;
    uint32_t dataSize;
    uint32_t receivedDataSize;
    uint32_t format;
    uint32_t bayerFormat;
    void* impl;
};
constexpr uint32_t kFc2Mono8 = 0x80000000u;
constexpr uint32_t kFc2Mono16 = 0x04000000u;
constexpr uint32_t kFc2Rgb8 = 0x08000000u;

// FlyCapture: one camera property (the program sets the type and reads or writes the
// auto/manual flag and the absolute value).
struct SFc2Property {
    int32_t type;
    int32_t present;
    int32_t absControl;
    int32_t onePush;
    int32_t onOff;
    int32_t autoManualMode;
    uint32_t valueA;
    uint32_t valueB;
    float absValue;
    uint32_t reserved[8];
};
constexpr int32_t kFc2Shutter = 12;
constexpr int32_t kFc2FrameRate = 16;

// FlyCapture: a camera's information; the texts are zero-terminated within their 512 bytes.
struct SFc2CameraInfo {
    uint32_t serialNumber;
    int32_t interfaceType;
    int32_t driverType;
    int32_t isColorCamera;
    char modelName[512];
    char vendorName[512];
    char sensorInfo[512];
    char sensorResolution[512];
    char driverName[512];
    char firmwareVersion[512];
    char firmwareBuildTime[512];
    unsigned char reserved[8192];  // the SDK's further members
};
