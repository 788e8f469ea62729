// Wrapped texts get the height their lines need at the width they are painted at, whatever the
// width their layout asked about: every line with its ascent and descent, Latin and Arabic; and
// the line breaks of a stored value start new lines where it may take several.

#include "platform/secure_storage.h"
#include "records/translation.h"
#include "tests/support/async.h"
#include "tests/ui/record_pages_fixture.h"
#include "tests/ui/ui_fixture.h"
#include "ui/dashboard/hero_card.h"
#include "ui/records/record_detail_page.h"
#include "ui/records/record_detail_parts.h"
#include "ui/records/record_list_tile.h"
#include "ui/records/record_pages.h"
#include "ui/root/app_locale.h"
#include "ui/root/root_app.h"
#include "ui/widgets/text_view.h"
#include "ui/widgets/wrapped_text.h"

#include <QHBoxLayout>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

const QString latin =
    "The record numbers in /home/asha/.local/share/Velmora/Tessaly/tessaly/counters.json.json "
    "can't be read: the value of \"bookings\" is not a number. Nothing has been changed. "
    "Correct or remove that file, then start Tessaly again.";
const QString arabic = QString::fromUtf8(
    "حجوزات القاعات حسب التاريخ والفترة مع التحقق من الحجز المزدوج، وقوائم الطعام بسعر الفرد، "
    "والعربون والمبالغ المتبقية، وتكاليف المناسبات، وتأكيدات الحجز، والربح لكل مناسبة.");

// The height of the text's lines laid out by Qt itself at the view's own width.
qreal lines_height(const TextView& view, int* lineCount) {
    // The text is laid out a second time here, apart from the view, so the sum doesn't depend on
    // the height the view worked out for itself.
    QTextLayout layout(view.text(), view.textFont());
    QTextOption option;
    // Breaks between words where it can and inside a word where it must, as the long path in the
    // Latin text may need at a narrow width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(view.layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    *lineCount = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A new line holds no text until it gets a width, so this has to come before its ascent
        // and descent are read.
        line.setLineWidth(view.width());
        // Summed line by line, because a line whose glyphs come from a fallback font can be taller
        // than its neighbours. Leading is left out, so this is the least height that shows the
        // glyphs whole.
        height += line.ascent() + line.descent();
        ++*lineCount;
    }
    layout.endLayout();
    return height;
}

// Widget heights are whole pixels while the sum is fractional, hence the half pixel: a view of 60
// passes when 60.4 is needed and fails at 60.6. Elision is checked as well, since a view could be
// tall enough and still cut its text.
void expect_holds_its_lines(const TextView& view) {
    int lines = 0;
    qreal needed = lines_height(view, &lines);
    EXPECT_GE(view.height() + 0.5, needed) << lines << " lines at " << view.width() << " px";
    EXPECT_FALSE(view.isElided());
}

TEST(TextHeights, EveryLineFitsAtEveryWidth) {
    // The two texts, each on a start-up failure page and in a welcome card, in both directions.
    AppDefinition definition = venue_definition();
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        UiFixture ui(definition);
        // Has to follow the fixture, whose constructor sets the app to English.
        run(set_ui_language(language));
        settle();

        // Declared after the fixture, so it is destroyed first and leaves its parent; otherwise
        // the root view would try to delete an object on the stack.
        QWidget page(&ui.root());
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(20, 20, 20, 20);
        std::vector<const TextView*> views;
        for (const QString& text : {latin, arabic}) {
            auto* hero = new HeroCard("celebration", "Welcome to Venue", text, &page);
            layout->addWidget(hero);
            views.push_back(hero->textView());
            // As the start-up failure shows its sentence: bounded, in the middle of its row.
            auto* bounded = new TextView(text, TextStyle::body, &page);
            bounded->setAlignment(Qt::AlignHCenter);
            // On a page 1973 wide the margins leave 1933 pixels, but this view takes at most 560.
            // A height worked out for the offered width would be too small for the lines it
            // paints.
            bounded->setMaximumWidth(560);
            layout->addWidget(bounded, 0, Qt::AlignHCenter);
            views.push_back(bounded);
            // Beside an icon, as a banner's message.
            auto* row = new QHBoxLayout;
            row->addSpacing(34);
            auto* beside = new TextView(text, TextStyle::body, &page);
            row->addWidget(beside, 1, Qt::AlignVCenter);
            layout->addLayout(row);
            views.push_back(beside);
        }
        // Takes up any spare height, so that a view which asks for too little isn't stretched
        // until it passes.
        layout->addStretch(1);
        page.show();
        // Runs through 58 widths, 320, 349 and so on up to 1973, so that the line breaks fall in
        // many different places.
        for (int width = 320; width <= 2000; width += 29) {
            SCOPED_TRACE(width);
            page.resize(width, page.heightForWidth(width));
            settle();
            for (const TextView* view : views)
                expect_holds_its_lines(*view);
        }
    }
}

