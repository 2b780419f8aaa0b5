#pragma once

// lum2wui: skins a host's windows from a skin file.
//
// A skin file (a configuration-store file, UTF-8) names pictures under numeric image
// ids and describes controls: which cell of which picture a control shows, where it
// sits, how it stretches, how many button states its picture holds and whether its
// window is cut to the picture's shape. The host opens the file as a document, reads
// and edits control records in place, and asks the library to paint controls, draw
// cells with a transparent key colour, place button windows and cut window regions.
//
// Threads: every function runs on the host's GUI thread; nothing is locked.
// Texts are UTF-8. Ids are looked up by their low 16 bits (id 65536 + 5 finds 5).
// No function throws or shows anything: results are the only report.

#include <cstddef>
#include <cstdint>
#include <string>

class QPainter;
class QPoint;
class QSize;
class QWidget;

#if defined(LUM2WUI_BUILDING)
#define LUM2WUI_EXPORT __attribute__((visibility("default")))
#else
#define LUM2WUI_EXPORT
#endif

// One control of a skin document. Hosts read and write the fields in place through
// the pointer wuiGetControlById returns; the layout is part of the interface.
// Flags hold 0 or 1.
struct _struct_ctl {
    std::uint16_t id;            // control id
    std::uint8_t type;           // 0 image control, 1 button; others are carried, not drawn
    std::uint16_t image;         // image id of the picture
    std::uint16_t imgX;          // cell left in the picture, pixels
    std::uint16_t imgY;          // cell top
    std::uint16_t imgW;          // cell width; a button's cell holds every state side by side
    std::uint16_t imgH;          // cell height
    std::uint16_t ctlX;          // control x, pixels
    std::uint16_t ctlY;          // control y
    std::uint16_t ctlW;          // control width
    std::uint16_t ctlH;          // control height
    std::uint8_t align;          // alignment code: carried to and from the file, never read
    std::uint8_t visible;        // flag: painted only when set (or forced)
    std::uint8_t needSetRgn;     // flag: the control's window gets a region cut from the cell
    std::uint8_t adjustPosition; // non-zero: draw at (ctlX, ctlY) / move buttons there
    std::uint8_t adjustSize;     // non-zero: draw ctlW x ctlH and allow split drawing
    std::uint8_t splitType;      // 0 none, 1 nine-part grid, 2 horizontal bar, 3 vertical bar
    std::uint16_t splitX1;       // fixed left part of a split picture, pixels
    std::uint16_t splitX2;       // fixed right part
    std::uint16_t splitY1;       // fixed top part
    std::uint16_t splitY2;       // fixed bottom part
    std::uint8_t stateCount;     // button states in the cell, equal widths
    std::uint8_t state;          // current button state
    std::uint8_t sized;          // flag, not stored: the window has been given its size
    std::uint8_t rgnApplied;     // flag, not stored: the window region has been applied
    QWidget* window;             // not stored: the window of the last wuiPaintControl
};

// Hosts built against this header bind the record by its layout: field order and
// widths with the compiler's default alignment.
static_assert(offsetof(_struct_ctl, type) == 2 && offsetof(_struct_ctl, image) == 4 &&
              offsetof(_struct_ctl, imgH) == 12 && offsetof(_struct_ctl, ctlH) == 20 &&
              offsetof(_struct_ctl, align) == 22 && offsetof(_struct_ctl, splitType) == 27 &&
              offsetof(_struct_ctl, splitX1) == 28 && offsetof(_struct_ctl, splitY2) == 34 &&
              offsetof(_struct_ctl, stateCount) == 36 && offsetof(_struct_ctl, rgnApplied) == 39 &&
              offsetof(_struct_ctl, window) == 40 && sizeof(_struct_ctl) == 40 + sizeof(QWidget*));

// A place in an enumeration of a document's controls or images; null means none.
struct WuiPositionMark;
using WuiPosition = const WuiPositionMark*;

// ---- Set-up ----------------------------------------------------------------------

// True when drawing can work: a QGuiApplication exists in the process. Documents
// work without it.
LUM2WUI_EXPORT bool wuiInit();

// Counterpart of wuiInit for hosts written against it; documents and pictures stay.
LUM2WUI_EXPORT void wuiUnInit();

// ---- Documents -------------------------------------------------------------------
// A document handle is non-zero and names one open document; handles of closed
// documents are never handed out again while the library stays loaded.

// Opens (or starts) the store at `path`, writes the identification block with
// "toolver" = toolVersion and returns a new document with no images and no controls,
// whatever the file held (its other sections stay in the file). Does not look for an
// open document of the same file. 0 for a null or empty path, when the store cannot
// be opened, or when the file's folder is missing or may not be written to (the file
// could never be saved). The file is written when the document is closed.
LUM2WUI_EXPORT std::uint32_t wuiCreate(const char* path, int toolVersion);

// The handle of the open document of the same file (another spelling of the path or
// a link to it; letter case matters) when there is one, without reading anything;
// otherwise opens the skin file and reads its image table and controls (the first
// name that gives an id counts). Reading never changes the file. 0 for a null path,
// when the file cannot be opened or is not a skin file ("fileflag" must be exactly
// KIV2DWUIENGINE); nothing is kept open then.
LUM2WUI_EXPORT std::uint32_t wuiOpen(const char* path);

