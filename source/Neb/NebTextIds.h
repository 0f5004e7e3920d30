#pragma once

// Indexes of the NEB texts the window code shows, in the application's text table. One list for
// every file, so a text has one name everywhere (and files batched together agree on it).
enum ENebText {
    kNebTextDataReceiver = 0,
    kNebTextFigureSelection = 5,
    kNebTextSelectFigures = 6,
    kNebTextSelectedClose = 7,
    kNebTextNoFigureData = 9,
    kNebTextFailedToOpen = 21,
    kNebTextExportFolderQuestion = 22,
    kNebTextOverwriteQuestion = 23,
    kNebTextSelectExportFolder = 24,
    kNebTextOpen = 27,
    kNebTextSave = 30,
    kNebTextExport = 52,
    kNebTextSetAsReceiver = 33,
    kNebTextAxis = 107,
    kNebTextColorMap = 175,
    kNebTextViewingAngle = 204,
    kNebTextMesh = 219,
};
