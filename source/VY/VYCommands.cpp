#include "VY/VYCommands.h"

#include "VY/VYFrame.h"
#include "VY/VYMenus.h"

#define VY_CMD(first, last, handler) {first, last, &CVYFrame::handler, #handler}

// In menu order: File, Batch, View, Tool, 3D, Draw, Help, developer commands. The commands of
// the Batch, Tool, 3D, camera, import and preview menus join with their handlers.
const SVYCommand kVYCommands[] = {
    VY_CMD(5002, 5002, OnFileNew),
    VY_CMD(5000, 5000, OnFileOpen),
    VY_CMD(5003, 5003, OnFileSave),
    VY_CMD(5001, 5001, OnFileClose),
    VY_CMD(6001, 6001, OnFile2D3D),
    VY_CMD(6002, 6002, OnFileCreateCos),
    VY_CMD(6003, 6003, OnFileCreateMFCos),
    VY_CMD(6004, 6006, OnFileCreateWindowFunction),
    VY_CMD(6007, 6007, OnFileCreateMande),
    VY_CMD(6008, 6008, OnFileCreateZoominMande),
    VY_CMD(6009, 6009, OnFileCreateSphere),
    VY_CMD(6010, 6010, OnFileCreateCollage),
    VY_CMD(6011, 6011, OnFileImportASC),
    VY_CMD(6013, 6013, OnFileImportDICOM),
    VY_CMD(6014, 6014, OnFileImportDXF),
    VY_CMD(6015, 6015, OnFileImportRAW),
    VY_CMD(6016, 6016, OnFileImportSTL),
    VY_CMD(6017, 6038, OnFileExport),
    VY_CMD(6039, 6039, OnFileCameraOnoff),
    VY_CMD(6040, 6040, OnFileCameraSingle),
    VY_CMD(6041, 6041, OnFileCameraMultiple),
    VY_CMD(6042, 6042, OnFileCameraRecord),
    VY_CMD(6043, 6043, OnFileCameraSubtraction),
    VY_CMD(6044, 6044, OnFileCameraExpoTime),
    VY_CMD(6045, 6045, OnFileCameraFramerate),
    VY_CMD(6046, 6047, OnFileCameraFlip),
    VY_CMD(6048, 6048, OnFileCameraSquare),
    VY_CMD(6049, 6049, OnFileCameraFace),
    VY_CMD(5006, 5006, OnFileExit),
    VY_CMD(6050, 6050, OnFileExit),
    VY_CMD(6012, 6012, OnFileImportAVI),
    VY_CMD(6051, 6051, OnBatchLoad),
    VY_CMD(6052, 6052, OnBatchLoadFolder),
    VY_CMD(6053, 6057, OnBatchArithTwoBatches),
    VY_CMD(6058, 6061, OnBatchArithBatchImage),
    VY_CMD(6064, 6066, OnBatchArithAveMinMax),
    VY_CMD(6062, 6063, OnBatchArithOneBatch),
    VY_CMD(6067, 6070, OnBatchArithOneBatch),
    VY_CMD(6071, 6079, OnBatchBody),
    VY_CMD(6080, 6081, OnBatchBodyJoin),
    VY_CMD(6082, 6082, OnBatchColorSepRGB),
    VY_CMD(6083, 6083, OnBatchColorRGBToInt),
    VY_CMD(6087, 6087, OnBatchCreateI3D),
    VY_CMD(6088, 6088, OnBatchCreateAVI),
    VY_CMD(6094, 6115, OnBatchExport),
    VY_CMD(6116, 6116, OnBatchFileList),
    VY_CMD(6117, 6117, OnBatchFileRename),
    VY_CMD(6118, 6118, OnBatchFileDelete),
    VY_CMD(6119, 6119, OnBatchFilter),
    VY_CMD(6120, 6120, OnBatchFilterMeanWei),
    VY_CMD(6121, 6122, OnBatchFilter),
    VY_CMD(6123, 6123, OnBatchFilterSinCos),
    VY_CMD(6135, 6138, OnBatchMorphology),
    VY_CMD(6139, 6139, OnBatchReportStat),
    VY_CMD(6142, 6143, OnBatchThreHalftone),
    VY_CMD(6144, 6144, OnBatchTransformFFT),
    VY_CMD(6145, 6145, OnBatchTransformIFFT),
    VY_CMD(6084, 6085, OnBatchConvertBmpVec),
    VY_CMD(6086, 6086, OnBatchConvertVecBmp),
    VY_CMD(6089, 6093, OnBatchData),
    VY_CMD(6124, 6126, OnBatchFitPlane),
    VY_CMD(6140, 6140, OnBatchReportZCS),
    VY_CMD(6141, 6141, OnBatchReportDBCS),
    VY_CMD(6146, 6146, OnViewLog),
    VY_CMD(6147, 6147, OnViewMaximize),
    VY_CMD(6148, 6148, OnViewFullScreen),
    VY_CMD(6149, 6149, OnViewBKColor),
    VY_CMD(6150, 6150, OnViewTransparency),
    VY_CMD(6151, 6153, OnViewDispMode),
    VY_CMD(6154, 6156, OnViewDispModeAll),
    VY_CMD(5135, 5138, OnViewZoom100InOut),
    VY_CMD(6157, 6161, OnViewZoom),
    VY_CMD(6162, 6176, OnViewColor),
    VY_CMD(5032, 5032, OnViewCopy),
    VY_CMD(5033, 5033, OnViewPaste),
    VY_CMD(6177, 6182, OnViewGoto),
    VY_CMD(6183, 6183, OnViewMultiImg),
    VY_CMD(6185, 6192, OnToolArithTwoImages),
    VY_CMD(6193, 6201, OnToolArithOneImage),
    VY_CMD(6202, 6202, OnToolBodyCrop),
    VY_CMD(6203, 6204, OnToolBodyInsert),
    VY_CMD(6205, 6205, OnToolBodyResize),
    VY_CMD(6206, 6208, OnToolBodyRotate),
    VY_CMD(6209, 6209, OnToolBodyProjDefm),
    VY_CMD(6210, 6210, OnToolBodyFan),
    VY_CMD(6211, 6211, OnToolBodyUnfan),
    VY_CMD(6212, 6212, OnToolBodyRadial),
    VY_CMD(6213, 6214, OnToolBodyFlip),
    VY_CMD(6215, 6216, OnToolBodyJoin),
    VY_CMD(6217, 6217, OnToolBodyStitch),
    VY_CMD(6218, 6218, OnToolBodyMatch),
    VY_CMD(6219, 6219, OnToolBodyMotion),
    VY_CMD(6220, 6221, OnToolBodyAlign),
    VY_CMD(6222, 6222, OnToolBodyAllfocus),
    VY_CMD(6223, 6223, OnToolColorSepRGB),
    VY_CMD(6224, 6224, OnToolColorMergeRGB),
    VY_CMD(6225, 6225, OnToolColorCopyTrue),
    VY_CMD(6226, 6226, OnToolColorRemoveTrue),
    VY_CMD(6227, 6227, OnToolColorRGBToInt),
    VY_CMD(6228, 6229, OnToolConvertBmpVec),
    VY_CMD(6230, 6230, OnToolConvertVecBmp),
    VY_CMD(6231, 6231, OnToolCTRadon),
    VY_CMD(6232, 6232, OnToolCTFBP),
    VY_CMD(6233, 6233, OnToolCTRadon3D),
    VY_CMD(6234, 6234, OnToolCTFBP3D),
    VY_CMD(6235, 6235, OnToolDataInvert),
    VY_CMD(6236, 6236, OnToolDataClamp),
    VY_CMD(6237, 6237, OnToolDataLinear),
    VY_CMD(6239, 6239, OnToolDataClampExt),
    VY_CMD(6240, 6240, OnToolDataEqualize),
    VY_CMD(6241, 6241, OnToolDataNoise),
    VY_CMD(6242, 6242, OnToolDataFindExtrema),
    VY_CMD(6238, 6238, OnToolDataGamma),
    VY_CMD(6243, 6243, OnToolDataPixel),
    VY_CMD(6244, 6248, OnToolDataManual),
    VY_CMD(6249, 6249, OnToolDataFillMask),
    VY_CMD(6250, 6250, OnToolDataSetMask),
    VY_CMD(6251, 6251, OnToolDataReplace),
    VY_CMD(6252, 6252, OnToolFeatHarris),
    VY_CMD(6253, 6254, OnToolFeatEdge1D),
    VY_CMD(6255, 6255, OnToolFeatCurvature),
    VY_CMD(6256, 6257, OnToolFeatEdge2D),
    VY_CMD(6258, 6258, OnToolFeatFaceDetect),
    VY_CMD(6259, 6259, OnToolFeatFaceLandmark),
    VY_CMD(6260, 6260, OnToolFeatFaceRecog),
    VY_CMD(6261, 6262, OnToolFilterMean),
    VY_CMD(6263, 6268, OnToolFilter),
    VY_CMD(6269, 6269, OnToolFilterWiener),
    VY_CMD(6270, 6270, OnToolFilterMosaic),
    VY_CMD(6271, 6271, OnToolFilterSinCos),
    VY_CMD(6272, 6274, OnToolFitPlane),
    VY_CMD(6275, 6277, OnToolFitPolynomial),
    VY_CMD(6278, 6278, OnToolGeomLabeling),
    VY_CMD(6279, 6279, OnToolGeomFilling),
    VY_CMD(6280, 6280, OnToolGeomThinning),
    VY_CMD(6281, 6282, OnToolGeomBoundary),
    VY_CMD(6283, 6290, OnToolGeomOthers),
    VY_CMD(6291, 6291, OnToolGeomDistance),
    VY_CMD(6292, 6292, OnToolGeomWatershed),
    VY_CMD(6293, 6293, OnToolGeomLineDet),
    VY_CMD(6294, 6294, OnToolGeomCircleDet),
    VY_CMD(6295, 6295, OnToolGeomEllipseDet),
    VY_CMD(6296, 6296, OnToolGeomDetPara),
    VY_CMD(6297, 6300, OnToolMorphology),
    VY_CMD(6301, 6301, OnToolReportStat),
    VY_CMD(6302, 6302, OnToolReportStatAll),
    VY_CMD(6303, 6303, OnToolReportPixVal),
    VY_CMD(6304, 6304, OnToolReportIsohypse),
    VY_CMD(6305, 6305, OnToolReportHisto),
    VY_CMD(6306, 6306, OnToolReportRGBHisto),
    VY_CMD(6307, 6307, OnToolReportCS),
    VY_CMD(6308, 6309, OnToolReportProj),
    VY_CMD(6310, 6310, OnToolReportHMap),
    VY_CMD(6311, 6311, OnToolReportPMap),
    VY_CMD(6312, 6312, OnToolReportGMap),
    VY_CMD(6313, 6313, OnToolReportVMap2D),
    VY_CMD(6314, 6314, OnToolReportMinPath),
    VY_CMD(6315, 6315, OnToolThreManual),
    VY_CMD(6316, 6316, OnToolThreBetween),
    VY_CMD(6317, 6318, OnToolThreAuto),
    VY_CMD(6319, 6320, OnToolThreHalftone),
    VY_CMD(6321, 6321, OnToolTransformFFT),
    VY_CMD(6322, 6322, OnToolTransformIFFT),
    VY_CMD(6323, 6323, OnToolTransformHilbertX),
    VY_CMD(6324, 6325, OnToolTransformWindow),
    VY_CMD(6358, 6358, OnMetroCVBlackCircle),
    VY_CMD(6359, 6359, OnMetroCVBlackSquare),
    VY_CMD(6360, 6360, OnMetroCV2VCali),
    VY_CMD(6361, 6361, OnMetroCV2V2CamCali),
    VY_CMD(6362, 6362, OnMetroCVMVCali),
    VY_CMD(6363, 6363, OnMetroCVMV2CamCali),
    VY_CMD(6364, 6364, OnMetroCVStereo),
    VY_CMD(6365, 6365, OnMetroDTo3D1V),
    VY_CMD(6366, 6366, OnMetroDTo3D2V),
    VY_CMD(6367, 6367, OnMetroVHFP),
    VY_CMD(6368, 6368, OnMetroVHBP),
    VY_CMD(6369, 6369, OnMetroVHFP3D),
    VY_CMD(6370, 6370, OnMetroVHBP3D),
    VY_CMD(6371, 6371, OnMetroVHProjBP),
    VY_CMD(6445, 6445, OnOvrinForward),
    VY_CMD(6446, 6446, OnOvrinPtoD),
    VY_CMD(6447, 6447, OnOvrinForward),
    VY_CMD(6448, 6448, OnOvrinPtoD),
    VY_CMD(6449, 6449, OnOvrinForward),
    VY_CMD(6450, 6450, OnOvrinPtoD),
    VY_CMD(6451, 6451, OnOvrinForward),
    VY_CMD(6452, 6452, OnOvrinFringeProjection),
    VY_CMD(6453, 6453, OnOvrinDSMOnoff),
    VY_CMD(6454, 6454, OnOvrinDSMZero),
    VY_CMD(6455, 6455, OnOvrinConRecord),
    VY_CMD(6456, 6456, OnOvrinAveragePhaseMaps),
    VY_CMD(6457, 6457, OnOvrinSubtractPhaseMaps),
    VY_CMD(6458, 6458, OnOvrinRMS),
    VY_CMD(6374, 6375, On3dArithTwoImages),
    VY_CMD(6376, 6377, On3dArithOneImage),
    VY_CMD(6378, 6378, On3dBodyCrop),
    VY_CMD(6379, 6379, On3dBodyResize),
    VY_CMD(6380, 6380, On3dBodyRotate),
    VY_CMD(6381, 6383, On3dBodyFlip),
    VY_CMD(6384, 6386, On3dBodyJoin),
    VY_CMD(6387, 6387, On3dBodyMatch),
    VY_CMD(6388, 6388, On3dBodyMotion),
    VY_CMD(6389, 6391, On3dFilter),
    VY_CMD(6392, 6392, On3dGeomLabeling),
    VY_CMD(6393, 6393, On3dGeomFilling),
    VY_CMD(6394, 6394, On3dGeomBoundary),
    VY_CMD(6395, 6395, On3dGeomDistance),
    VY_CMD(6396, 6396, On3dGeomWatershed),
    VY_CMD(6397, 6397, On3dReportContour),
    VY_CMD(6398, 6398, On3dReportIsoSurf),
    VY_CMD(6399, 6399, On3dReportVolume),
    VY_CMD(6400, 6400, On3dReportPixSpa),
    VY_CMD(6401, 6401, On3dReportZCS),
    VY_CMD(6403, 6404, OnDrawCanvas),
    VY_CMD(6405, 6405, OnDrawCanvasGrid),
    VY_CMD(6406, 6421, OnDrawCreate),
    VY_CMD(6422, 6422, OnDrawCreateImage),
    VY_CMD(6423, 6426, OnDrawSel),
    VY_CMD(6427, 6432, OnDrawSelAlign),
    VY_CMD(6433, 6433, OnDrawSelCopyto),
    VY_CMD(6434, 6434, OnDrawSelRescale),
    VY_CMD(6435, 6435, OnDrawSelRotate),
    VY_CMD(6436, 6436, OnDrawSelProp),
    VY_CMD(6437, 6437, OnDrawGroup),
    VY_CMD(6438, 6438, OnDrawUngroup),
    VY_CMD(6439, 6439, OnDrawDelAll),
    VY_CMD(6440, 6440, OnDrawDelText),
    VY_CMD(6441, 6441, OnDrawShapeData),
    VY_CMD(6442, 6442, OnDrawNesting),
    VY_CMD(6443, 6443, OnDrawToolpath),
    VY_CMD(6326, 6326, OnMetroAcqProjector),
    VY_CMD(6327, 6327, OnMetroAcqLinearZL),
    VY_CMD(6328, 6328, OnMetroAcqRotaryNM),
    VY_CMD(6329, 6329, OnMetroAcqPiezoBJ),
    VY_CMD(6330, 6330, OnMetroAcqPiezoPJ),
    VY_CMD(6331, 6331, OnMetroAcqPiezoTL),
    VY_CMD(6332, 6332, OnMetroAcqAOTF),
    VY_CMD(6333, 6333, OnMetroAcqProjTraZL),
    VY_CMD(6334, 6334, OnMetroAcqProjRotNM),
    VY_CMD(6335, 6335, OnMetroAcqTimeAve),
    VY_CMD(6336, 6336, OnMetroDCLinearZL),
    VY_CMD(6337, 6337, OnMetroDCRotaryNM),
    VY_CMD(6338, 6338, OnMetroDCPiezoBJ),
    VY_CMD(6339, 6339, OnMetroDCPiezoPJ),
    VY_CMD(6340, 6340, OnMetroDCPiezoTL),
    VY_CMD(6341, 6341, OnMetroDCFianium),
    VY_CMD(6342, 6342, OnMetroDCAOTF),
    VY_CMD(6344, 6344, OnMetroPS),
    VY_CMD(6127, 6127, OnBatchMetroPS),
    VY_CMD(6351, 6351, OnMetroPW),
    VY_CMD(6352, 6352, OnMetroLToRUnw),
    VY_CMD(6353, 6353, OnMetroQualUnwGradVar),
    VY_CMD(6354, 6354, OnMetroQualUnwGradVarMap),
    VY_CMD(6355, 6355, OnMetroQualUnwArbQual),
    VY_CMD(6356, 6356, OnMetroMFUnw),
    VY_CMD(6357, 6357, OnMetroPM),
    VY_CMD(6349, 6350, OnMetroDigitalHolo),
    VY_CMD(6130, 6132, OnBatchMetroPWUnw),
    VY_CMD(6133, 6133, OnBatchMetroMFUnw),
    VY_CMD(6134, 6134, OnBatchMetroPM),
    VY_CMD(6128, 6128, OnBatchMetroDeflect),
    VY_CMD(6129, 6129, OnBatchMetroDIC),
    VY_CMD(6345, 6345, OnMetroSpeckle),
    VY_CMD(6346, 6346, OnMetroDeflect),
    VY_CMD(6343, 6343, OnMetroLineScan),
    VY_CMD(6348, 6348, OnMetroVSI),
    VY_CMD(6347, 6347, OnMetroDIC),
    VY_CMD(6459, 6459, OnHelpLanguage),
    VY_CMD(6444, 6444, OnDrawPartition),
    VY_CMD(6460, 6460, OnHelpAbout),
    VY_CMD(6462, 6462, OnDevPacking),
    VY_CMD(6463, 6463, OnDevTriPoly),
    VY_CMD(6464, 6464, OnDevOpenRing),
    VY_CMD(6465, 6465, OnDevSaveRing),
    VY_CMD(6466, 6466, OnDevMerge),
};
const size_t kVYCommandCount = sizeof(kVYCommands) / sizeof(kVYCommands[0]);

