/*
 * Sets the default locale, the translator for Qt's own texts and the layout direction, replacing
 * what an earlier call set up.
 */
#include "ui/root/app_locale.h"

#include "records/translation.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace tessaly {

void apply_app_locale(const std::string& languageCode) {
    QLocale locale(QString::fromStdString(language_for_code(languageCode).code));
    QLocale::setDefault(locale);

    static std::unique_ptr<QTranslator> qtTexts;
    // The old translator is taken out before it is destroyed. English installs none, since the
    // texts built into Qt are English.
    if (qtTexts) QCoreApplication::removeTranslator(qtTexts.get());
    qtTexts.reset();
    if (locale.language() != QLocale::English) {
        // The locale's own fallbacks find the catalogue Qt ships: zh → zh_CN, pt → pt_BR.
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translator.get());
            qtTexts = std::move(translator);
        }
    }
    // Set in every case, so leaving a right-to-left language turns the layout back.
    QGuiApplication::setLayoutDirection(locale.textDirection());
}

} // namespace tessaly
