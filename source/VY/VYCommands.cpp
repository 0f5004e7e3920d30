/*
 * Maps the command ids of the VY window to member functions of CVYFrame and builds the menus from
 * what that map covers. Two constant tables hold inclusive id ranges, one for commands and one for
 * the updates of their menu items, and two finders search them from the top. VYBuiltMenuRows walks
 * kVYMenuRows, keeps an item when the command table covers its id, and drops submenus, menus and
 * separators left with nothing to hold or divide. An item that kVYMenuRows lists therefore appears
 * as soon as a command row covers it. The functions keep no state between calls.
 */
#include "VY/VYCommandIds.h"
#include "VY/VYCommands.h"

#include "VY/VYFrame.h"
#include "VY/VYMenus.h"

// Makes one row for either table: the first and last id of an inclusive range, the pointer to the
// CVYFrame member, and the handler's name as a string through the preprocessor's # operator.
// OnFileNew, for example, yields &CVYFrame::OnFileNew and "OnFileNew". A handler that CVYFrame
// does not declare stops the build here instead of leaving a dead menu item. For a single command,
// first and last are the same id.
#define VY_CMD(first, last, handler) {first, last, &CVYFrame::handler, #handler}

// In menu order: File, Batch, View, Tool, 3D, Draw, Help, developer commands. The commands of
// the Batch, Tool, 3D, camera, import and preview menus join with their handlers.
const SVYCommand kVYCommands[] = {
    VY_CMD(EVYCmd::FileNew, EVYCmd::FileNew, OnFileNew),
    VY_CMD(EVYCmd::FileOpen, EVYCmd::FileOpen, OnFileOpen),
    VY_CMD(EVYCmd::FileSave, EVYCmd::FileSave, OnFileSave),
    VY_CMD(EVYCmd::FileClose, EVYCmd::FileClose, OnFileClose),
    VY_CMD(EVYCmd::File2D3D, EVYCmd::File2D3D, OnFile2D3D),
    VY_CMD(EVYCmd::FileCreateCos, EVYCmd::FileCreateCos, OnFileCreateCos),
    VY_CMD(EVYCmd::FileCreateMFCos, EVYCmd::FileCreateMFCos, OnFileCreateMFCos),
    VY_CMD(EVYCmd::FileCreateWindowFunctionGauss, EVYCmd::FileCreateWindowFunctionHann, OnFileCreateWindowFunction),
    VY_CMD(EVYCmd::FileCreateMande, EVYCmd::FileCreateMande, OnFileCreateMande),
    VY_CMD(EVYCmd::FileCreateZoominMande, EVYCmd::FileCreateZoominMande, OnFileCreateZoominMande),
    VY_CMD(EVYCmd::FileCreateSphere, EVYCmd::FileCreateSphere, OnFileCreateSphere),
    VY_CMD(EVYCmd::FileCreateCollage, EVYCmd::FileCreateCollage, OnFileCreateCollage),
    VY_CMD(EVYCmd::FileImportASC, EVYCmd::FileImportASC, OnFileImportASC),
    VY_CMD(EVYCmd::FileImportDICOM, EVYCmd::FileImportDICOM, OnFileImportDICOM),
    VY_CMD(EVYCmd::FileImportDXF, EVYCmd::FileImportDXF, OnFileImportDXF),
    VY_CMD(EVYCmd::FileImportRAW, EVYCmd::FileImportRAW, OnFileImportRAW),
    VY_CMD(EVYCmd::FileImportSTL, EVYCmd::FileImportSTL, OnFileImportSTL),
    VY_CMD(EVYCmd::FileExportBMP, EVYCmd::FileExport3DRawData, OnFileExport),
    VY_CMD(EVYCmd::FileCameraOnoff, EVYCmd::FileCameraOnoff, OnFileCameraOnoff),
    VY_CMD(EVYCmd::FileCameraSingle, EVYCmd::FileCameraSingle, OnFileCameraSingle),
    VY_CMD(EVYCmd::FileCameraMultiple, EVYCmd::FileCameraMultiple, OnFileCameraMultiple),
    VY_CMD(EVYCmd::FileCameraRecord, EVYCmd::FileCameraRecord, OnFileCameraRecord),
    VY_CMD(EVYCmd::FileCameraSubtraction, EVYCmd::FileCameraSubtraction, OnFileCameraSubtraction),
    VY_CMD(EVYCmd::FileCameraExpoTime, EVYCmd::FileCameraExpoTime, OnFileCameraExpoTime),
    VY_CMD(EVYCmd::FileCameraFramerate, EVYCmd::FileCameraFramerate, OnFileCameraFramerate),
    VY_CMD(EVYCmd::FileCameraFlipLeftRight, EVYCmd::FileCameraFlipTopBottom, OnFileCameraFlip),
    VY_CMD(EVYCmd::FileCameraSquare, EVYCmd::FileCameraSquare, OnFileCameraSquare),
    VY_CMD(EVYCmd::FileCameraFace, EVYCmd::FileCameraFace, OnFileCameraFace),
    VY_CMD(EVYCmd::FileExit, EVYCmd::FileExit, OnFileExit),
    VY_CMD(EVYCmd::FileExitAll, EVYCmd::FileExitAll, OnFileExit),
    VY_CMD(EVYCmd::FileImportAVI, EVYCmd::FileImportAVI, OnFileImportAVI),
    VY_CMD(EVYCmd::BatchLoad, EVYCmd::BatchLoad, OnBatchLoad),
    VY_CMD(EVYCmd::BatchLoadFolder, EVYCmd::BatchLoadFolder, OnBatchLoadFolder),
    VY_CMD(EVYCmd::BatchArithTwoBatchesBatch1PlusBatch2, EVYCmd::BatchArithTwoBatchesNormB1PlusJTimesB2, OnBatchArithTwoBatches),
    VY_CMD(EVYCmd::BatchArithBatchImageBatch1PlusImg2, EVYCmd::BatchArithBatchImageBatch1OverImg2, OnBatchArithBatchImage),
    VY_CMD(EVYCmd::BatchArithAveMinMaxAverageOfBatch, EVYCmd::BatchArithAveMinMaxMaximumOfBatch, OnBatchArithAveMinMax),
    VY_CMD(EVYCmd::BatchArithOneBatchPlusValue, EVYCmd::BatchArithOneBatchTimesValue, OnBatchArithOneBatch),
    VY_CMD(EVYCmd::BatchArithOneBatchAbsolute, EVYCmd::BatchArithOneBatchYDirectionGradient, OnBatchArithOneBatch),
    VY_CMD(EVYCmd::BatchBodyCrop, EVYCmd::BatchBodyFlipTopBottom, OnBatchBody),
    VY_CMD(EVYCmd::BatchBodyJoinLeftRight, EVYCmd::BatchBodyJoinTopBottom, OnBatchBodyJoin),
    VY_CMD(EVYCmd::BatchColorSepRGB, EVYCmd::BatchColorSepRGB, OnBatchColorSepRGB),
    VY_CMD(EVYCmd::BatchColorRGBToInt, EVYCmd::BatchColorRGBToInt, OnBatchColorRGBToInt),
    VY_CMD(EVYCmd::BatchCreateI3D, EVYCmd::BatchCreateI3D, OnBatchCreateI3D),
    VY_CMD(EVYCmd::BatchCreateAVI, EVYCmd::BatchCreateAVI, OnBatchCreateAVI),
    VY_CMD(EVYCmd::BatchExportBMP, EVYCmd::BatchExport8ByteFloatDbl, OnBatchExport),
    VY_CMD(EVYCmd::BatchFileList, EVYCmd::BatchFileList, OnBatchFileList),
    VY_CMD(EVYCmd::BatchFileRename, EVYCmd::BatchFileRename, OnBatchFileRename),
    VY_CMD(EVYCmd::BatchFileDelete, EVYCmd::BatchFileDelete, OnBatchFileDelete),
    VY_CMD(EVYCmd::BatchFilterMean, EVYCmd::BatchFilterMean, OnBatchFilter),
    VY_CMD(EVYCmd::BatchFilterMeanWei, EVYCmd::BatchFilterMeanWei, OnBatchFilterMeanWei),
    VY_CMD(EVYCmd::BatchFilterMedian, EVYCmd::BatchFilterVariance, OnBatchFilter),
    VY_CMD(EVYCmd::BatchFilterSinCos, EVYCmd::BatchFilterSinCos, OnBatchFilterSinCos),
    VY_CMD(EVYCmd::BatchMorphologyDilation, EVYCmd::BatchMorphologyClose, OnBatchMorphology),
    VY_CMD(EVYCmd::BatchReportStat, EVYCmd::BatchReportStat, OnBatchReportStat),
    VY_CMD(EVYCmd::BatchThreHalftoneDot, EVYCmd::BatchThreHalftoneLine, OnBatchThreHalftone),
    VY_CMD(EVYCmd::BatchTransformFFT, EVYCmd::BatchTransformFFT, OnBatchTransformFFT),
    VY_CMD(EVYCmd::BatchTransformIFFT, EVYCmd::BatchTransformIFFT, OnBatchTransformIFFT),
    VY_CMD(EVYCmd::BatchConvertBmpVecBitmapBinaryImageVector, EVYCmd::BatchConvertBmpVecBitmapNaturalImageVector, OnBatchConvertBmpVec),
    VY_CMD(EVYCmd::BatchConvertVecBmp, EVYCmd::BatchConvertVecBmp, OnBatchConvertVecBmp),
    VY_CMD(EVYCmd::BatchDataInvert, EVYCmd::BatchDataThreshold, OnBatchData),
    VY_CMD(EVYCmd::BatchFitPlane, EVYCmd::BatchFitPlaneBasedOnPoints, OnBatchFitPlane),
    VY_CMD(EVYCmd::BatchReportZCS, EVYCmd::BatchReportZCS, OnBatchReportZCS),
    VY_CMD(EVYCmd::BatchReportDBCS, EVYCmd::BatchReportDBCS, OnBatchReportDBCS),
    VY_CMD(EVYCmd::ViewLog, EVYCmd::ViewLog, OnViewLog),
    VY_CMD(EVYCmd::ViewMaximize, EVYCmd::ViewMaximize, OnViewMaximize),
    VY_CMD(EVYCmd::ViewFullScreen, EVYCmd::ViewFullScreen, OnViewFullScreen),
    VY_CMD(EVYCmd::ViewBKColor, EVYCmd::ViewBKColor, OnViewBKColor),
    VY_CMD(EVYCmd::ViewTransparency, EVYCmd::ViewTransparency, OnViewTransparency),
    VY_CMD(EVYCmd::ViewDispModeAutoStretch, EVYCmd::ViewDispModeNormalization, OnViewDispMode),
    VY_CMD(EVYCmd::ViewDispModeAllAutoStretchAll, EVYCmd::ViewDispModeAllNormalizationAll, OnViewDispModeAll),
    VY_CMD(EVYCmd::ViewZoom100, EVYCmd::ViewZoomOut, OnViewZoom100InOut),
    VY_CMD(EVYCmd::ViewZoom1To1All, EVYCmd::ViewZoomMagnifier, OnViewZoom),
    VY_CMD(EVYCmd::ViewColorTrueColor, EVYCmd::ViewColorHighContrast, OnViewColor),
    VY_CMD(EVYCmd::ViewCopy, EVYCmd::ViewCopy, OnViewCopy),
    VY_CMD(EVYCmd::ViewPaste, EVYCmd::ViewPaste, OnViewPaste),
    VY_CMD(EVYCmd::ViewGotoFirst, EVYCmd::ViewGotoNextDownOrRight, OnViewGoto),
    VY_CMD(EVYCmd::ViewMultiImg, EVYCmd::ViewMultiImg, OnViewMultiImg),
    VY_CMD(EVYCmd::ToolArithTwoImagesImg1PlusImg2, EVYCmd::ToolArithTwoImagesMaxImg1Img2, OnToolArithTwoImages),
    VY_CMD(EVYCmd::ToolArithOneImageImgPlusValue, EVYCmd::ToolArithOneImageYDirectionGradient, OnToolArithOneImage),
    VY_CMD(EVYCmd::ToolBodyCrop, EVYCmd::ToolBodyCrop, OnToolBodyCrop),
    VY_CMD(EVYCmd::ToolBodyInsert, EVYCmd::ToolBodyInsertBlend, OnToolBodyInsert),
    VY_CMD(EVYCmd::ToolBodyResize, EVYCmd::ToolBodyResize, OnToolBodyResize),
    VY_CMD(EVYCmd::ToolBodyRotateAnticlockwise, EVYCmd::ToolBodyRotate, OnToolBodyRotate),
    VY_CMD(EVYCmd::ToolBodyProjDefm, EVYCmd::ToolBodyProjDefm, OnToolBodyProjDefm),
    VY_CMD(EVYCmd::ToolBodyFan, EVYCmd::ToolBodyFan, OnToolBodyFan),
    VY_CMD(EVYCmd::ToolBodyUnfan, EVYCmd::ToolBodyUnfan, OnToolBodyUnfan),
    VY_CMD(EVYCmd::ToolBodyRadial, EVYCmd::ToolBodyRadial, OnToolBodyRadial),
    VY_CMD(EVYCmd::ToolBodyFlipLeftRight, EVYCmd::ToolBodyFlipTopBottom, OnToolBodyFlip),
    VY_CMD(EVYCmd::ToolBodyJoinLeftRight, EVYCmd::ToolBodyJoinTopBottom, OnToolBodyJoin),
    VY_CMD(EVYCmd::ToolBodyStitch, EVYCmd::ToolBodyStitch, OnToolBodyStitch),
    VY_CMD(EVYCmd::ToolBodyMatch, EVYCmd::ToolBodyMatch, OnToolBodyMatch),
    VY_CMD(EVYCmd::ToolBodyMotion, EVYCmd::ToolBodyMotion, OnToolBodyMotion),
    VY_CMD(EVYCmd::ToolBodyAlignProjectiveAlignment, EVYCmd::ToolBodyAlignElasticAlignment, OnToolBodyAlign),
    VY_CMD(EVYCmd::ToolBodyAllfocus, EVYCmd::ToolBodyAllfocus, OnToolBodyAllfocus),
    VY_CMD(EVYCmd::ToolColorSepRGB, EVYCmd::ToolColorSepRGB, OnToolColorSepRGB),
    VY_CMD(EVYCmd::ToolColorMergeRGB, EVYCmd::ToolColorMergeRGB, OnToolColorMergeRGB),
    VY_CMD(EVYCmd::ToolColorCopyTrue, EVYCmd::ToolColorCopyTrue, OnToolColorCopyTrue),
    VY_CMD(EVYCmd::ToolColorRemoveTrue, EVYCmd::ToolColorRemoveTrue, OnToolColorRemoveTrue),
    VY_CMD(EVYCmd::ToolColorRGBToInt, EVYCmd::ToolColorRGBToInt, OnToolColorRGBToInt),
    VY_CMD(EVYCmd::ToolConvertBmpVecBitmapBinaryImageVector, EVYCmd::ToolConvertBmpVecBitmapNaturalImageVector, OnToolConvertBmpVec),
    VY_CMD(EVYCmd::ToolConvertVecBmp, EVYCmd::ToolConvertVecBmp, OnToolConvertVecBmp),
    VY_CMD(EVYCmd::ToolCTRadon, EVYCmd::ToolCTRadon, OnToolCTRadon),
    VY_CMD(EVYCmd::ToolCTFBP, EVYCmd::ToolCTFBP, OnToolCTFBP),
    VY_CMD(EVYCmd::ToolCTRadon3D, EVYCmd::ToolCTRadon3D, OnToolCTRadon3D),
    VY_CMD(EVYCmd::ToolCTFBP3D, EVYCmd::ToolCTFBP3D, OnToolCTFBP3D),
    VY_CMD(EVYCmd::ToolDataInvert, EVYCmd::ToolDataInvert, OnToolDataInvert),
    VY_CMD(EVYCmd::ToolDataClamp, EVYCmd::ToolDataClamp, OnToolDataClamp),
    VY_CMD(EVYCmd::ToolDataLinear, EVYCmd::ToolDataLinear, OnToolDataLinear),
    VY_CMD(EVYCmd::ToolDataClampExt, EVYCmd::ToolDataClampExt, OnToolDataClampExt),
    VY_CMD(EVYCmd::ToolDataEqualize, EVYCmd::ToolDataEqualize, OnToolDataEqualize),
    VY_CMD(EVYCmd::ToolDataNoise, EVYCmd::ToolDataNoise, OnToolDataNoise),
    VY_CMD(EVYCmd::ToolDataFindExtrema, EVYCmd::ToolDataFindExtrema, OnToolDataFindExtrema),
    VY_CMD(EVYCmd::ToolDataGamma, EVYCmd::ToolDataGamma, OnToolDataGamma),
    VY_CMD(EVYCmd::ToolDataPixel, EVYCmd::ToolDataPixel, OnToolDataPixel),
    VY_CMD(EVYCmd::ToolDataManualSetLine, EVYCmd::ToolDataManualSetFreeForm, OnToolDataManual),
    VY_CMD(EVYCmd::ToolDataFillMask, EVYCmd::ToolDataFillMask, OnToolDataFillMask),
    VY_CMD(EVYCmd::ToolDataSetMask, EVYCmd::ToolDataSetMask, OnToolDataSetMask),
    VY_CMD(EVYCmd::ToolDataReplace, EVYCmd::ToolDataReplace, OnToolDataReplace),
    VY_CMD(EVYCmd::ToolFeatHarris, EVYCmd::ToolFeatHarris, OnToolFeatHarris),
    VY_CMD(EVYCmd::ToolFeatEdge1DXDirectionEdgePoints, EVYCmd::ToolFeatEdge1DYDirectionEdgePoints, OnToolFeatEdge1D),
    VY_CMD(EVYCmd::ToolFeatCurvature, EVYCmd::ToolFeatCurvature, OnToolFeatCurvature),
    VY_CMD(EVYCmd::ToolFeatEdge2DCannyEdge, EVYCmd::ToolFeatEdge2DShenCastanEdge, OnToolFeatEdge2D),
    VY_CMD(EVYCmd::ToolFeatFaceDetect, EVYCmd::ToolFeatFaceDetect, OnToolFeatFaceDetect),
    VY_CMD(EVYCmd::ToolFeatFaceLandmark, EVYCmd::ToolFeatFaceLandmark, OnToolFeatFaceLandmark),
    VY_CMD(EVYCmd::ToolFeatFaceRecog, EVYCmd::ToolFeatFaceRecog, OnToolFeatFaceRecog),
    VY_CMD(EVYCmd::ToolFilterMean, EVYCmd::ToolFilterMeanWithWeight, OnToolFilterMean),
    VY_CMD(EVYCmd::ToolFilterMedian, EVYCmd::ToolFilterISEF, OnToolFilter),
    VY_CMD(EVYCmd::ToolFilterWiener, EVYCmd::ToolFilterWiener, OnToolFilterWiener),
    VY_CMD(EVYCmd::ToolFilterMosaic, EVYCmd::ToolFilterMosaic, OnToolFilterMosaic),
    VY_CMD(EVYCmd::ToolFilterSinCos, EVYCmd::ToolFilterSinCos, OnToolFilterSinCos),
    VY_CMD(EVYCmd::ToolFitPlane, EVYCmd::ToolFitPlaneBasedOnPoints, OnToolFitPlane),
    VY_CMD(EVYCmd::ToolFitPolynomial, EVYCmd::ToolFitPolynomialBasedOnPoints, OnToolFitPolynomial),
    VY_CMD(EVYCmd::ToolGeomLabeling, EVYCmd::ToolGeomLabeling, OnToolGeomLabeling),
    VY_CMD(EVYCmd::ToolGeomFilling, EVYCmd::ToolGeomFilling, OnToolGeomFilling),
    VY_CMD(EVYCmd::ToolGeomThinning, EVYCmd::ToolGeomThinning, OnToolGeomThinning),
    VY_CMD(EVYCmd::ToolGeomBoundaryOrdered, EVYCmd::ToolGeomBoundaryUnordered, OnToolGeomBoundary),
    VY_CMD(EVYCmd::ToolGeomOthersOuterCorners, EVYCmd::ToolGeomOthersKDTreeSpacePartition, OnToolGeomOthers),
    VY_CMD(EVYCmd::ToolGeomDistance, EVYCmd::ToolGeomDistance, OnToolGeomDistance),
    VY_CMD(EVYCmd::ToolGeomWatershed, EVYCmd::ToolGeomWatershed, OnToolGeomWatershed),
    VY_CMD(EVYCmd::ToolGeomLineDet, EVYCmd::ToolGeomLineDet, OnToolGeomLineDet),
    VY_CMD(EVYCmd::ToolGeomCircleDet, EVYCmd::ToolGeomCircleDet, OnToolGeomCircleDet),
    VY_CMD(EVYCmd::ToolGeomEllipseDet, EVYCmd::ToolGeomEllipseDet, OnToolGeomEllipseDet),
    VY_CMD(EVYCmd::ToolGeomDetPara, EVYCmd::ToolGeomDetPara, OnToolGeomDetPara),
    VY_CMD(EVYCmd::ToolMorphologyDilation, EVYCmd::ToolMorphologyClose, OnToolMorphology),
    VY_CMD(EVYCmd::ToolReportStat, EVYCmd::ToolReportStat, OnToolReportStat),
    VY_CMD(EVYCmd::ToolReportStatAll, EVYCmd::ToolReportStatAll, OnToolReportStatAll),
    VY_CMD(EVYCmd::ToolReportPixVal, EVYCmd::ToolReportPixVal, OnToolReportPixVal),
    VY_CMD(EVYCmd::ToolReportIsohypse, EVYCmd::ToolReportIsohypse, OnToolReportIsohypse),
    VY_CMD(EVYCmd::ToolReportHisto, EVYCmd::ToolReportHisto, OnToolReportHisto),
    VY_CMD(EVYCmd::ToolReportRGBHisto, EVYCmd::ToolReportRGBHisto, OnToolReportRGBHisto),
    VY_CMD(EVYCmd::ToolReportCS, EVYCmd::ToolReportCS, OnToolReportCS),
    VY_CMD(EVYCmd::ToolReportProjProjectionX, EVYCmd::ToolReportProjProjectionY, OnToolReportProj),
    VY_CMD(EVYCmd::ToolReportHMap, EVYCmd::ToolReportHMap, OnToolReportHMap),
    VY_CMD(EVYCmd::ToolReportPMap, EVYCmd::ToolReportPMap, OnToolReportPMap),
    VY_CMD(EVYCmd::ToolReportGMap, EVYCmd::ToolReportGMap, OnToolReportGMap),
    VY_CMD(EVYCmd::ToolReportVMap2D, EVYCmd::ToolReportVMap2D, OnToolReportVMap2D),
    VY_CMD(EVYCmd::ToolReportMinPath, EVYCmd::ToolReportMinPath, OnToolReportMinPath),
    VY_CMD(EVYCmd::ToolThreManual, EVYCmd::ToolThreManual, OnToolThreManual),
    VY_CMD(EVYCmd::ToolThreBetween, EVYCmd::ToolThreBetween, OnToolThreBetween),
    VY_CMD(EVYCmd::ToolThreAutoTwoPeakMethod, EVYCmd::ToolThreAutoIterativeSelection, OnToolThreAuto),
    VY_CMD(EVYCmd::ToolThreHalftoneDot, EVYCmd::ToolThreHalftoneLine, OnToolThreHalftone),
    VY_CMD(EVYCmd::ToolTransformFFT, EVYCmd::ToolTransformFFT, OnToolTransformFFT),
    VY_CMD(EVYCmd::ToolTransformIFFT, EVYCmd::ToolTransformIFFT, OnToolTransformIFFT),
    VY_CMD(EVYCmd::ToolTransformHilbertX, EVYCmd::ToolTransformHilbertX, OnToolTransformHilbertX),
    VY_CMD(EVYCmd::ToolTransformWindowPassWindow, EVYCmd::ToolTransformWindowBlockWindow, OnToolTransformWindow),
    VY_CMD(EVYCmd::MetroCVBlackCircle, EVYCmd::MetroCVBlackCircle, OnMetroCVBlackCircle),
    VY_CMD(EVYCmd::MetroCVBlackSquare, EVYCmd::MetroCVBlackSquare, OnMetroCVBlackSquare),
    VY_CMD(EVYCmd::MetroCV2VCali, EVYCmd::MetroCV2VCali, OnMetroCV2VCali),
    VY_CMD(EVYCmd::MetroCV2V2CamCali, EVYCmd::MetroCV2V2CamCali, OnMetroCV2V2CamCali),
    VY_CMD(EVYCmd::MetroCVMVCali, EVYCmd::MetroCVMVCali, OnMetroCVMVCali),
    VY_CMD(EVYCmd::MetroCVMV2CamCali, EVYCmd::MetroCVMV2CamCali, OnMetroCVMV2CamCali),
    VY_CMD(EVYCmd::MetroCVStereo, EVYCmd::MetroCVStereo, OnMetroCVStereo),
    VY_CMD(EVYCmd::MetroDTo3D1V, EVYCmd::MetroDTo3D1V, OnMetroDTo3D1V),
    VY_CMD(EVYCmd::MetroDTo3D2V, EVYCmd::MetroDTo3D2V, OnMetroDTo3D2V),
    VY_CMD(EVYCmd::MetroVHFP, EVYCmd::MetroVHFP, OnMetroVHFP),
    VY_CMD(EVYCmd::MetroVHBP, EVYCmd::MetroVHBP, OnMetroVHBP),
    VY_CMD(EVYCmd::MetroVHFP3D, EVYCmd::MetroVHFP3D, OnMetroVHFP3D),
    VY_CMD(EVYCmd::MetroVHBP3D, EVYCmd::MetroVHBP3D, OnMetroVHBP3D),
    VY_CMD(EVYCmd::MetroVHProjBP, EVYCmd::MetroVHProjBP, OnMetroVHProjBP),
    VY_CMD(EVYCmd::OvrinForward1, EVYCmd::OvrinForward1, OnOvrinForward),
    VY_CMD(EVYCmd::OvrinPtoD1, EVYCmd::OvrinPtoD1, OnOvrinPtoD),
    VY_CMD(EVYCmd::OvrinForward2, EVYCmd::OvrinForward2, OnOvrinForward),
    VY_CMD(EVYCmd::OvrinPtoD2, EVYCmd::OvrinPtoD2, OnOvrinPtoD),
    VY_CMD(EVYCmd::OvrinForward3, EVYCmd::OvrinForward3, OnOvrinForward),
    VY_CMD(EVYCmd::OvrinPtoD3, EVYCmd::OvrinPtoD3, OnOvrinPtoD),
    VY_CMD(EVYCmd::OvrinForward4, EVYCmd::OvrinForward4, OnOvrinForward),
    VY_CMD(EVYCmd::OvrinFringeProjection, EVYCmd::OvrinFringeProjection, OnOvrinFringeProjection),
    VY_CMD(EVYCmd::OvrinDSMOnoff, EVYCmd::OvrinDSMOnoff, OnOvrinDSMOnoff),
    VY_CMD(EVYCmd::OvrinDSMZero, EVYCmd::OvrinDSMZero, OnOvrinDSMZero),
    VY_CMD(EVYCmd::OvrinConRecord, EVYCmd::OvrinConRecord, OnOvrinConRecord),
    VY_CMD(EVYCmd::OvrinAveragePhaseMaps, EVYCmd::OvrinAveragePhaseMaps, OnOvrinAveragePhaseMaps),
    VY_CMD(EVYCmd::OvrinSubtractPhaseMaps, EVYCmd::OvrinSubtractPhaseMaps, OnOvrinSubtractPhaseMaps),
    VY_CMD(EVYCmd::OvrinRMS, EVYCmd::OvrinRMS, OnOvrinRMS),
    VY_CMD(EVYCmd::ThreeDArithTwoImagesMinImg1Img2, EVYCmd::ThreeDArithTwoImagesMaxImg1Img2, On3dArithTwoImages),
    VY_CMD(EVYCmd::ThreeDArithOneImageImgPlusValue, EVYCmd::ThreeDArithOneImageImgTimesValue, On3dArithOneImage),
    VY_CMD(EVYCmd::ThreeDBodyCrop, EVYCmd::ThreeDBodyCrop, On3dBodyCrop),
    VY_CMD(EVYCmd::ThreeDBodyResize, EVYCmd::ThreeDBodyResize, On3dBodyResize),
    VY_CMD(EVYCmd::ThreeDBodyRotate, EVYCmd::ThreeDBodyRotate, On3dBodyRotate),
    VY_CMD(EVYCmd::ThreeDBodyFlipLeftRight, EVYCmd::ThreeDBodyFlipFrontBack, On3dBodyFlip),
    VY_CMD(EVYCmd::ThreeDBodyJoinLeftRight, EVYCmd::ThreeDBodyJoinFrontBack, On3dBodyJoin),
    VY_CMD(EVYCmd::ThreeDBodyMatch, EVYCmd::ThreeDBodyMatch, On3dBodyMatch),
    VY_CMD(EVYCmd::ThreeDBodyMotion, EVYCmd::ThreeDBodyMotion, On3dBodyMotion),
    VY_CMD(EVYCmd::ThreeDFilterMean, EVYCmd::ThreeDFilterGauss, On3dFilter),
    VY_CMD(EVYCmd::ThreeDGeomLabeling, EVYCmd::ThreeDGeomLabeling, On3dGeomLabeling),
    VY_CMD(EVYCmd::ThreeDGeomFilling, EVYCmd::ThreeDGeomFilling, On3dGeomFilling),
    VY_CMD(EVYCmd::ThreeDGeomBoundary, EVYCmd::ThreeDGeomBoundary, On3dGeomBoundary),
    VY_CMD(EVYCmd::ThreeDGeomDistance, EVYCmd::ThreeDGeomDistance, On3dGeomDistance),
    VY_CMD(EVYCmd::ThreeDGeomWatershed, EVYCmd::ThreeDGeomWatershed, On3dGeomWatershed),
    VY_CMD(EVYCmd::ThreeDReportContour, EVYCmd::ThreeDReportContour, On3dReportContour),
    VY_CMD(EVYCmd::ThreeDReportIsoSurf, EVYCmd::ThreeDReportIsoSurf, On3dReportIsoSurf),
    VY_CMD(EVYCmd::ThreeDReportVolume, EVYCmd::ThreeDReportVolume, On3dReportVolume),
    VY_CMD(EVYCmd::ThreeDReportPixSpa, EVYCmd::ThreeDReportPixSpa, On3dReportPixSpa),
    VY_CMD(EVYCmd::ThreeDReportZCS, EVYCmd::ThreeDReportZCS, On3dReportZCS),
    VY_CMD(EVYCmd::DrawCanvasColor, EVYCmd::DrawCanvasSize, OnDrawCanvas),
    VY_CMD(EVYCmd::DrawCanvasGrid, EVYCmd::DrawCanvasGrid, OnDrawCanvasGrid),
    VY_CMD(EVYCmd::DrawCreatePoint, EVYCmd::DrawCreateProtractor, OnDrawCreate),
    VY_CMD(EVYCmd::DrawCreateImage, EVYCmd::DrawCreateImage, OnDrawCreateImage),
    VY_CMD(EVYCmd::DrawSelDuplicate, EVYCmd::DrawSelMoveToBack, OnDrawSel),
    VY_CMD(EVYCmd::DrawSelAlignLeftAlign, EVYCmd::DrawSelAlignBottomAlign, OnDrawSelAlign),
    VY_CMD(EVYCmd::DrawSelCopyto, EVYCmd::DrawSelCopyto, OnDrawSelCopyto),
    VY_CMD(EVYCmd::DrawSelRescale, EVYCmd::DrawSelRescale, OnDrawSelRescale),
    VY_CMD(EVYCmd::DrawSelRotate, EVYCmd::DrawSelRotate, OnDrawSelRotate),
    VY_CMD(EVYCmd::DrawSelProp, EVYCmd::DrawSelProp, OnDrawSelProp),
    VY_CMD(EVYCmd::DrawGroup, EVYCmd::DrawGroup, OnDrawGroup),
    VY_CMD(EVYCmd::DrawUngroup, EVYCmd::DrawUngroup, OnDrawUngroup),
    VY_CMD(EVYCmd::DrawDelAll, EVYCmd::DrawDelAll, OnDrawDelAll),
    VY_CMD(EVYCmd::DrawDelText, EVYCmd::DrawDelText, OnDrawDelText),
    VY_CMD(EVYCmd::DrawShapeData, EVYCmd::DrawShapeData, OnDrawShapeData),
    VY_CMD(EVYCmd::DrawNesting, EVYCmd::DrawNesting, OnDrawNesting),
    VY_CMD(EVYCmd::DrawToolpath, EVYCmd::DrawToolpath, OnDrawToolpath),
    VY_CMD(EVYCmd::MetroAcqProjector, EVYCmd::MetroAcqProjector, OnMetroAcqProjector),
    VY_CMD(EVYCmd::MetroAcqLinearZL, EVYCmd::MetroAcqLinearZL, OnMetroAcqLinearZL),
    VY_CMD(EVYCmd::MetroAcqRotaryNM, EVYCmd::MetroAcqRotaryNM, OnMetroAcqRotaryNM),
    VY_CMD(EVYCmd::MetroAcqPiezoBJ, EVYCmd::MetroAcqPiezoBJ, OnMetroAcqPiezoBJ),
    VY_CMD(EVYCmd::MetroAcqPiezoPJ, EVYCmd::MetroAcqPiezoPJ, OnMetroAcqPiezoPJ),
    VY_CMD(EVYCmd::MetroAcqPiezoTL, EVYCmd::MetroAcqPiezoTL, OnMetroAcqPiezoTL),
    VY_CMD(EVYCmd::MetroAcqAOTF, EVYCmd::MetroAcqAOTF, OnMetroAcqAOTF),
    VY_CMD(EVYCmd::MetroAcqProjTraZL, EVYCmd::MetroAcqProjTraZL, OnMetroAcqProjTraZL),
    VY_CMD(EVYCmd::MetroAcqProjRotNM, EVYCmd::MetroAcqProjRotNM, OnMetroAcqProjRotNM),
    VY_CMD(EVYCmd::MetroAcqTimeAve, EVYCmd::MetroAcqTimeAve, OnMetroAcqTimeAve),
    VY_CMD(EVYCmd::MetroDCLinearZL, EVYCmd::MetroDCLinearZL, OnMetroDCLinearZL),
    VY_CMD(EVYCmd::MetroDCRotaryNM, EVYCmd::MetroDCRotaryNM, OnMetroDCRotaryNM),
    VY_CMD(EVYCmd::MetroDCPiezoBJ, EVYCmd::MetroDCPiezoBJ, OnMetroDCPiezoBJ),
    VY_CMD(EVYCmd::MetroDCPiezoPJ, EVYCmd::MetroDCPiezoPJ, OnMetroDCPiezoPJ),
    VY_CMD(EVYCmd::MetroDCPiezoTL, EVYCmd::MetroDCPiezoTL, OnMetroDCPiezoTL),
    VY_CMD(EVYCmd::MetroDCFianium, EVYCmd::MetroDCFianium, OnMetroDCFianium),
    VY_CMD(EVYCmd::MetroDCAOTF, EVYCmd::MetroDCAOTF, OnMetroDCAOTF),
    VY_CMD(EVYCmd::MetroPS, EVYCmd::MetroPS, OnMetroPS),
    VY_CMD(EVYCmd::BatchMetroPS, EVYCmd::BatchMetroPS, OnBatchMetroPS),
    VY_CMD(EVYCmd::MetroPW, EVYCmd::MetroPW, OnMetroPW),
    VY_CMD(EVYCmd::MetroLToRUnw, EVYCmd::MetroLToRUnw, OnMetroLToRUnw),
    VY_CMD(EVYCmd::MetroQualUnwGradVar, EVYCmd::MetroQualUnwGradVar, OnMetroQualUnwGradVar),
    VY_CMD(EVYCmd::MetroQualUnwGradVarMap, EVYCmd::MetroQualUnwGradVarMap, OnMetroQualUnwGradVarMap),
    VY_CMD(EVYCmd::MetroQualUnwArbQual, EVYCmd::MetroQualUnwArbQual, OnMetroQualUnwArbQual),
    VY_CMD(EVYCmd::MetroMFUnw, EVYCmd::MetroMFUnw, OnMetroMFUnw),
    VY_CMD(EVYCmd::MetroPM, EVYCmd::MetroPM, OnMetroPM),
    VY_CMD(EVYCmd::MetroDigitalHolo0, EVYCmd::MetroDigitalHolo1, OnMetroDigitalHolo),
    VY_CMD(EVYCmd::BatchMetroPWUnw0, EVYCmd::BatchMetroPWUnw2, OnBatchMetroPWUnw),
    VY_CMD(EVYCmd::BatchMetroMFUnw, EVYCmd::BatchMetroMFUnw, OnBatchMetroMFUnw),
    VY_CMD(EVYCmd::BatchMetroPM, EVYCmd::BatchMetroPM, OnBatchMetroPM),
    VY_CMD(EVYCmd::BatchMetroDeflect, EVYCmd::BatchMetroDeflect, OnBatchMetroDeflect),
    VY_CMD(EVYCmd::BatchMetroDIC, EVYCmd::BatchMetroDIC, OnBatchMetroDIC),
    VY_CMD(EVYCmd::MetroSpeckle, EVYCmd::MetroSpeckle, OnMetroSpeckle),
    VY_CMD(EVYCmd::MetroDeflect, EVYCmd::MetroDeflect, OnMetroDeflect),
    VY_CMD(EVYCmd::MetroLineScan, EVYCmd::MetroLineScan, OnMetroLineScan),
    VY_CMD(EVYCmd::MetroVSI, EVYCmd::MetroVSI, OnMetroVSI),
    VY_CMD(EVYCmd::MetroDIC, EVYCmd::MetroDIC, OnMetroDIC),
    VY_CMD(EVYCmd::HelpLanguage, EVYCmd::HelpLanguage, OnHelpLanguage),
    VY_CMD(EVYCmd::DrawPartition, EVYCmd::DrawPartition, OnDrawPartition),
    VY_CMD(EVYCmd::HelpAbout, EVYCmd::HelpAbout, OnHelpAbout),
    VY_CMD(EVYCmd::DevPacking, EVYCmd::DevPacking, OnDevPacking),
    VY_CMD(EVYCmd::DevTriPoly, EVYCmd::DevTriPoly, OnDevTriPoly),
    VY_CMD(EVYCmd::DevOpenRing, EVYCmd::DevOpenRing, OnDevOpenRing),
    VY_CMD(EVYCmd::DevSaveRing, EVYCmd::DevSaveRing, OnDevSaveRing),
    VY_CMD(EVYCmd::DevMerge, EVYCmd::DevMerge, OnDevMerge),
};
// The length follows from the initializers, so a new row needs no change here. A row covers each
// id whose value lies between its two ends, which means that an id added inside such a span in
// EVYCmd goes to that row's handler. A handler that serves several ids has to look at the event to
// tell them apart, as OnFileCameraFlip does with GetId. One handler may also stand in several
// rows, as OnOvrinForward does in four.
const size_t kVYCommandCount = sizeof(kVYCommands) / sizeof(kVYCommands[0]);

