#pragma once
// Choice of the resting side of a triangle soup that needs the least support material when it
// is printed layer by layer along +z.

namespace QOR {

// Weighs the six axis-aligned resting sides of the soup of n floats (nine per triangle), in
// the order -z (the side it rests on), +z, -y, +y, -x, +x: every sampled facet whose normal
// lies within |threshold| (radians) of an axis adds, for each side of the axis it faces open
// space on, the height of the empty column below (above) it times twice its area projected
// along the axis. Facets are sampled every one up to 10000 floats, every (n / 10000)-th beyond.
// The lightest side (the first among equals) is chosen when it saves more than 1 % against -z,
// and *angleX, *angleY receive the right-handed rotations about x and y that bring it down, as
// CMesh::Rotate(angleX, angleY, 0) applies them: +z (pi, 0), -y (pi/2, 0), +y (-pi/2, 0),
// -x (0, -pi/2), +x (0, pi/2). Otherwise, for fewer than nine floats and for a soup with a
// coordinate that is not finite, both are 0.
// Instance: float.
template <class T>
void CalcRotMeshMinSupt(const T* triangles, int n, double threshold, double* angleX, double* angleY);

}  // namespace QOR
