/*
 * Turns the program's pictures, stored as square tables of palette letters, into portable ARGB
 * pixels. ColourOf maps each letter to an opaque colour or to the purple mask colour. IsArt checks
 * every table when compiling, so a stray letter or a row of the wrong length stops the build.
 * BuiltInPixels picks a table for a BuiltInImage, and PixelsOf copies it row by row into a Pixels
 * buffer. TransparentBuiltInPixels resizes that buffer and then makes the mask colour transparent.
 */
#include "platform/forms/BuiltInPixels.h"

#include <cstddef>

namespace platform {

namespace {

// The pictures, one character a pixel in the standard 16-colour palette. The rows were taken
// once, pixel for pixel, from the pictures as the Qt toolkit drew them with QPainter (lines,
// polygons and ellipses without antialiasing); the tests hold checksums of those drawings
// (tests/platform/BuiltInChecksums.h), so that a change here shows.
using Art = const char*;

// Maps one letter to a colour as 0xAARRGGBB, so maroon 0xFF800000 has red 0x80 and no green or
// blue. It is constexpr so the consteval IsArt can call it while compiling. PixelsOf uses the same
// function at run time, which keeps the check and the drawing in step.
constexpr uint32_t ColourOf(char letter) {
    switch (letter) {
        case '.':
            // The background letter: the opaque purple that TransparentBuiltInPixels turns
            // transparent when its mask is this colour.
            return kBuiltInMaskArgb;
        case 'k':
            return 0xFF000000u;  // black
        case 'm':
            return 0xFF800000u;  // maroon
        case 'n':
            return 0xFF000080u;  // navy
        case 't':
            return 0xFF008080u;  // teal
        case 'g':
            return 0xFF808080u;  // grey
        case 's':
            return 0xFFC0C0C0u;  // silver
        case 'r':
            return 0xFFFF0000u;  // red
        case 'y':
            return 0xFFFFFF00u;  // yellow
        case 'b':
            return 0xFF0000FFu;  // blue
        case 'w':
            return 0xFFFFFFFFu;  // white
        default:
            // Every real colour above has alpha 0xFF, so 0 can never be a palette colour, and
            // IsArt treats it as the mark of an unknown letter.
            return 0;  // not a colour of the pictures
    }
}

// True for N rows of N known letters each: checked when compiling.
template <std::size_t N>
consteval bool IsArt(const Art (&rows)[N]) {
    // Checks each row for its letters and its length; the number of rows N is the length every row
    // must match.
    for (Art row : rows) {
        std::size_t length = 0;
        // Reads up to the literal's terminating '\0', which is never passed to ColourOf. A letter
        // outside the palette, such as 'x', fails at once.
        for (; row[length] != '\0'; ++length)
            if (ColourOf(row[length]) == 0) return false;
        // Rows must be exactly N long: in a 32-row table, a row of 31 or 33 characters fails,
        // which also keeps every table square.
        if (length != N) return false;
    }
    // Reached only when all N rows have passed both tests.
    return true;
}

// One row of pixels a line:
// clang-format off
// Check: a blue check mark 4 pixels wide through (7, 17), (13, 23) and (25, 9), on a navy
// shadow 5 pixels wide one pixel to the bottom right.
constexpr Art kCheck[] = {
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "........................bbn.....",
    ".......................bbbbn....",
    "......................bbbbbnn...",
    ".....................bbbbbnnn...",
    "....................bbbbbnnn....",
    "...................bbbbbbnn.....",
    "...................bbbbbnn......",
    "..................bbbbbnn.......",
    "......bbn........bbbbbnnn.......",
    ".....bbbbn......bbbbbnnn........",
    ".....bbbbbn....bbbbbnnn.........",
    ".....nbbbbbn..bbbbbnnn..........",
    "......nbbbbbnbbbbbbnn...........",
    ".......nbbbbbbbbbbnn............",
    "........nbbbbbbbbnn.............",
    ".........nbbbbbbnnn.............",
    "..........nbbbbnnn..............",
    "...........nbbnnn...............",
    "............nnnn................",
    ".............nn.................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
};
// A false result fails this static_assert, so a broken table is a compile error rather than a
// wrong picture.
static_assert(IsArt(kCheck));

// External: a white box with a black outline and a silver inside, and a teal arrow leaving it
// towards the top right.
constexpr Art kExternal[] = {
    "................................",
    "................................",
    "....................kkkkkkkkkk..",
    "...................kttttttttk...",
    "....................ktttttttk...",
    ".....................kttttttk...",
    "......................ktttttk...",
    ".....................ttkttttk...",
    "....................ttttktttk...",
    "...................ttttt.kttk...",
    "..................ttttt...ktk...",
    "...kkkkkkkkkkkkkkttttt.....kk...",
    "...kwwwwwwwwwwwwttttt...........",
    "...kwsssssssssstttttk...........",
    "...kwssssssssstttttwk...........",
    "...kwsssssssstttttswk...........",
    "...kwssssssstttttsswk...........",
    "...kwsssssstttttssswk...........",
    "...kwssssstttttsssswk...........",
    "...kwsssstttttssssswk...........",
    "...kwssssttttsssssswk...........",
    "...kwsssssttssssssswk...........",
    "...kwsssssssssssssswk...........",
    "...kwsssssssssssssswk...........",
    "...kwsssssssssssssswk...........",
    "...kwsssssssssssssswk...........",
    "...kwsssssssssssssswk...........",
    "...kwwwwwwwwwwwwwwwwk...........",
    "...kkkkkkkkkkkkkkkkkk...........",
    "................................",
    "................................",
    "................................",
};
// The box's outline and fill match kInternal's, but each table is separate, so a change to one box
// leaves the other unchanged.
static_assert(IsArt(kExternal));

// Internal: the same box with the teal arrow entering it from the top right.
constexpr Art kInternal[] = {
    "................................",
    "................................",
    "..........................tt....",
    ".........................tttt...",
    "........................ttttt...",
    ".......................ttttt....",
    "......................ttttt.....",
    ".....................ttttt......",
    "....................ttttt.......",
    "...................ttttt........",
    "..................ttttt.........",
    "...kkkkkkkkkkkkkkttttt..........",
    "...kwwwwwwkwwwwwttttt...........",
    "...kwssssktkssstttttk...........",
    "...kwsssskttkstttttwk...........",
    "...kwssssktttkttttswk...........",
    "...kwsssskttttkttsswk...........",
    "...kwssssktttttkssswk...........",
    "...kwsssskttttttksswk...........",
    "...kwssssktttttttkswk...........",
    "...kwsssskttttttttkwk...........",
    "...kwsssskkkkkkkkkkkk...........",
    "...kwsssskssssssssswk...........",
    "...kwsssssssssssssswk...........",
    "...kwsssssssssssssswk...........",
    "...kwsssssssssssssswk...........",
    "...kwsssssssssssssswk...........",
    "...kwwwwwwwwwwwwwwwwk...........",
    "...kkkkkkkkkkkkkkkkkk...........",
    "................................",
    "................................",
    "................................",
};
static_assert(IsArt(kInternal));

// AgentIcon: the probe of a measuring machine (a grey head, a silver shaft, a red ball at its
// tip) over a white plate with a silver grid, the ball's grey shadow on the plate.
constexpr Art kAgentIcon[] = {
    "................................",
    "...........kkkkkkkkkk...........",
    "...........kggggggggk...........",
    "...........kggggggggk...........",
    "...........kggggggggk...........",
    "...........kggggggggk...........",
    "...........kggggggggk...........",
    "...........kkkkkkkkkk...........",
    "..............kssk..............",
    "..............kssk..............",
    "..............kssk..............",
    "..............kssk..............",
    "..............kssk..............",
    "..............kssk..............",
    "..............mmmk..............",
    ".............mrrrm..............",
    "............mrrrrrm.............",
    "............mrrrrrm.............",
    "............mrrrrrm.............",
    ".............mrrrm..............",
    "..kkkkkkkkkkkkmmmkkkkkkkkkkkkk..",
    "..kwwwswwwswwwswwwswwwswwwswwk..",
    "..kwwwswwwswwwswwwswwwswwwswwk..",
    "..kwwwswwwswwwswgggggwswwwswwk..",
    "..ksssssssssssssgggggssssssssk..",
    "..kwwwswwwswwwswwwswwwswwwswwk..",
    "..kwwwswwwswwwswwwswwwswwwswwk..",
    "..kwwwswwwswwwswwwswwwswwwswwk..",
    "..kwwwswwwswwwswwwswwwswwwswwk..",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
    "................................",
    "................................",
};
// The first four tables, this one included, are 32 pixels a side; the warning pictures below are
// 34.
static_assert(IsArt(kAgentIcon));

// Critical: a red disc with a maroon outline and a white cross, on a grey shadow two pixels
// to the bottom right.
constexpr Art kCritical[] = {
    "..................................",
    "............mmmmmmmm..............",
    ".........mmmrrrrrrrrmmm...........",
    ".......mmrrrrrrrrrrrrrrmm.........",
    "......mrrrrrrrrrrrrrrrrrrm........",
    ".....mrrrrrrrrrrrrrrrrrrrrm.......",
    ".....mrrrrrrrrrrrrrrrrrrrrm.......",
    "....mrrrrrrrrrrrrrrrrrrrrrrm......",
    "...mrrrrrrrrrrrrrrrrrrrrrrrrm.....",
    "..mrrrrrrrwwrrrrrrrwwrrrrrrrrm....",
    "..mrrrrrrwwwwrrrrrwwwwrrrrrrrm....",
    ".mrrrrrrrwwwwwrrrwwwwwrrrrrrrrm...",
    ".mrrrrrrrrwwwwwrwwwwwrrrrrrrrrm...",
    ".mrrrrrrrrrwwwwwwwwwrrrrrrrrrrmg..",
    ".mrrrrrrrrrrwwwwwwwrrrrrrrrrrrmg..",
    ".mrrrrrrrrrrrwwwwwrrrrrrrrrrrrmg..",
    ".mrrrrrrrrrrwwwwwwwrrrrrrrrrrrmg..",
    ".mrrrrrrrrrwwwwwwwwwrrrrrrrrrrmg..",
    ".mrrrrrrrrwwwwwrwwwwwrrrrrrrrrmg..",
    ".mrrrrrrrwwwwwrrrwwwwwrrrrrrrrmg..",
    ".mrrrrrrrwwwwrrrrrwwwwrrrrrrrrmg..",
    "..mrrrrrrrwwrrrrrrrwwrrrrrrrrmgg..",
    "..mrrrrrrrrrrrrrrrrrrrrrrrrrrmgg..",
    "...mrrrrrrrrrrrrrrrrrrrrrrrrmgg...",
    "....mrrrrrrrrrrrrrrrrrrrrrrmggg...",
    ".....mrrrrrrrrrrrrrrrrrrrrmggg....",
    ".....mrrrrrrrrrrrrrrrrrrrrmgg.....",
    "......mrrrrrrrrrrrrrrrrrrmgg......",
    ".......mmrrrrrrrrrrrrrrmmggg......",
    "........gmmmrrrrrrrrmmmgggg.......",
    "..........ggmmmmmmmmggggg.........",
    ".............ggggggggg............",
    "..................................",
    "..................................",
};
// 34 rows of 34 characters, so this picture and the three after it come out 34 pixels a side.
static_assert(IsArt(kCritical));

// Exclamation: a yellow triangle with a black outline and a black exclamation mark, on a grey
// shadow.
constexpr Art kExclamation[] = {
    "..................................",
    "...............k..................",
    "..............kk..................",
    ".............kyyk.................",
    ".............kyykg................",
    "............kyyyyk................",
    "............kyyyykg...............",
    "...........kyyyyyyk...............",
    "...........kyyyyyyyk..............",
    "..........kyyykkkyyk..............",
    "..........kyyykkkyyyk.............",
    ".........kyyyykkkyyykg............",
    ".........kyyyykkkyyyyk............",
    "........kyyyyykkkyyyykg...........",
    "........kyyyyykkkyyyyyk...........",
    ".......kyyyyyykkkyyyyykg..........",
    "......kyyyyyyykkkyyyyyyk..........",
    "......kyyyyyyykkkyyyyyykg.........",
    ".....kyyyyyyyykkkyyyyyyyk.........",
    ".....kyyyyyyyykkkyyyyyyykg........",
    "....kyyyyyyyyykkkyyyyyyyyk........",
    "....kyyyyyyyyyyyyyyyyyyyykg.......",
    "...kyyyyyyyyyyyyyyyyyyyyyyk.......",
    "...kyyyyyyyyyykkkyyyyyyyyyyk......",
    "..kyyyyyyyyyyykkkyyyyyyyyyykg.....",
    "..kyyyyyyyyyyykkkyyyyyyyyyyyk.....",
    ".kyyyyyyyyyyyyyyyyyyyyyyyyyykg....",
    ".kyyyyyyyyyyyyyyyyyyyyyyyyyyyk....",
    "kyyyyyyyyyyyyyyyyyyyyyyyyyyyykg...",
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkg...",
    "..gggggggggggggggggggggggggggggg..",
    "..................................",
    "..................................",
    "..................................",
};
// Like the others, a widened shadow must keep every row at 34 characters, or this assert fails.
static_assert(IsArt(kExclamation));

// Information: a white speech bubble with a black outline, its tail at the bottom left, on a
// grey shadow, with a blue letter i.
constexpr Art kInformation[] = {
    "..................................",
    "...........kkkkkkkkkk.............",
    "........kkkwwwwwwwwwwkkk..........",
    "......kkwwwwwwwwwwwwwwwwkk........",
    ".....kwwwwwwwwwwwwwwwwwwwwk.......",
    "....kwwwwwwwwwbbbwwwwwwwwwwk......",
    "...kwwwwwwwwwwbbbwwwwwwwwwwwk.....",
    "...kwwwwwwwwwwbbbwwwwwwwwwwwk.....",
    "..kwwwwwwwwwwwwwwwwwwwwwwwwwwk....",
    ".kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk...",
    ".kwwwwwwwwwwwbbbbwwwwwwwwwwwwwk...",
    ".kwwwwwwwwwwwbbbbwwwwwwwwwwwwwkg..",
    ".kwwwwwwwwwwwwbbbwwwwwwwwwwwwwkg..",
    ".kwwwwwwwwwwwwbbbwwwwwwwwwwwwwkg..",
    ".kwwwwwwwwwwwwbbbwwwwwwwwwwwwwkg..",
    ".kwwwwwwwwwwwwbbbwwwwwwwwwwwwwkg..",
    ".kwwwwwwwwwwwwbbbwwwwwwwwwwwwwkg..",
    "..kwwwwwwwwwwwbbbwwwwwwwwwwwwkgg..",
    "...kwwwwwwwwwwbbbwwwwwwwwwwwkggg..",
    "...kwwwwwwwwwbbbbbwwwwwwwwwwkgg...",
    "....kwwwwwwwwbbbbbwwwwwwwwwkgg....",
    ".....kwwwwwwwwwwwwwwwwwwwwkggg....",
    "......kkwwwwwwwwwwwwwwwwkkggg.....",
    "......kwkkkwwwwwwwwwwkkkgggg......",
    ".....kwwwwwkkkkkkkkkkggggg........",
    ".....kwwwwkgggggggggggg...........",
    ".....kwwwkgggg....................",
    "....kwwkkggg......................",
    "....kwkgggg.......................",
    "....kk.gg.........................",
    "....k.gg..........................",
    "......g...........................",
    "..................................",
    "..................................",
};
static_assert(IsArt(kInformation));

// Question: the speech bubble with a blue question mark.
constexpr Art kQuestion[] = {
    "..................................",
    "...........kkkkkkkkkk.............",
    "........kkkwwwwwwwwwwkkk..........",
    "......kkwwwwwwwwwwwwwwwwkk........",
    ".....kwwwwwwbbbbbbbwwwwwwwk.......",
    "....kwwwwwwwbbbbbbbwwwwwwwwk......",
    "...kwwwwwwbbbwwwwwbbbwwwwwwwk.....",
    "...kwwwwwwbbbwwwwwbbbwwwwwwwk.....",
    "..kwwwwwwwbbbwwwwwbbbwwwwwwwwk....",
    ".kwwwwwwwwwwwwwwwwbbbwwwwwwwwwk...",
    ".kwwwwwwwwwwwwwwwwbbbwwwwwwwwwk...",
    ".kwwwwwwwwwwwwwwbbbwwwwwwwwwwwkg..",
    ".kwwwwwwwwwwwwwwbbbwwwwwwwwwwwkg..",
    ".kwwwwwwwwwwwwbbbwwwwwwwwwwwwwkg..",
    ".kwwwwwwwwwwwwbbbwwwwwwwwwwwwwkg..",
    ".kwwwwwwwwwwwwbbbwwwwwwwwwwwwwkg..",
    ".kwwwwwwwwwwwwwwwwwwwwwwwwwwwwkg..",
    "..kwwwwwwwwwwwwwwwwwwwwwwwwwwkgg..",
    "...kwwwwwwwwwwbbbwwwwwwwwwwwkggg..",
    "...kwwwwwwwwwwbbbwwwwwwwwwwwkgg...",
    "....kwwwwwwwwwbbbwwwwwwwwwwkgg....",
    ".....kwwwwwwwwwwwwwwwwwwwwkggg....",
    "......kkwwwwwwwwwwwwwwwwkkggg.....",
    "......kwkkkwwwwwwwwwwkkkgggg......",
    ".....kwwwwwkkkkkkkkkkggggg........",
    ".....kwwwwkgggggggggggg...........",
    ".....kwwwkgggg....................",
    "....kwwkkggg......................",
    "....kwkgggg.......................",
    "....kk.gg.........................",
    "....k.gg..........................",
    "......g...........................",
    "..................................",
    "..................................",
};
// The bubble's outline and shadow rows match kInformation's and only the blue mark differs; each
// table is still checked on its own.
static_assert(IsArt(kQuestion));
// clang-format on

template <std::size_t N>
Pixels PixelsOf(const Art (&rows)[N]) {
    // The side is the table's row count. IsArt has already made every row that long, so the
    // picture is N by N.
    constexpr int side = static_cast<int>(N);
    // The fill only sizes the buffer to side x side; the loop below overwrites every one of its
    // entries.
    Pixels pixels = Pixels::Filled(side, side, kBuiltInMaskArgb);
    // A running index across all rows, so the flat buffer fills in the order the rows are written.
    std::size_t at = 0;
    // Row-major, top row first: pixel (x, y) goes to argb[y * N + x]. In kCheck, row 7 column 24
    // is 'b', so argb[7 * 32 + 24] = argb[248] becomes 0xFF0000FF.
    for (Art row : rows)
        for (std::size_t x = 0; x < N; ++x) pixels.argb[at++] = ColourOf(row[x]);
    return pixels;
}

}  // namespace

// Each case hands its table to PixelsOf, so the picture's size is its table's side: 32 for Check
// to AgentIcon, 34 for Critical to Question.
Pixels BuiltInPixels(BuiltInImage image) {
    switch (image) {
        case BuiltInImage::Default:
            // Default has no table: it is a 32 x 32 field of the mask colour, which masking with
            // that colour leaves fully transparent.
            return Pixels::Filled(32, 32, kBuiltInMaskArgb);
        case BuiltInImage::Check:
            return PixelsOf(kCheck);
        case BuiltInImage::External:
            return PixelsOf(kExternal);
        case BuiltInImage::Internal:
            return PixelsOf(kInternal);
        case BuiltInImage::AgentIcon:
            return PixelsOf(kAgentIcon);
        case BuiltInImage::Critical:
            return PixelsOf(kCritical);
        case BuiltInImage::Exclamation:
            return PixelsOf(kExclamation);
        case BuiltInImage::Information:
            return PixelsOf(kInformation);
        case BuiltInImage::Question:
            return PixelsOf(kQuestion);
    }
    // Reached only for a value outside the listed enumerators, such as an integer cast to
    // BuiltInImage; it returns the same blank picture as Default.
    return Pixels::Filled(32, 32, kBuiltInMaskArgb);
}

Pixels TransparentBuiltInPixels(BuiltInImage image, int width, int height, uint32_t maskRgb) {
    // Resizes the opaque picture first and masks afterwards, so the mask is tested against the
    // pixels at the final size.
    Pixels pixels = ScalePixels(BuiltInPixels(image), width, height);
    MaskPixels(pixels, maskRgb);
    return pixels;
}

}  // namespace platform