const SVYUpdate kVYUpdates[] = {
    VY_CMD(5003, 5003, OnUpdateRule),  // OnUpdateFileSave
    VY_CMD(5001, 5001, OnUpdateRule),  // OnUpdateFileClose
    VY_CMD(6008, 6008, OnUpdateFileCreateZoominMande),
    VY_CMD(6017, 6038, OnUpdateRule),  // OnUpdateFileExport
    VY_CMD(6053, 6145, OnUpdateBatch),
    VY_CMD(6039, 6039, OnUpdateFileCameraOnoff),
    VY_CMD(6040, 6049, OnUpdateFileCamera),
    VY_CMD(6147, 6147, OnUpdateViewMaximize),
    VY_CMD(6148, 6148, OnUpdateViewFullScreen),
    VY_CMD(6150, 6150, OnUpdateViewTransparency),
    VY_CMD(6151, 6153, OnUpdateRule),  // OnUpdateViewDispMode
    VY_CMD(5135, 5138, OnUpdateViewZoom100InOut),
    VY_CMD(6157, 6161, OnUpdateViewZoom),
    VY_CMD(6162, 6176, OnUpdateRule),  // OnUpdateViewColor
    VY_CMD(5032, 5032, OnUpdateRule),  // OnUpdateViewCopy
    VY_CMD(5033, 5033, OnUpdateViewPaste),
    VY_CMD(6177, 6182, OnUpdateRule),  // OnUpdateViewGoto
    VY_CMD(6183, 6183, OnUpdateRule),  // OnUpdateViewMultiImg
    VY_CMD(6184, 6372, OnUpdateImageMenu),
    VY_CMD(6373, 6402, OnUpdate3D),
    VY_CMD(6403, 6404, OnUpdateRule),  // OnUpdateDrawCanvas
    VY_CMD(6406, 6422, OnUpdateRule),  // OnUpdateDrawCreate
    VY_CMD(6423, 6436, OnUpdateRule),  // OnUpdateDrawSel
    VY_CMD(6437, 6437, OnUpdateRule),  // OnUpdateDrawGroup
    VY_CMD(6438, 6438, OnUpdateRule),  // OnUpdateDrawUngroup
    VY_CMD(6439, 6444, OnUpdateRule),  // OnUpdateDraw
    VY_CMD(6453, 6453, OnUpdateOvrinDSMOnoff),
    VY_CMD(6454, 6454, OnUpdateOvrinDSMZero),
};
const size_t kVYUpdateCount = sizeof(kVYUpdates) / sizeof(kVYUpdates[0]);

