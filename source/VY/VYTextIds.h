#pragma once

// Indexes of the VY texts the window code shows, in the application's text table. One list for
// every file, so a text has one name everywhere (and files batched together agree on it).
enum EVYText {
    kVYTextImageSelection = 1,
    kVYTextSelectImages = 2,
    kVYTextSelectedClose = 3,
    kVYTextNoImageData = 5,
    kVYTextInputPoint = 6,
    kVYTextInputLine = 7,
    kVYTextInputRect = 8,
    kVYTextInputFan = 9,
    kVYTextInputCircle = 10,
    kVYTextInputEllipse = 11,
    kVYTextInputPolygon = 12,
    kVYTextInputFreeform = 13,
    kVYTextInputSpline = 14,
    kVYTextProcessing = 15,
    kVYTextWrongParameters = 16,
    kVYTextFailedOpen = 17,
    kVYTextExportSeparate = 21,
    kVYTextExportOverwrite = 22,
    kVYTextExportFolder = 23,
    kVYTextImageToInsert = 30,
    kVYTextExportMenu = 57,
    kVYTextImageAcquisition = 414,
};