// Closes the store (its changes reach the file) and frees the document with its
// images and control records; pointers to its records are invalid afterwards, and
// the handle finds nothing for every holder. Nothing for an unknown handle.
LUM2WUI_EXPORT void wuiClose(std::uint32_t handle);

// Sets the folder pictures are found in; the host ends it with '/', since picture
// names are appended directly. Pictures already loaded stay. Never stored in the file.
// A picture name that could lead out of this folder (absolute, or climbing above it
// with "..") is refused, and so is a file that is not a regular one (a FIFO, a
// device); such pictures draw as a missing one does. The pictures of one document
// may hold 256 MB decoded at once: only the parts its controls show are kept where
// the format allows, and a picture that would pass the limit fails to load as a
// missing one does. An uncompressed BMP file shorter than its header says is refused.
LUM2WUI_EXPORT void wuiSetRuntimePath(std::uint32_t handle, std::string path);

// ---- Controls --------------------------------------------------------------------

// The live record, or null when the document or the control is not found. Changes
// made through it reach the file only through wuiEditControlProperty; the pointer is
// valid until the control is removed or its document closed.
LUM2WUI_EXPORT _struct_ctl* wuiGetControlById(std::uint32_t handle, unsigned int id);

// Files a record the host allocated with new under its id and writes its section
// "CTL<id>" with every key but "NEEDSETRGN". Checked in this order: 2 for a null
// record or handle 0; 1 when no document is found; 4 when the id is already filed;
// 5 when the record itself is already filed in an open document. 0 on success: the
// record is then the document's, freed with delete, and wuiGetControlById returns
// this pointer. On a non-zero result the record stays the host's and nothing is
// written.
LUM2WUI_EXPORT int wuiAddControl(std::uint32_t handle, _struct_ctl* record);

// Writes the record's section "CTL<record->id>" with all its keys (after erasing
// section "CTL<previousId>" when previousId is non-zero) and clears its sized and
// rgnApplied flags. The record stays filed under the id it was found by until the
// document is opened again. 0 on success; 3 for a null record (checked first); 1
// when no document is found.
LUM2WUI_EXPORT int wuiEditControlProperty(std::uint32_t handle, _struct_ctl* record,
                                          int previousId);

// Erases the control's section and frees its record. False, changing nothing, when
// the document or the control is not found or the record's id differs from the full
// id passed (65536 + 5 does not remove control 5).
LUM2WUI_EXPORT bool wuiRemoveControl(std::uint32_t handle, unsigned int id);

// Erases section "CTL<id>" (the full id, as a signed number) from the file; the
// record stays in memory. Nothing when no document is found.
LUM2WUI_EXPORT void wuiEraseControl(std::uint32_t handle, unsigned int id);

// Shows (non-zero) or hides the control; in memory only. Nothing when the document
// or the control is not found.
LUM2WUI_EXPORT void wuiSetVisiable(std::uint32_t handle, unsigned int id, int visible);

// Stores a button's state, clamped to 0 .. stateCount - 1 (0 when it has no state),
// places its window as wuiPaintControl places buttons and asks that window to
// repaint: the host's paint handling then paints the stored state (Qt draws on a
// widget only while it paints). Done whatever the control's type and visibility.
// The window is the one wuiPaintControl last recorded, while that widget lives; a
// button never painted, or whose widget was deleted, only stores the state. Nothing
// when the document, the control or its image entry is not found.
LUM2WUI_EXPORT void wuiSetButtonStatus(std::uint32_t handle, unsigned int id, int state);

// Stores the low 16 bits of x and y as ctlX and ctlY (x = -1 stores 65535); a
// button's recorded window, while it lives, moves at once to (x, y) as passed, at
// size ctlW x ctlH. Other controls' windows stay. Nothing when the document or the
// control is not found.
LUM2WUI_EXPORT void wuiSetControlPosition(std::uint32_t handle, unsigned int id, int x, int y);

// Stores the low 16 bits of cx and cy as ctlW and ctlH and, when the control asks
// for a region (needSetRgn), cuts the region of `window` again at once (as
// wuiSetControlRgn). The window is not resized. Nothing when the document or the
// control is not found.
LUM2WUI_EXPORT void wuiSetControlSize(QWidget* window, std::uint32_t handle, unsigned int id,
                                      int cx, int cy);

// Cuts `window` to the shape of the control's picture and sets its rgnApplied, on
// every call whatever needSetRgn and rgnApplied say, from the picture as decoded for
// drawing (a file changed on disk shows once the document is opened again).
// Magenta (0xFF00FF) pixels are left out of (window pixels, origin top left):
// - an image control: its cell at its own size, imgW x imgH, also without the
//   pixels beyond the picture's edges;
// - a nine-part image control (adjustSize set, splitType 1): ctlW x ctlH, with the
//   magenta pixels of the four corner margins cut at the matching corners; a square
//   cut by two overlapping corners stays, and one cut outside the rectangle is added;
//   other split kinds (adjustSize set, splitType 2 or 3) keep the whole rectangle;
// - a button: the image of state 0 (imgW / stateCount wide) whatever it shows;
//   pixels beyond the picture stay; with stateCount 0 the window shows nothing;
// - another type: the window's region is removed.
// A region without pixels leaves the window showing nothing (never "no region").
// Nothing changes for a null window or when the document, the control, its image
// entry or a readable picture is missing.
LUM2WUI_EXPORT void wuiSetControlRgn(QWidget* window, std::uint32_t handle, unsigned int id);