#undef VY_CMD

const SVYCommand* FindVYCommand(int id)
{
    for (const SVYCommand& entry : kVYCommands)
        if (id >= entry.first && id <= entry.last)
            return &entry;
    return nullptr;
}

const SVYUpdate* FindVYUpdate(int id)
{
    for (const SVYUpdate& entry : kVYUpdates)
        if (id >= entry.first && id <= entry.last)
            return &entry;
    return nullptr;
}

namespace {

// Copies the rows of one menu body (up to its End or the next Top row) that have handlers into
// out; returns the index after the body and the number of items kept in items.
size_t CopyBody(const SMenuRow* rows, size_t i, size_t count, std::vector<SMenuRow>* out, int* items)
{
    *items = 0;
    while (i < count) {
        const SMenuRow& row = rows[i];
        if (row.kind == EMenuRow::Top)
            return i;
        ++i;
        switch (row.kind) {
        case EMenuRow::End:
            return i;
        case EMenuRow::Sub: {
            std::vector<SMenuRow> body;
            int subItems = 0;
            i = CopyBody(rows, i, count, &body, &subItems);
            if (subItems > 0) {
                out->push_back(row);
                out->insert(out->end(), body.begin(), body.end());
                out->push_back({EMenuRow::End});
                *items += subItems;
            }
            break;
        }
        case EMenuRow::Separator:
            if (!out->empty() && out->back().kind != EMenuRow::Separator)
                out->push_back(row);
            break;
        default:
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

std::vector<SMenuRow> VYBuiltMenuRows()
{
    std::vector<SMenuRow> out;
    size_t i = 0;
    while (i < kVYMenuRowCount) {
        const SMenuRow& top = kVYMenuRows[i++];
        if (top.kind != EMenuRow::Top)
            continue;
        std::vector<SMenuRow> body;
        int items = 0;
        i = CopyBody(kVYMenuRows, i, kVYMenuRowCount, &body, &items);
        // Separators at the end of a body, before an End row or at the end of a menu, go.
        std::vector<SMenuRow> clean;
        for (const SMenuRow& row : body) {
            if (row.kind == EMenuRow::End && !clean.empty() && clean.back().kind == EMenuRow::Separator)
                clean.pop_back();
            clean.push_back(row);
        }
        while (!clean.empty() && clean.back().kind == EMenuRow::Separator)
            clean.pop_back();
        if (items > 0) {
            out.push_back(top);
            out.insert(out.end(), clean.begin(), clean.end());
        }
    }
    return out;
}

int VYMenuText(int id)
{
    for (size_t i = 0; i < kVYMenuRowCount; ++i)
        if ((kVYMenuRows[i].kind == EMenuRow::Item || kVYMenuRows[i].kind == EMenuRow::Check) &&
            kVYMenuRows[i].id == id)
            return kVYMenuRows[i].text;
    return -1;
}
