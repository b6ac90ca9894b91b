// Text of the Win32/GDI layer through FreeType. A font is sized the platform's way: a
// positive height is the cell height (the font's Windows ascent plus descent), a negative
// one the character (em) height. Glyphs are hinted, drawn with grey-scale coverage at
// whole-pixel advances, without kerning; the text's top left is the top of the cell.
#include "layer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdio>
#include <map>
#include <strings.h>
#include <utility>

namespace tcw {

namespace {

// Where Debian keeps the fonts this layer looks for, first match wins.
constexpr const char *kFontDirs[] = {
    "/usr/share/fonts/truetype/dejavu/",
    "/usr/share/fonts/truetype/msttcorefonts/",
    "/usr/share/fonts/truetype/",
};

struct FaceFile {
    const char *face;
    const char *regular;
    const char *bold;
};
// Faces asked for by name; anything else (and a face whose file is missing) falls back to
// DejaVu Sans, which fonts-dejavu-core installs.
constexpr FaceFile kFaceFiles[] = {
    {"Segoe UI", "segoeui.ttf", "segoeuib.ttf"},
    {"Tahoma", "tahoma.ttf", "tahomabd.ttf"},
    {"DejaVu Sans", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
};
constexpr FaceFile kFallback = {"DejaVu Sans", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};

struct SizedFace {
    FT_Face face = nullptr;
    int ascent = 0;
    int descent = 0;
};

struct FontCache {
    FT_Library library = nullptr;
    bool tried = false;
    std::map<std::pair<std::string, int>, SizedFace> faces;
};

FontCache &cache() {
    static FontCache *c = new FontCache; // kept for the life of the process
    if (!c->tried) {
        c->tried = true;
        if (FT_Init_FreeType(&c->library) != 0) c->library = nullptr;
    }
    return *c;
}

std::string existing_file(const char *name) {
    for (const char *dir : kFontDirs) {
        std::string path = std::string(dir) + name;
        if (FILE *f = std::fopen(path.c_str(), "rb")) {
            std::fclose(f);
            return path;
        }
    }
    return "";
}

const SizedFace *sized_face(const Font &font) {
    if (font.file.empty()) return nullptr;
    FontCache &c = cache();
    if (c.library == nullptr) return nullptr;
    const auto key = std::make_pair(font.file, font.height);
    auto it = c.faces.find(key);
    if (it != c.faces.end()) return it->second.face != nullptr ? &it->second : nullptr;
    SizedFace sized;
    FT_Face face = nullptr;
    if (FT_New_Face(c.library, font.file.c_str(), 0, &face) == 0) {
        const double upem = face->units_per_EM > 0 ? face->units_per_EM : 2048.0;
        double ascender = face->ascender, descender = -face->descender;
        if (const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
            if (os2->usWinAscent + os2->usWinDescent > 0) {
                ascender = os2->usWinAscent;
                descender = os2->usWinDescent;
            }
        }
        const int height = font.height == 0 ? 16 : font.height;
        const double em = height > 0 ? height * upem / (ascender + descender) : -height;
        if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64.0)), 72, 72) ==
            0) {
            sized.face = face;
            sized.ascent = static_cast<int>(std::lround(ascender * em / upem));
            sized.descent = static_cast<int>(std::lround(descender * em / upem));
        } else {
            FT_Done_Face(face);
        }
    }
    it = c.faces.emplace(key, sized).first;
    return it->second.face != nullptr ? &it->second : nullptr;
}

/// Loads the hinted glyph of a character (ANSI text read as Latin-1); false if none.
bool load_glyph(FT_Face face, unsigned char ch, bool render) {
    const FT_UInt index = FT_Get_Char_Index(face, ch);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) return false;
    return !render || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
}

int advance_of(FT_Face face) {
    return static_cast<int>((face->glyph->advance.x + 32) >> 6);
}

uint32_t blend(uint32_t under, uint32_t over, unsigned coverage) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned a = (under >> shift) & 0xffu, b = (over >> shift) & 0xffu;
        const unsigned v = (a * (255u - coverage) + b * coverage + 127u) / 255u;
        out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}

} // namespace

std::string find_font_file(const std::string &face, int weight, bool) {
    const bool bold = weight >= 600;
    for (const FaceFile &f : kFaceFiles) {
        if (strcasecmp(f.face, face.c_str()) != 0) continue;
        std::string path = existing_file(bold ? f.bold : f.regular);
        if (!path.empty()) return path;
    }
    return existing_file(bold ? kFallback.bold : kFallback.regular);
}

SIZE measure_text(const Font &font, const char *text, int length) {
    const SizedFace *sized = sized_face(font);
    if (sized == nullptr) return SIZE{0, 0};
    LONG width = 0;
    for (int i = 0; i < length; ++i)
        if (load_glyph(sized->face, static_cast<unsigned char>(text[i]), false))
            width += advance_of(sized->face);
    return SIZE{width, sized->ascent + sized->descent};
}

void draw_text(Surface &surface, const Font &font, int x, int y, const char *text, int length,
               COLORREF color) {
    const SizedFace *sized = sized_face(font);
    if (sized == nullptr) return;
    const uint32_t ink = to_pixel(color);
    const int baseline = y + sized->ascent;
    int pen_x = x;
    for (int i = 0; i < length; ++i) {
        if (!load_glyph(sized->face, static_cast<unsigned char>(text[i]), true)) continue;
        const FT_GlyphSlot g = sized->face->glyph;
        const FT_Bitmap &bm = g->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row) {
            for (unsigned col = 0; col < bm.width; ++col) {
                const unsigned coverage = bm.buffer[row * static_cast<unsigned>(bm.pitch) + col];
                if (coverage == 0) continue;
                const int px = pen_x + g->bitmap_left + static_cast<int>(col);
                const int py = baseline - g->bitmap_top + static_cast<int>(row);
                if (!surface.contains(px, py)) continue;
                surface.put(px, py, blend(surface.at(px, py), ink, coverage));
            }
        }
        pen_x += advance_of(sized->face);
    }
}

} // namespace tcw
