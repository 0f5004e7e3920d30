#pragma once
// Photo-magic generators: settings, report, tracer, extrusion, balloon and cookie cutter.
#include "PhotoMagic/PMFigure.h"
#include "PhotoMagic/PMReport.h"
#include "PhotoMagic/PMSettings.h"
#include "PhotoMagic/PMTracer.h"
