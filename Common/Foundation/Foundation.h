#pragma once
// Foundation records, colour tables, token table, numerics, k-d tree, row bands on threads and
// the runtime choice of vector instructions.
#include "Foundation/Report.h"
#include "Foundation/Records.h"
#include "Foundation/SmallFunctions.h"
#include "Foundation/Token.h"
#include "Foundation/Binder.h"
#include "Foundation/ColorTable.h"
#include "Foundation/KDTree.h"
#include "Foundation/NR.h"
#include "Foundation/MatrixStat.h"
#include "Foundation/Parallel.h"
#include "Foundation/Simd.h"
#include "Foundation/SettingLines.h"
#include "Foundation/ReadBudget.h"
#include "Foundation/FieldRule.h"
