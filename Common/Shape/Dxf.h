#pragma once
// Reading DXF drawings (the ASCII form: a group-code line, then a value line) into overlay shapes,
// and the steps that prepare a read drawing for cutting and nesting: joining loose pieces into
// outlines, closing nearly closed ones and turning closed outlines into parts with holes.
// Every y value is negated on reading (the canvas has y downwards); angles become radians. The
// 2D entities are placed from their object coordinates (their extrusion direction) into the
// drawing's plane, and texts are decoded by the drawing's code page.
#include "Foundation/Records.h"
#include "Geom2D/Line2D.h"
#include "Shape/DxfPlace.h"
#include "Shape/Layer.h"

#include <array>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace QOR {

class CShape;
class CGroupDisp;

class CDxf {
public:
    // A file may make at most kWeightPerByte shapes per byte (vertices, and the outline vertices
    // of curves, counted as well; at least kMinShapeWeight, at most kMaxShapeWeight): WeightLimit,
    // which shape files keep too. A DXF drawing, whose blocks insert each other, may reach
    // DrawingWeightLimit, at least kMinDrawingWeight however small its file, in at most
    // WeightLimit shapes: a sheet of ten thousand holes drawn through nested block insertions
    // comes in whole, while a small file cannot expand into an unbounded drawing, nor into a
    // great many cheap shapes (each costs an object besides its vertices). A block may hold
    // blocks only kMaxBlockDepth deep.
    static constexpr long long kWeightPerByte = 64;
    static constexpr long long kMinShapeWeight = 1LL << 18;
    static constexpr long long kMinDrawingWeight = 1LL << 21;
    static constexpr long long kMaxShapeWeight = 1LL << 23;
    static constexpr int kMaxBlockDepth = 32;
    // A drawing whose blocks, inserted into each other and into the drawing, expand to more than
    // kMaxEntities entities is not read at all: a small file cannot expand into millions of
    // shapes. The count is taken before any shape is made.
    static constexpr long long kMaxEntities = 1000000;
    // Forming a layer's parts tests which outlines lie in which, and grouping texts into parts
    // which texts lie in which part; both spend one budget of kPartWorkPerWeight edge visits
    // (GenerateRing's count) per unit of the drawing's weight, at least of its file's
    // WeightLimit. Beyond it a layer's outlines, or the texts, are left as they are, so outlines
    // stacked on each other cannot keep the opening busy for hours.
    static constexpr double kPartWorkPerWeight = 64;
    // The entities the pairs of a DXF text expand to, as the reader would make them (each
    // insertion counts the entities of its block's first definition, wherever that stands, once
    // per copy of its grid; within blocks that insert each other, up to where the cycle closes;
    // a polyface or polygon mesh counts the shapes of its faces), at most limit + 1, which also
    // stands for cycles expanded more than limit ways. With definitions, also how many
    // definitions of each block name end; with reachable, the names of the blocks the drawing
    // reaches through its insertions (through any definition of a name).
    static long long CountEntities(std::istream& in, long long limit,
                                   std::unordered_map<std::string, int>* definitions = nullptr,
                                   std::unordered_set<std::string>* reachable = nullptr);
    // What a shape costs, in vertices; curves count the vertices their outline will have, and
    // scales the marks they make (within the canvas open, CScaleCanvas).
    static long long ShapeWeight(const CShape* s);
    // The vertices the arcs of a bulged outline (the closing edge included) will add, before it
    // is made.
    static long long BulgeWeight(const std::vector<CPt2D<double>>& pts, const std::vector<double>& bulges);
    // The weight a file of that many bytes may make: shape files, and the work budget of parts.
    static long long WeightLimit(long long bytes);
    // The weight a DXF drawing read from a file of that many bytes may reach.
    static long long DrawingWeightLimit(long long bytes);

