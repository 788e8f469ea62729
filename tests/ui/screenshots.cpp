// Saves the program's screens as PNG files for looking at: a failed start-up; the dashboard,
// empty and with the sample data, from 1280 x 720 down to 480 pixels high, in the light and dark
// themes, in Arabic and in German; the bookings list with the sample data and with a search that
// matches nothing; the reports with a report's page, also scrolled to its end by the keyboard;
// a booking's and a hall's detail page, the booking editor with a refusal and the quick form of
// "Receive payment"; the questions before a hall is deleted and before a backup is restored, and
// the settings page after the restore.
//   ui_screenshots <output folder>
//   ui_screenshots <output folder> --languages=ur,hi,ja,ru,de
// The second form saves, for each language given, the dashboard, the bookings list, a booking's
// page, its editor with a refusal, the settings and the booking confirmation's preview.
// Runs offscreen over a fresh data folder with the clock on a fixed day.

#include "platform/assets.h"
#include "platform/clock.h"
#include "platform/file_dialogs.h"
#include "platform/secure_storage.h"
#include "platform/system_locales.h"
#include "platform/ui/system_print_service.h"
#include "platform/ui/system_theme.h"
#include "records/app_controller.h"
#include "records/backup.h"
#include "records/hall/hall_definition.h"
#include "records/translation.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"
#include "tests/ui/ui_fixture.h"
#include "ui/editor/quick_form.h"
#include "ui/editor/record_editor_page.h"
#include "ui/records/record_detail_page.h"
#include "ui/records/record_list_controls.h"
#include "ui/records/record_list_screen.h"
#include "ui/records/record_pages.h"
#include "ui/reports/document_printing.h"
#include "ui/reports/report_page.h"
#include "ui/reports/report_table.h"
#include "ui/root/app_locale.h"
#include "ui/root/root_app.h"
#include "ui/settings/settings_screen.h"
#include "ui/shell/app_header.h"
#include "ui/shell/home_shell.h"
#include "ui/shell/language_menu_button.h"
#include "ui/shell/navigation_drawer.h"
#include "ui/shell/page_stack.h"
#include "ui/shell/page_stack_page.h"
#include "ui/widgets/app_button.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <cstdlib>

using namespace tessaly;