// The ranges here follow a shared rule for the state of the items, not the handlers, so one row
// can span many command rows, as ToolMenuFirst to ToolMenuLast does. FileCameraOnoff has its own
// row because OnUpdateFileCamera disables its items while no camera thread runs, and the item that
// starts the thread has to stay usable. Rows with OnUpdateRule all carry the same name string, so
// only their ranges and the trailing comments tell them apart.
const SVYUpdate kVYUpdates[] = {
    VY_CMD(EVYCmd::FileSave, EVYCmd::FileSave, OnUpdateRule),  // OnUpdateFileSave
    VY_CMD(EVYCmd::FileClose, EVYCmd::FileClose, OnUpdateRule),  // OnUpdateFileClose
    VY_CMD(EVYCmd::FileCreateZoominMande, EVYCmd::FileCreateZoominMande, OnUpdateFileCreateZoominMande),
    VY_CMD(EVYCmd::FileExportBMP, EVYCmd::FileExport3DRawData, OnUpdateRule),  // OnUpdateFileExport
    VY_CMD(EVYCmd::BatchArithTwoBatchesBatch1PlusBatch2, EVYCmd::BatchTransformIFFT, OnUpdateBatch),
    VY_CMD(EVYCmd::FileCameraOnoff, EVYCmd::FileCameraOnoff, OnUpdateFileCameraOnoff),
    VY_CMD(EVYCmd::FileCameraSingle, EVYCmd::FileCameraFace, OnUpdateFileCamera),
    VY_CMD(EVYCmd::ViewMaximize, EVYCmd::ViewMaximize, OnUpdateViewMaximize),
    VY_CMD(EVYCmd::ViewFullScreen, EVYCmd::ViewFullScreen, OnUpdateViewFullScreen),
    VY_CMD(EVYCmd::ViewTransparency, EVYCmd::ViewTransparency, OnUpdateViewTransparency),
    VY_CMD(EVYCmd::ViewDispModeAutoStretch, EVYCmd::ViewDispModeNormalization, OnUpdateRule),  // OnUpdateViewDispMode
    VY_CMD(EVYCmd::ViewZoom100, EVYCmd::ViewZoomOut, OnUpdateViewZoom100InOut),
    VY_CMD(EVYCmd::ViewZoom1To1All, EVYCmd::ViewZoomMagnifier, OnUpdateViewZoom),
    VY_CMD(EVYCmd::ViewColorTrueColor, EVYCmd::ViewColorHighContrast, OnUpdateRule),  // OnUpdateViewColor
    VY_CMD(EVYCmd::ViewCopy, EVYCmd::ViewCopy, OnUpdateRule),  // OnUpdateViewCopy
    VY_CMD(EVYCmd::ViewPaste, EVYCmd::ViewPaste, OnUpdateViewPaste),
    VY_CMD(EVYCmd::ViewGotoFirst, EVYCmd::ViewGotoNextDownOrRight, OnUpdateRule),  // OnUpdateViewGoto
    VY_CMD(EVYCmd::ViewMultiImg, EVYCmd::ViewMultiImg, OnUpdateRule),  // OnUpdateViewMultiImg
    VY_CMD(EVYCmd::ToolMenuFirst, EVYCmd::ToolMenuLast, OnUpdateImageMenu),
    VY_CMD(EVYCmd::ThreeDMenuFirst, EVYCmd::ThreeDMenuLast, OnUpdate3D),
    VY_CMD(EVYCmd::DrawCanvasColor, EVYCmd::DrawCanvasSize, OnUpdateRule),  // OnUpdateDrawCanvas
    VY_CMD(EVYCmd::DrawCreatePoint, EVYCmd::DrawCreateImage, OnUpdateRule),  // OnUpdateDrawCreate
    VY_CMD(EVYCmd::DrawSelDuplicate, EVYCmd::DrawSelProp, OnUpdateRule),  // OnUpdateDrawSel
    VY_CMD(EVYCmd::DrawGroup, EVYCmd::DrawGroup, OnUpdateRule),  // OnUpdateDrawGroup
    VY_CMD(EVYCmd::DrawUngroup, EVYCmd::DrawUngroup, OnUpdateRule),  // OnUpdateDrawUngroup
    VY_CMD(EVYCmd::DrawDelAll, EVYCmd::DrawPartition, OnUpdateRule),  // OnUpdateDraw
    VY_CMD(EVYCmd::OvrinDSMOnoff, EVYCmd::OvrinDSMOnoff, OnUpdateOvrinDSMOnoff),
    VY_CMD(EVYCmd::OvrinDSMZero, EVYCmd::OvrinDSMZero, OnUpdateOvrinDSMZero),
};
// Derived like kVYCommandCount, but the two tables are not parallel: their rows and lengths
// differ, so a position in one says nothing about the other. Go from one to the other by id,
// through the finders.
const size_t kVYUpdateCount = sizeof(kVYUpdates) / sizeof(kVYUpdates[0]);