    // One block definition; the group (owned) holds the block's shapes, moved by minus the base
    // point once the definition is closed.
    struct SBlock {
        std::string name;
        CPt2D<double> base;
        CGroupDisp* group;
        int depth = 0;          // how many block levels its shapes came through
        long long weight = 0;   // its shapes and vertices, as an insertion adds them
        long long entities = 0; // its shapes, as an insertion adds them
        bool waiting = false;   // it inserts blocks not complete yet; its group is still empty

        SBlock();
        SBlock(const SBlock& b);
        SBlock& operator=(const SBlock& b);
        // Moves hand the group over (the block list grows without cloning every group).
        SBlock(SBlock&& b) noexcept;
        SBlock& operator=(SBlock&& b) noexcept;
        ~SBlock();
    };

    CDxf();
    ~CDxf();
    CDxf(const CDxf&) = delete;
    CDxf& operator=(const CDxf&) = delete;

    // Parses the file, appends its shapes to shapes, runs the steps the flags ask for (connect:
    // ConnectSegment; close: ClosePolyline; parts: GenPartAllLayer, then GroupPartText with
    // groupText; groupText alone: ConvertToPart and GroupPartText), gives every shape line width
    // 0 and no resizing, and makes the layers visible with R12 names. True when shapes is not
    // empty afterwards. A drawing that expands to more than kMaxEntities entities is false
    // without a message, shapes untouched, and TooManyEntities() true (the caller reports it).
    bool Read(const wchar_t* path, bool connect, bool close, bool parts, bool groupText,
              std::vector<CShape*>* shapes);

    bool TooManyEntities() const { return m_bTooManyEntities; }
    const std::vector<SLayer>& Layers() const { return m_vLayers; }
    const std::vector<SBlock>& Blocks() const { return m_vBlocks; }

    // The entity readers, each given every pair while its state is current; out null parses
    // without making shapes.
    void Read_ARC(std::vector<CShape*>* out);
    void Read_CIRCLE(std::vector<CShape*>* out);
    void Read_ELLIPSE(std::vector<CShape*>* out);
    void Read_INSERT(std::vector<CShape*>* out);
    void Read_LINE(std::vector<CShape*>* out);
    void Read_LWPOLYLINE(std::vector<CShape*>* out);   // LWPOLYLINE and POLYLINE
    void Read_TEXT(std::vector<CShape*>* out);         // TEXT and ATTRIB
    void Read_LAYER();
    void Read_BLOCK(bool connect, bool close);
    void Read_Unsupport();

    // The index of the first layer named exactly name, 0 when none; an empty table first gets
    // the layer "0" (colour number 255).
    int Find_LAYER(const std::string& name);
    // The index of the first block named exactly name; the block count when none.
    int Find_BLOCK(const std::string& name) const;
    // The colour of the current entity: its own colour number 1..255, else its layer's colour
    // number 0..255, else white; numbers index the DXF palette.
    SColor LookupColor() const;

    // Preparation of a read drawing (lists of owned shapes).
    // Joins runs of consecutive lines, arcs and open polygons whose ends meet into polygons.
    static void ConnectSegment(std::vector<CShape*>* shapes);
    // Closes open polygons whose ends lie within 1 % of their box's geometric mean size.
    static void ClosePolyline(std::vector<CShape*>* shapes);
    // Closed outlines of each qualifying layer become parts with holes. With a budget, the
    // layers' nesting tests spend it (GenerateRing's count); a layer that would overspend it
    // keeps its outlines, with a message.
    static void GenPartAllLayer(std::vector<CShape*>* shapes, const std::vector<SLayer>& layers,
                                double* budget = nullptr);
    static void GenPartOneLayer(std::vector<CShape*>* shapes, int layer, int markLayer, double* budget = nullptr);
    // One part per closed outline, without holes; plain groups are dissolved.
    static void ConvertToPart(std::vector<CShape*>* shapes, const std::vector<SLayer>& layers);
    // Texts go into the first part whose region holds their centre. With a budget, the tests
    // spend it (one per text looked at, plus the region's vertices per containment test); when
    // it would run out, the texts not yet grouped are left as they are, with a message.
    static void GroupPartText(std::vector<CShape*>* shapes, double* budget = nullptr);
    // Line width 0 and no resizing for every shape.
    static void SetLineWidth(std::vector<CShape*>* shapes);

