/*
 * Holds the English wording of the VY user interface in one fixed table and fills a caller's array
 * with the translations, position by position. wxTRANSLATE only marks a literal for catalogue
 * extraction and yields it unchanged, so the table is constant data that needs no loaded language.
 * The lookup happens later, in TranslateVYTexts, which therefore has to run after the catalogues
 * are loaded, and again after a language change. A row's position is its identity: the EVYText
 * constants, the morphology row test and the translated array all use the same index, so rows
 * cannot be reordered on their own.
 */
#include "VY/VYTexts.h"

#include <iterator>

#include <wx/translation.h>

#include "Foundation/Report.h"

// Plain ASCII, exactly as the catalogues know them: blanks, "\n" paragraphs and "\t" accelerators
// count. A text used in several places keeps one entry per place. The accelerators are the Linux
// ones: Ctrl+Q quits, Back deletes shapes.
const char* const kVYTexts[] = {
    // Help text of the items of the View > Color scheme submenu
    /*   0 */ wxTRANSLATE("Press Ctrl + Left or + Right to change color map"),

    // Frame selection: the caption of its message boxes, the canvas message of the requesting window
    // while a selection runs, the refusal to close a window that takes part in it, the message on
    // cancelling with ESC, the refusal of a window without image data
    /*   1 */ wxTRANSLATE("Image selection"),
    /*   2 */ wxTRANSLATE("Select images (Press ESC to cancel)"),
    /*   3 */ wxTRANSLATE("This image has been selected for further processing.\n\nFinish selection by clicking images of interest.\n\nOr press <ESC> to cancel the selection process."),
    /*   4 */ wxTRANSLATE("Image selection cancelled."),
    /*   5 */ wxTRANSLATE("Invalid selection. No image data available.\n\nSelect a frame that has image data.\n\nOr press <ESC> to cancel the selection process."),

    // Prompts shown while the user draws the input shape of a command
    /*   6 */ wxTRANSLATE("Input point"),
    /*   7 */ wxTRANSLATE("Input line"),
    /*   8 */ wxTRANSLATE("Input rectangle"),
    /*   9 */ wxTRANSLATE("Input fan"),
    /*  10 */ wxTRANSLATE("Input circle"),
    /*  11 */ wxTRANSLATE("Input ellipse"),
    /*  12 */ wxTRANSLATE("Input polygon"),
    /*  13 */ wxTRANSLATE("Input freeform"),
    /*  14 */ wxTRANSLATE("Input spline"),

    // General messages (busy, wrong parameters, failed opening), the filter of the image file dialogs,
    // the fitting question and failure, and the export-folder texts
    /*  15 */ wxTRANSLATE("Processing... please wait..."),
    /*  16 */ wxTRANSLATE("Wrong parameters"),
    /*  17 */ wxTRANSLATE("Failed to open: "),  // ends with a blank: the path follows
    /*  18 */ wxTRANSLATE("BMP image|*.bmp|JPEG image|*.jpg|PNG image|*.png|TIFF (RGB 24-bit) image|*.tif|TIFF (gray 16-bit) image|*.tiff|1-byte pixel image (*.u8)|*.u8|2-byte pixel image (*.u16)|*.u16|Float image (*.flt)|*.flt"),
    /*  19 */ wxTRANSLATE("Fit inner or outer region?\n\nYes: inner.  No: outer."),  // two blanks after "inner."
    /*  20 */ wxTRANSLATE("Fitting failed."),
    /*  21 */ wxTRANSLATE("Export images to a separate folder?\n\nYes: export to a separate folder.\n\nNo:  export to the original folder(s)."),  // two blanks after "No:"
    /*  22 */ wxTRANSLATE("Source images of the same format will be overwritten.\n\nStill wish to continue ?"),
    /*  23 */ wxTRANSLATE("Select an exporting folder"),

    // Names of the operand images that commands ask the user to pick
    /*  24 */ wxTRANSLATE("Source image"),
    /*  25 */ wxTRANSLATE("Destination image"),
    /*  26 */ wxTRANSLATE("Mother image"),
    /*  27 */ wxTRANSLATE("Child image"),
    /*  28 */ wxTRANSLATE("Real part"),
    /*  29 */ wxTRANSLATE("Imaginary part"),
    /*  30 */ wxTRANSLATE("Image to insert"),
    /*  31 */ wxTRANSLATE("Mask image"),
    /*  32 */ wxTRANSLATE("Weight image"),

    // Reminder about the companion program Quill (a Yes/No question)
    /*  33 */ wxTRANSLATE("Please make sure Quill.exe is running.\n\nYes: remind me again next time.\n\nNo:  do not remind any more."),  // two blanks after "No:"

    // File menu, title and first items
    /*  34 */ wxTRANSLATE("&File"),
    /*  35 */ wxTRANSLATE("&New\tCtrl+N"),
    /*  36 */ wxTRANSLATE("&Open\tCtrl+O"),
    /*  37 */ wxTRANSLATE("&Save\tCtrl+S"),
    /*  38 */ wxTRANSLATE("C&lose\tCtrl+F4"),
    /*  39 */ wxTRANSLATE("Invoke 3D window\tU"),

    // File > Create submenu
    /*  40 */ wxTRANSLATE("&Create"),
    /*  41 */ wxTRANSLATE("Cosine"),
    /*  42 */ wxTRANSLATE("Multi-frequency cosine"),
    /*  43 */ wxTRANSLATE("Gauss"),
    /*  44 */ wxTRANSLATE("Hamming"),
    /*  45 */ wxTRANSLATE("Hann"),
    /*  46 */ wxTRANSLATE("Mandelbrot"),
    /*  47 */ wxTRANSLATE("Zoom in Mandelbrot\tCtrl+M"),
    /*  48 */ wxTRANSLATE("Sphere"),
    /*  49 */ wxTRANSLATE("Collage"),

    // File > Import submenu
    /*  50 */ wxTRANSLATE("&Import"),
    /*  51 */ wxTRANSLATE("ASCII data"),
    /*  52 */ wxTRANSLATE("AVI video file"),
    /*  53 */ wxTRANSLATE("DICOM image"),  // no Linux menu offers DICOM import
    /*  54 */ wxTRANSLATE("DXF figure"),
    /*  55 */ wxTRANSLATE("Raw data"),
    /*  56 */ wxTRANSLATE("Rasterize STL mesh"),

    // File > Export submenu
    /*  57 */ wxTRANSLATE("&Export"),
    /*  58 */ wxTRANSLATE("BMP"),
    /*  59 */ wxTRANSLATE("ICO"),
    /*  60 */ wxTRANSLATE("DXF"),
    /*  61 */ wxTRANSLATE("EPS"),
    /*  62 */ wxTRANSLATE("JPEG"),
    /*  63 */ wxTRANSLATE("PNG"),
    /*  64 */ wxTRANSLATE("STL"),
    /*  65 */ wxTRANSLATE("SVG"),
    /*  66 */ wxTRANSLATE("TIFF (RGB 24-bit)"),
    /*  67 */ wxTRANSLATE("TIFF (gray 16-bit)"),
    /*  68 */ wxTRANSLATE("XPM"),
    /*  69 */ wxTRANSLATE("ASCII"),
    /*  70 */ wxTRANSLATE("Raw data"),
    /*  71 */ wxTRANSLATE("1-byte unsigned, u8"),
    /*  72 */ wxTRANSLATE("1-byte signed, s8"),
    /*  73 */ wxTRANSLATE("2-byte unsigned, u16"),
    /*  74 */ wxTRANSLATE("2-byte signed, s16"),
    /*  75 */ wxTRANSLATE("4-byte unsigned, u32"),
    /*  76 */ wxTRANSLATE("4-byte signed, s32"),
    /*  77 */ wxTRANSLATE("8-byte float, dbl"),
    /*  78 */ wxTRANSLATE("3D image"),
    /*  79 */ wxTRANSLATE("3D raw data"),

    // File > Camera submenu, with the alternate labels of its switching items
    /*  80 */ wxTRANSLATE("C&amera"),
    /*  81 */ wxTRANSLATE("Start"),
    /*  82 */ wxTRANSLATE("Stop"),  // replaces 81 while the camera runs
    /*  83 */ wxTRANSLATE("Single shot\tK"),
    /*  84 */ wxTRANSLATE("Multiple shots"),
    /*  85 */ wxTRANSLATE("Start recording"),
    /*  86 */ wxTRANSLATE("Stop recording"),  // replaces 85 while the camera records
    /*  87 */ wxTRANSLATE("Start subtraction"),
    /*  88 */ wxTRANSLATE("Stop subtraction"),  // replaces 87 while the camera subtracts
    /*  89 */ wxTRANSLATE("Exposure time"),
    /*  90 */ wxTRANSLATE("Frame rate"),
    /*  91 */ wxTRANSLATE("Flip <left, right>"),
    /*  92 */ wxTRANSLATE("Flip <top, bottom>"),
    /*  93 */ wxTRANSLATE("Enable black-square detection"),
    /*  94 */ wxTRANSLATE("Disable black-square detection"),  // replaces 93 while detection is on
    /*  95 */ wxTRANSLATE("Enable Face detection"),
    /*  96 */ wxTRANSLATE("Disable Face detection"),  // replaces 95 while detection is on

    // File menu, last items
    /*  97 */ wxTRANSLATE("Exit\tCtrl+Q"),
    /*  98 */ wxTRANSLATE("Exit all\tCtrl+Shift+Q"),

    // Batch menu, title and first items
    /*  99 */ wxTRANSLATE("&Batch"),
    /* 100 */ wxTRANSLATE("Load\tCtrl+L"),
    /* 101 */ wxTRANSLATE("Load folder"),

    // Batch > Arithmetic submenu
    /* 102 */ wxTRANSLATE("&Arithmetic"),
    /* 103 */ wxTRANSLATE("Batch1 + Batch2"),
    /* 104 */ wxTRANSLATE("Batch1 - Batch2"),
    /* 105 */ wxTRANSLATE("Batch1 * Batch2"),
    /* 106 */ wxTRANSLATE("Batch1 / Batch2"),
    /* 107 */ wxTRANSLATE("Norm (B1 + j*B2)"),
    /* 108 */ wxTRANSLATE("Batch1 + Img2"),
    /* 109 */ wxTRANSLATE("Batch1 - Img2"),
    /* 110 */ wxTRANSLATE("Batch1 * Img2"),
    /* 111 */ wxTRANSLATE("Batch1 / Img2"),
    /* 112 */ wxTRANSLATE("Average of batch"),
    /* 113 */ wxTRANSLATE("Minimum of batch"),
    /* 114 */ wxTRANSLATE("Maximum of batch"),
    /* 115 */ wxTRANSLATE("Batch + value"),
    /* 116 */ wxTRANSLATE("Batch * value"),
    /* 117 */ wxTRANSLATE("Absolute"),
    /* 118 */ wxTRANSLATE("sqrt"),
    /* 119 */ wxTRANSLATE("X-direction gradient"),
    /* 120 */ wxTRANSLATE("Y-direction gradient"),

    // Batch > Body submenu
    /* 121 */ wxTRANSLATE("&Body"),
    /* 122 */ wxTRANSLATE("Crop"),
    /* 123 */ wxTRANSLATE("Insert"),
    /* 124 */ wxTRANSLATE("Blend"),
    /* 125 */ wxTRANSLATE("Resize"),
    /* 126 */ wxTRANSLATE("Rotate"),
    /* 127 */ wxTRANSLATE("Radial distortion"),
    /* 128 */ wxTRANSLATE("Projective deformation"),
    /* 129 */ wxTRANSLATE("Flip <left, right>"),
    /* 130 */ wxTRANSLATE("Flip <top, bottom>"),
    /* 131 */ wxTRANSLATE("Join <left, right>"),
    /* 132 */ wxTRANSLATE("Join <top. bottom>"),

    // Batch > Color submenu
    /* 133 */ wxTRANSLATE("Co&lor"),
    /* 134 */ wxTRANSLATE("Separate RGB"),
    /* 135 */ wxTRANSLATE("Color to intensity"),

    // Batch > Convert submenu
    /* 136 */ wxTRANSLATE("C&onvert"),
    /* 137 */ wxTRANSLATE("Bitmap (binary image) -> Vector"),
    /* 138 */ wxTRANSLATE("Bitmap (natural image) -> Vector"),
    /* 139 */ wxTRANSLATE("Vector -> Bitmap"),

    // Batch > Create submenu
    /* 140 */ wxTRANSLATE("&Create"),
    /* 141 */ wxTRANSLATE("3D image"),
    /* 142 */ wxTRANSLATE("AVI video file"),

    // Batch > Data submenu
    /* 143 */ wxTRANSLATE("&Data"),
    /* 144 */ wxTRANSLATE("Invert"),
    /* 145 */ wxTRANSLATE("Add noise"),
    /* 146 */ wxTRANSLATE("Fill mask"),
    /* 147 */ wxTRANSLATE("Set mask value"),
    /* 148 */ wxTRANSLATE("Threshold"),

    // Batch > Export submenu
    /* 149 */ wxTRANSLATE("&Export"),
    /* 150 */ wxTRANSLATE("BMP"),
    /* 151 */ wxTRANSLATE("ICO"),
    /* 152 */ wxTRANSLATE("DXF"),
    /* 153 */ wxTRANSLATE("EPS"),
    /* 154 */ wxTRANSLATE("FLT"),
    /* 155 */ wxTRANSLATE("JPEG"),
    /* 156 */ wxTRANSLATE("PNG"),
    /* 157 */ wxTRANSLATE("SHP"),
    /* 158 */ wxTRANSLATE("STL"),
    /* 159 */ wxTRANSLATE("SVG"),
    /* 160 */ wxTRANSLATE("TIFF (RGB 24-bit)"),
    /* 161 */ wxTRANSLATE("TIFF (gray 16-bit)"),
    /* 162 */ wxTRANSLATE("XPM"),
    /* 163 */ wxTRANSLATE("ASCII"),
    /* 164 */ wxTRANSLATE("Raw data"),
    /* 165 */ wxTRANSLATE("1-byte unsigned, u8"),
    /* 166 */ wxTRANSLATE("1-byte signed, s8"),
    /* 167 */ wxTRANSLATE("2-byte unsigned, u16"),
    /* 168 */ wxTRANSLATE("2-byte signed, s16"),
    /* 169 */ wxTRANSLATE("4-byte unsigned, u32"),
    /* 170 */ wxTRANSLATE("4-byte signed, s32"),
    /* 171 */ wxTRANSLATE("8-byte float, dbl"),

    // Batch > File submenu
    /* 172 */ wxTRANSLATE("&File"),
    /* 173 */ wxTRANSLATE("List names"),
    /* 174 */ wxTRANSLATE("Rename"),
    /* 175 */ wxTRANSLATE("Delete"),

    // Batch > Filter submenu
    /* 176 */ wxTRANSLATE("F&ilter"),
    /* 177 */ wxTRANSLATE("Mean"),
    /* 178 */ wxTRANSLATE("Mean with weight"),
    /* 179 */ wxTRANSLATE("Median"),
    /* 180 */ wxTRANSLATE("Variance"),
    /* 181 */ wxTRANSLATE("sin/cos"),

    // Batch > Fitting submenu
    /* 182 */ wxTRANSLATE("Fitti&ng"),
    /* 183 */ wxTRANSLATE("Plane"),
    /* 184 */ wxTRANSLATE("Plane with weight"),
    /* 185 */ wxTRANSLATE("Plane based on points"),

    // Metrology entries of the Batch menu (no menu shows them)
    /* 186 */ wxTRANSLATE("&Metrology"),
    /* 187 */ wxTRANSLATE("&Phase shifting"),
    /* 188 */ wxTRANSLATE("&Deflectometry"),
    /* 189 */ wxTRANSLATE("Image correlation (&DIC)"),
    /* 190 */ wxTRANSLATE("Phase &wrapping"),
    /* 191 */ wxTRANSLATE("&Left-to-right unwrapping"),
    /* 192 */ wxTRANSLATE("&Quality-guided unwrapping"),
    /* 193 */ wxTRANSLATE("&Multi-frequency unwrapping"),
    /* 194 */ wxTRANSLATE("Phase &mapping"),

    // Batch > Morphology submenu
    /* 195 */ wxTRANSLATE("&Morphology"),
    /* 196 */ wxTRANSLATE("Dilation"),
    /* 197 */ wxTRANSLATE("Erosion"),
    /* 198 */ QOR_UI_TEXT_IN_CONTEXT("morphology", "Open"),
    /* 199 */ QOR_UI_TEXT_IN_CONTEXT("morphology", "Close"),

    // Batch > Report submenu
    /* 200 */ wxTRANSLATE("&Report"),
    /* 201 */ wxTRANSLATE("Statistics"),
    /* 202 */ wxTRANSLATE("Z axis cross-section"),
    /* 203 */ wxTRANSLATE("Dual batch cross-section"),

    // Batch > Threshold submenu
    /* 204 */ wxTRANSLATE("&Threshold"),
    /* 205 */ wxTRANSLATE("Halftone dot"),
    /* 206 */ wxTRANSLATE("Halftone line"),

    // Batch > Transform submenu
    /* 207 */ wxTRANSLATE("Tran&sform"),
    /* 208 */ wxTRANSLATE("FFT"),
    /* 209 */ wxTRANSLATE("Inverse FFT"),

    // View menu, title and first items
    /* 210 */ wxTRANSLATE("&View"),
    /* 211 */ wxTRANSLATE("Program output"),
    /* 212 */ wxTRANSLATE("Maximize window\tAlt+Enter"),
    /* 213 */ wxTRANSLATE("Full screen\tF5"),
    /* 214 */ wxTRANSLATE("Background color"),
    /* 215 */ wxTRANSLATE("Window transparency"),

    // View > Display mode submenu
    /* 216 */ wxTRANSLATE("&Display mode"),
    /* 217 */ wxTRANSLATE("Auto stretch"),
    /* 218 */ wxTRANSLATE("Equalization\tE"),
    /* 219 */ wxTRANSLATE("Normalization"),
    /* 220 */ wxTRANSLATE("Auto stretch all"),
    /* 221 */ wxTRANSLATE("Equalization all\tAlt+E"),
    /* 222 */ wxTRANSLATE("Normalization all"),

    // View > Zoom submenu
    /* 223 */ wxTRANSLATE("&Zoom"),
    /* 224 */ wxTRANSLATE("1 : 1"),
    /* 225 */ wxTRANSLATE("In\tI"),
    /* 226 */ wxTRANSLATE("Out\tO"),
    /* 227 */ wxTRANSLATE("1 : 1 all"),
    /* 228 */ wxTRANSLATE("In all\tAlt+I"),
    /* 229 */ wxTRANSLATE("Out all\tAlt+O"),
    /* 230 */ wxTRANSLATE("Best fit\tB"),
    /* 231 */ wxTRANSLATE("Magnifier\tM"),

    // View > Color scheme submenu (its items carry text 0 as help)
    /* 232 */ wxTRANSLATE("&Color scheme"),
    /* 233 */ wxTRANSLATE("True color"),
    /* 234 */ wxTRANSLATE("Gray"),
    /* 235 */ wxTRANSLATE("Red"),
    /* 236 */ wxTRANSLATE("Green"),
    /* 237 */ wxTRANSLATE("Blue"),
    /* 238 */ wxTRANSLATE("Yellow"),
    /* 239 */ wxTRANSLATE("Cyan"),
    /* 240 */ wxTRANSLATE("Magenta"),
    /* 241 */ wxTRANSLATE("Rainbow 1"),
    /* 242 */ wxTRANSLATE("Rainbow 2"),
    /* 243 */ wxTRANSLATE("Hot metal 1"),
    /* 244 */ wxTRANSLATE("Hot metal 2"),
    /* 245 */ wxTRANSLATE("RGB"),
    /* 246 */ wxTRANSLATE("DXF"),
    /* 247 */ wxTRANSLATE("High contrast"),

    // View menu, further items
    /* 248 */ wxTRANSLATE("Copy\tCtrl+C"),
    /* 249 */ wxTRANSLATE("Paste\tCtrl+V"),
    /* 250 */ wxTRANSLATE("First\tHome"),
    /* 251 */ wxTRANSLATE("Last\tEnd"),
    /* 252 */ wxTRANSLATE("Page up\tPgUp"),
    /* 253 */ wxTRANSLATE("Page down\tPgDn"),
    /* 254 */ wxTRANSLATE("Previous (Up or left)"),
    /* 255 */ wxTRANSLATE("Next (Down or right)"),
    /* 256 */ wxTRANSLATE("Multiple-image preview"),

    // Tool menu, title
    /* 257 */ wxTRANSLATE("&Tool"),

    // Tool > Arithmetic submenu
    /* 258 */ wxTRANSLATE("&Arithmetic"),
    /* 259 */ wxTRANSLATE("Img1 + Img2\t+"),
    /* 260 */ wxTRANSLATE("Img1 - Img2\t-"),
    /* 261 */ wxTRANSLATE("Img1 * Img2\t*"),
    /* 262 */ wxTRANSLATE("Img1 / Img2\t/"),
    /* 263 */ wxTRANSLATE("atan2 (Img1, Img2)"),
    /* 264 */ wxTRANSLATE("Norm (Img1 + j*Img2)"),
    /* 265 */ wxTRANSLATE("Min (Img1, Img2)"),
    /* 266 */ wxTRANSLATE("Max (Img1, Img2)"),
    /* 267 */ wxTRANSLATE("Img + value"),
    /* 268 */ wxTRANSLATE("Img * value"),
    /* 269 */ wxTRANSLATE("Absolute"),
    /* 270 */ wxTRANSLATE("cos (Img)"),
    /* 271 */ wxTRANSLATE("ln (Img)"),
    /* 272 */ wxTRANSLATE("sqrt (Img)"),
    /* 273 */ wxTRANSLATE("pow (Img, x)"),
    /* 274 */ wxTRANSLATE("X-direction gradient"),
    /* 275 */ wxTRANSLATE("Y-direction gradient"),

    // Tool > Body submenu
    /* 276 */ wxTRANSLATE("&Body"),
    /* 277 */ wxTRANSLATE("Crop"),
    /* 278 */ wxTRANSLATE("Insert"),
    /* 279 */ wxTRANSLATE("Blend"),
    /* 280 */ wxTRANSLATE("Resize"),
    /* 281 */ wxTRANSLATE("Rotate anticlockwise"),
    /* 282 */ wxTRANSLATE("Rotate clockwise"),
    /* 283 */ wxTRANSLATE("Rotate"),
    /* 284 */ wxTRANSLATE("Fan"),
    /* 285 */ wxTRANSLATE("Unfan"),
    /* 286 */ wxTRANSLATE("Radial distortion"),
    /* 287 */ wxTRANSLATE("Projective deformation"),
    /* 288 */ wxTRANSLATE("Flip <left, right>"),
    /* 289 */ wxTRANSLATE("Flip <top, bottom>"),
    /* 290 */ wxTRANSLATE("Join <left, right>"),
    /* 291 */ wxTRANSLATE("Join <top. bottom>"),
    /* 292 */ wxTRANSLATE("Stitching"),
    /* 293 */ wxTRANSLATE("Image match"),
    /* 294 */ wxTRANSLATE("Image motion"),
    /* 295 */ wxTRANSLATE("Projective alignment"),
    /* 296 */ wxTRANSLATE("Elastic alignment"),
    /* 297 */ wxTRANSLATE("All in focus"),

    // Tool > Color submenu
    /* 298 */ wxTRANSLATE("Co&lor"),
    /* 299 */ wxTRANSLATE("Separate RGB"),
    /* 300 */ wxTRANSLATE("Merge RGB"),
    /* 301 */ wxTRANSLATE("Copy true color"),
    /* 302 */ wxTRANSLATE("Remove true color"),
    /* 303 */ wxTRANSLATE("Color to intensity"),

    // Tool > Convert submenu
    /* 304 */ wxTRANSLATE("C&onvert"),
    /* 305 */ wxTRANSLATE("Bitmap (binary image) -> Vector"),
    /* 306 */ wxTRANSLATE("Bitmap (natural image) -> Vector"),
    /* 307 */ wxTRANSLATE("Vector -> Bitmap"),

    // Tool > CT submenu
    /* 308 */ wxTRANSLATE("&CT"),
    /* 309 */ wxTRANSLATE("Radon transform"),
    /* 310 */ wxTRANSLATE("Filtered backprojection"),
    /* 311 */ wxTRANSLATE("3D Radon transform"),
    /* 312 */ wxTRANSLATE("3D filtered backprojection"),

    // Tool > Data submenu
    /* 313 */ wxTRANSLATE("&Data"),
    /* 314 */ wxTRANSLATE("Invert"),
    /* 315 */ wxTRANSLATE("Clamp"),
    /* 316 */ wxTRANSLATE("Linear transform"),
    /* 317 */ wxTRANSLATE("Gamma transform\tG"),
    /* 318 */ wxTRANSLATE("Clamp extremes"),
    /* 319 */ wxTRANSLATE("Equalize"),
    /* 320 */ wxTRANSLATE("Add noise"),
    /* 321 */ wxTRANSLATE("Find local extrema"),
    /* 322 */ wxTRANSLATE("Set pixel value"),
    /* 323 */ wxTRANSLATE("Set line"),
    /* 324 */ wxTRANSLATE("Set rectangle"),
    /* 325 */ wxTRANSLATE("Set circle"),
    /* 326 */ wxTRANSLATE("Set polygon"),
    /* 327 */ wxTRANSLATE("Set free form"),
    /* 328 */ wxTRANSLATE("Fill mask"),
    /* 329 */ wxTRANSLATE("Set mask value"),
    /* 330 */ wxTRANSLATE("Replace value"),

    // Tool > Feature submenu
    /* 331 */ wxTRANSLATE("&Feature"),
    /* 332 */ wxTRANSLATE("Harris corner"),
    /* 333 */ wxTRANSLATE("X-direction edge points"),
    /* 334 */ wxTRANSLATE("Y-direction edge points"),
    /* 335 */ wxTRANSLATE("Curvature"),
    /* 336 */ wxTRANSLATE("Canny edge"),
    /* 337 */ wxTRANSLATE("Shen-Castan edge"),
    /* 338 */ wxTRANSLATE("Face detection"),
    /* 339 */ wxTRANSLATE("Face landmark"),
    /* 340 */ wxTRANSLATE("Face recognition"),

    // Tool > Filter submenu
    /* 341 */ wxTRANSLATE("F&ilter"),
    /* 342 */ wxTRANSLATE("Mean"),
    /* 343 */ wxTRANSLATE("Mean with weight"),
    /* 344 */ wxTRANSLATE("Median"),
    /* 345 */ wxTRANSLATE("Variance"),
    /* 346 */ wxTRANSLATE("Gauss"),
    /* 347 */ wxTRANSLATE("Sobel"),
    /* 348 */ wxTRANSLATE("Sharpen"),
    /* 349 */ wxTRANSLATE("ISEF"),
    /* 350 */ wxTRANSLATE("Wiener"),
    /* 351 */ wxTRANSLATE("Mosaic"),
    /* 352 */ wxTRANSLATE("sin/cos"),

    // Tool > Fitting submenu
    /* 353 */ wxTRANSLATE("Fitti&ng"),
    /* 354 */ wxTRANSLATE("Plane"),
    /* 355 */ wxTRANSLATE("Plane with weight"),
    /* 356 */ wxTRANSLATE("Plane based on points"),
    /* 357 */ wxTRANSLATE("Polynomial"),
    /* 358 */ wxTRANSLATE("Polynomial with weight"),
    /* 359 */ wxTRANSLATE("Polynomial based on points"),

    // Tool > Geometry submenu
    /* 360 */ wxTRANSLATE("&Geometry"),
    /* 361 */ wxTRANSLATE("Labeling"),
    /* 362 */ wxTRANSLATE("Filling"),
    /* 363 */ wxTRANSLATE("Thinning"),
    /* 364 */ wxTRANSLATE("Boundary ordered"),
    /* 365 */ wxTRANSLATE("Boundary unordered"),
    /* 366 */ wxTRANSLATE("Outer corners"),
    /* 367 */ wxTRANSLATE("Convex hull"),
    /* 368 */ wxTRANSLATE("Fixed-angle bounding box"),
    /* 369 */ wxTRANSLATE("Smallest bounding box"),
    /* 370 */ wxTRANSLATE("Smallest bounding circle"),
    /* 371 */ wxTRANSLATE("Smallest bounding polygon"),
    /* 372 */ wxTRANSLATE("Delaunay triangulation"),
    /* 373 */ wxTRANSLATE("K-D Tree space partition"),
    /* 374 */ wxTRANSLATE("Distance transform"),
    /* 375 */ wxTRANSLATE("Watershed"),
    /* 376 */ wxTRANSLATE("Detect line"),
    /* 377 */ wxTRANSLATE("Detect circle"),
    /* 378 */ wxTRANSLATE("Detect ellipse"),
    /* 379 */ wxTRANSLATE("Detection parameters"),

    // Tool > Morphology submenu
    /* 380 */ wxTRANSLATE("&Morphology"),
    /* 381 */ wxTRANSLATE("Dilation"),
    /* 382 */ wxTRANSLATE("Erosion"),
    /* 383 */ QOR_UI_TEXT_IN_CONTEXT("morphology", "Open"),
    /* 384 */ QOR_UI_TEXT_IN_CONTEXT("morphology", "Close"),

    // Tool > Report submenu
    /* 385 */ wxTRANSLATE("&Report"),
    /* 386 */ wxTRANSLATE("Statistics\tS"),
    /* 387 */ wxTRANSLATE("Statistics of all\tAlt+S"),
    /* 388 */ wxTRANSLATE("Pixel value"),
    /* 389 */ wxTRANSLATE("Isohypse"),
    /* 390 */ wxTRANSLATE("Histogram\tH"),
    /* 391 */ wxTRANSLATE("RGB histogram"),
    /* 392 */ wxTRANSLATE("Cross-section"),
    /* 393 */ wxTRANSLATE("Projection X"),
    /* 394 */ wxTRANSLATE("Projection Y"),
    /* 395 */ wxTRANSLATE("Height map\tCtrl+H"),
    /* 396 */ wxTRANSLATE("Polar map"),
    /* 397 */ wxTRANSLATE("Gradient map"),
    /* 398 */ wxTRANSLATE("Vector map"),
    /* 399 */ wxTRANSLATE("Min intensity path"),

    // Tool > Threshold submenu
    /* 400 */ wxTRANSLATE("&Threshold"),
    /* 401 */ wxTRANSLATE("Manual"),
    /* 402 */ wxTRANSLATE("Between"),
    /* 403 */ wxTRANSLATE("Two-peak method"),
    /* 404 */ wxTRANSLATE("Iterative selection"),
    /* 405 */ wxTRANSLATE("Halftone dot"),
    /* 406 */ wxTRANSLATE("Halftone line"),

    // Tool > Transform submenu
    /* 407 */ wxTRANSLATE("Tran&sform"),
    /* 408 */ wxTRANSLATE("FFT"),
    /* 409 */ wxTRANSLATE("Inverse FFT"),
    /* 410 */ wxTRANSLATE("Hilbert in X"),
    /* 411 */ wxTRANSLATE("Pass window"),
    /* 412 */ wxTRANSLATE("Block window"),

    // Metrology entries of the Tool menu, with their sub-entries (no menu shows them)
    /* 413 */ wxTRANSLATE("&Metrology"),
    /* 414 */ wxTRANSLATE("&Image acquisition"),
    /* 415 */ wxTRANSLATE("Projector"),
    /* 416 */ wxTRANSLATE("Linear stage (Zolix)"),
    /* 417 */ wxTRANSLATE("Rotary stage (Newmark)"),
    /* 418 */ wxTRANSLATE("Piezo stage (Beijing)"),
    /* 419 */ wxTRANSLATE("Piezo stage (Piezosystem Jena)"),
    /* 420 */ wxTRANSLATE("Piezo stage (Thorlabs)"),
    /* 421 */ wxTRANSLATE("AOTF (Gooch && Housego)"),
    /* 422 */ wxTRANSLATE("Projection translation (Zolix)"),
    /* 423 */ wxTRANSLATE("Projection rotation (Newmark)"),
    /* 424 */ wxTRANSLATE("Time average"),
    /* 425 */ wxTRANSLATE("&Device control"),
    /* 426 */ wxTRANSLATE("Linear stage (Zolix)"),
    /* 427 */ wxTRANSLATE("Rotary stage (Newmark)"),
    /* 428 */ wxTRANSLATE("Piezo stage (Beijing)"),
    /* 429 */ wxTRANSLATE("Piezo stage (Piezosystem Jena)"),
    /* 430 */ wxTRANSLATE("Piezo stage (Thorlabs)"),
    /* 431 */ wxTRANSLATE("Laser power (Fianium)"),
    /* 432 */ wxTRANSLATE("AOTF (Gooch && Housego)"),
    /* 433 */ wxTRANSLATE("&Line scan"),
    /* 434 */ wxTRANSLATE("&Phase shifting"),
    /* 435 */ wxTRANSLATE("&Speckle processing"),
    /* 436 */ wxTRANSLATE("&Deflectometry"),
    /* 437 */ wxTRANSLATE("Image correlation (&DIC)"),
    /* 438 */ wxTRANSLATE("&White-light vertical scan"),
    /* 439 */ wxTRANSLATE("Digital &holography"),
    /* 440 */ wxTRANSLATE("Far-field (Fraunhofer)"),
    /* 441 */ wxTRANSLATE("Near-field (Fresnel)"),
    /* 442 */ wxTRANSLATE("Phase &wrapping"),
    /* 443 */ wxTRANSLATE("&Left-to-right unwrapping"),
    /* 444 */ wxTRANSLATE("&Quality-guided unwrapping"),
    /* 445 */ wxTRANSLATE("Phase gradient variance"),
    /* 446 */ wxTRANSLATE("Phase gradient variance map"),
    /* 447 */ wxTRANSLATE("User-defined quality map"),
    /* 448 */ wxTRANSLATE("&Multi-frequency unwrapping"),
    /* 449 */ wxTRANSLATE("Phase &mapping"),
    /* 450 */ wxTRANSLATE("&Computer Vision"),
    /* 451 */ wxTRANSLATE("Black circle detection"),
    /* 452 */ wxTRANSLATE("Black square detection"),
    /* 453 */ wxTRANSLATE("Two-view 1-camera calibration"),
    /* 454 */ wxTRANSLATE("Two-view 2-camera calibration"),
    /* 455 */ wxTRANSLATE("Multi-view 1-camera calibration"),
    /* 456 */ wxTRANSLATE("Multi-view 2-camera calibration"),
    /* 457 */ wxTRANSLATE("Stereo 3D shape"),
    /* 458 */ wxTRANSLATE("&Depth to 3D surface"),
    /* 459 */ wxTRANSLATE("One-view"),
    /* 460 */ wxTRANSLATE("Two-view"),
    /* 461 */ wxTRANSLATE("&Visual hull"),
    /* 462 */ wxTRANSLATE("Projection"),
    /* 463 */ wxTRANSLATE("Backprojection"),
    /* 464 */ wxTRANSLATE("3D projection"),
    /* 465 */ wxTRANSLATE("3D backprojection"),
    /* 466 */ wxTRANSLATE("Projective backprojection"),

    // 3D menu, title
    /* 467 */ wxTRANSLATE("&3D"),

    // 3D > Arithmetic submenu
    /* 468 */ wxTRANSLATE("&Arithmetic"),
    /* 469 */ wxTRANSLATE("Min (Img1, Img2)"),
    /* 470 */ wxTRANSLATE("Max (Img1, Img2)"),
    /* 471 */ wxTRANSLATE("Img + value"),
    /* 472 */ wxTRANSLATE("Img * value"),

    // 3D > Body submenu
    /* 473 */ wxTRANSLATE("&Body"),
    /* 474 */ wxTRANSLATE("Crop"),
    /* 475 */ wxTRANSLATE("Resize"),
    /* 476 */ wxTRANSLATE("Rotate"),
    /* 477 */ wxTRANSLATE("Flip <left, right>"),
    /* 478 */ wxTRANSLATE("Flip <top, bottom>"),
    /* 479 */ wxTRANSLATE("Flip <front, back>"),
    /* 480 */ wxTRANSLATE("Join <left, right>"),
    /* 481 */ wxTRANSLATE("Join <top. bottom>"),
    /* 482 */ wxTRANSLATE("Join <front, back>"),
    /* 483 */ wxTRANSLATE("Image match"),
    /* 484 */ wxTRANSLATE("Image motion"),

    // 3D > Filter submenu
    /* 485 */ wxTRANSLATE("F&ilter"),
    /* 486 */ wxTRANSLATE("Mean"),
    /* 487 */ wxTRANSLATE("Variance"),
    /* 488 */ wxTRANSLATE("Gauss"),

    // 3D > Geometry submenu
    /* 489 */ wxTRANSLATE("&Geometry"),
    /* 490 */ wxTRANSLATE("Labeling"),
    /* 491 */ wxTRANSLATE("Filling"),
    /* 492 */ wxTRANSLATE("Boundary"),
    /* 493 */ wxTRANSLATE("Distance transform"),
    /* 494 */ wxTRANSLATE("Watershed"),

    // 3D > Report submenu
    /* 495 */ wxTRANSLATE("&Report"),
    /* 496 */ wxTRANSLATE("Iso-contour"),
    /* 497 */ wxTRANSLATE("Iso-surface"),
    /* 498 */ wxTRANSLATE("Volume"),
    /* 499 */ wxTRANSLATE("Pixel spacing"),
    /* 500 */ wxTRANSLATE("Z axis cross-section"),

    // Draw menu, title
    /* 501 */ wxTRANSLATE("&Draw"),

    // Draw > Canvas submenu
    /* 502 */ wxTRANSLATE("C&anvas"),
    /* 503 */ wxTRANSLATE("Color"),
    /* 504 */ wxTRANSLATE("Size"),
    /* 505 */ wxTRANSLATE("Grid spacing"),

    // Draw > Create submenu
    /* 506 */ wxTRANSLATE("&Create"),
    /* 507 */ wxTRANSLATE("&Point"),
    /* 508 */ wxTRANSLATE("&Line"),
    /* 509 */ wxTRANSLATE("&Arrow"),
    /* 510 */ wxTRANSLATE("&Rectangle"),
    /* 511 */ wxTRANSLATE("R&otating rect"),
    /* 512 */ wxTRANSLATE("&Fan"),
    /* 513 */ wxTRANSLATE("&Circle"),
    /* 514 */ wxTRANSLATE("&Ellipse"),
    /* 515 */ wxTRANSLATE("Pol&ygon"),
    /* 516 */ wxTRANSLATE("Poly li&ne"),
    /* 517 */ wxTRANSLATE("Freefor&m"),
    /* 518 */ wxTRANSLATE("&Spline"),
    /* 519 */ wxTRANSLATE("Te&xt"),
    /* 520 */ wxTRANSLATE("R&uler"),
    /* 521 */ wxTRANSLATE("Gri&d ruler"),
    /* 522 */ wxTRANSLATE("Pro&tractor"),
    /* 523 */ wxTRANSLATE("&Image"),

    // Draw > Current selection submenu (texts 525 to 538 also make up the shape popup menu)
    /* 524 */ wxTRANSLATE("Current selection"),
    /* 525 */ wxTRANSLATE("Duplicate\tIns"),
    /* 526 */ wxTRANSLATE("Delete\tBack"),
    /* 527 */ wxTRANSLATE("Move to front"),
    /* 528 */ wxTRANSLATE("Move to back"),
    /* 529 */ wxTRANSLATE("Left align"),
    /* 530 */ wxTRANSLATE("Hor-center align"),
    /* 531 */ wxTRANSLATE("Right align"),
    /* 532 */ wxTRANSLATE("Top align"),
    /* 533 */ wxTRANSLATE("Ver-center align"),
    /* 534 */ wxTRANSLATE("Bottom align"),
    /* 535 */ wxTRANSLATE("Copy to"),
    /* 536 */ wxTRANSLATE("Rescale"),
    /* 537 */ wxTRANSLATE("Rotate"),
    /* 538 */ wxTRANSLATE("Properties"),

    // Draw menu, further items
    /* 539 */ wxTRANSLATE("&Group"),
    /* 540 */ wxTRANSLATE("Ungroup"),
    /* 541 */ wxTRANSLATE("Delete all\tCtrl+Back"),
    /* 542 */ wxTRANSLATE("Delete text"),
    /* 543 */ wxTRANSLATE("&Show shape data"),
    /* 544 */ wxTRANSLATE("&Nesting"),
    /* 545 */ wxTRANSLATE("&Toolpath"),
    /* 546 */ wxTRANSLATE("&Partition"),

    // Entries of the instrument menu (no menu shows them)
    /* 547 */ wxTRANSLATE("Ovrin (&Z)"),
    /* 548 */ wxTRANSLATE("In-plane speckle interferometer (Z-110)"),
    /* 549 */ wxTRANSLATE("Phase to in-plane deformation"),
    /* 550 */ wxTRANSLATE("Out-of-plane speckle interferometer (Z-120)"),
    /* 551 */ wxTRANSLATE("Phase to out-of-plane deformation"),
    /* 552 */ wxTRANSLATE("Shearography (Z-200)"),
    /* 553 */ wxTRANSLATE("Phase to deformation gradient"),
    /* 554 */ wxTRANSLATE("Speckle correlation (Z-300)"),
    /* 555 */ wxTRANSLATE("Fringe projection (Z-400)"),
    /* 556 */ wxTRANSLATE("Direct strain measurement"),
    /* 557 */ wxTRANSLATE("Start"),
    /* 558 */ wxTRANSLATE("Stop"),
    /* 559 */ wxTRANSLATE("Set zero"),
    /* 560 */ wxTRANSLATE("Continuous recording"),
    /* 561 */ wxTRANSLATE("Average 10 phase maps"),
    /* 562 */ wxTRANSLATE("Subtract phase maps"),
    /* 563 */ wxTRANSLATE("RMS error"),

    // Help menu
    /* 564 */ wxTRANSLATE("&Help"),
    /* 565 */ wxTRANSLATE("Language"),
    /* 566 */ wxTRANSLATE("About"),
};

