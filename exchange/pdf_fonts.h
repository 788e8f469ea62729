#pragma once

#include <QCoroTask>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// A TrueType font made available to the PDF writer: the family under which it can be asked for.
struct PdfFont {
    std::string family;
    friend bool operator==(const PdfFont&, const PdfFont&) = default;
};

// The faces a document is set in: regular, bold, and the fonts that supply the characters the
// main faces lack (Arabic script from the packaged Naskh, then the system's fonts of the other
// scripts), in order.
struct PdfFontSet {
    PdfFont regular;
    PdfFont bold;
    std::vector<PdfFont> fallbacks;
    friend bool operator==(const PdfFontSet&, const PdfFontSet&) = default;
};

// The packaged font files, below the assets folder.
inline constexpr const char* pdfNaskhAsset = "fonts/NotoNaskhArabic-Regular.ttf";
inline constexpr const char* pdfRegularAsset = "fonts/PublicSans-Regular.ttf";
inline constexpr const char* pdfBoldAsset = "fonts/PublicSans-Bold.ttf";

// The system's fonts for the scripts that Public Sans and Naskh lack (Cyrillic, Devanagari,
// Bengali, Chinese, Japanese, Korean), in the order they are tried, for the window and for
// documents alike: the Debian fonts that the set-up installs on Linux, the fonts every Windows
// has there. Families that aren't installed are passed over. For Han characters the fonts of
// the interface language come first, so that Japanese shows Japanese forms.
std::vector<std::string> script_fallback_families(const std::string& languageCode);

// Reads one font asset and registers it for drawing; nothing when it can't be read or isn't a font.
QCoro::Task<std::optional<PdfFont>> load_font_asset(std::string assetPath);

// The document fonts, read from the assets on first use and kept for the rest of the run, with
// the script fallbacks of the current interface language.
// Nothing when a file could not be loaded: the document is then set in the standard font and
// the next document tries again.
QCoro::Task<std::optional<PdfFontSet>> load_pdf_fonts();

// Forgets the loaded set, so that the next document reads the assets again (tests).
void clear_pdf_font_cache();

} // namespace tessaly
