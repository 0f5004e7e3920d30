#pragma once
// The rules behind the NEB window's View menu, free of the toolkit so tests call them without a
// window.

namespace QOR {
class CNebFile;
class CToken;
}  // namespace QOR

// Whole degrees of an angle in radians, ties away from zero (the prompts' defaults).
int ViewWholeDegrees(float radians);

// Window size answer (line 0): width and height as the first two tokens (0 when missing or no
// number). False when either is not above 0 and below the screen's extent.
bool ParseWindowSize(const QOR::CToken& answer, int screenWidth, int screenHeight, int* width, int* height);

// View > Viewing angle > Arbitrary: X, Y and Z in degrees from the first three tokens (0 when
// missing or no number), stored through the document (which clamps X and wraps Y and Z).
void SetViewingAngles(QOR::CNebFile* doc, const QOR::CToken& answer);

// The presets "Normal" (ViewViewingAngleNormal), "X" (ViewViewingAngleX), "Y" (ViewViewingAngleY) and "Z"
// (ViewViewingAngleZ): Z becomes 0, X and Y the preset's multiples of 90 or 180 degrees nearest to the
// current angles. Nothing for another id.
void ApplyViewingPreset(QOR::CNebFile* doc, int id);

// View > Lighting angle: the light's X and Y angles in degrees from the first two tokens.
void SetLightingAngles(QOR::CNebFile* doc, const QOR::CToken& answer);
