#include "VY/VYTexts.h"

#include <iterator>

#include <wx/translation.h>

// Plain ASCII, exactly as the catalogues know them: blanks, "\n" paragraphs and "\t" accelerators
// count. A text used in several places keeps one entry per place. The accelerators are the Linux
// ones: Ctrl+Q quits, Back deletes shapes.
const char* const kVYTexts[] = {
    // Help text of the items of the View > Color scheme submenu
    /*   0 */ "Press Ctrl + Left or + Right to change color map",

    // Frame selection: the caption of its message boxes, the canvas message of the requesting window
    // while a selection runs, the refusal to close a window that takes part in it, the message on
    // cancelling with ESC, the refusal of a window without image data
    /*   1 */ "Image selection",
    /*   2 */ "Select images (Press ESC to cancel)",
    /*   3 */ "This image has been selected for further processing.\n\nFinish selection by clicking images of interest.\n\nOr press <ESC> to cancel the selection process.",
    /*   4 */ "Image selection cancelled.",
    /*   5 */ "Invalid selection. No image data available.\n\nSelect a frame that has image data.\n\nOr press <ESC> to cancel the selection process.",

    // Prompts shown while the user draws the input shape of a command
    /*   6 */ "Input point",
    /*   7 */ "Input line",
    /*   8 */ "Input rectangle",
    /*   9 */ "Input fan",
    /*  10 */ "Input circle",
    /*  11 */ "Input ellipse",
    /*  12 */ "Input polygon",
    /*  13 */ "Input freeform",
    /*  14 */ "Input spline",

    // General messages (busy, wrong parameters, failed opening), the filter of the image file dialogs,
    // the fitting question and failure, and the export-folder texts
    /*  15 */ "Processing... please wait...",
    /*  16 */ "Wrong parameters",
    /*  17 */ "Failed to open: ",  // ends with a blank: the path follows
    /*  18 */ "BMP image|*.bmp|JPEG image|*.jpg|PNG image|*.png|TIFF (RGB 24-bit) image|*.tif|TIFF (gray 16-bit) image|*.tiff|1-byte pixel image (*.u8)|*.u8|2-byte pixel image (*.u16)|*.u16|Float image (*.flt)|*.flt",
    /*  19 */ "Fit inner or outer region?\n\nYes: inner.  No: outer.",  // two blanks after "inner."
    /*  20 */ "Fitting failed.",
    /*  21 */ "Export images to a separate folder ?\n\nYes: export to a separate folder.\n\nNo:  export to the original folder(s).",  // two blanks after "No:"
    /*  22 */ "Source images of the same format will be overwritten.\n\nStill wish to continue ?",
    /*  23 */ "Select an exporting folder",

    // Names of the operand images that commands ask the user to pick
    /*  24 */ "Source image",
    /*  25 */ "Destination image",
    /*  26 */ "Mother image",
    /*  27 */ "Child image",
    /*  28 */ "Real part",
    /*  29 */ "Imaginary part",
    /*  30 */ "Image to insert",
    /*  31 */ "Mask image",
    /*  32 */ "Weight image",

    // Reminder about the companion program Quill (a Yes/No question)
    /*  33 */ "Please make sure Quill.exe is running.\n\nYes: remind me again next time.\n\nNo:  do not remind any more.",  // two blanks after "No:"

    // File menu, title and first items
    /*  34 */ "&File",
    /*  35 */ "&New\tCtrl+N",
    /*  36 */ "&Open\tCtrl+O",
    /*  37 */ "&Save\tCtrl+S",
    /*  38 */ "&Close\tCtrl+F4",
    /*  39 */ "Invoke 3D window\tU",

    // File > Create submenu
    /*  40 */ "&Create",
    /*  41 */ "Cosine",
    /*  42 */ "Multi-frequency cosine",
    /*  43 */ "Gauss",
    /*  44 */ "Hamming",
    /*  45 */ "Hann",
    /*  46 */ "Mandelbrot",
    /*  47 */ "Zoom in Mandelbrot\tCtrl+M",
    /*  48 */ "Sphere",
    /*  49 */ "Collage",

    // File > Import submenu
    /*  50 */ "&Import",
    /*  51 */ "ASCII data",
    /*  52 */ "AVI video file",
    /*  53 */ "DICOM image",  // no Linux menu offers DICOM import
    /*  54 */ "DXF figure",
    /*  55 */ "Raw data",
    /*  56 */ "Rasterize STL mesh",

    // File > Export submenu
    /*  57 */ "&Export",
    /*  58 */ "BMP",
    /*  59 */ "ICO",
    /*  60 */ "DXF",
    /*  61 */ "EPS",
    /*  62 */ "JPEG",
    /*  63 */ "PNG",
    /*  64 */ "STL",
    /*  65 */ "SVG",
    /*  66 */ "TIFF (RGB 24-bit)",
    /*  67 */ "TIFF (gray 16-bit)",
    /*  68 */ "XPM",
    /*  69 */ "ASCII",
    /*  70 */ "Raw data",
    /*  71 */ "1-byte unsigned, u8",
    /*  72 */ "1-byte signed, s8",
    /*  73 */ "2-byte unsigned, u16",
    /*  74 */ "2-byte signed, s16",
    /*  75 */ "4-byte unsigned, u32",
    /*  76 */ "4-byte signed, s32",
    /*  77 */ "8-byte float, dbl",
    /*  78 */ "3D image",
    /*  79 */ "3D raw data",

    // File > Camera submenu, with the alternate labels of its switching items
    /*  80 */ "C&amera",
    /*  81 */ "Start",
    /*  82 */ "Stop",  // replaces 81 while the camera runs
    /*  83 */ "Single shot\tK",
    /*  84 */ "Multiple shots",
    /*  85 */ "Start recording",
    /*  86 */ "Stop recording",  // replaces 85 while the camera records
    /*  87 */ "Start subtraction",
    /*  88 */ "Stop subtraction",  // replaces 87 while the camera subtracts
    /*  89 */ "Exposure time",
    /*  90 */ "Frame rate",
    /*  91 */ "Flip <left, right>",
    /*  92 */ "Flip <top, bottom>",
    /*  93 */ "Enable black-square detection",
    /*  94 */ "Disable black-square detection",  // replaces 93 while detection is on
    /*  95 */ "Enable Face detection",
    /*  96 */ "Disable Face detection",  // replaces 95 while detection is on

    // File menu, last items
    /*  97 */ "Exit\tCtrl+Q",
    /*  98 */ "Exit all\tCtrl+Shift+Q",

    // Batch menu, title and first items
    /*  99 */ "&Batch",
    /* 100 */ "Load\tCtrl+L",
    /* 101 */ "Load folder",

    // Batch > Arithmetic submenu
    /* 102 */ "&Arithmetic",
    /* 103 */ "Batch1 + Batch2",
    /* 104 */ "Batch1 - Batch2",
    /* 105 */ "Batch1 * Batch2",
    /* 106 */ "Batch1 / Batch2",
    /* 107 */ "Norm (B1 + j*B2)",
    /* 108 */ "Batch1 + Img2",
    /* 109 */ "Batch1 - Img2",
    /* 110 */ "Batch1 * Img2",
    /* 111 */ "Batch1 / Img2",
    /* 112 */ "Average of batch",
    /* 113 */ "Minimum of batch",
    /* 114 */ "Maximum of batch",
    /* 115 */ "Batch + value",
    /* 116 */ "Batch * value",
    /* 117 */ "Absolute",
    /* 118 */ "sqrt",
    /* 119 */ "X-direction gradient",
    /* 120 */ "Y-direction gradient",

    // Batch > Body submenu
    /* 121 */ "&Body",
    /* 122 */ "Crop",
    /* 123 */ "Insert",
    /* 124 */ "Blend",
    /* 125 */ "Resize",
    /* 126 */ "Rotate",
    /* 127 */ "Radial distortion",
    /* 128 */ "Projective deformation",
    /* 129 */ "Flip <left, right>",
    /* 130 */ "Flip <top, bottom>",
    /* 131 */ "Join <left, right>",
    /* 132 */ "Join <top. bottom>",

    // Batch > Color submenu
    /* 133 */ "&Color",
    /* 134 */ "Separate RGB",
    /* 135 */ "Color to intensity",

    // Batch > Convert submenu
    /* 136 */ "&Convert",
    /* 137 */ "Bitmap (binary image) -> Vector",
    /* 138 */ "Bitmap (natural image) -> Vector",
    /* 139 */ "Vector -> Bitmap",

    // Batch > Create submenu
    /* 140 */ "&Create",
    /* 141 */ "3D image",
    /* 142 */ "AVI video file",

    // Batch > Data submenu
    /* 143 */ "&Data",
    /* 144 */ "Invert",
    /* 145 */ "Add noise",
    /* 146 */ "Fill mask",
    /* 147 */ "Set mask value",
    /* 148 */ "Threshold",

    // Batch > Export submenu
    /* 149 */ "&Export",
    /* 150 */ "BMP",
    /* 151 */ "ICO",
    /* 152 */ "DXF",
    /* 153 */ "EPS",
    /* 154 */ "FLT",
    /* 155 */ "JPEG",
    /* 156 */ "PNG",
    /* 157 */ "SHP",
    /* 158 */ "STL",
    /* 159 */ "SVG",
    /* 160 */ "TIFF (RGB 24-bit)",
    /* 161 */ "TIFF (gray 16-bit)",
    /* 162 */ "XPM",
    /* 163 */ "ASCII",
    /* 164 */ "Raw data",
    /* 165 */ "1-byte unsigned, u8",
    /* 166 */ "1-byte signed, s8",
    /* 167 */ "2-byte unsigned, u16",
    /* 168 */ "2-byte signed, s16",
    /* 169 */ "4-byte unsigned, u32",
    /* 170 */ "4-byte signed, s32",
    /* 171 */ "8-byte float, dbl",

    // Batch > File submenu
    /* 172 */ "&File",
    /* 173 */ "List names",
    /* 174 */ "Rename",
    /* 175 */ "Delete",

    // Batch > Filter submenu
    /* 176 */ "&Filter",
    /* 177 */ "Mean",
    /* 178 */ "Mean with weight",
    /* 179 */ "Median",
    /* 180 */ "Variance",
    /* 181 */ "sin/cos",

    // Batch > Fitting submenu
    /* 182 */ "&Fitting",
    /* 183 */ "Plane",
    /* 184 */ "Plane with weight",
    /* 185 */ "Plane based on points",

    // Metrology entries of the Batch menu (no menu shows them)
    /* 186 */ "&Metrology",
    /* 187 */ "&Phase shifting",
    /* 188 */ "&Deflectometry",
    /* 189 */ "Image correlation (&DIC)",
    /* 190 */ "Phase &wrapping",
    /* 191 */ "&Left-to-right unwrapping",
    /* 192 */ "&Quality-guided unwrapping",
    /* 193 */ "&Multi-frequency unwrapping",
    /* 194 */ "Phase &mapping",

    // Batch > Morphology submenu
    /* 195 */ "&Morphology",
    /* 196 */ "Dilation",
    /* 197 */ "Erosion",
    /* 198 */ "Open",
    /* 199 */ "Close",

    // Batch > Report submenu
    /* 200 */ "&Report",
    /* 201 */ "Statistics",
    /* 202 */ "Z axis cross-section",
    /* 203 */ "Dual batch cross-section",

    // Batch > Threshold submenu
    /* 204 */ "&Threshold",
    /* 205 */ "Halftone dot",
    /* 206 */ "Halftone line",

    // Batch > Transform submenu
    /* 207 */ "&Transform",
    /* 208 */ "FFT",
    /* 209 */ "Inverse FFT",

    // View menu, title and first items
    /* 210 */ "&View",
    /* 211 */ "Program output",
    /* 212 */ "Maximize window\tAlt+Enter",
    /* 213 */ "Full screen\tF5",
    /* 214 */ "Background color",
    /* 215 */ "Window transparency",

    // View > Display mode submenu
    /* 216 */ "&Display mode",
    /* 217 */ "Auto stretch",
    /* 218 */ "Equalization\tE",
    /* 219 */ "Normalization",
    /* 220 */ "Auto stretch all",
    /* 221 */ "Equalization all\tAlt+E",
    /* 222 */ "Normalization all",

    // View > Zoom submenu
    /* 223 */ "&Zoom",
    /* 224 */ "1 : 1",
    /* 225 */ "In\tI",
    /* 226 */ "Out\tO",
    /* 227 */ "1 : 1 all",
    /* 228 */ "In all\tAlt+I",
    /* 229 */ "Out all\tAlt+O",
    /* 230 */ "Best fit\tB",
    /* 231 */ "Magnifier\tM",

    // View > Color scheme submenu (its items carry text 0 as help)
    /* 232 */ "&Color scheme",
    /* 233 */ "True color",
    /* 234 */ "Gray",
    /* 235 */ "Red",
    /* 236 */ "Green",
    /* 237 */ "Blue",
    /* 238 */ "Yellow",
    /* 239 */ "Cyan",
    /* 240 */ "Magenta",
    /* 241 */ "Rainbow 1",
    /* 242 */ "Rainbow 2",
    /* 243 */ "Hot metal 1",
    /* 244 */ "Hot metal 2",
    /* 245 */ "RGB",
    /* 246 */ "DXF",
    /* 247 */ "High contrast",

    // View menu, further items
    /* 248 */ "Copy\tCtrl+C",
    /* 249 */ "Paste\tCtrl+V",
    /* 250 */ "First\tHome",
    /* 251 */ "Last\tEnd",
    /* 252 */ "Page up\tPgUp",
    /* 253 */ "Page down\tPgDn",
    /* 254 */ "Previous (Up or left)",
    /* 255 */ "Next (Down or right)",
    /* 256 */ "Multiple-image preview",

    // Tool menu, title
    /* 257 */ "&Tool",

    // Tool > Arithmetic submenu
    /* 258 */ "&Arithmetic",
    /* 259 */ "Img1 + Img2\t+",
    /* 260 */ "Img1 - Img2\t-",
    /* 261 */ "Img1 * Img2\t*",
    /* 262 */ "Img1 / Img2\t/",
    /* 263 */ "atan2 (Img1, Img2)",
    /* 264 */ "Norm (Img1 + j*Img2)",
    /* 265 */ "Min (Img1, Img2)",
    /* 266 */ "Max (Img1, Img2)",
    /* 267 */ "Img + value",
    /* 268 */ "Img * value",
    /* 269 */ "Absolute",
    /* 270 */ "cos (Img)",
    /* 271 */ "ln (Img)",
    /* 272 */ "sqrt (Img)",
    /* 273 */ "pow (Img, x)",
    /* 274 */ "X-direction gradient",
    /* 275 */ "Y-direction gradient",

    // Tool > Body submenu
    /* 276 */ "&Body",
    /* 277 */ "Crop",
    /* 278 */ "Insert",
    /* 279 */ "Blend",
    /* 280 */ "Resize",
    /* 281 */ "Rotate anticlockwise",
    /* 282 */ "Rotate clockwise",
    /* 283 */ "Rotate",
    /* 284 */ "Fan",
    /* 285 */ "Unfan",
    /* 286 */ "Radial distortion",
    /* 287 */ "Projective deformation",
    /* 288 */ "Flip <left, right>",
    /* 289 */ "Flip <top, bottom>",
    /* 290 */ "Join <left, right>",
    /* 291 */ "Join <top. bottom>",
    /* 292 */ "Stitching",
    /* 293 */ "Image match",
    /* 294 */ "Image motion",
    /* 295 */ "Projective alignment",
    /* 296 */ "Elastic alignment",
    /* 297 */ "All in focus",

    // Tool > Color submenu
    /* 298 */ "&Color",
    /* 299 */ "Separate RGB",
    /* 300 */ "Merge RGB",
    /* 301 */ "Copy true color",
    /* 302 */ "Remove true color",
    /* 303 */ "Color to intensity",

    // Tool > Convert submenu
    /* 304 */ "&Convert",
    /* 305 */ "Bitmap (binary image) -> Vector",
    /* 306 */ "Bitmap (natural image) -> Vector",
    /* 307 */ "Vector -> Bitmap",

    // Tool > CT submenu
    /* 308 */ "&CT",
    /* 309 */ "Radon transform",
    /* 310 */ "Filtered backprojection",
    /* 311 */ "3D Radon transform",
    /* 312 */ "3D filtered backprojection",

    // Tool > Data submenu
    /* 313 */ "&Data",
    /* 314 */ "Invert",
    /* 315 */ "Clamp",
    /* 316 */ "Linear transform",
    /* 317 */ "Gamma transform\tG",
    /* 318 */ "Clamp extremes",
    /* 319 */ "Equalize",
    /* 320 */ "Add noise",
    /* 321 */ "Find local extrema",
    /* 322 */ "Set pixel value",
    /* 323 */ "Set line",
    /* 324 */ "Set rectangle",
    /* 325 */ "Set circle",
    /* 326 */ "Set polygon",
    /* 327 */ "Set free form",
    /* 328 */ "Fill mask",
    /* 329 */ "Set mask value",
    /* 330 */ "Replace value",

    // Tool > Feature submenu
    /* 331 */ "&Feature",
    /* 332 */ "Harris corner",
    /* 333 */ "X-direction edge points",
    /* 334 */ "Y-direction edge points",
    /* 335 */ "Curvature",
    /* 336 */ "Canny edge",
    /* 337 */ "Shen-Castan edge",
    /* 338 */ "Face detection",
    /* 339 */ "Face landmark",
    /* 340 */ "Face recognition",

    // Tool > Filter submenu
    /* 341 */ "&Filter",
    /* 342 */ "Mean",
    /* 343 */ "Mean with weight",
    /* 344 */ "Median",
    /* 345 */ "Variance",
    /* 346 */ "Gauss",
    /* 347 */ "Sobel",
    /* 348 */ "Sharpen",
    /* 349 */ "ISEF",
    /* 350 */ "Wiener",
    /* 351 */ "Mosaic",
    /* 352 */ "sin/cos",

    // Tool > Fitting submenu
    /* 353 */ "&Fitting",
    /* 354 */ "Plane",
    /* 355 */ "Plane with weight",
    /* 356 */ "Plane based on points",
    /* 357 */ "Polynomial",
    /* 358 */ "Polynomial with weight",
    /* 359 */ "Polynomial based on points",

    // Tool > Geometry submenu
    /* 360 */ "&Geometry",
    /* 361 */ "Labeling",
    /* 362 */ "Filling",
    /* 363 */ "Thinning",
    /* 364 */ "Boundary ordered",
    /* 365 */ "Boundary unordered",
    /* 366 */ "Outer corners",
    /* 367 */ "Convex hull",
    /* 368 */ "Fixed-angle bounding box",
    /* 369 */ "Smallest bounding box",
    /* 370 */ "Smallest bounding circle",
    /* 371 */ "Smallest bounding polygon",
    /* 372 */ "Delaunay triangulation",
    /* 373 */ "K-D Tree space partition",
    /* 374 */ "Distance transform",
    /* 375 */ "Watershed",
    /* 376 */ "Detect line",
    /* 377 */ "Detect circle",
    /* 378 */ "Detect ellipse",
    /* 379 */ "Detection parameters",

    // Tool > Morphology submenu
    /* 380 */ "&Morphology",
    /* 381 */ "Dilation",
    /* 382 */ "Erosion",
    /* 383 */ "Open",
    /* 384 */ "Close",

    // Tool > Report submenu
    /* 385 */ "&Report",
    /* 386 */ "Statistics\tS",
    /* 387 */ "Statistics of all\tAlt+S",
    /* 388 */ "Pixel value",
    /* 389 */ "Isohypse",
    /* 390 */ "Histogram\tH",
    /* 391 */ "RGB histogram",
    /* 392 */ "Cross-section",
    /* 393 */ "Projection X",
    /* 394 */ "Projection Y",
    /* 395 */ "Height map\tCtrl+H",
    /* 396 */ "Polar map",
    /* 397 */ "Gradient map",
    /* 398 */ "Vector map",
    /* 399 */ "Min intensity path",

    // Tool > Threshold submenu
    /* 400 */ "&Threshold",
    /* 401 */ "Manual",
    /* 402 */ "Between",
    /* 403 */ "Two-peak method",
    /* 404 */ "Iterative selection",
    /* 405 */ "Halftone dot",
    /* 406 */ "Halftone line",

    // Tool > Transform submenu
    /* 407 */ "&Transform",
    /* 408 */ "FFT",
    /* 409 */ "Inverse FFT",
    /* 410 */ "Hilbert in X",
    /* 411 */ "Pass window",
    /* 412 */ "Block window",

    // Metrology entries of the Tool menu, with their sub-entries (no menu shows them)
    /* 413 */ "&Metrology",
    /* 414 */ "&Image acquisition",
    /* 415 */ "Projector",
    /* 416 */ "Linear stage (Zolix)",
    /* 417 */ "Rotary stage (Newmark)",
    /* 418 */ "Piezo stage (Beijing)",
    /* 419 */ "Piezo stage (Piezosystem Jena)",
    /* 420 */ "Piezo stage (Thorlabs)",
    /* 421 */ "AOTF (Gooch && Housego)",
    /* 422 */ "Projection translation (Zolix)",
    /* 423 */ "Projection rotation (Newmark)",
    /* 424 */ "Time average",
    /* 425 */ "&Device control",
    /* 426 */ "Linear stage (Zolix)",
    /* 427 */ "Rotary stage (Newmark)",
    /* 428 */ "Piezo stage (Beijing)",
    /* 429 */ "Piezo stage (Piezosystem Jena)",
    /* 430 */ "Piezo stage (Thorlabs)",
    /* 431 */ "Laser power (Fianium)",
    /* 432 */ "AOTF (Gooch && Housego)",
    /* 433 */ "&Line scan",
    /* 434 */ "&Phase shifting",
    /* 435 */ "&Speckle processing",
    /* 436 */ "&Deflectometry",
    /* 437 */ "Image correlation (&DIC)",
    /* 438 */ "&White-light vertical scan",
    /* 439 */ "Digital &holography",
    /* 440 */ "Far-field (Fraunhofer)",
    /* 441 */ "Near-field (Fresnel)",
    /* 442 */ "Phase &wrapping",
    /* 443 */ "&Left-to-right unwrapping",
    /* 444 */ "&Quality-guided unwrapping",
    /* 445 */ "Phase gradient variance",
    /* 446 */ "Phase gradient variance map",
    /* 447 */ "User-defined quality map",
    /* 448 */ "&Multi-frequency unwrapping",
    /* 449 */ "Phase &mapping",
    /* 450 */ "&Computer Vision",
    /* 451 */ "Black circle detection",
    /* 452 */ "Black square detection",
    /* 453 */ "Two-view 1-camera calibration",
    /* 454 */ "Two-view 2-camera calibration",
    /* 455 */ "Multi-view 1-camera calibration",
    /* 456 */ "Multi-view 2-camera calibration",
    /* 457 */ "Stereo 3D shape",
    /* 458 */ "&Depth to 3D surface",
    /* 459 */ "One-view",
    /* 460 */ "Two-view",
    /* 461 */ "&Visual hull",
    /* 462 */ "Projection",
    /* 463 */ "Backprojection",
    /* 464 */ "3D projection",
    /* 465 */ "3D backprojection",
    /* 466 */ "Projective backprojection",

    // 3D menu, title
    /* 467 */ "&3D",

    // 3D > Arithmetic submenu
    /* 468 */ "&Arithmetic",
    /* 469 */ "Min (Img1, Img2)",
    /* 470 */ "Max (Img1, Img2)",
    /* 471 */ "Img + value",
    /* 472 */ "Img * value",

    // 3D > Body submenu
    /* 473 */ "&Body",
    /* 474 */ "Crop",
    /* 475 */ "Resize",
    /* 476 */ "Rotate",
    /* 477 */ "Flip <left, right>",
    /* 478 */ "Flip <top, bottom>",
    /* 479 */ "Flip <front, back>",
    /* 480 */ "Join <left, right>",
    /* 481 */ "Join <top. bottom>",
    /* 482 */ "Join <front, back>",
    /* 483 */ "Image match",
    /* 484 */ "Image motion",

    // 3D > Filter submenu
    /* 485 */ "&Filter",
    /* 486 */ "Mean",
    /* 487 */ "Variance",
    /* 488 */ "Gauss",

    // 3D > Geometry submenu
    /* 489 */ "&Geometry",
    /* 490 */ "Labeling",
    /* 491 */ "Filling",
    /* 492 */ "Boundary",
    /* 493 */ "Distance transform",
    /* 494 */ "Watershed",

    // 3D > Report submenu
    /* 495 */ "&Report",
    /* 496 */ "Iso-contour",
    /* 497 */ "Iso-surface",
    /* 498 */ "Volume",
    /* 499 */ "Pixel spacing",
    /* 500 */ "Z axis cross-section",

    // Draw menu, title
    /* 501 */ "&Draw",

    // Draw > Canvas submenu
    /* 502 */ "&Canvas",
    /* 503 */ "Color",
    /* 504 */ "Size",
    /* 505 */ "Grid spacing",

    // Draw > Create submenu
    /* 506 */ "&Create",
    /* 507 */ "&Point",
    /* 508 */ "&Line",
    /* 509 */ "&Arrow",
    /* 510 */ "&Rectangle",
    /* 511 */ "&Rotating rect",
    /* 512 */ "&Fan",
    /* 513 */ "&Circle",
    /* 514 */ "&Ellipse",
    /* 515 */ "&Polygon",
    /* 516 */ "Poly &line",
    /* 517 */ "&Freeform",
    /* 518 */ "&Spline",
    /* 519 */ "&Text",
    /* 520 */ "R&uler",
    /* 521 */ "Grid r&uler",
    /* 522 */ "&Protractor",
    /* 523 */ "&Image",

    // Draw > Current selection submenu (texts 525 to 538 also make up the shape popup menu)
    /* 524 */ "Current selection",
    /* 525 */ "Duplicate\tIns",
    /* 526 */ "Delete\tBack",
    /* 527 */ "Move to front",
    /* 528 */ "Move to back",
    /* 529 */ "Left align",
    /* 530 */ "Hor-center align",
    /* 531 */ "Right align",
    /* 532 */ "Top align",
    /* 533 */ "Ver-center align",
    /* 534 */ "Bottom align",
    /* 535 */ "Copy to",
    /* 536 */ "Rescale",
    /* 537 */ "Rotate",
    /* 538 */ "Properties",

    // Draw menu, further items
    /* 539 */ "&Group",
    /* 540 */ "&Ungroup",
    /* 541 */ "Delete all\tCtrl+Back",
    /* 542 */ "Delete text",
    /* 543 */ "&Show shape data",
    /* 544 */ "&Nesting",
    /* 545 */ "&Toolpath",
    /* 546 */ "&Partition",

    // Entries of the instrument menu (no menu shows them)
    /* 547 */ "Ovrin (&Z)",
    /* 548 */ "In-plane speckle interferometer (Z-110)",
    /* 549 */ "Phase to in-plane deformation",
    /* 550 */ "Out-of-plane speckle interferometer (Z-120)",
    /* 551 */ "Phase to out-of-plane deformation",
    /* 552 */ "Shearography (Z-200)",
    /* 553 */ "Phase to deformation gradient",
    /* 554 */ "Speckle correlation (Z-300)",
    /* 555 */ "Fringe projection (Z-400)",
    /* 556 */ "Direct strain measurement",
    /* 557 */ "Start",
    /* 558 */ "Stop",
    /* 559 */ "Set zero",
    /* 560 */ "Continuous recording",
    /* 561 */ "Average 10 phase maps",
    /* 562 */ "Subtract phase maps",
    /* 563 */ "RMS error",

    // Help menu
    /* 564 */ "&Help",
    /* 565 */ "Language",
    /* 566 */ "About",
};

static_assert(std::size(kVYTexts) == kVYTextCount);

void TranslateVYTexts(wxString (&texts)[kVYTextCount])
{
    // wxGetTranslation with the default domain and context searches every loaded catalogue and
    // falls back to the toolkit's copy of the English text when there is no translation.
    for (int k = 0; k < kVYTextCount; ++k)
        texts[k] = wxGetTranslation(wxString::FromAscii(kVYTexts[k]));
}