    // Makes a layer name valid for DXF R12 in place: blanks become "_", full stops "-", bytes
    // other than ASCII letters, digits, "$", "-", "_" and non-ASCII bytes are dropped; at most
    // 31 bytes, cut at the start of a UTF-8 character.
    static void EnforceR12LayerName(std::string* name);
    // Every layer visible, its name made valid for R12; group and thickness kept.
    static void ProcessLayer(std::vector<SLayer>* layers);

private:
    // Applies a pair to the section rules (SECTION, ENDSEC, section names).
    void SectionRule();
    // A code-0 pair that finds the state 0 in the BLOCKS or ENTITIES section.
    void StartEntity();
    // Counts weight and entities against the drawing's budgets; false when one is spent (the
    // weight reported once; too many entities end the reading).
    bool AdmitToDrawing(long long weight, long long entities);
    // AdmitToDrawing, the admitted counts added to the block whose shapes are being admitted.
    bool Admit(long long weight, long long entities = 1);
    // Appends a shape made by an entity reader to out and gives it the entity's layer, within
    // the budget; deletes it when the budget is spent.
    void Emit(CShape* s, std::vector<CShape*>* out);
    // A block definition left open in the ENTITIES section gives its shapes to the drawing.
    void ReleaseOpenBlock();
    // The block list and its index of names: a new definition at the end, the last one dropped,
    // all of them dropped. Only the last block's name may still change (its header pairs).
    void AddBlock();
    void PopBlock();
    void ClearBlocks();

    // An insertion as read (canvas coordinates): the block, where and how it is placed, and its
    // grid of copies (columns and rows, spacing in the insertion's turned frame).
    struct SInsert {
        std::string block;
        CPt2D<double> point;
        double elevation = 0;
        double rotation = 0;
        double scaleX = 1, scaleY = 1;
        int columns = 1, rows = 1;
        double columnSpacing = 0, rowSpacing = 0;
        SDxfExtrusion extrusion;
    };
    // A definition whose insertions wait for blocks that are not complete yet: its shapes in
    // order, null where such an insertion goes, and those insertions.
    struct SWaiting {
        size_t block = 0;
        std::vector<CShape*> shapes;   // owned
        std::vector<SInsert> inserts;
        bool prepare = true;           // joined, closed and moved by its base point once placed
        int unsettled = 0;             // block names it still waits for
        bool done = false;
        // Its block's depth from the shapes read, before any insertion it waits for is placed.
        int ownDepth = 0;
        int cycle = -1;                // the blocks inserting each other it belongs to, if any
        bool place = true;             // its insertions are placed (the drawing reaches it)
    };
    // Blocks that insert each other: whether the log has named one, and the first in the file.
    struct SCycle {
        bool reported = false;
        size_t first = 0;
    };
    struct SCodePage;

