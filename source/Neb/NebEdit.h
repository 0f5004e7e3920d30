#pragma once
// The rules behind the NEB window's Edit menu (scene style and figure style), free of the toolkit
// so tests call them without a window.

namespace QOR {
class CNebFile;
class CToken;
}  // namespace QOR

// What an update handler of the Edit menu does with one item: enable it, set its check mark
// (check -1 leaves the mark alone) and replace its label by a NEB text (label -1 keeps it).
struct SEditItemState {
    bool enable = true;
    int check = -1;  // -1 untouched, 0 cleared, 1 set
    int label = -1;  // NEB text index ("Show", "Hide", "Enable", "Disable"), -1 fixed
};

// The state of an Edit item (ids EditAxisSH to EditLightAmbientLight and EditPointShowOrHide to
// EditTransparency) for the document as it is; an id without an update rule is enabled with label and mark
// untouched. volumeDialogOpen tells whether the window's volume colour-map dialog is open.
SEditItemState EditItemState(int id, const QOR::CNebFile& doc, bool volumeDialogOpen);

// Edit > Environment > projection: perspective always goes back to orthographic; orthographic
// becomes perspective for an empty document or one with a 3-D figure, and stays for a document
// of only 2-D figures. True when the projection changed.
bool ToggleProjection(QOR::CNebFile* doc);

// The colour-bar size answer (line 0): width and height as the first two tokens, missing or
// unparsable ones 0. False, width and height untouched, when one lies outside 0 to 1000.
bool ParseColorbarSize(const QOR::CToken& answer, int* width, int* height);

// Edit > Lighting > Enable / Disable: toggles the lighting; when it goes on the selected figure
// gets a lit surface (edges hidden for the surface types, surface shown, a solid black surface
// switched to colour table 11).
void ToggleLighting(QOR::CNebFile* doc);

// The ambient-light prompt's default (red x 100 + 0.5, truncated) and the value stored: red,
// green and blue become percent / 100, alpha stays.
int AmbientPercent(const QOR::CNebFile& doc);
void SetAmbientPercent(QOR::CNebFile* doc, long percent);

// Edit > Color scheme "Default" (gray false) or "Gray" (gray true): axes on, lighting off, the
// background and axis colours of the scheme and the selected figure styled by its type.
void ApplyColorScheme(QOR::CNebFile* doc, bool gray);

// The colour table an Edit colouring item sets: -2 true colour, 0, 7, 8, 9, 10, 11, 13 for the
// built-in tables and -1 for "Solid color"; index is 0 to 8 within its submenu.
int EditColorTable(int index);

// The transparency prompt's default (100 - (alpha x 100 + 0.5), truncated) and the alpha of an
// answer (1 - percent / 100).
int TransparencyPercent(float alpha);
float TransparencyAlpha(long percent);
