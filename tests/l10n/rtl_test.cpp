// Arabic and Urdu: every screen mirrors, and data inside a right-to-left text keeps its order.

#include "records/hall/booking_rules.h"
#include "records/translation.h"
#include "tests/support/async.h"
#include "tests/ui/record_pages_fixture.h"
#include "ui/editor/record_editor_page.h"
#include "ui/records/record_list_tile.h"
#include "ui/records/record_pages.h"
#include "ui/reports/report_page.h"
#include "ui/root/root_app.h"
#include "ui/shell/app_header.h"
#include "ui/shell/home_shell.h"
#include "ui/shell/navigation_drawer.h"
#include "ui/shell/navigation_rail.h"
#include "ui/shell/notice_banner.h"
#include "ui/shell/page_stack_bar.h"
#include "ui/shell/shell_page.h"
#include "ui/theme/icons.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/text_view.h"
#include "ui/widgets/wrapped_text.h"

#include <QApplication>
#include <QGlyphRun>
#include <QLineEdit>
#include <QTest>
#include <QTextLine>
#include <gtest/gtest.h>
#include <typeinfo>

namespace tessaly {
namespace {

using test::children_of;
using test::settle;

// Where the glyph of the character at `index` stands on its line (a cursor's x is ambiguous
// where runs of two directions meet; the glyph's place is not).
qreal x_of(const QTextLayout& layout, int index) {
    QList<QGlyphRun> runs = layout.glyphRuns(index, 1);
    EXPECT_FALSE(runs.isEmpty() || runs.front().positions().isEmpty()) << "no glyph at " << index;
    return runs.isEmpty() || runs.front().positions().isEmpty() ? 0 : runs.front().positions().front().x();
}

// A text laid out as a widget of that direction lays it out.
WrappedText laid_out(const QString& text, Qt::LayoutDirection page = Qt::RightToLeft) {
    return WrappedText(text, QApplication::font(), 2000, 0, Qt::AlignLeading, page);
}

// The characters of `run` stand left to right, in the order they were written.
void expect_left_to_right(const QString& text, const QString& run, const std::string& where) {
    WrappedText laid = laid_out(text);
    int start = int(text.indexOf(run));
    ASSERT_GE(start, 0) << where << ": no " << run.toStdString() << " in " << text.toStdString();
    // Blanks between words have no glyph of their own to compare: each letter with the one before.
    int previous = -1;
    for (int i = start; i < start + run.size(); ++i) {
        if (run[i - start].isSpace()) continue;
        if (previous >= 0) {
            EXPECT_LT(x_of(laid.body(), previous), x_of(laid.body(), i))
                << where << ": " << run.toStdString() << " is out of order in " << text.toStdString();
        }
        previous = i;
    }
}

class RightToLeft : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        Translations::instance().reset();
        f = std::make_unique<test::RecordPagesFixture>(QSize(1280, 720));
        bookingId = f->addBooking();
        paymentId = f->add(
            "payments",
            {{"booking", bookingId}, {"date", "2026-01-14"}, {"amount", 40000}, {"kind", "Advance"}}, "PR-");
        test::run(set_ui_language(GetParam()));
        settle();
    }
    void TearDown() override {
        test::run(set_ui_language("en"));
        f.reset();
        Translations::instance().reset();
    }
    RootApp& root() { return f->ui().root(); }

    // Every widget shown lays out from right to left.
    void expectMirrored(const std::string& screen) {
        std::vector<std::string> wrong;
        for (QWidget* w : root().findChildren<QWidget*>())
            if (w->isVisible() && w->layoutDirection() != Qt::RightToLeft)
                wrong.push_back(typeid(*w).name() + std::string(" ") + w->objectName().toStdString());
        EXPECT_TRUE(wrong.empty()) << screen << ": " << wrong.size() << " widgets left to right, the first "
                                   << (wrong.empty() ? "" : wrong.front())
                                   << (wrong.size() > 1 ? ", " + wrong[1] : "");
        EXPECT_EQ(root().layoutDirection(), Qt::RightToLeft) << screen;
    }
    // The page on top of the stack has its back button on the right, its title to the left of it.
    void expectStackPageMirrored(const std::string& screen) {
        StackPage* top = f->top();
        ASSERT_NE(top, nullptr) << screen;
        PageTopBar* bar = top->topBar();
        ASSERT_NE(bar, nullptr) << screen;
        QWidget* back = bar->backButton();
        ASSERT_NE(back, nullptr);
        EXPECT_GT(back->mapTo(&root(), QPoint(0, 0)).x(), bar->titleView()->mapTo(&root(), QPoint(0, 0)).x())
            << screen << ": the back button is not on the right";
        EXPECT_GT(back->mapTo(&root(), QPoint(0, 0)).x(), root().width() / 2) << screen;
        expectMirrored(screen);
    }

    std::unique_ptr<test::RecordPagesFixture> f;
    std::string bookingId;
    std::string paymentId;
};