#undef VY_CMD

// Scans the rows from the top and returns the first whose range holds id, or null when none does.
// The pointer refers to the constant table, so it stays valid for the whole run and must not be
// deleted. Row order matters only where two ranges overlap, and there the upper row wins. CopyBody
// relies on the null result to leave out menu items that have no handler.
const SVYCommand* FindVYCommand(int id)
{
    // Both ends belong to the range. FileCameraFlipTopBottom, the last id of its row, therefore
    // still matches it and leads to OnFileCameraFlip, while a row whose ends are equal matches
    // exactly one id.
    for (const SVYCommand& entry : kVYCommands)
        if (id >= entry.first && id <= entry.last)
            return &entry;
    return nullptr;
}

// The same first-match search over the update ranges. Since some of these are wide, a new row for
// one command inside such a range has to stand above the wide row, or the wide row answers first.
// Null means that no update row covers id; it does not tell whether the command has a handler,
// which is what FindVYCommand answers.
const SVYUpdate* FindVYUpdate(int id)
{
    for (const SVYUpdate& entry : kVYUpdates)
        if (id >= entry.first && id <= entry.last)
            return &entry;
    // The two results are independent: an id may have a command row and still end up here, so a
    // null from this function is an ordinary outcome that the caller has to allow for.
    return nullptr;
}

