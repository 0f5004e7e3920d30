/*
 * Holds the program's toolbar pictures and window icons as XPM text compiled into the code, and
 * turns them into wxWidgets objects on request. VYToolBitmap uses the tool's numeric value as an
 * index into a table of pictures, after passing Open and Save on to NebToolBitmap. VYIconBundle
 * gathers the four sizes of the window icon, and VYLogoBitmap reuses the largest of them. The
 * arrays are constant and private to this source file, and every call builds a new object from
 * them, so the functions share no changing state.
 */
#include "VY/VYIcons.h"

#include "Neb/NebIcons.h"

#include <wx/icon.h>
#include <wx/image.h>

namespace {

// Drawn for this program: record and subtraction buttons, crop and
// resize frames, rotations, value maps, input shapes, labels, bounding shapes, report plots,
// a stack of slices and, for the window, a framed landscape.
static const char* const kRecordXpm[] = {
    "16 15 3 1",
    "  c None",
    ". c #000000",
    "# c #FF0000",
    "                ",
    "                ",
    "     ......     ",
    "   ..######..   ",
    "   .########.   ",
    "  .##########.  ",
    "  .##########.  ",
    "  .##########.  ",
    "  .##########.  ",
    "  .##########.  ",
    "   .########.   ",
    "   ..######..   ",
    "     ......     ",
    "                ",
    "                "
};

// The square fills the same area as the record disc above, columns 2 to 13 and rows 2 to 12, so
// exchanging one picture for the other causes no jump. The first string gives width, height,
// number of colours and characters per pixel. An array therefore needs 1 + 3 + 15 = 19 strings
// here, and that header must change along with any added row or colour.
static const char* const kStopRecordXpm[] = {
    "16 15 3 1",
    "  c None",
    ". c #000000",
    "# c #FF0000",
    "                ",
    "                ",
    "  ............  ",
    "  ............  ",
    "  ..########..  ",
    "  ..########..  ",
    "  ..########..  ",
    "  ..########..  ",
    "  ..########..  ",
    "  ..########..  ",
    "  ..########..  ",
    "  ............  ",
    "  ............  ",
    "                ",
    "                "
};

// Two frames, grey and white, joined by a two-pixel bridge in row 7. The fourth colour adds one
// palette string, making 20 in all.
static const char* const kSubtractXpm[] = {
    "16 15 4 1",
    "  c None",
    ". c #000000",
    "# c #C0C0C0",
    "a c #FFFFFF",
    "                ",
    "                ",
    "                ",
    ".......  .......",
    ".#####.  .aaaaa.",
    ".#####.  .aaaaa.",
    ".#####.  .aaaaa.",
    ".#####....aaaaa.",
    ".#####.  .aaaaa.",
    ".#####.  .aaaaa.",
    ".#####.  .aaaaa.",
    ".......  .......",
    "                ",
    "                ",
    "                "
};

// The kSubtractXpm frames in the same rows and columns, with a red rectangle drawn through their
// centres at columns 3 and 12. Colour characters belong to one picture only: the dot is red here
// but black in kSubtractXpm, so rows can't be copied between the two without translating them.
static const char* const kStopSubtractXpm[] = {
    "16 15 5 1",
    "  c None",
    ". c #FF0000",
    "# c #000000",
    "a c #C0C0C0",
    "b c #FFFFFF",
    "   ..........   ",
    "   .        .   ",
    "   .        .   ",
    "###.###  ###.###",
    "#aa.aa#  #bb.bb#",
    "#aa.aa#  #bb.bb#",
    "#aa.aa#  #bb.bb#",
    "#aa.aa####bb.bb#",
    "#aa.aa#  #bb.bb#",
    "#aa.aa#  #bb.bb#",
    "#aa.aa#  #bb.bb#",
    "###.###  ###.###",
    "   .        .   ",
    "   .        .   ",
    "   ..........   "
};

// Two black corner pieces overlap to enclose the blue and cyan area. One runs along row 3 and
// column 3, the other along row 11 and column 11, and each sticks out beyond the crossing points.
static const char* const kCropXpm[] = {
    "16 15 4 1",
    "  c None",
    ". c #000000",
    "# c #0040FF",
    "a c #00C0C0",
    "   .            ",
    "   .            ",
    "   .            ",
    "............    ",
    "   .#######.    ",
    "   .#aaaaa#.    ",
    "   .#aaaaa#.    ",
    "   .#aaaaa#.    ",
    "   .#aaaaa#.    ",
    "   .#aaaaa#.    ",
    "   .#######.    ",
    "   ............ ",
    "           .    ",
    "           .    ",
    "           .    "
};

// An arrow leads from the small cyan box at the lower left to the upper right corner of the large
// frame. The box has black pixels only on its top and right sides, since the grey frame closes the
// other two.
static const char* const kResizeXpm[] = {
    "16 15 4 1",
    "  c None",
    ". c #808080",
    "# c #000000",
    "a c #00C0C0",
    "                ",
    "..............  ",
    ".        ####.  ",
    ".          ##.  ",
    ".         # #.  ",
    ".       ##  #.  ",
    ".      #     .  ",
    ".     #      .  ",
    ".#####       .  ",
    ".aaa##       .  ",
    ".aaaa#       .  ",
    ".aaaa#       .  ",
    ".aaaa#       .  ",
    "..............  ",
    "                "
};

// The arrowhead sits at the left end of the arc, which is what sets the direction apart from the
// clockwise picture.
static const char* const kRotateAnticlockwiseXpm[] = {
    "16 15 4 1",
    "  c None",
    ". c #0040FF",
    "# c #000000",
    "a c #00C0C0",
    "                ",
    "                ",
    "      .....     ",
    "    ...   ...   ",
    "   ..       ..  ",
    "  ...####### .  ",
    "  ...#aaaaa# .. ",
    " ..  #aaaaa#    ",
    "     #aaaaa#    ",
    "     #aaaaa#    ",
    "     #aaaaa#    ",
    "     #######    ",
    "                ",
    "                ",
    "                "
};

// The arc's top three rows and the square's position match the anticlockwise picture; the
// arrowhead moves to the right end. The pair isn't an exact mirror image, because the square stays
// in columns 5 to 11 in both.
static const char* const kRotateClockwiseXpm[] = {
    "16 15 4 1",
    "  c None",
    ". c #0040FF",
    "# c #000000",
    "a c #00C0C0",
    "                ",
    "                ",
    "      .....     ",
    "    ...   ...   ",
    "   ..       ..  ",
    "   . ######...  ",
    "  .. #aaaaa.... ",
    "     #aaaaa# .. ",
    "     #aaaaa#    ",
    "     #aaaaa#    ",
    "     #aaaaa#    ",
    "     #######    ",
    "                ",
    "                ",
    "                "
};

// White is an opaque colour here, unlike the blank character, whose colour None leaves the pixel
// transparent. The white part grows by one pixel per row, from 1 in row 2 to 11 in row 12.
static const char* const kInvertXpm[] = {
    "16 15 3 1",
    "  c None",
    ". c #000000",
    "# c #FFFFFF",
    "                ",
    " .............. ",
    " ............#. ",
    " ...........##. ",
    " ..........###. ",
    " .........####. ",
    " ........#####. ",
    " .......######. ",
    " ......#######. ",
    " .....########. ",
    " ....#########. ",
    " ...##########. ",
    " ..###########. ",
    " .............. ",
    "                "
};

// The grey lines in rows 1 and 13 mark the limits, and the blue curve runs flat at both ends
// between them.
static const char* const kClampXpm[] = {
    "16 15 3 1",
    "  c None",
    ". c #808080",
    "# c #0040FF",
    "                ",
    "................",
    "                ",
    "          ##### ",
    "         #      ",
    "         #      ",
    "        #       ",
    "        #       ",
    "       #        ",
    "       #        ",
    "      #         ",
    "      #         ",
    " #####          ",
    "................",
    "                "
};

// The red line covers 13 columns in 12 rows, so row 6 has two pixels side by side to keep it
// unbroken.
static const char* const kLinearXpm[] = {
    "16 15 3 1",
    "  c None",
    ". c #000000",
    "# c #FF0000",
    " .              ",
    " .            # ",
    " .           #  ",
    " .          #   ",
    " .         #    ",
    " .        #     ",
    " .      ##      ",
    " .     #        ",
    " .    #         ",
    " .   #          ",
    " .  #           ",
    " . #            ",
    " .#             ",
    " ...............",
    "                "
};

// The outline is two pixels thick. This picture and the next two share one green and no other
// colour, so the three shapes read as a group.
static const char* const kRectXpm[] = {
    "16 15 2 1",
    "  c None",
    ". c #00B000",
    "                ",
    "                ",
    "                ",
    "  ............  ",
    "  ............  ",
    "  ..        ..  ",
    "  ..        ..  ",
    "  ..        ..  ",
    "  ..        ..  ",
    "  ..        ..  ",
    "  ............  ",
    "  ............  ",
    "                ",
    "                ",
    "                "
};

// The sides slope on purpose, to keep this shape distinct from the upright rectangle at 16 by 15
// pixels.
static const char* const kPolygonXpm[] = {
    "16 15 2 1",
    "  c None",
    ". c #00B000",
    "                ",
    "                ",
    "  ...           ",
    "  .........     ",
    "   .  .... ...  ",
    "   ..     ....  ",
    "   ..      ..   ",
    "   ..      ..   ",
    "    ..    ..    ",
    "    ...   ..    ",
    "      .... .    ",
    "        ...     ",
    "          .     ",
    "                ",
    "                "
};

// A closed, uneven curve one pixel thick, thinner than the rectangle's outline.
static const char* const kFreeformXpm[] = {
    "16 15 2 1",
    "  c None",
    ". c #00B000",
    "                ",
    "                ",
    "      .....     ",
    "      .    .    ",
    "     .     .    ",
    "    .       .   ",
    "    .       .   ",
    "   .         .  ",
    "   .         .  ",
    "   .         .  ",
    "   ..        .  ",
    "     ..    ..   ",
    "       ....     ",
    "                ",
    "                "
};

// Three separate blobs, each in its own colour, so the colour is what tells one region from
// another.
static const char* const kLabelingXpm[] = {
    "16 15 4 1",
    "  c None",
    ". c #FF0000",
    "# c #00B000",
    "a c #0040FF",
    "                ",
    "                ",
    "   ...    ###   ",
    "  .....  #####  ",
    "  ..... ####### ",
    "  .....  #####  ",
    "   ...    ###   ",
    "                ",
    "       a        ",
    "      aaa       ",
    "     aaaaa      ",
    "    aaaaaaa     ",
    "     aaaaa      ",
    "      aaa       ",
    "       a        "
};

// The red box is tilted around the grey blob rather than lined up with the picture's edges.
static const char* const kBoundingBoxXpm[] = {
    "16 15 3 1",
    "  c None",
    ". c #FF0000",
    "# c #808080",
    "       .        ",
    "      . ..      ",
    "      .   .     ",
    "     .     ..   ",
    "    . #####  .. ",
    "    . ######   .",
    "   . #######  . ",
    "  .  #######  . ",
    "  .  ####### .  ",
    " .    ##### .   ",
    "  ..   #### .   ",
    "    ..     .    ",
    "      .   .     ",
    "       .. .     ",
    "         .      "
};

// The circle uses the full height, rows 0 to 14, and is centred on column 8, so there is no spare
// row for a thicker line.
static const char* const kBoundingCircleXpm[] = {
    "16 15 3 1",
    "  c None",
    ". c #FF0000",
    "# c #808080",
    "        .       ",
    "     ... ...    ",
    "    .       .   ",
    "   .         .  ",
    "  .  ###      . ",
    "  .  ######   . ",
    "  .  #####    . ",
    "  .   ####    . ",
    "  .   ####    . ",
    "  .    ##     . ",
    "  .           . ",
    "   .         .  ",
    "    .       .   ",
    "     ... ...    ",
    "        .       "
};

// Seven bars, each two pixels wide, stand on the black line in row 14. Their heights from left to
// right are 4, 7, 11, 13, 9, 6 and 4.
static const char* const kHistogramXpm[] = {
    "16 15 3 1",
    "  c None",
    ". c #0040FF",
    "# c #000000",
    "                ",
    "       ..       ",
    "       ..       ",
    "     ....       ",
    "     ....       ",
    "     ......     ",
    "     ......     ",
    "   ........     ",
    "   ..........   ",
    "   ..........   ",
    " .............. ",
    " .............. ",
    " .............. ",
    " .............. ",
    "################"
};

// The red line in row 7 gives way to the blue curve where they cross, at columns 5 and 11, so the
// curve stays unbroken.
static const char* const kCrossSectionXpm[] = {
    "16 15 4 1",
    "  c None",
    ". c #808080",
    "# c #0040FF",
    "a c #FF0000",
    "................",
    ".              .",
    ".              .",
    ".       ##     .",
    ".      # #     .",
    ".     #   #    .",
    ".     #   #    .",
    ".aaaa#aaaaa#aaa.",
    ".    #     #   .",
    ".   #       #  .",
    ".  #         # .",
    ". #           #.",
    ".#             .",
    ".              .",
    "................"
};

// A tilted wire mesh in three colours, with gaps left transparent so that the toolbar shows
// through.
static const char* const kHeightMapXpm[] = {
    "16 15 4 1",
    "  c None",
    ". c #FF8000",
    "# c #0040FF",
    "a c #00C0C0",
    "                ",
    "                ",
    "                ",
    "            .   ",
    "         ##.    ",
    "     .  #  .##  ",
    "     ..#a .   ##",
    "    . #..a.a  # ",
    "    .#a  .  a#  ",
    "   .#..aaa  #   ",
    "   .a  ...a#    ",
    "  #  aaa  ..    ",
    " ##     a#      ",
    "   ###  #       ",
    "      ##        "
};

// The slices step down and to the left, and their fill gets lighter by hexadecimal 20 per channel
// towards the front, from 606060 to C0C0C0. With six colours the array has 1 + 6 + 15 = 22
// strings.
static const char* const kVolumeXpm[] = {
    "16 15 6 1",
    "  c None",
    ". c #000000",
    "# c #606060",
    "a c #808080",
    "b c #A0A0A0",
    "c c #C0C0C0",
    "                ",
    "                ",
    "       .........",
    "       .#######.",
    "     .#.###### .",
    "     ..#######. ",
    "   .a..#######. ",
    "   ..a......... ",
    " .b..aaaaaaa.   ",
    " ..b.........   ",
    "c..bbbbbbb.     ",
    ".c.........     ",
    ".ccccccc.       ",
    ".........       ",
    "                "
};

// The four window icons share one palette but are drawn separately for their size. Here the frame
// is one pixel thick and the sun is a diamond five pixels across. Unlike the tool pictures, these
// are square, so this one has 16 rows.
static const char* const kVYIcon16Xpm[] = {
    "16 16 5 1",
    "  c None",
    ". c #204080",
    "# c #80C0FF",
    "a c #FFD000",
    "b c #208040",
    "                ",
    "............... ",
    ".#############. ",
    ".##########a##. ",
    ".#########aaa#. ",
    ".########aaaaa. ",
    ".#########aaa#. ",
    ".##########a##. ",
    ".####bb#######. ",
    ".###bbbb##bb##. ",
    ".###bbbbbbbb##. ",
    ".##bbbbbbbbbb#. ",
    ".#bbbbbbbbbbbb. ",
    "............... ",
    "                ",
    "                "
};

// The frame grows to two pixels and the sun to six across.
static const char* const kVYIcon24Xpm[] = {
    "24 24 5 1",
    "  c None",
    ". c #204080",
    "# c #80C0FF",
    "a c #FFD000",
    "b c #208040",
    "                        ",
    "                        ",
    " ...................... ",
    " ...................... ",
    " .####################. ",
    " .##############aaa###. ",
    " .############aaaaa###. ",
    " .############aaaaaa##. ",
    " .############aaaaaa##. ",
    " .############aaaaa###. ",
    " .##############aaa###. ",
    " .######bb############. ",
    " .######bbb###########. ",
    " .#####bbbbb####b#####. ",
    " .####bbbbbb###bbb####. ",
    " .####bbbbbbb#bbbb####. ",
    " .###bbbbbbbbbbbbbb###. ",
    " .##bbbbbbbbbbbbbbbb##. ",
    " .#bbbbbbbbbbbbbbbbbb#. ",
    " .#bbbbbbbbbbbbbbbbbb#. ",
    " ...................... ",
    " ...................... ",
    "                        ",
    "                        "
};

// The frame stays at two pixels, while the sun is seven across. A change to the design has to be
// made by hand in all four sizes.
static const char* const kVYIcon32Xpm[] = {
    "32 32 5 1",
    "  c None",
    ". c #204080",
    "# c #80C0FF",
    "a c #FFD000",
    "b c #208040",
    "                                ",
    "                                ",
    "                                ",
    " .............................. ",
    " .............................. ",
    " ..##########################.. ",
    " ..##########################.. ",
    " ..##################aaaa####.. ",
    " ..################aaaaaaa###.. ",
    " ..################aaaaaaa###.. ",
    " ..################aaaaaaa###.. ",
    " ..################aaaaaaa###.. ",
    " ..################aaaaaaa###.. ",
    " ..##################aaaa####.. ",
    " ..##########################.. ",
    " ..########bb################.. ",
    " ..#######bbbb###############.. ",
    " ..#######bbbbb######b#######.. ",
    " ..######bbbbbbb####bbb######.. ",
    " ..#####bbbbbbbbb##bbbbb#####.. ",
    " ..####bbbbbbbbbbbbbbbbb#####.. ",
    " ..####bbbbbbbbbbbbbbbbbb####.. ",
    " ..###bbbbbbbbbbbbbbbbbbbb###.. ",
    " ..##bbbbbbbbbbbbbbbbbbbbbb##.. ",
    " ..##bbbbbbbbbbbbbbbbbbbbbb##.. ",
    " ..#bbbbbbbbbbbbbbbbbbbbbbbb#.. ",
    " ..bbbbbbbbbbbbbbbbbbbbbbbbbb.. ",
    " .............................. ",
    " .............................. ",
    "                                ",
    "                                ",
    "                                "
};

// The frame is three pixels thick and the sun eleven across. This array serves both the icon
// bundle and the logo, so editing it changes both. It holds 1 + 5 + 48 = 54 strings.
static const char* const kVYIcon48Xpm[] = {
    "48 48 5 1",
    "  c None",
    ". c #204080",
    "# c #80C0FF",
    "a c #FFD000",
    "b c #208040",
    "                                                ",
    "                                                ",
    "                                                ",
    "                                                ",
    " .............................................  ",
    " .............................................  ",
    " .............................................  ",
    " ...#######################################...  ",
    " ...#######################################...  ",
    " ...#######################################...  ",
    " ...############################aaa########...  ",
    " ...##########################aaaaaaa######...  ",
    " ...#########################aaaaaaaaa#####...  ",
    " ...########################aaaaaaaaaaa####...  ",
    " ...########################aaaaaaaaaaa####...  ",
    " ...########################aaaaaaaaaaa####...  ",
    " ...########################aaaaaaaaaaa####...  ",
    " ...########################aaaaaaaaaaa####...  ",
    " ...#########################aaaaaaaaa#####...  ",
    " ...##########################aaaaaaa######...  ",
    " ...############################aaa########...  ",
    " ...#######################################...  ",
    " ...#############bb########################...  ",
    " ...############bbbb#######################...  ",
    " ...############bbbbb######################...  ",
    " ...###########bbbbbbb#####################...  ",
    " ...##########bbbbbbbbb#########bb#########...  ",
    " ...#########bbbbbbbbbbb#######bbb#########...  ",
    " ...#########bbbbbbbbbbb######bbbbb########...  ",
    " ...########bbbbbbbbbbbbb####bbbbbbb#######...  ",
    " ...#######bbbbbbbbbbbbbbb##bbbbbbbb#######...  ",
    " ...#######bbbbbbbbbbbbbbbbbbbbbbbbbb######...  ",
    " ...######bbbbbbbbbbbbbbbbbbbbbbbbbbbb#####...  ",
    " ...#####bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb####...  ",
    " ...#####bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb####...  ",
    " ...####bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb###...  ",
    " ...###bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb##...  ",
    " ...###bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb##...  ",
    " ...##bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb#...  ",
    " ...#bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...  ",
    " .............................................  ",
    " .............................................  ",
    " .............................................  ",
    "                                                ",
    "                                                ",
    "                                                ",
    "                                                ",
    "                                                "
};

}  // namespace

