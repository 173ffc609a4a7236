#include "ui/figure_images.h"

#include "board/figures.h"

#include <wx/dcmemory.h>
#include <wx/font.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

// How one figure type is drawn in a square of 50 pixels: the glyph's pixel size, its horizontal
// and vertical stretch and a shift to the right. The recognizer reads a figure by its base, its
// middle width and its top, as diagram fonts draw them; the DejaVu glyphs are narrower than
// those, so kings, queens and bishops are widened, the rook kept slim, and the knight, whose
// head leans left, set two pixels left of the centre.
struct TFigureShape {
    uint8_t m_cType;
    int m_nPixelSize;
    double m_dStretchX, m_dStretchY;
    int m_nShiftX;
};

constexpr TFigureShape FIGURE_SHAPES[] = {
    {FIGURE_KING, 73, 1.00, 1.00, 0},   {FIGURE_QUEEN, 66, 1.20, 1.00, 0}, {FIGURE_ROOK, 60, 0.90, 1.00, 0},
    {FIGURE_BISHOP, 80, 1.25, 0.90, 0}, {FIGURE_KNIGHT, 66, 1.00, 1.00, -2}, {FIGURE_PAWN, 64, 1.00, 1.00, 0},
};

// The glyph's coverage (0 to 1) in a square buffer of side pixels, drawn from (margin, margin).
std::vector<float> GlyphCoverage(const TFigureShape& shape, int fieldSize, int side, int margin)
{
    const int pixelSize = std::max(1, shape.m_nPixelSize * fieldSize / 50);
    wxBitmap bitmap(side, side, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetUserScale(shape.m_dStretchX, shape.m_dStretchY);
        dc.SetFont(wxFont(wxFontInfo(wxSize(0, pixelSize)).FaceName("DejaVu Sans")));
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(wxString(SolidFigureGlyph(shape.m_cType)), static_cast<int>(std::lround(margin / shape.m_dStretchX)),
                    static_cast<int>(std::lround(margin / shape.m_dStretchY)));
    }
    const wxImage image = bitmap.ConvertToImage();
    const unsigned char* rgb = image.GetData();
    std::vector<float> coverage(static_cast<std::size_t>(side) * side);
    for (std::size_t i = 0; i < coverage.size(); ++i)
        coverage[i] = 1.f - rgb[3 * i] / 255.f;
    return coverage;
}

} // namespace

wchar_t OutlineFigureGlyph(uint8_t type)
{
    switch (type) {
    case FIGURE_KING: return L'\u2654';
    case FIGURE_QUEEN: return L'\u2655';
    case FIGURE_ROOK: return L'\u2656';
    case FIGURE_BISHOP: return L'\u2657';
    case FIGURE_KNIGHT: return L'\u2658';
    default: return L'\u2659';
    }
}

wchar_t SolidFigureGlyph(uint8_t type)
{
    return static_cast<wchar_t>(OutlineFigureGlyph(type) + 6);
}

wxImage MakeFigureImage(uint8_t figure, int fieldSize)
{
    const uint8_t type = figure & FIGURE_TYPE_MASK;
    const TFigureShape* shape = &FIGURE_SHAPES[5];
    for (const TFigureShape& s : FIGURE_SHAPES)
        if (s.m_cType == type)
            shape = &s;
    const int side = 4 * fieldSize, margin = fieldSize * 2 / 5;
    const std::vector<float> solid = GlyphCoverage(*shape, fieldSize, side, margin);
    const std::size_t count = solid.size();

    // A black figure is the solid glyph. A white one has the same silhouette: a white body with
    // a thin outline, and the glyph's inner openings (cross, bands, slits) as black lines, so
    // that its lines are as thin as a diagram's and not the font's heavy outline glyph.
    std::vector<float> body = solid, lines(count, 0.f);
    if (figure & FIGURE_WHITE) {
        std::vector<char> outside(count, 0);
        std::vector<int> stack;
        for (int i = 0; i < side; ++i)
            for (int edge : {i, (side - 1) * side + i, i * side, i * side + side - 1})
                stack.push_back(edge);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            if (outside[i] || solid[i] >= 0.5f)
                continue;
            outside[i] = 1;
            const int x = i % side, y = i / side;
            if (x > 0)
                stack.push_back(i - 1);
            if (x < side - 1)
                stack.push_back(i + 1);
            if (y > 0)
                stack.push_back(i - side);
            if (y < side - 1)
                stack.push_back(i + side);
        }
        for (std::size_t i = 0; i < count; ++i)
            body[i] = outside[i] ? solid[i] : 1.f;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int i = y * side + x;
                float inner = body[i]; // the body shrunk by one pixel
                const int neighbours[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
                for (const auto& n : neighbours)
                    inner = std::min(inner, n[0] < 0 || n[1] < 0 || n[0] >= side || n[1] >= side ? 0.f : body[n[1] * side + n[0]]);
                const float opening = outside[i] ? 0.f : 1.f - solid[i];
                lines[i] = std::min(1.f, body[i] - inner + opening);
            }
    }

    // The figure centred on its ink, with the shape's shift.
    int left = side, top = side, right = -1, bottom = -1;
    for (std::size_t i = 0; i < count; ++i)
        if (solid[i] > 0.02f) {
            const int x = static_cast<int>(i) % side, y = static_cast<int>(i) / side;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    const int shiftX = shape->m_nShiftX * fieldSize / 50;
    const int offsetX = (left + right + 1) / 2 - fieldSize / 2 - shiftX, offsetY = (top + bottom + 1) / 2 - fieldSize / 2;
    wxImage image(fieldSize, fieldSize);
    image.InitAlpha();
    for (int y = 0; y < fieldSize; ++y)
        for (int x = 0; x < fieldSize; ++x) {
            const int sx = x + offsetX, sy = y + offsetY;
            float s = 0.f, o = 0.f;
            if (right >= 0 && sx >= 0 && sy >= 0 && sx < side && sy < side) {
                s = body[static_cast<std::size_t>(sy) * side + sx];
                o = lines[static_cast<std::size_t>(sy) * side + sx];
            }
            // White body under black lines, as one colour and its cover.
            float alpha, grey;
            if (figure & FIGURE_WHITE) {
                alpha = 1.f - (1.f - s) * (1.f - o);
                grey = alpha > 0.f ? std::min(255.f, 255.f * s * (1.f - o) / alpha) : 0.f;
            } else {
                alpha = s;
                grey = 0.f;
            }
            const auto g = static_cast<unsigned char>(std::lround(grey));
            image.SetRGB(x, y, g, g, g);
            image.SetAlpha(x, y, static_cast<unsigned char>(std::lround(alpha * 255.f)));
        }
    return image;
}

const wxBitmap& FigureBitmap(uint8_t figure, int fieldSize)
{
    static std::map<std::pair<uint8_t, int>, wxBitmap> cache;
    const std::pair<uint8_t, int> key(static_cast<uint8_t>(figure & (FIGURE_WHITE | FIGURE_BLACK | FIGURE_TYPE_MASK)), fieldSize);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, wxBitmap(MakeFigureImage(key.first, fieldSize))).first;
    return it->second;
}