TEST(TextHeights, TheStartUpFailureSentenceIsShownWhole) {
    AppDefinition definition = venue_definition();
    TempDataHome home;
    // A text where a number is expected makes the start-up fail. The file has to be there before
    // startUp() runs, which is why this test builds its own controller instead of using UiFixture.
    write_file(home.dataFolder() / "counters.json.json", R"({"events":"twelve"})");
    AppController controller(definition, home.root());
    RootApp root(controller, std::make_shared<FixedSystemTheme>(false));
    run(controller.startUp());
    root.show();
    for (int width : {640, 1100, 1280, 1440, 1600, 1920}) {
        SCOPED_TRACE(width);
        root.resize(width, 720);
        settle();
        // Stops the test here if the start-up didn't fail, as the lines below dereference the
        // pointer.
        ASSERT_NE(root.failureText(), nullptr);
        expect_holds_its_lines(*root.failureText());
        EXPECT_LE(root.failureText()->width(), 560);
    }
    // The translations are shared by the whole program, and no UiFixture is here to reset them for
    // the next test.
    Translations::instance().reset();
}

TEST(TextHeights, ALineBreakStartsALineExceptInATextOfOneLine) {
    // A stored value, the text expected when it may take one line, and the lines expected when it
    // may take several.
    struct Case {
        const char* name;
        QString stored;
        QString oneLine;
        std::vector<QString> lines; // over several lines
    };
    // "\r\n" counts as one break and gives one space or two lines, while "\n\n" counts as two and
    // gives two spaces or an empty line in the middle.
    const std::vector<Case> cases = {
        {"none", "Biryani, korma", "Biryani, korma", {"Biryani, korma"}},
        {"\\n", "Biryani\nKorma, naan", "Biryani Korma, naan", {"Biryani", "Korma, naan"}},
        {"\\r\\n", "Biryani\r\nKorma", "Biryani Korma", {"Biryani", "Korma"}},
        {"\\r", "Biryani\rKorma", "Biryani Korma", {"Biryani", "Korma"}},
        {"an empty line between", "Biryani\n\nKorma", "Biryani  Korma", {"Biryani", "", "Korma"}},
        {"paragraph separator",
         QString::fromUtf8("Biryani\u2029Korma"),
         "Biryani Korma",
         {"Biryani", "Korma"}},
    };
    QFont font("Public Sans");
    // At this size the short texts stay far below the width of 1000, so the line counts below come
    // from the stored breaks alone.
    font.setPixelSize(14);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WrappedText one(c.stored, font, 1000, 1, Qt::AlignLeading, Qt::LeftToRight);
        EXPECT_EQ(one.lineCount(), 1);
        EXPECT_FALSE(one.elided());
        EXPECT_EQ(one.body().text(), c.oneLine);
        EXPECT_EQ(one_line(c.stored), c.oneLine);
        // The longest case has three lines, so a limit of 5 cuts nothing, and 0 has to give all
        // the lines too instead of none.
        for (int maxLines : {0, 5}) {
            WrappedText several(c.stored, font, 1000, maxLines, Qt::AlignLeading, Qt::LeftToRight);
            ASSERT_EQ(several.lineCount(), int(c.lines.size()));
            for (int i = 0; i < several.lineCount(); ++i) {
                QTextLine line = several.body().lineAt(i);
                QString text = several.body().text().mid(line.textStart(), line.textLength());
                // A line's length includes the separator that ends it, so that is removed before
                // comparing.
                EXPECT_EQ(text.remove(QChar::LineSeparator), c.lines[std::size_t(i)]);
            }
        }
    }
    // Cut after two lines, the rest on the last line reads as one line.
    WrappedText cut("One\nTwo\nThree\nFour", font, 1000, 2, Qt::AlignLeading, Qt::LeftToRight);
    // Width is no constraint here: the limit of two lines alone makes this text count as cut.
    EXPECT_EQ(cut.lineCount(), 2);
    EXPECT_TRUE(cut.elided());
}

TEST(TextHeights, AValuesLineBreaksShowInListRowsAsSpacesAndOnItsPageAsLines) {
    RecordPagesFixture f;
    std::string menu =
        f.add("menus", {{"name", "Royal\nmenu"}, {"rate", 1500}, {"items", "Biryani\nKorma, naan"}});
    const Record* stored = f.store().recordById("menus", menu);
    RecordRow row = record_row_of(f.controller(), *stored);
    EXPECT_EQ(row.title, "Royal menu");
    EXPECT_TRUE(row.summary.contains("Biryani Korma, naan")) << row.summary.toStdString();
    EXPECT_FALSE(row.summary.contains('\n'));

    open_record_detail(&f.window(), f.controller(), "menus", menu);
    settle();
    auto* page = f.topAs<RecordDetailPage>();
    ASSERT_NE(page, nullptr);
    const DetailFieldRow* dishes = nullptr;
    for (const DetailFieldRow* r : page->fieldRows())
        if (r->labelText() == "Dishes") dishes = r;
    ASSERT_NE(dishes, nullptr);
    std::vector<TextView*> texts = children_of<TextView>(dishes);
    // The row holds two texts, and the second is the value.
    ASSERT_EQ(texts.size(), 2u);
    TextView* value = texts[1];
    // Measures one line in the value's own font, with the same words joined by a space.
    TextView oneLine("Biryani Korma, naan", TextStyle::body);
    oneLine.setFont(value->font());
    const int lineHeight = oneLine.heightForWidth(DetailFieldRow::width);
    // One pixel is allowed for rounding: with lines of 20 pixels a height of 39 passes, while a
    // value squeezed onto one line has 20 and fails.
    EXPECT_GE(value->height(), 2 * lineHeight - 1);
    expect_holds_its_lines(*value);
    // Closes the page and lets the closing run while the window and controller still exist.
    page->finish(false);
    settle();
}

} // namespace
} // namespace tessaly::test