namespace {

void shoot(RootApp& root, QSize size, const QString& path) {
    root.resize(size);
    test::settle();
    QTest::qWait(260); // past the theme's fade
    test::settle();
    if (!root.grab().save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

// A booking of the sample with payments: its page, its editor refused as a double booking, and
// the quick form that "Receive payment" shows.
void shoot_record_pages(AppController& controller, RootApp& root, const QString& variant, QDir& out) {
    const Record* booking = nullptr;
    for (const Record& b : controller.store().tableRecords("bookings"))
        if (!controller.store().recordsWhere("payments", "booking", json::string(b.id)).empty() &&
            b.textValue("status") != "Cancelled") {
            booking = &b;
            break;
        }
    if (!booking) return;
    const Record stored = *booking;
    const std::vector<QSize> sizes = {QSize(1280, 720), QSize(1093, 614), QSize(800, 600)};
    auto name = [&](const char* what, QSize size) {
        return out.filePath(
            QString("%1-%2-%3x%4.png").arg(what, variant).arg(size.width()).arg(size.height()));
    };
    auto close_top = [&root] {
        if (PageStack* stack = PageStack::find(&root))
            if (StackPage* top = stack->top()) top->finish(false);
        test::settle();
    };

    open_record_detail(&root, controller, "bookings", stored.id);
    for (QSize size : sizes)
        shoot(root, size, name("booking-detail", size));
    // Scrolled to its end: the related lists.
    if (auto* area = dynamic_cast<QScrollArea*>(PageStack::find(&root)->top()->body())) {
        root.resize(sizes.front());
        test::settle();
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        shoot(root, sizes.front(), name("booking-detail-end", sizes.front()));
    }
    close_top();

    // The hall of that booking, with its bookings, also in a window 480 pixels high.
    open_record_detail(&root, controller, "halls", stored.textValue("hall"));
    for (QSize size : {QSize(1280, 720), QSize(1093, 614), QSize(800, 480)})
        shoot(root, size, name("hall-detail", size));
    close_top();

    // A new booking on the same hall, date and slot: the save is refused in the banner.
    json::object values = stored.values;
    values.erase("number");
    values["customer"] = "Farah Siddiqui";
    Record clash = controller.newRecord(*controller.definition().table("bookings"), values);
    open_record_editor(&root, controller, clash);
    test::settle();
    if (auto* editor = dynamic_cast<RecordEditorPage*>(PageStack::find(&root)->top())) {
        editor->saveButton()->click();
        if (!QTest::qWaitFor([editor] { return editor->banner() != nullptr; }, 2000))
            std::fprintf(stderr, "the editor showed no refusal\n");
    }
    for (QSize size : sizes)
        shoot(root, size, name("booking-editor-refused", size));
    close_top();

    const TableDefinition& payments = *controller.definition().table("payments");
    PageContext context(&root);
    edit_values_hook()(&context, controller, "Receive payment",
                       {*payments.field("amount"), *payments.field("kind"), *payments.field("method")},
                       {{"amount", 143500}, {"kind", "Final payment"}, {"method", "Cash"}}, "Save");
    test::settle();
    for (QSize size : sizes)
        shoot(root, size, name("quick-form-receive-payment", size));
    close_top();
}

// The window with the modal dialog that shows over it, as one picture.
void shoot_dialog(RootApp& root, QSize size, const QString& path) {
    root.resize(size);
    test::settle();
    QTest::qWait(260);
    test::settle();
    QPixmap picture = root.grab();
    if (QWidget* dialog = QApplication::activeModalWidget()) {
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QColor(0, 0, 0, 80));
        // Over the middle of the window, where it opens.
        const QPixmap shown = dialog->grab();
        painter.drawPixmap((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2,
                           shown);
    } else {
        std::fprintf(stderr, "no dialog for %s\n", qPrintable(path));
    }
    if (!picture.save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

void close_dialog() {
    if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    (void)QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 2000);
    test::settle();
}

// The question before a hall with bookings is deleted; the question before a backup is restored,
// and the settings page after the restore.
void shoot_delete_and_restore(AppController& controller, RootApp& root, const QString& variant, QDir& out) {
    const std::vector<QSize> sizes = {QSize(1280, 720), QSize(800, 600)};
    auto name = [&](const char* what, QSize size) {
        return out.filePath(
            QString("%1-%2-%3x%4.png").arg(what, variant).arg(size.width()).arg(size.height()));
    };
    const std::vector<Record> halls = controller.store().recordsOf("halls");
    if (!halls.empty()) {
        open_record_detail(&root, controller, "halls", halls.front().id);
        test::settle();
        if (auto* page = dynamic_cast<RecordDetailPage*>(PageStack::find(&root)->top())) {
            page->deleteButton()->click();
            (void)QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 2000);
            for (QSize size : sizes)
                shoot_dialog(root, size, name("delete-hall-question", size));
            close_dialog();
            page->finish(false);
            test::settle();
        }
    }

    // A backup of the same records with other settings, restored from the settings page.
    const std::string before = build_backup_json(controller);
    json::object settings = controller.store().settings;
    controller.store().settings = {{"business", "Velmora Marquee & Lawn"},
                                   {"address", "12 Canal Road, Lahore"},
                                   {"phone", "+92 42 3571 0000"},
                                   {"currency", "AED"},
                                   {"footer", "Thank you for celebrating with us."},
                                   {"decimals", 2}};
    const std::string backup = build_backup_json(controller);
    controller.store().settings = settings;
    test::TempDataHome files;
    test::write_file(files.root() / "backup.json", backup);
    auto dialogs = std::make_shared<ScriptedFileDialogs>();
    dialogs->openAnswers.push_back(opened_local_file(files.root() / "backup.json"));
    set_file_dialogs(dialogs);
    root.shell()->select(int(root.shell()->destinations().size()) - 1);
    test::settle();
    if (auto* page = dynamic_cast<SettingsScreen*>(root.shell()->page())) {
        page->restoreBackupButton()->click();
        (void)QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 2000);
        for (QSize size : sizes)
            shoot_dialog(root, size, name("restore-question", size));
        if (QWidget* dialog = QApplication::activeModalWidget())
            for (AppButton* b : test::children_of<AppButton>(dialog))
                if (b->text() == QString::fromStdString(translate("Restore"))) b->click();
        (void)QTest::qWaitFor([page] { return page->restoreBackupButton()->isEnabled(); }, 3000);
        for (QSize size : sizes)
            shoot(root, size, name("settings-after-restore", size));
    }
    set_file_dialogs(nullptr);
    test::run(controller.restoreBackup(before));
    root.shell()->select(0);
    test::settle();
}

// The screens of one language with the sample data: dashboard, list, a booking's page, its
// editor refused, settings, and the preview of the booking's confirmation.
void shoot_language(AppController& controller, RootApp& root, const QString& language, QDir& out) {
    test::run(set_ui_language(language.toStdString()));
    const std::vector<QSize> sizes = {QSize(1280, 720), QSize(800, 600)};
    auto name = [&](const char* what, QSize size) {
        return out.filePath(
            QString("%1-%2-%3x%4.png").arg(what, language).arg(size.width()).arg(size.height()));
    };
    root.shell()->select(0);
    for (QSize size : sizes)
        shoot(root, size, name("dashboard", size));
    root.shell()->select(1);
    for (QSize size : sizes)
        shoot(root, size, name("bookings", size));
    root.shell()->select(int(root.shell()->destinations().size()) - 1);
    for (QSize size : sizes)
        shoot(root, size, name("settings", size));
    root.shell()->select(0);
    shoot_record_pages(controller, root, language, out);

    // The confirmation's preview, opened from the booking's page.
    const Record* booking = nullptr;
    for (const Record& b : controller.store().tableRecords("bookings"))
        if (b.textValue("status") == "Confirmed") booking = &b;
    if (!booking) return;
    root.resize(1280, 900);
    open_record_detail(&root, controller, "bookings", booking->id);
    test::settle();
    auto* detail = dynamic_cast<RecordDetailPage*>(PageStack::find(&root)->top());
    if (detail && !detail->documentButtons().empty()) {
        detail->documentButtons().front()->click();
        if (QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000)) {
            QTest::qWait(200);
            test::settle();
            QWidget* preview = QApplication::activeModalWidget();
            const QString file = out.filePath(QString("confirmation-preview-%1.png").arg(language));
            if (preview->grab().save(file)) std::printf("%s\n", qPrintable(file));
            preview->close();
            test::settle();
        }
    }
    if (StackPage* top = PageStack::find(&root)->top()) top->finish(false);
    test::settle();
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Velmora");
    QCoreApplication::setApplicationName("Tessaly");
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_screenshots <output folder>\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(".");
    set_assets_folder(test::source_path("assets"));
    set_app_clock(std::make_shared<FixedClock>(
        Date{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{5}}));
    set_secure_storage(std::make_shared<MemorySecureStorage>());
    set_system_preferred_locales(std::vector<std::string>{"en-GB"});
    edit_values_hook() = show_quick_form_dialog;
    install_document_printing(); // the detail page shows its document button

    if (argc > 2 && QString(argv[2]).startsWith("--languages=")) {
        install_document_printing(); // the real dialog, with its texts in the current language
        test::TempDataHome home;
        AppController controller(hall_definition(), home.root());
        test::run(controller.startUp());
        test::run(controller.addSampleData());
        auto theme = std::make_shared<FixedSystemTheme>(false);
        RootApp root(controller, theme);
        root.show();
        install_record_page_hooks(controller);
        for (const QString& language : QString(argv[2]).section('=', 1).split(',', Qt::SkipEmptyParts))
            shoot_language(controller, root, language, out);
        test::run(set_ui_language("en"));
        return 0;
    }

    {
        // A start-up that fails: its sentence in the middle of the window, at two widths.
        test::TempDataHome home;
        test::write_file(home.dataFolder() / "counters.json.json", R"({"bookings":"twelve"})");
        AppController controller(hall_definition(), home.root());
        test::run(controller.startUp());
        auto theme = std::make_shared<FixedSystemTheme>(false);
        RootApp root(controller, theme);
        root.show();
        for (int width : {1280, 1600})
            shoot(root, {width, 720},
                  out.filePath(QString("start-up-failure-en-light-%1x720.png").arg(width)));
    }

    for (bool sample : {false, true}) {
        test::TempDataHome home;
        AppController controller(hall_definition(), home.root());
        test::run(controller.startUp());
        if (sample) test::run(controller.addSampleData());
        auto theme = std::make_shared<FixedSystemTheme>(false);
        RootApp root(controller, theme);
        root.show();
        install_record_page_hooks(controller);
        const QString data = sample ? "sample" : "empty";
        for (const char* language : {"en", "ar", "de"}) {
            test::run(set_ui_language(language));
            for (bool dark : {false, true}) {
                if (std::string(language) != "en" && dark) continue;
                theme->setDark(dark);
                // The extended rail, the narrow one and the drawer; 480 pixels high, the rail scrolls.
                for (QSize size : {QSize(1280, 720), QSize(1093, 614), QSize(1000, 700), QSize(800, 600),
                                   QSize(1280, 480), QSize(1000, 480), QSize(800, 480)}) {
                    QString name = QString("dashboard-%1-%2-%3-%4x%5.png")
                                       .arg(data, language, dark ? "dark" : "light")
                                       .arg(size.width())
                                       .arg(size.height());
                    shoot(root, size, out.filePath(name));
                }
                if (sample) {
                    const QString look = QString("%1-%2").arg(language, dark ? "dark" : "light");
                    shoot_record_pages(controller, root, look, out);
                    shoot_delete_and_restore(controller, root, look, out);
                }
                if (!sample) continue;
                // The bookings list, then a search that finds nothing.
                root.shell()->select(1);
                auto* list = dynamic_cast<RecordListScreen*>(root.shell()->page());
                for (const char* search : {"", "zzz"}) {
                    if (list) list->searchBox()->setText(search);
                    for (QSize size : {QSize(1280, 720), QSize(800, 600)}) {
                        QString name =
                            QString("bookings-%1-%2-%3-%4x%5.png")
                                .arg(*search ? "no-match" : "sample", language, dark ? "dark" : "light")
                                .arg(size.width())
                                .arg(size.height());
                        shoot(root, size, out.filePath(name));
                    }
                }
                // The settings page.
                root.shell()->select(int(root.shell()->destinations().size()) - 1);
                for (QSize size : {QSize(1280, 720), QSize(800, 600)})
                    shoot(root, size,
                          out.filePath(QString("settings-sample-%1-%2-%3x%4.png")
                                           .arg(language, dark ? "dark" : "light")
                                           .arg(size.width())
                                           .arg(size.height())));
                root.shell()->select(0);
            }
        }
        test::run(set_ui_language("en"));
        if (sample) {
            // The drawer of the narrow window, open.
            root.resize(800, 600);
            test::settle();
            root.shell()->header()->drawerButton()->click();
            test::settle();
            QTest::qWait(300);
            shoot(root, {800, 600}, out.filePath("drawer-sample-en-light-800x600.png"));

            // The language menu.
            LanguageMenuButton* button = root.shell()->header()->languageButton();
            QMenu* menu = button->menu();
            popup_menu_below(*menu, *button);
            test::settle();
            menu->grab().save(out.filePath("language-menu-en-light.png"));
            menu->hide();

            // The reports and a report's page; then the page with its table reached by Tab and
            // scrolled to the end, the total row in view and the table's focus ring on.
            for (const char* language : {"en", "ar", "de"}) {
                test::run(set_ui_language(language));
                for (bool dark : {false, true}) {
                    if (std::string(language) != "en" && dark) continue;
                    theme->setDark(dark);
                    const QString look = QString("%1-%2").arg(language, dark ? "dark" : "light");
                    root.shell()->select(int(controller.definition().tables.size()) + 1);
                    shoot(root, {1280, 720}, out.filePath("reports-sample-" + look + "-1280x720.png"));
                    for (QSize size :
                         {QSize(1280, 720), QSize(1093, 614), QSize(800, 600), QSize(1280, 480)}) {
                        open_report_page(root.shell(), controller, controller.definition().reports[1]);
                        shoot(root, size,
                              out.filePath(QString("report-page-sample-%1-%2x%3.png")
                                               .arg(look)
                                               .arg(size.width())
                                               .arg(size.height())));
                        if (size.height() == 480) {
                            auto* report = dynamic_cast<ReportPage*>(PageStack::find(&root)->top());
                            for (int i = 0; i < 4 && QApplication::focusWidget() != report->table()->grid();
                                 ++i)
                                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
                            shoot(root, size,
                                  out.filePath(QString("report-page-end-by-keyboard-%1-%2x%3.png")
                                                   .arg(look)
                                                   .arg(size.width())
                                                   .arg(size.height())));
                        }
                        PageStack::find(&root)->top()->finish(false);
                        test::settle();
                    }
                }
            }
            test::run(set_ui_language("en"));
            theme->setDark(false);

            // The print preview of a report.
            install_document_printing(); // the real dialog, with its texts in the current language
            root.resize(1280, 900);
            open_report_page(root.shell(), controller, controller.definition().reports[1]);
            test::settle();
            auto* page = dynamic_cast<ReportPage*>(PageStack::find(&root)->top());
            page->printButton()->click();
            QTest::qWait(100);
            test::settle();
            if (QWidget* preview = QApplication::activeModalWidget()) {
                preview->grab().save(out.filePath("print-preview-sample-en-light.png"));
                preview->close();
            }
            test::settle();
            page->finish(false);
            test::settle();
            root.shell()->select(0);
        }
    }
    return 0;
}