// Paints one control from the host's paint handling of `window`, into `painter`
// (active on `window` for buttons). `state` is a button's state or a nine-part
// control's mode (0 all, 1 borders only, 2 tiled cell). Pixels, all of them:
// - nothing when `window` and `painter` are both null, the document, the control or
//   its image entry is not found, or the control is hidden and drawHidden is false;
// - otherwise `window` is recorded in the record, and its region is cut (as
//   wuiSetControlRgn) when needSetRgn is set and rgnApplied clear;
// - an image control with adjustSize and splitType set is drawn split over
//   `window`'s size (1 nine-part grid, 2 horizontal bar, 3 vertical bar, from
//   (ctlX, ctlY); a nine-part grid with adjustPosition set is drawn whole at
//   (ctlX, ctlY)); pieces tile at their own size and later pieces cover earlier ones;
// - any other image control is drawn plain: the first paint (sized clear, adjustSize
//   0) resizes `window` to the cell; the cell lands at (0, 0), at (ctlX, ctlY) with
//   adjustPosition, or centred in `window` with `centre`; stretched to ctlW x ctlH
//   with adjustSize;
// - a button whose `state` is below stateCount stores it, gets its window sized to
//   one state image on its first draw and moved to (ctlX, ctlY, ctlW, ctlH) on every
//   draw with adjustPosition, and shows that state's image at (0, 0);
// - other types draw nothing.
// A null painter draws nothing, a null window gets no size, place or region (split
// controls then draw nothing, plain ones are not centred). A picture that failed to
// load draws nothing and is not read again until the document is reopened; the other
// steps still happen. Parts of a cell outside its picture draw nothing.
LUM2WUI_EXPORT void wuiPaintControl(QWidget* window, QPainter* painter, std::uint32_t handle,
                                    unsigned int id, unsigned char state, bool drawHidden,
                                    bool centre);

// Draws the control's cell at (x, y), natural size or stretched to cx x cy, leaving
// out pixels whose red, green and blue equal those of colorKey (0xAARRGGBB; the alpha
// is ignored), whatever the control's visibility. 1 when drawn (also for an empty
// cell or size); 0, drawing nothing, for a null or inactive painter, a negative
// coordinate or size, or when the document, the control, its image entry or a usable
// picture is missing (a picture that failed to load answers 0 on every call).
LUM2WUI_EXPORT int wuiDrawImageById(std::uint32_t handle, unsigned int id, QPainter* painter, int x,
                                    int y, std::uint32_t colorKey);
LUM2WUI_EXPORT int wuiDrawImageById(std::uint32_t handle, unsigned int id, QPainter* painter, int x,
                                    int y, int cx, int cy, std::uint32_t colorKey);

// The control's cell from its record: origin (imgX, imgY), size (imgW, imgH); both
// (0, 0) when the document or the control is not found.
LUM2WUI_EXPORT void wuiGetControlImageSizeById(std::uint32_t handle, unsigned int id,
                                               QPoint& origin, QSize& size);

// ---- Images ----------------------------------------------------------------------

// Files (or renames) the picture of image id under key "IMG<id>" (the full id, as a
// signed number). A picture already loaded keeps being drawn until the document is
// opened again. The name "ERASE" (exactly so) erases the key instead, and frees the
// entry when it was filed under exactly this id. False when no document is found;
// otherwise the store's result.
LUM2WUI_EXPORT bool wuiSetImage(std::uint32_t handle, unsigned int id, std::string fileName);

// The picture file name of image id; empty when the document or the image is not found.
LUM2WUI_EXPORT std::string wuiGetImageByID(std::uint32_t handle, unsigned int id);

// ---- Enumeration -----------------------------------------------------------------
// Controls and images in ascending id order. Start with the first position and call
// the next function while the position is not null; a position stays usable when
// entries are added or removed in between.

LUM2WUI_EXPORT WuiPosition wuiFindFirstControlPosition(std::uint32_t handle);
LUM2WUI_EXPORT WuiPosition wuiFindFirstImagePosition(std::uint32_t handle);

// The control at `position`, which moves on (null after the last); null, with the
// position set to null, when there is none.
LUM2WUI_EXPORT _struct_ctl* wuiFindNextControl(std::uint32_t handle, WuiPosition& position);

// Fills `id` and `fileName` with the image at `position`, which moves on (null after
// the last); the outputs stay untouched, and the position becomes null, when there
// is none.
LUM2WUI_EXPORT void wuiFindNextImageID(std::uint32_t handle, WuiPosition& position, int& id,
                                       std::string& fileName);
