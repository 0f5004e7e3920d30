#pragma once
// Foundation records, colour tables, token table, numerics and k-d tree.
#include "Foundation/Report.h"
