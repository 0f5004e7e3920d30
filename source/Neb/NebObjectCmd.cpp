// The Object menu: highlighting and deleting one object, exploding the scene, mirroring,
// rescaling, rotating and translating objects, and aligning one window's objects onto another's.
#include <numbers>
#include <string>
#include <vector>

#include <wx/busyinfo.h>
#include <wx/msgdlg.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "Figure/NebFile.h"
#include "Foundation/Token.h"
#include "MenuTable.h"
#include "MeshImage/CloudRegistration.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebObject.h"
#include "ShellDialogs.h"

using namespace QOR;

namespace {

// The values index m_pNebApp->m_Text. OnObjectRotate adds the axis to kObjectTextRotateX, so 247
// and 248 have to stay the captions for Y and Z.
enum ENebObjectText {
    kObjectTextWrongParameters = 20,
    kObjectTextProcessing = 19,
    kObjectTextDelete = 239,
    kObjectTextRescale = 245,
    kObjectTextRotateX = 246,
    kObjectTextTranslate = 249,
    kObjectTextAlign = 250,
};

CToken ObjectAnswer(const wxString& typed)
{
    CToken answer;
    answer.AddLine(typed.utf8_string());
    return answer;
}

// The count is checked before the token is fetched, so a short answer just counts as not "all". "2
// All" also gives false and leaves the command on the selected object.
bool ObjectAllWord(const CToken& answer, int col)
{
    return col < answer.TokenCount(0) && answer.GetToken(0, col) == "all";
}

}  // namespace

bool ParseRescaleAnswer(const CToken& answer, float* factors, bool* all)
{
    // The factors are gathered here and copied out only after the check, so a refused answer
    // leaves the caller's factors untouched, although all is set by then. "2 all" has two tokens
    // and gives 2, 2, 2 with the word at position 1; "1 2.1 0.8 all" has four, with the word at
    // position 3.
    float f[3];
    if (answer.TokenCount(0) > 2) {
        for (int k = 0; k < 3; ++k)
            f[k] = answer.ToFloat(0, k);
        *all = ObjectAllWord(answer, 3);
    } else {
        f[0] = f[1] = f[2] = answer.ToFloat(0, 0);
        *all = ObjectAllWord(answer, 1);
    }
    // Written as !(f > 0) so that a NaN is refused as well: a comparison with NaN is false, and f
    // <= 0 would let it through.
    if (!(f[0] > 0) || !(f[1] > 0) || !(f[2] > 0))
        return false;
    for (int k = 0; k < 3; ++k)
        factors[k] = f[k];
    return true;
}

// The axis is used as an index, so it has to be 0 to 2; OnObjectRotate checks that first. "90 all"
// with axis 1 gives 0, 1.571, 0 and sets all. An unreadable angle becomes 0 degrees instead of an
// error.
void ParseRotateAnswer(const CToken& answer, int axis, double* angles, bool* all)
{
    angles[0] = angles[1] = angles[2] = 0;
    bool ok = false;
    const double degrees = answer.ToFloat(0, 0, &ok);
    angles[axis] = (ok ? degrees : 0.0) * std::numbers::pi / 180.0;
    *all = ObjectAllWord(answer, 1);
}

// The word counts only at position 3, after three offsets. "1 all" therefore moves just the
// selected object by 1 in X, with "all" read as a Y offset of 0.
void ParseTranslateAnswer(const CToken& answer, float* offset, bool* all)
{
    for (int k = 0; k < 3; ++k)
        offset[k] = answer.ToFloat(0, k);
    *all = ObjectAllWord(answer, 3);
}

bool ExplodeEnabled(int count, bool has3D, double factor, bool restore)
{
    if (count < 2 || !has3D)
        return false;
    // OnObjectExplode moves the factor in steps of 0.1. The limits lie 0.01 inside 3 and 1, so the
    // rounding error of repeated steps cannot let an extra one through: 2.9 may still grow to
    // about 3.0, where Explode goes grey.
    return restore ? factor > 1.01 : factor < 2.99;
}

void ThinCloud(std::vector<CPt3D<float>>* cloud, int gap)
{
    // This also protects the loop: a gap of 0 would never advance it, and a negative one would
    // become a huge size_t.
    if (gap < 2)
        return;
    size_t kept = 0;
    // Works in place because kept never overtakes i, so no point is overwritten before it is read.
    // With 25 points and a gap of 10, points 0, 10 and 20 move to 0, 1 and 2 and the cloud shrinks
    // to 3.
    for (size_t i = 0; i < cloud->size(); i += size_t(gap))
        (*cloud)[kept++] = (*cloud)[i];
    cloud->resize(kept);
}

void CNEBFrame::OnObjectSelect(wxCommandEvent&)
{
    if (IsHighlighting())
        EndHighlight();
    else
        BeginHighlight();
}

void CNEBFrame::OnUpdateObjectSelect(wxUpdateUIEvent& event)
{
    event.Enable(m_NebFile.NebCount() > 1);
}