    // Places copies of a complete block as the insertion asks into out; the shapes of a copy are
    // admitted as a whole, and a grid stops at the first copy the budget refuses.
    void PlaceInsert(const SBlock& block, const SInsert& insert, std::vector<CShape*>* out);
    // The map of the current entity's object coordinates onto the drawing.
    SDxfAffine ObjectFrame() const;
    // The shape made by an entity reader in its object coordinates, placed in the drawing.
    CShape* ToDrawing(CShape* s);
    // Whether a block name is settled: its first definition complete, or none to come.
    bool Settled(const std::string& name) const;
    // A definition of the name has ended (kept or not): the insertions waiting for it go on.
    void DefinitionEnded(const std::string& name);
    // The block name is settled: the definitions that waited only for it are completed, and so
    // on for the blocks these complete.
    void Settle(const std::string& name);
    // Completes a waiting definition: its insertions placed (blocks still waiting give nothing),
    // then joined, closed and moved by its base point.
    void CompleteWaiting(size_t w);
    // Puts in each null of the list, in order, the insertion it stands for (placed when place and
    // while the drawing is within its entities); the list's shapes keep their places. On a throw
    // the shapes placed are deleted, and the list keeps those it still owns.
    void PlacePending(std::vector<CShape*>* shapes, const std::vector<SInsert>& inserts, bool place);
    // Makes the definition just ended wait for the blocks its insertions name.
    void Wait(size_t block, std::vector<CShape*>* shapes, std::vector<SInsert>* inserts, bool prepare, bool place);
    // Whether the insertions of the definition being read are placed: a block of the BLOCKS
    // section that the drawing never reaches keeps only its own shapes, so unused blocks (a
    // library of them, as drawings of CAD programs carry) cost no expansion.
    bool PlacesInserts() const;
    // Joins and closes a definition's shapes as the flags ask, gives them to the block's group
    // and, with move, moves it by minus the base point.
    static void FillBlock(SBlock* block, std::vector<CShape*>* shapes, bool connect, bool close, bool move);
    // After the last pair: the definitions still waiting are blocks that insert each other
    // (cycles) and the blocks that insert those. The others are completed once what they
    // insert is; a block of a cycle is expanded when first inserted from outside its cycle.
    void ResolveWaiting();
    // Block b, complete: expanded first when it is a block of a cycle; null when it is not
    // complete (none, or still waiting), and when the cycle would be expanded within the
    // expansions of more than kMaxBlockDepth others (that insertion is left out, with a message).
    const SBlock* CompleteBlock(int b);
    // Expands the block of cycle definition w as inserted from outside its cycle: its
    // expansion leaves out only the insertion that comes back to a block being expanded, so
    // every block of the cycle is drawn once where the expansion passes; the log names the
    // block where the cycle closed, once per cycle.
    void ResolveRoot(size_t w);
    // The blocks of cycles that nothing outside inserts keep their own shapes; their cycle is
    // named in the log all the same.
    void FinishCycles();
    // The shapes of cycle definition w where the insertions along path (the definitions being
    // expanded, w's own last) bring it in: its own shapes (the ones read when root, else copies
    // admitted anew), the complete blocks it inserts, and the blocks of its cycle that are not
    // on the path, expanded in turn. Joined and closed as its definition asks, not moved.
    std::vector<CShape*> ExpandInCycle(size_t w, std::vector<size_t>* path, bool root);
    // One log line per block that inserts itself (for a cycle, the block where it first closes).
    void ReportCycle(const std::string& name);
    // An insertion expanded within a cycle, counted as a shape made, so that blocks inserting
    // each other many ways cannot keep the reading busy however few shapes they hold.
    bool AdmitStep();
    // Takes the drawing's code page from a $DWGCODEPAGE value (none for a value the C library
    // does not know).
    void SetCodePage(const std::string& value);
    // Decodes a text of the drawing and turns its control codes into characters (UTF-8).
    std::string DecodeText(const std::string& bytes) const;
    // Ends a VERTEX record of a polyface or polygon mesh: a position or a face.
    void ReadVertexRecord();
    // A polygon of at least two world points, within the budget.
    void EmitPolyline(std::vector<CPt2D<double>>* pts, bool closed, std::vector<CShape*>* out);
    // The edges of the polyface or polygon mesh just read.
    void EmitMeshes(std::vector<CShape*>* out);