// Returns a new bitmap for the given tool. Apart from Open and Save, the picture is found by
// position alone, so the enumerators' numeric values and the order of the table below must agree.
wxBitmap VYToolBitmap(EVYTool tool)
{
    // Open and Save look the same in both applications.
    if (tool == EVYTool::Open)
        return NebToolBitmap(ENebTool::Open);
    if (tool == EVYTool::Save)
        return NebToolBitmap(ENebTool::Save);
    // The two nulls hold places 0 and 1, which puts kRecordXpm at index 2 and kVolumeXpm at index
    // 22. A tool added in the middle of the enumeration needs its picture at the same place here,
    // otherwise every later tool shows its neighbour's picture. Being static, the table is set up
    // once and not on each call.
    static const char* const* const kPictures[] = {
        nullptr, nullptr, kRecordXpm, kStopRecordXpm, kSubtractXpm, kStopSubtractXpm, kCropXpm,
        kResizeXpm, kRotateAnticlockwiseXpm, kRotateClockwiseXpm, kInvertXpm, kClampXpm, kLinearXpm,
        kRectXpm, kPolygonXpm, kFreeformXpm, kLabelingXpm, kBoundingBoxXpm, kBoundingCircleXpm,
        kHistogramXpm, kCrossSectionXpm, kHeightMapXpm, kVolumeXpm,
    };
    // The value must lie between 2 and 22, as only those places hold a picture. For example, a
    // tool with value 6 gets kCropXpm.
    return wxBitmap(kPictures[static_cast<int>(tool)]);
}

// Offers the same icon at 16, 24, 32 and 48 pixels, so that a size close to the one needed can be
// picked instead of stretching a single picture.
wxIconBundle VYIconBundle()
{
    wxIconBundle bundle;
    // The arrays differ in length, but in the braced list each decays to a pointer to its first
    // string, which gives the loop a single element type. A bundle keeps one icon per size and a
    // later one replaces an earlier one of equal size; these four sizes differ, so all of them
    // stay.
    for (const char* const* picture : {kVYIcon16Xpm, kVYIcon24Xpm, kVYIcon32Xpm, kVYIcon48Xpm})
        bundle.AddIcon(wxIcon(picture));
    return bundle;
}

// Gives the 48 by 48 window icon as a bitmap, for places that draw a picture rather than take an
// icon. The area around the frame stays transparent.
wxBitmap VYLogoBitmap()
{
    return wxBitmap(kVYIcon48Xpm);
}