namespace {

// Copies the rows of one menu body (up to its End or the next Top row) that have handlers into
// out; returns the index after the body and the number of items kept in items.
size_t CopyBody(const SMenuRow* rows, size_t i, size_t count, std::vector<SMenuRow>* out, int* items)
{
    *items = 0;
    // Throughout the loop i is the index of the next row that has not been consumed. Running out
    // of rows is a normal finish too: a last body without an End row is closed by the end of the
    // table, and the return after the loop then gives count.
    while (i < count) {
        const SMenuRow& row = rows[i];
        // A Top row belongs to the next menu, so it is left unconsumed and VYBuiltMenuRows reads
        // it as its next menu. Within a submenu this return ends each level in turn, because the
        // calling loop meets the same row again. A submenu without an End row is thus closed by
        // the next menu and does not swallow it.
        if (row.kind == EMenuRow::Top)
            return i;
        // The step is taken before the switch so that an index returned or handed on points behind
        // the current row. Otherwise the Sub case would pass its own row to the nested call, which
        // would then call itself on that row again and again.
        ++i;
        switch (row.kind) {
        case EMenuRow::End:
            // The End row is consumed but not copied. For a submenu the calling level writes a new
            // End row if it keeps the submenu; a menu of the top level gets none in the built
            // rows.
            return i;
        case EMenuRow::Sub: {
            // The submenu is gathered in a vector of its own, since whether it is kept is known
            // only after its rows have been read. As this vector starts empty, a separator at the
            // head of the submenu is dropped by the same test that drops one at the head of a
            // menu.
            std::vector<SMenuRow> body;
            int subItems = 0;
            // The nested call starts at the first row below the Sub row and returns the index
            // after the submenu's End row, so this loop goes on with whatever follows the submenu.
            // The index moves on even when nothing is kept, and that is how the rows of a dropped
            // submenu are skipped.
            i = CopyBody(rows, i, count, &body, &subItems);
            // subItems includes the items of deeper levels. A submenu whose only handled item sits
            // two levels further down is kept together with each level that leads to it. When the
            // count is 0, neither the Sub row nor an End row is written, so the two always stay
            // paired in out.
            if (subItems > 0) {
                out->push_back(row);
                out->insert(out->end(), body.begin(), body.end());
                // Replaces the End row that the nested call consumed. Without it the rows that
                // follow would be read as part of the submenu.
                out->push_back({EMenuRow::End});
                *items += subItems;
            }
            break;
        }
        case EMenuRow::Separator:
            // A separator is kept only behind a row that is not one itself. Take item A,
            // separator, item B, separator, item C, where B has no handler: out becomes A,
            // separator, C, because the second separator finds the first still at the back. A
            // separator that ends up last cannot be recognised here, as the rows to come are not
            // known yet; VYBuiltMenuRows removes it.
            if (!out->empty() && out->back().kind != EMenuRow::Separator)
                out->push_back(row);
            break;
        default:
            // Rows of the remaining kinds, Item and Check among them, are judged by their id alone
            // and copied unchanged. An item without a handler is dropped silently, so when a new
            // command does not show up in the menu, a missing row in kVYCommands is the first
            // thing to look for.
            if (FindVYCommand(row.id)) {
                out->push_back(row);
                ++*items;
            }
            break;
        }
    }
    return i;
}

}  // namespace