void CNEBFrame::OnObjectDelete(wxCommandEvent&)
{
    // The index is taken before the removal and used for both m_NebFile and m_Axis, whose children
    // have to stay in step with the figures.
    const int selected = m_NebFile.GetSel();
    if (ShellMessageBox(wxGetTranslation("Delete the highlighted object?"), wxGetTranslation("Delete"),
                        wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    m_NebFile.RemoveNeb(selected);
    m_Axis.RemoveChild(selected);
    SetModified(true);
    // Highlighting needs at least two figures, as in OnUpdateObjectSelect, so it ends when one or
    // none is left.
    if (m_NebFile.NebCount() <= 1) {
        EndHighlight();
        return;
    }
    // The selection is read again, since the old index may lie past the end. With three figures
    // left the slider runs from 0 to 2.
    if (m_pSliderObject) {
        m_pSliderObject->SetRange(0, m_NebFile.NebCount() - 1);
        m_pSliderObject->SetValue(m_NebFile.GetSel());
    }
    if (m_pObjectName)
        m_pObjectName->SetLabel(wxString::FromUTF8(m_NebFile.GetNebName()));
    HighlightObject(true);
}

void CNEBFrame::OnUpdateObjectDelete(wxUpdateUIEvent& event)
{
    event.Enable(IsHighlighting());
}

void CNEBFrame::OnObjectExplode(wxCommandEvent& event)
{
    // The first factor can stand for all three because they are set to the same value below.
    const double factor = m_Axis.GetExplode()[0] + (event.GetId() == ENebCmd::ObjectExplode ? 0.1 : -0.1);
    if (m_pView)
        m_pView->MakeCurrent();
    m_Axis.Explode(factor, factor, factor, &m_NebFile);
    SetModified(true);
    UpdateDisp(0);
}

void CNEBFrame::OnUpdateObjectExplode(wxUpdateUIEvent& event)
{
    event.Enable(ExplodeEnabled(m_NebFile.NebCount(), m_NebFile.Has3DNeb(), m_Axis.GetExplode()[0],
                                event.GetId() == ENebCmd::ObjectExplodeRestore));
}

void CNEBFrame::OnObjectMirror(wxCommandEvent& event)
{
    // The three mirror ids have to be consecutive in X, Y, Z order; the range check stops a stray
    // id from indexing outside s.
    const int axis = event.GetId() - ENebCmd::ObjectMirrorX;
    if (axis < 0 || axis > 2)
        return;
    float s[3] = {1, 1, 1};
    s[axis] = -1;
    if (m_pView)
        m_pView->MakeCurrent();
    // Naming CGLObject calls the base version directly, past any override. The index -1 goes with
    // an operation on the whole scene, as in the "all" branches of the other handlers.
    m_Axis.CGLObject::Rescale(s[0], s[1], s[2], &m_NebFile, -1);
    SetModified(true);
    UpdateDisp(0);
}

void CNEBFrame::OnObjectRescale(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kObjectTextRescale]);
    const wxString typed = ShellTextEntry(
        wxGetTranslation("Enter rescale factors in X, Y, and Z directions.\n\nExample 1: 2 (rescale 2 times in all "
                         "directions,\napply to the selected object)\n\nExample 2: 2 all (rescale 2 times in all "
                         "directions,\napply to all objects)\n\nExample 3: 1 2.1 0.8 (rescale differently in X, Y, "
                         "and Z,\napply to the selected object)\n\nExample 4: 1 2.1 0.8 all (rescale differently in "
                         "X, Y, and Z,\napply to all objects)\n"),
        caption, "1", this);
    if (typed.empty())
        return;
    float f[3];
    bool all = false;
    if (!ParseRescaleAnswer(ObjectAnswer(typed), f, &all)) {
        ShellMessageBox(m_pNebApp->m_Text[kObjectTextWrongParameters], caption, wxOK | wxICON_ERROR, this);
        return;
    }
    // OpenGL calls act on the current context, so this window's view is made current before its
    // objects change.
    if (m_pView)
        m_pView->MakeCurrent();
    const int selected = m_NebFile.GetSel();
    if (all)
        m_Axis.CGLObject::Rescale(f[0], f[1], f[2], &m_NebFile, -1);
    else if (CGLObject* child = m_Axis.GetChild(selected))
        child->Rescale(f[0], f[1], f[2], &m_NebFile, selected);
    SetModified(true);
    UpdateDisp(0);
}