// The translation loop runs to kVYTextCount over both this table and the caller's array, so table
// and constant change together. Equal length says nothing about order. With one row inserted
// before row 198 and the constant raised to 568, the morphology "Open" and "Close" would sit at
// 199 and 200, while IsMorphologyRow still names 198 and 199: "Close" would be looked up without
// its context and the row now at 198 with it. An insertion therefore also means renumbering that
// test, the EVYText values behind it and the index comments. Appending at the end shifts nothing.
static_assert(std::size(kVYTexts) == kVYTextCount);

namespace {

// The morphology operations "Open" and "Close" are not the file commands of the same words.
bool IsMorphologyRow(int k) { return k == 198 || k == 199 || k == 383 || k == 384; }

}  // namespace

// Overwrites every element, so it can be called again on the same array after the catalogues
// change; called before they are loaded, it yields the English texts. The reference parameter
// fixes the array length at compile time, so the loop needs no bounds check. FromAscii expects
// 7-bit characters, which is why the table has to stay plain ASCII. The source text is the lookup
// key, so equal rows such as 177 and 342, both "Mean", get the same translation. Rows 198, 199,
// 383 and 384 are looked up under "morphology", which must match the context given in their table
// entries, or their translations are not found.
void TranslateVYTexts(wxString (&texts)[kVYTextCount])
{
    // wxGetTranslation with the default domain searches every loaded catalogue and falls back to
    // the toolkit's copy of the English text when there is no translation.
    for (int k = 0; k < kVYTextCount; ++k)
        texts[k] = wxGetTranslation(wxString::FromAscii(kVYTexts[k]), wxString(),
                                    IsMorphologyRow(k) ? wxString("morphology") : wxString());
}