// Filters kVYMenuRows in one forward pass and returns the result as a new vector; the source table
// is not touched. For each menu CopyBody picks the rows, the separators are tidied, and the Top
// row with its body is appended if an item was kept. The result has the same flat form as the
// source: Sub and End rows in pairs, and each menu running from its Top row to the next one. The
// order of the source is kept.
std::vector<SMenuRow> VYBuiltMenuRows()
{
    std::vector<SMenuRow> out;
    size_t i = 0;
    // i only moves forward: past the Top row here, then to wherever CopyBody stopped. That is
    // either the next Top row, which starts the next round, or the row after an End, or the end of
    // the table.
    while (i < kVYMenuRowCount) {
        const SMenuRow& top = kVYMenuRows[i++];
        // Rows that arrive here without being a Top row lie before the first menu or behind an End
        // row that closed a menu on its own level. They belong to no menu and are passed over.
        if (top.kind != EMenuRow::Top)
            continue;
        std::vector<SMenuRow> body;
        int items = 0;
        i = CopyBody(kVYMenuRows, i, kVYMenuRowCount, &body, &items);
        // Separators at the end of a body, before an End row or at the end of a menu, go.
        std::vector<SMenuRow> clean;
        // Works on the flat body, so submenus of all depths are tidied in this one pass. Take a
        // submenu with item A, a separator and item B, where B has no handler: CopyBody leaves A,
        // separator, End, and when the End row is reached the separator is taken off, which leaves
        // A, End. A separator between other rows is copied as it stands.
        for (const SMenuRow& row : body) {
            // Taking off one row is enough, because CopyBody does not put two separators next to
            // each other. The test for an empty vector has to come before back(), which is
            // undefined on an empty one.
            if (row.kind == EMenuRow::End && !clean.empty() && clean.back().kind == EMenuRow::Separator)
                clean.pop_back();
            clean.push_back(row);
        }
        // A separator at the end of the menu has no End row behind it to trigger the removal
        // above, so it is taken off after the loop. The empty test matters here as well, since a
        // menu without a handled item leaves clean empty.
        while (!clean.empty() && clean.back().kind == EMenuRow::Separator)
            clean.pop_back();
        // The Top row is written only now, when the result of its body is known, so a menu without
        // a handled item disappears together with its title. Items inside submenus count too: a
        // menu whose only handled command sits in a submenu is kept.
        if (items > 0) {
            out.push_back(top);
            out.insert(out.end(), clean.begin(), clean.end());
        }
    }
    return out;
}

// Returns the text number of the first Item or Check row that carries id. It searches the full
// kVYMenuRows, not the rows that VYBuiltMenuRows keeps, so the text of a command is found even
// when no handler covers it and its item is not shown. If an id occurs in several menus, the row
// nearest the top of the table supplies the text.
int VYMenuText(int id)
{
    // The kind is tested along with the id so that a menu title, submenu, separator or End row
    // cannot answer for a command, whatever its id field holds.
    for (size_t i = 0; i < kVYMenuRowCount; ++i)
        if ((kVYMenuRows[i].kind == EMenuRow::Item || kVYMenuRows[i].kind == EMenuRow::Check) &&
            kVYMenuRows[i].id == id)
            return kVYMenuRows[i].text;
    // No Item or Check row carries the id. A caller has to test for -1 before it uses the result
    // as a text number.
    return -1;
}
