#include "exchange/pdf_fonts.h"

#include "platform/assets.h"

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

QCoro::Task<std::optional<PdfFont>> load_font_asset(std::string assetPath) {
    std::optional<std::string> bytes = read_asset(assetPath);
    if (!bytes || bytes->empty()) co_return std::nullopt;
    int id = QFontDatabase::addApplicationFontFromData(QByteArray::fromStdString(*bytes));
    if (id < 0) co_return std::nullopt;
    QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) co_return std::nullopt;
    co_return PdfFont{families.front().toStdString()};
}

QCoro::Task<std::optional<PdfFontSet>> load_pdf_fonts() {
    if (cache()) co_return std::optional<PdfFontSet>(*cache());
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
    co_return set;
}

void clear_pdf_font_cache() {
    cache().reset();
}

} // namespace tessaly
