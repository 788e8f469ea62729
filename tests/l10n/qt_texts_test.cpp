// Qt's own texts (the line edit's context menu, standard dialog buttons, the print and file
// dialogs) follow the interface language through Qt's catalogues, where Qt has one.

#include "tests/l10n/key_set.h"
#include "ui/root/app_locale.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace tessaly {
namespace {

// The languages for which Qt ships a catalogue of its texts (qt6-translations-l10n); the README
// names the others, which Qt leaves in English.
const std::set<std::string> withCatalogue = {"ar", "de", "es", "fr", "ja", "ko", "pt", "ru", "tr", "zh"};

struct QtTexts {
    QStringList menu;
    QString ok, cancel, print, open;
};

QtTexts qt_texts() {
    QtTexts out;
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) out.menu << action->text().section('\t', 0, 0);
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    out.ok = buttons.button(QDialogButtonBox::Ok)->text();
    out.cancel = buttons.button(QDialogButtonBox::Cancel)->text();
    out.print = QCoreApplication::translate("QPrintDialog", "Print");
    out.open = QCoreApplication::translate("QFileDialog", "&Open");
    return out;
}

class QtTextsTest : public ::testing::TestWithParam<std::string> {
protected:
    void TearDown() override { apply_app_locale("en"); }
};

TEST_P(QtTextsTest, FollowTheLanguageWhereQtHasACatalogue) {
    apply_app_locale("en");
    const QtTexts english = qt_texts();
    ASSERT_TRUE(english.menu.contains("Select All"));
    apply_app_locale(GetParam());
    const QtTexts shown = qt_texts();
    const bool translated = withCatalogue.count(GetParam()) > 0;
    EXPECT_EQ(shown.menu.size(), english.menu.size());
    for (qsizetype i = 0; i < std::min(shown.menu.size(), english.menu.size()); ++i)
        EXPECT_EQ(shown.menu[i] != english.menu[i], translated)
            << GetParam() << ": the context menu's " << english.menu[i].toStdString() << " shows as "
            << shown.menu[i].toStdString();
    EXPECT_EQ(shown.cancel != english.cancel, translated) << GetParam() << ": " << shown.cancel.toStdString();
    EXPECT_EQ(shown.print != english.print, translated) << GetParam() << ": " << shown.print.toStdString();
    EXPECT_EQ(shown.open != english.open, translated) << GetParam() << ": " << shown.open.toStdString();
    EXPECT_EQ(QGuiApplication::layoutDirection(),
              GetParam() == "ar" || GetParam() == "ur" ? Qt::RightToLeft : Qt::LeftToRight);
}

INSTANTIATE_TEST_SUITE_P(Languages, QtTextsTest, ::testing::ValuesIn(l10n::translated_language_codes()),
                         [](const auto& info) { return info.param; });

// Back in English no catalogue stays behind.
TEST(QtTexts, EnglishAgainAfterAnotherLanguage) {
    apply_app_locale("de");
    apply_app_locale("en");
    EXPECT_TRUE(qt_texts().menu.contains("Select All"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

} // namespace
} // namespace tessaly
