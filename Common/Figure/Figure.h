#pragma once
// The NEB figure document and its files: figure text and data files, command text, builders,
// importers and the figure message reader.
#include "Figure/NebFile.h"
#include "Figure/Vrml.h"
#include "Figure/NebSocket.h"