TEST_P(RightToLeft, EverySectionMirrors) {
    HomeShell* shell = root().shell();
    ASSERT_NE(shell, nullptr);
    const int sections = int(shell->rail()->items().size());
    ASSERT_GE(sections, 7); // dashboard, five tables, reports, settings
    for (int i = 0; i < sections; ++i) {
        shell->select(i);
        settle();
        const std::string screen = "section " + std::to_string(i);
        expectMirrored(screen);
        // The rail at the right edge, the page to its left.
        QPoint rail = shell->rail()->mapTo(&root(), QPoint(0, 0));
        EXPECT_GT(rail.x(), root().width() / 2) << screen;
        EXPECT_LT(shell->page()->mapTo(&root(), QPoint(0, 0)).x(), rail.x()) << screen;
    }
}

TEST_P(RightToLeft, TheNarrowWindowsDrawerOpensFromTheRight) {
    f->ui().resize(800, 600);
    root().shell()->header()->drawerButton()->click();
    settle();
    NavigationDrawer* drawer = root().shell()->drawer();
    ASSERT_TRUE(drawer->isVisible());
    QTest::qWait(300);
    QRect r(drawer->mapTo(&root(), QPoint(0, 0)), drawer->size());
    EXPECT_GE(r.right(), root().width() - 2) << "the drawer stands at the right edge";
    EXPECT_EQ(drawer->layoutDirection(), Qt::RightToLeft);
    QPoint menu = root().shell()->header()->drawerButton()->mapTo(&root(), QPoint(0, 0));
    EXPECT_GT(menu.x(), root().width() / 2) << "the menu button is on the right of the header";
}

TEST_P(RightToLeft, RecordPagesAndReportsMirror) {
    open_record_detail(&root(), f->controller(), "bookings", bookingId);
    settle();
    expectStackPageMirrored("booking detail");
    // The title joins the label and the number: the label on the right, the number in order.
    const QString title = f->top()->topBar()->titleView()->text();
    expect_left_to_right(title, "BK-0001", "detail title");
    WrappedText laidTitle = laid_out(title);
    EXPECT_GT(x_of(laidTitle.body(), 1), x_of(laidTitle.body(), int(title.indexOf("BK"))))
        << title.toStdString();
    // Values on their own: the phone number's groups in their order.
    bool phone = false;
    for (TextView* v : children_of<TextView>(f->top()))
        if (v->isVisible() && v->text().contains("0300")) {
            expect_left_to_right(v->text(), "0300 1234567", "phone value");
            phone = true;
        }
    EXPECT_TRUE(phone);
    f->top()->finish(false);
    settle();

    Record record = *f->store().recordById("bookings", bookingId);
    auto editing = open_record_editor(&root(), f->controller(), record);
    settle();
    expectStackPageMirrored("booking editor");
    // Text fields hold their text on the right, a Latin name and a phone number too.
    int edits = 0;
    for (QLineEdit* edit : f->top()->findChildren<QLineEdit*>())
        if (edit->isVisible()) {
            ++edits;
            EXPECT_EQ(edit->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute),
                      Qt::AlignRight | Qt::AlignAbsolute)
                << edit->text().toStdString();
        }
    EXPECT_GT(edits, 2);
    f->top()->finish(false);
    settle();

    for (const ReportDefinition& report : f->controller().definition().reports) {
        open_report_page(&root(), f->controller(), report);
        settle();
        expectStackPageMirrored("report " + report.title);
        f->top()->finish(false);
        settle();
    }
}

// "This hall is already booked for that date and slot ({who}).": in the editor's banner the
// sentence's brackets stand around the Latin number and name, brackets of the name included,
// which read left to right.
TEST_P(RightToLeft, TheDoubleBookingSentenceKeepsItsBracketsAroundTheData) {
    f->store().recordById("bookings", bookingId)->values["customer"] = "Bukhari & Sons (Walima)";
    json::object values = f->store().recordById("bookings", bookingId)->values;
    values.erase("number");
    values["customer"] = "Farah Siddiqui";
    Record clash = f->controller().newRecord(*f->controller().definition().table("bookings"), values);
    auto editing = open_record_editor(&root(), f->controller(), clash);
    settle();
    auto* editor = f->topAs<RecordEditorPage>();
    ASSERT_NE(editor, nullptr);
    editor->saveButton()->click();
    ASSERT_TRUE(test::wait_for([editor] { return editor->banner() != nullptr; }));
    const QString sentence = editor->banner()->messageView()->text();
    const QString who = "BK-0001 Bukhari & Sons (Walima)";
    ASSERT_TRUE(sentence.contains(who)) << sentence.toStdString();
    // Until a language has its file its sentences are English, and read left to right.
    const bool translated = !Translations::instance().translationTable.empty();
    const bool rtl = text_direction(sentence) == Qt::RightToLeft;
    EXPECT_EQ(rtl, translated) << sentence.toStdString();
    expect_left_to_right(sentence, who, "banner");
    WrappedText laid = laid_out(sentence);
    const int first = int(sentence.indexOf(who)), last = first + int(who.size()) - 1;
    const int open = int(sentence.lastIndexOf('(', first)), close = int(sentence.indexOf(')', last + 1));
    ASSERT_GE(open, 0);
    ASSERT_GT(close, last);
    const qreal openX = x_of(laid.body(), open), closeX = x_of(laid.body(), close);
    const qreal firstX = x_of(laid.body(), first), lastX = x_of(laid.body(), last);
    EXPECT_EQ(openX > firstX, rtl) << "the opening bracket stands before the data";
    EXPECT_EQ(closeX < lastX, rtl) << "the closing bracket stands after the data";
    EXPECT_TRUE(std::min(openX, closeX) < std::min(firstX, lastX) &&
                std::max(openX, closeX) > std::max(firstX, lastX))
        << "the brackets enclose the data";
    f->top()->finish(false);
    settle();
}

