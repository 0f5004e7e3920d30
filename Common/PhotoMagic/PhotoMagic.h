#pragma once
// Photo-magic generators: settings, report, tracer, extrusion, balloon, cookie cutter, morphing,
// painting layers, pillars and puzzle.
#include "PhotoMagic/PMBalloon.h"
#include "PhotoMagic/PMCutter.h"
#include "PhotoMagic/PMExtrusion.h"
#include "PhotoMagic/PMFigure.h"
#include "PhotoMagic/PMGeometry.h"
#include "PhotoMagic/PMMorphing.h"
#include "PhotoMagic/PMPainting.h"
#include "PhotoMagic/PMPillar.h"
#include "PhotoMagic/PMPuzzle.h"
#include "PhotoMagic/PMReport.h"
#include "PhotoMagic/PMSettings.h"
#include "PhotoMagic/PMTracer.h"
