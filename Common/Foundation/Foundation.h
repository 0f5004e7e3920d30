#pragma once
// Foundation records, colour tables, token table, numerics and k-d tree.
#include "Foundation/Report.h"
#include "Foundation/Records.h"
#include "Foundation/SmallFunctions.h"
#include "Foundation/Token.h"
#include "Foundation/Binder.h"
#include "Foundation/ColorTable.h"
#include "Foundation/KDTree.h"
#include "Foundation/NR.h"
#include "Foundation/MatrixStat.h"
