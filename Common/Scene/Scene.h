#pragma once
// The OpenGL figure scene: the scene tree and root, GL helpers, whole-scene output and the figure
// objects that draw the figures of a NEB document.
#include "Scene/Axis.h"
#include "Scene/GLState.h"
#include "Scene/GLTex.h"
#include "Scene/GLObject.h"
#include "Scene/MeshObject.h"
#include "Scene/SceneFactory.h"
#include "Scene/VertexFB.h"
