#pragma once
// Fabrication methods of the WO panel: the settings record, the plate, relief and spin
// calculations, the sheet-method and plate previews, the sheet export, the part count and time
// estimate and the readme report.
#include "FabMethods/WOSettings.h"
#include "FabMethods/WOModel.h"
#include "FabMethods/WOCalc.h"
#include "FabMethods/WOExportCheck.h"
#include "FabMethods/WOInfo.h"
#include "FabMethods/WOPreview.h"
#include "FabMethods/WOSheetExport.h"
#include "FabMethods/WOModule.h"
#include "FabMethods/WOReadme.h"
#include "FabMethods/WORelief.h"
#include "FabMethods/WOSpin.h"
#include "FabMethods/WOSpring.h"
#include "FabMethods/WOWave.h"
#include "FabMethods/WOWireframe.h"
