// The list editing members of the shape base class: they know the containers and the text.
#include "Shape/GroupDisp.h"
#include "Shape/PolyDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/ShapeBase.h"
#include "Shape/TextDisp.h"

namespace QOR {

namespace {

// A negative layer selects every shape; a null entry is never selected.
bool Selected(const CShape* s, int layer)
{
    return s && (layer < 0 || s->GetLayer() == layer);
}

// After a container's members were edited: an empty group leaves the list, a group of one is
// replaced by its member. True when the entry at i was removed (the next one moved into i).
bool TidyGroup(std::vector<CShape*>* list, size_t i, CGroupDisp* g, bool dropInfoOfMany)
{
    // After a removal the caller must not advance its index, or it would skip the entry that moved
    // into i.
    if (g->GetCount() == 0) {
        delete g;
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    // The member is fetched while the group still holds it, and Detach comes before the delete so
    // that the member outlives its group.
    if (g->GetCount() == 1) {
        (*list)[i] = g->GetPtr(0);
        g->Detach();
        delete g;
        return false;
    }
    if (dropInfoOfMany)
        g->DeleteInfo();
    return false;
}

}  // namespace

void CShape::DeleteText(std::vector<CShape*>* list)
{
    if (!list)
        return;
    size_t i = 0;
    while (i < list->size()) {
        CShape* s = (*list)[i];
        if (CGroupDisp* g = dynamic_cast<CGroupDisp*>(s)) {
            // The group is emptied while a copy of its member list is edited, so it never holds a
            // pointer to a deleted text. The survivors go back in their old order.
            std::vector<CShape*> members = g->Members();
            g->Detach();
            DeleteText(&members);
            for (CShape* m : members)
                g->Add(m);
            if (TidyGroup(list, i, g, false))
                continue;
        } else if (dynamic_cast<CTextDisp*>(s)) {
            delete s;
            list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

void CShape::DeletePart(int layer, std::vector<CShape*>* list)
{
    if (!list)
        return;
    size_t i = 0;
    while (i < list->size()) {
        CGroupDisp* g = dynamic_cast<CGroupDisp*>((*list)[i]);
        // A group on another layer is passed over whole, including any nested groups on the wanted
        // layer.
        if (!g || !Selected(g, layer)) {
            ++i;
            continue;
        }
        if (dynamic_cast<CPart*>(g)) {
            // Runs backwards so that Remove(k) does not shift members still to be visited. A part
            // loses its rings and closed polygons here.
            for (int k = g->GetCount() - 1; k >= 0; --k) {
                const CShape* m = g->GetPtr(k);
                const CPolyDisp* poly = dynamic_cast<const CPolyDisp*>(m);
                if (dynamic_cast<const CRingDisp*>(m) || (poly && poly->IsClosed()))
                    g->Remove(k);
            }
        }
        std::vector<CShape*> members = g->Members();
        g->Detach();
        DeletePart(layer, &members);
        for (CShape* m : members)
            g->Add(m);
        if (TidyGroup(list, i, g, true))
            continue;
        ++i;
    }
}

// The result is the size of rings, including entries present before the call, so the recursive
// result can be ignored. CPart is tested first because it is also a CGroupDisp.
int CShape::ExtractRingOfPart(const std::vector<CShape*>& list, int layer, std::vector<CRing2D<double>>* rings)
{
    if (!rings)
        return 0;
    for (const CShape* s : list) {
        if (!Selected(s, layer))
            continue;
        if (const CPart* part = dynamic_cast<const CPart*>(s)) {
            CRing2D<double> ring;
            part->GetRing(&ring);
            rings->push_back(std::move(ring));
        } else if (const CGroupDisp* g = dynamic_cast<const CGroupDisp*>(s)) {
            ExtractRingOfPart(g->Members(), layer, rings);
        }
    }
    return static_cast<int>(rings->size());
}

}  // namespace QOR