void CNEBFrame::OnObjectRotate(wxCommandEvent& event)
{
    const int axis = event.GetId() - ENebCmd::ObjectRotateX;
    if (axis < 0 || axis > 2)
        return;
    const wxString typed = ShellTextEntry(
        wxGetTranslation("Enter angle of rotation.\n\nExample 1: 20 (rotate 20 degrees,\napply to the selected "
                         "object)\n\nExample 2: -7 all (rotate -7 degrees,\napply to all objects)\n"),
        MenuTextPlain(m_pNebApp->m_Text[kObjectTextRotateX + axis]), "90", this);
    if (typed.empty())
        return;
    double angles[3];
    bool all = false;
    ParseRotateAnswer(ObjectAnswer(typed), axis, angles, &all);
    const CCube<float> box = m_Axis.BoundingCube();
    const CPt3D<float> centre((box.x0 + box.x1) / 2, (box.z0 + box.z1) / 2, (box.y0 + box.y1) / 2);
    if (m_pView)
        m_pView->MakeCurrent();
    const int selected = m_NebFile.GetSel();
    if (all)
        m_Axis.CGLObject::Rotate(angles[0], angles[1], angles[2], centre, &m_NebFile, -1);
    else if (CGLObject* child = m_Axis.GetChild(selected))
        child->Rotate(angles[0], angles[1], angles[2], centre, &m_NebFile, selected);
    SetModified(true);
    UpdateDisp(0);
}

void CNEBFrame::OnObjectTranslate(wxCommandEvent&)
{
    const wxString typed = ShellTextEntry(
        wxGetTranslation("Enter translation value.\n\nExample 1: 2 0 -3 (X: 2, Y: 0, Z: -3,\napply to the selected "
                         "object)\n\nExample 2: 0 1.2 0 all (X: 0, Y: 1.2, Z: 0,\napply to all objects)\n"),
        MenuTextPlain(m_pNebApp->m_Text[kObjectTextTranslate]), "0 0 0", this);
    if (typed.empty())
        return;
    float v[3];
    bool all = false;
    ParseTranslateAnswer(ObjectAnswer(typed), v, &all);
    const CPt3D<float> offset(v[0], v[1], v[2]);
    if (m_pView)
        m_pView->MakeCurrent();
    const int selected = m_NebFile.GetSel();
    if (all)
        m_Axis.CGLObject::Offset(offset, &m_NebFile, -1);
    else if (CGLObject* child = m_Axis.GetChild(selected))
        child->Offset(offset, &m_NebFile, selected);
    SetModified(true);
    UpdateDisp(0);
}

void CNEBFrame::OnUpdateObject(wxUpdateUIEvent& event)
{
    const int type = m_NebFile.GetNebType();
    event.Enable(type == NebBasicShape || type == NebPlate);
}

void CNEBFrame::OnObjectAlign(wxCommandEvent& event)
{
    const wxString prompts[2] = {wxGetTranslation("Figure 1"), wxGetTranslation("Figure 2")};
    std::vector<CNEBFrame*> picked;
    // The order of picking matters: the first window's objects are moved, the second window's stay
    // where they are.
    if (!SelectFrame(prompts, 2, event.GetId(), &picked) || picked.size() != 2)
        return;
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kObjectTextAlign]);
    const wxString typed =
        ShellTextEntry(wxGetTranslation("Enter percentage of overlap and\ndownsampling gap.\n"), caption, "0.5 10", this);
    if (typed.empty())
        return;
    const CToken answer = ObjectAnswer(typed);
    const double overlap = answer.ToFloat(0, 0);
    const int gap = answer.ToInt(0, 1);
    CNEBFrame* moving = picked[0];
    CNEBFrame* fixed = picked[1];
    float R[9], T[3];
    double result = 0;
    {
        // The inner block limits the life of the busy window, so it is gone before a message box
        // opens.
        wxBusyInfo busy(m_pNebApp->m_Text[kObjectTextProcessing], this);
        std::vector<CPt3D<float>> first, second;
        moving->m_Axis.GetPtc(&first);
        fixed->m_Axis.GetPtc(&second);
        if (first.empty() || second.empty()) {
            // Marks an empty cloud. It is negative too, so it has to be tested ahead of the
            // general failure below.
            result = -2;
        } else {
            // Only these local copies are thinned; the figures keep all their points. With the
            // default gap of 10, a cloud of 1000 points goes into the alignment as 100.
            ThinCloud(&first, gap);
            ThinCloud(&second, gap);
            result = PtcICP(first.data(), int(first.size()), second.data(), int(second.size()), false, overlap, R, T);
        }
    }
    if (result == -2) {
        ShellMessageBox(wxGetTranslation("No point cloud available."), caption, wxOK | wxICON_INFORMATION, this);
        return;
    }
    if (result < 0) {
        ShellMessageBox(wxGetTranslation("Failed to align 3D data."), caption, wxOK | wxICON_INFORMATION, this);
        return;
    }
    if (moving->m_pView)
        moving->m_pView->MakeCurrent();
    // R and T are used only after a result of 0 or more. The rotation about the origin has to come
    // before the offset, giving R p + T; the other order would rotate T as well.
    moving->m_Axis.CGLObject::Rotate(R, CPt3D<float>(0, 0, 0), &moving->m_NebFile, -1);
    moving->m_Axis.CGLObject::Offset(CPt3D<float>(T[0], T[1], T[2]), &moving->m_NebFile, -1);
    moving->SetModified(true);
    moving->UpdateDisp(0);
}

void CNEBFrame::OnUpdateObjectAlign(wxUpdateUIEvent& event)
{
    event.Enable(m_NebFile.GetNebType() == NebBasicShape);
}
