#include "exchange/pdf_fonts.h"

#include "platform/assets.h"
#include "records/translation.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QStringList>

namespace tessaly {

namespace {
std::optional<PdfFontSet>& cache() {
    static std::optional<PdfFontSet> fonts;
    return fonts;
}
} // namespace

std::vector<std::string> script_fallback_families(const std::string& languageCode) {
    // Cyrillic, Greek and the rarer Latin letters; Devanagari and Bengali (Nirmala UI has both).
    std::vector<std::string> out = {"Noto Sans", "Segoe UI", "Noto Sans Devanagari", "Noto Sans Bengali",
                                    "Nirmala UI"};
    // Han characters take the forms of the first of these that is installed.
    const std::vector<std::string> japanese = {"Noto Sans CJK JP", "Yu Gothic UI", "Meiryo UI"};
    const std::vector<std::string> korean = {"Noto Sans CJK KR", "Malgun Gothic"};
    const std::vector<std::string> chinese = {"Noto Sans CJK SC", "Microsoft YaHei UI"};
    std::vector<const std::vector<std::string>*> order = {&chinese, &japanese, &korean};
    if (languageCode == "ja") order = {&japanese, &chinese, &korean};
    if (languageCode == "ko") order = {&korean, &chinese, &japanese};
    for (const auto* group : order)
        out.insert(out.end(), group->begin(), group->end());
    // Han, kana and Hangul in one TrueType file, from fonts-wqy-microhei.
    out.push_back("WenQuanYi Micro Hei");
    return out;
}

QCoro::Task<std::optional<PdfFont>> load_font_asset(std::string assetPath) {
    std::optional<std::string> bytes = read_asset(assetPath);
    if (!bytes || bytes->empty()) co_return std::nullopt;
    int id = QFontDatabase::addApplicationFontFromData(QByteArray::fromStdString(*bytes));
    if (id < 0) co_return std::nullopt;
    QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) co_return std::nullopt;
    co_return PdfFont{families.front().toStdString()};
}

namespace {
// The packaged faces with the system's fonts of the current interface language behind them.
std::optional<PdfFontSet> with_script_fallbacks(PdfFontSet set) {
    for (const std::string& family :
         script_fallback_families(Translations::instance().currentLanguage.value()))
        set.fallbacks.push_back({family});
    return set;
}
} // namespace

QCoro::Task<std::optional<PdfFontSet>> load_pdf_fonts() {
    if (cache()) co_return with_script_fallbacks(*cache());
    std::optional<PdfFont> naskh;
    std::optional<PdfFont> regular;
    std::optional<PdfFont> bold;
    naskh = co_await load_font_asset(pdfNaskhAsset);
    if (naskh) regular = co_await load_font_asset(pdfRegularAsset);
    if (regular) bold = co_await load_font_asset(pdfBoldAsset);
    if (!bold) {
        cache().reset();
        co_return std::nullopt;
    }
    PdfFontSet set{*regular, *bold, {*naskh}};
    cache() = set;
    co_return with_script_fallbacks(set);
}

void clear_pdf_font_cache() {
    cache().reset();
}

} // namespace tessaly