// A customer's name in Arabic script after the record number: the number is read first, so it
// stands on the right.
TEST_P(RightToLeft, ValuesInsideASentenceKeepTheirOrder) {
    if (Translations::instance().translationTable.empty())
        GTEST_SKIP() << GetParam() << ".json is not there yet";
    const QString name = QString::fromUtf8("\u0641\u0631\u062D \u0635\u062F\u06CC\u0642\u06CC"); // فرح صدیقی
    const QString sentence =
        QString::fromStdString(translate("This hall is already booked for that date and slot ({who}).",
                                         {{"who", json::string("BK-0001 " + name.toStdString())}}));
    WrappedText laid = laid_out(sentence);
    const int number = int(sentence.indexOf("BK")), customer = int(sentence.indexOf(name));
    EXPECT_GT(x_of(laid.body(), number), x_of(laid.body(), customer)) << sentence.toStdString();
    expect_left_to_right(sentence, "BK-0001", "number");
    // And a date inside a sentence keeps its order.
    const QString dated = QString::fromStdString(translate(
        "{name} could not read its data. Please start it again.", {{"name", json::string("14 Jan 2026")}}));
    expect_left_to_right(dated, "14 Jan 2026", "date in a sentence");
}

// A list row whose title is a date, and a row's summary of several values.
TEST_P(RightToLeft, ListRowsKeepDatesInOrderAndTheirPartsFromTheRight) {
    RecordRow payment = record_row_of(f->controller(), *f->store().recordById("payments", paymentId));
    ASSERT_EQ(payment.title, "14 Jan 2026");
    expect_left_to_right(payment.title, "14 Jan 2026", "payment title");
    WrappedText laidTitle = laid_out(payment.title);
    EXPECT_LT(x_of(laidTitle.body(), 0), x_of(laidTitle.body(), 3)) << "14 stands left of Jan";

    RecordRow booking = record_row_of(f->controller(), *f->store().recordById("bookings", bookingId));
    const QString& summary = booking.summary;
    const int customer = int(summary.indexOf("Sana")), hall = int(summary.indexOf("Grand"));
    ASSERT_GE(customer, 0);
    ASSERT_GE(hall, 0);
    WrappedText laid = laid_out(summary);
    EXPECT_GT(x_of(laid.body(), customer), x_of(laid.body(), hall)) << "the first part stands on the right";
    expect_left_to_right(summary, "20 Mar 2026", "booking summary");
    expect_left_to_right(summary, "Grand hall", "booking summary");
}

INSTANTIATE_TEST_SUITE_P(Languages, RightToLeft, ::testing::Values("ar", "ur"),
                         [](const auto& info) { return std::string(info.param); });

// Left-to-right languages: the texts are unchanged and nothing is isolated.
TEST(LeftToRight, TextsCarryNoIsolates) {
    Translations::instance().reset();
    const std::string sentence = translate("This hall is already booked for that date and slot ({who}).",
                                           {{"who", json::string("BK-0001 Sana Malik")}});
    EXPECT_EQ(sentence, "This hall is already booked for that date and slot (BK-0001 Sana Malik).");
    EXPECT_EQ(join_parts({"a", "b"}, " \u00B7 "), QString::fromUtf8("a \u00B7 b"));
    EXPECT_EQ(text_direction("14 Jan 2026"), Qt::LeftToRight);
    EXPECT_EQ(text_direction("+92 300 8880013"), Qt::LeftToRight);
    EXPECT_EQ(text_direction(QString::fromUtf8("\u0645\u062D\u0645\u062F 14")), Qt::RightToLeft);
    // A value isolated at the start does not decide the sentence's direction.
    EXPECT_EQ(text_direction(isolated("BK-0001") + QString::fromUtf8(" \u0645\u062D\u062C\u0648\u0632")),
              Qt::RightToLeft);
}

} // namespace
} // namespace tessaly
