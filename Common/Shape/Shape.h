#pragma once
// Overlay shapes: the shape base class and mouse protocol, every concrete shape, the shape
// manager, shape files and drawing export.
#include "Shape/ArcDisp.h"
#include "Shape/GluTess.h"
#include "Shape/GroupDisp.h"
#include "Shape/ImgDisp.h"
#include "Shape/Layer.h"
#include "Shape/LineDisp.h"
#include "Shape/MeasureTool.h"
#include "Shape/NCSplDisp.h"
#include "Shape/PolyDisp.h"
#include "Shape/PtDisp.h"
#include "Shape/RectDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/Ruler.h"
#include "Shape/ShapeBase.h"
#include "Shape/ShapeOutput.h"
#include "Shape/TextDisp.h"