    int m_nSection = 0;
    bool m_bInBlock = false;
    bool m_bVertexMode = false;
    int m_nState = 0;
    int m_nCode = 0;
    std::string m_strValue;
    bool m_bClosed = false;
    int m_nColor = 0;
    int m_nLayer = 0;
    int m_nVertexCount = 0;
    double m_dRadius = 0;
    double m_dRatio = 1;
    double m_dRotation = 0;
    double m_dStart = 0;
    double m_dEnd = 0;
    double m_dScaleX = 1;
    double m_dScaleY = 1;
    std::string m_strLayer;
    std::string m_strBlock;
    std::string m_strText;
    SFontInfo m_Font;
    CPt2D<double> m_pt;
    CLine2D<double> m_seg;
    std::vector<double> m_vBulge;
    std::vector<CPt2D<double>> m_vPts;
    std::vector<SLayer> m_vLayers;
    std::vector<SBlock> m_vBlocks;
    // The first index of each name among the blocks before m_nIndexedBlocks, whose names are fixed.
    std::unordered_map<std::string, size_t> m_BlockIndex;
    size_t m_nIndexedBlocks = 0;

    // Object coordinates and the other codes of the entity being read.
    SDxfExtrusion m_Extrusion;
    double m_dElevation = 0;       // code 30 of a point, 38 of a light-weight polyline
    double m_dAxisZ = 0;           // code 31 of an ellipse's major axis
    int m_nColumns = 1, m_nRows = 1;
    double m_dColumnSpacing = 0, m_dRowSpacing = 0;
    int m_nPolyFlags = 0;          // code 70 of a POLYLINE header
    int m_nMeshM = 0, m_nMeshN = 0;
    bool m_bVertexOpen = false;    // a VERTEX of a polyface or polygon mesh is being read
    int m_nVertexFlags = 0;
    std::array<int, 4> m_aFace{};
    std::vector<std::array<int, 4>> m_vFaces;
    bool m_bBlockHeader = false;   // the pairs of a BLOCK before its first entity
    std::string m_strHeaderVar;    // the HEADER variable being read
    bool m_bUnicodeTexts = false;  // R2007 and later write texts in UTF-8
    std::unique_ptr<SCodePage> m_pCodePage;

    // Insertions of blocks that are not complete yet, and the definitions waiting for them.
    bool m_bConnectBlocks = false, m_bCloseBlocks = false;
    std::vector<SInsert> m_vOpenInserts;      // of the open block, per null in m_vOpenBlock
    std::vector<SInsert> m_vDrawingInserts;   // of the drawing, per null in its list
    std::vector<SWaiting> m_vWaiting;
    std::unordered_map<std::string, int> m_DefinitionsLeft;
    std::unordered_set<std::string> m_Reachable;   // blocks the drawing reaches
    std::unordered_map<std::string, std::vector<size_t>> m_Waiters;
    std::unordered_set<std::string> m_CycleReported;   // blocks named as inserting themselves
    std::unordered_map<size_t, size_t> m_WaitingOfBlock;   // block index to its waiting definition
    std::vector<SCycle> m_vCycles;
    std::string m_strCycleClosed;                       // where the cycle being resolved first closed
    int m_nCycleNesting = 0;                            // cycles being expanded within each other
    int* m_pAccDepth = nullptr;               // the block whose shapes are being admitted
    long long* m_pAccWeight = nullptr;
    long long* m_pAccEntities = nullptr;

    std::vector<CShape*>* m_pOut = nullptr;      // where the entity readers put their shapes
    std::vector<CShape*>* m_pDrawing = nullptr;  // the caller's list
    std::vector<CShape*> m_vOpenBlock;           // shapes of the block being defined (owned)
    int m_nBlockSection = 0;                     // section in which the open block began
    int m_nOpenDepth = 0;                        // block depth of the open block's shapes
    long long m_nOpenWeight = 0;                 // weight of the open block's shapes
    long long m_nOpenEntities = 0;               // count of the open block's shapes
    long long m_nEntities = 0;                   // shapes made so far
    bool m_bTooManyEntities = false;
    long long m_nWeight = 0;                     // shapes and vertices made so far
    long long m_nWeightLimit = kMinDrawingWeight;  // what this file may make
    long long m_nShapeLimit = kMinShapeWeight;     // how many shapes it may make
    bool m_bBudgetReported = false;
};

}  // namespace QOR
