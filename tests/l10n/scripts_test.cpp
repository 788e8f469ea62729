// Every interface language's script, in the window's fonts and in printed documents: no
// missing glyphs, joined and conjunct forms shaped, and only fonts of our own list in use.

#include "exchange/pdf_fonts.h"
#include "exchange/record_pdf.h"
#include "records/hall/confirmation_document.h"
#include "records/translation.h"
#include "tests/exchange/pdf_tools.h"
#include "tests/hall/hall_fixture.h"
#include "tests/support/async.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_theme.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace tessaly {
namespace {

struct ScriptSample {
    const char* language;
    const char* text;
    bool shaped;         // joined or conjunct forms: the word's glyphs aren't its letters' glyphs
    const char* pdfFont; // the font that sets it in a document (without the subset tag)
    // What a reader finds in the document's text: Qt's PDF writer gives a conjunct's glyph no
    // text, so Indic words with conjuncts can be seen but not searched.
    const char* searchable = nullptr;
};

const ScriptSample samples[] = {
    {"hi", "राजेश क्षत्रिय", true, "NotoSansDevanagari-Regular", "राजेश"},
    {"bn", "রবীন্দ্রনাথ ঠাকুর", true, "NotoSansBengali-Regular", "ঠাকুর"},
    {"ar", "محمد العلي", true, "NotoNaskhArabic-Regular"},
    {"ur", "محمد علی خان کے بڑے ہال", true, "NotoNaskhArabic-Regular"},
    {"ja", "山田 花子 さくら", false, "WenQuanYiMicroHei"},
    {"zh", "王小明 预订", false, "WenQuanYiMicroHei"},
    {"ko", "김민준 예약", false, "WenQuanYiMicroHei"},
    {"ru", "Иван Петров", false, "NotoSans-Regular"},
    {"vi", "Nguyễn Thị Hằng", false, "PublicSans-Regular"},
};

struct Glyphs {
    std::vector<quint32> indexes;
    std::set<QString> families;
};

Glyphs glyphs_of(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    Glyphs out;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        out.families.insert(run.rawFont().familyName());
        for (quint32 index : run.glyphIndexes())
            out.indexes.push_back(index);
    }
    return out;
}

class ScriptTest : public ::testing::TestWithParam<ScriptSample> {
protected:
    void SetUp() override {
        ASSERT_TRUE(load_app_fonts());
        Translations::instance().currentLanguage.set(GetParam().language);
    }
    void TearDown() override { Translations::instance().reset(); }
};

TEST_P(ScriptTest, ShowsInTheWindowShapedAndWithoutBoxes) {
    const ScriptSample& s = GetParam();
    const QString text = QString::fromUtf8(s.text);
    for (int weight : {QFont::Normal, QFont::DemiBold, QFont::Bold}) {
        QFont font = text_font(light_theme(), TextStyle::body, weight);
        Glyphs glyphs = glyphs_of(text, font);
        ASSERT_FALSE(glyphs.indexes.empty());
        for (quint32 index : glyphs.indexes)
            EXPECT_NE(index, 0u) << s.language << ": a character without a glyph (a box)";
        const QStringList ours = font.families();
        for (const QString& family : glyphs.families)
            EXPECT_TRUE(ours.contains(family))
                << s.language << " is set in " << family.toStdString() << ", which is no font of ours";
        if (!s.shaped) continue;
        std::vector<quint32> oneByOne;
        for (uint codePoint : text.toUcs4()) {
            Glyphs single =
                glyphs_of(QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1), font);
            oneByOne.insert(oneByOne.end(), single.indexes.begin(), single.indexes.end());
        }
        EXPECT_NE(glyphs.indexes, oneByOne) << s.language << ": the letters are not joined";
    }
}

// A name typed in any of the scripts prints in a font that has it, embedded and searchable.
TEST_P(ScriptTest, PrintsInTheConfirmation) {
    const ScriptSample& s = GetParam();
    set_app_clock(std::make_shared<FixedClock>(test::hallToday));
    test::HallStore h;
    std::string hall = h.hall("Crystal Hall", 300);
    std::string booking =
        h.booking(hall, 5, {{"customer", s.text}, {"phone", "+92 300 8880013"}, {"guests", 120}});
    std::string pdf =
        test::run(build_record_pdf(build_confirmation_document(h.get("bookings", booking), h.store), {}));
    set_app_clock(nullptr);
    std::set<std::string> fonts;
    for (const auto& f : test::pdf_fonts(pdf)) {
        EXPECT_TRUE(f.embedded && f.unicode) << f.name;
        fonts.insert(f.name);
    }
    EXPECT_TRUE(fonts.count(s.pdfFont)) << s.language << ": no " << s.pdfFont;
    QString text = test::pdf_text(pdf).normalized(QString::NormalizationForm_KC);
    QString name =
        QString::fromUtf8(s.searchable ? s.searchable : s.text).normalized(QString::NormalizationForm_KC);
    // Right-to-left words may come back in another order; each word is there.
    for (const QString& word : name.split(' '))
        EXPECT_TRUE(text.contains(word)) << s.language << ": " << word.toStdString() << " not in\n"
                                         << text.toStdString();
    EXPECT_TRUE(text.contains("+92 300 8880013"));
}

INSTANTIATE_TEST_SUITE_P(Languages, ScriptTest, ::testing::ValuesIn(samples),
                         [](const auto& info) { return std::string(info.param.language); });

TEST(ScriptFallbacks, PutTheInterfaceLanguagesHanFormsFirst) {
    auto position = [](const std::vector<std::string>& list, const char* family) {
        return std::find(list.begin(), list.end(), family) - list.begin();
    };
    std::vector<std::string> ja = script_fallback_families("ja");
    std::vector<std::string> zh = script_fallback_families("zh");
    std::vector<std::string> ko = script_fallback_families("ko");
    EXPECT_LT(position(ja, "Yu Gothic UI"), position(ja, "Microsoft YaHei UI"));
    EXPECT_LT(position(zh, "Microsoft YaHei UI"), position(zh, "Yu Gothic UI"));
    EXPECT_LT(position(ko, "Malgun Gothic"), position(ko, "Microsoft YaHei UI"));
    EXPECT_EQ(ja.back(), "WenQuanYi Micro Hei");
}

} // namespace
} // namespace tessaly
