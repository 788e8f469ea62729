/*
 * Checks how texts are translated and how the language is chosen at start-up. Translations is one
 * shared instance, so the fixture resets it around each test and gives it a temporary folder of
 * language files and a storage held in memory. A language is loaded from its file first, and later
 * lookups go through the loaded table. The last tests replace the storage with one whose reads
 * stay open, to show that start-up goes on without the stored choice.
 */
#include "platform/assets.h"
#include "platform/secure_storage.h"
#include "platform/system_locales.h"
#include "records/app_controller.h"
#include "records/translation.h"
#include "tests/records/test_definition.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <coroutine>
#include <gtest/gtest.h>

namespace tessaly {
namespace {

class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Translations::instance().reset();
        storage = std::make_shared<MemorySecureStorage>();
        set_secure_storage(storage);
        set_assets_folder(assets.path().toStdString());
        // "Empty" and "Number" are entries that can't serve as a translation, an empty text and a
        // value that is no text; looking them up must give the English key.
        test::write_file(std::filesystem::path(assets.path().toStdString()) / "l10n" / "de.json",
                         R"({"Imported {n} bookings.":"{n} Buchungen importiert.","Total {n}":"Summe {n}",)"
                         R"("and {n} more":"und {n} weitere","Empty":"","Number":5,"Hello":"Hallo"})");
        test::write_file(std::filesystem::path(assets.path().toStdString()) / "l10n" / "fr.json", "{broken");
    }
    void TearDown() override {
        Translations::instance().reset();
        set_system_preferred_locales(std::nullopt);
        // The temporary folder is deleted with the fixture, so the shared setting must not keep
        // pointing at it.
        set_assets_folder(test::source_path("assets"));
    }
    QTemporaryDir assets;
    std::shared_ptr<MemorySecureStorage> storage;
};

TEST_F(TranslationTest, PlaceholdersAreFilledInOrder) {
    EXPECT_EQ(translate("and {n} more", {{"n", 3}}), "and 3 more");
    EXPECT_EQ(translate("{a} and {a}", {{"a", "x"}}), "x and x");
    EXPECT_EQ(translate("{a}", {{"a", "{b}"}, {"b", "filled"}}),
              "filled"); // a later argument fills an earlier value
    // The order of the list counts, not the names: {b} becomes {a}, then {a} becomes x. Arguments
    // sorted by name, with one pass each, would end at {a}.
    EXPECT_EQ(translate("{b}", {{"b", "{a}"}, {"a", "x"}}), "x");
    EXPECT_EQ(translate("{missing} stays", {{"other", 1}}), "{missing} stays");
    EXPECT_EQ(translate("{v}", {{"v", 2.5}}), "2.5");
    EXPECT_EQ(translate("{v}", {{"v", nullptr}}), "null");
}

TEST_F(TranslationTest, TableLookupWithTheNumberFallback) {
    test::run(load_translations("de"));
    EXPECT_EQ(Translations::instance().currentLanguage.value(), "de");
    EXPECT_EQ(translate("Hello"), "Hallo");
    // The table has no entry for this exact text. The number is exchanged for {n}, "Imported {n}
    // bookings." is found, and 12 is put back into the German text. Numbers return as they were
    // written, so 1,250 keeps its comma.
    EXPECT_EQ(translate("Imported 12 bookings."), "12 Buchungen importiert.");
    EXPECT_EQ(translate("Imported 1,250 bookings."), "1,250 Buchungen importiert.");
    EXPECT_EQ(translate("Total 1,250."), "Summe 1,250."); // the match takes the final full stop
    EXPECT_EQ(translate("Imported 12 bookings 3 times."),
              "Imported 12 bookings 3 times."); // only the first number
    EXPECT_EQ(translate("and {n} more", {{"n", 4}}), "und 4 weitere");
    EXPECT_EQ(translate("Imported 12 {what}.", {{"what", "x"}}),
              "Imported 12 x."); // no fallback with arguments
    // An unusable entry counts as no entry, so the screen shows the English text and not a blank.
    EXPECT_EQ(translate("Empty"), "Empty");
    EXPECT_EQ(translate("Number"), "Number");

    test::run(load_translations("en"));
    EXPECT_EQ(translate("Imported 12 bookings."), "Imported 12 bookings.");
}

TEST_F(TranslationTest, ALabelInsideASentenceIsTranslatedThenInLowerCase) {
    test::write_file(std::filesystem::path(assets.path().toStdString()) / "l10n" / "ru.json",
                     R"({"Booking":"Бронь","Event costs":"Расходы İ"})");
    test::run(load_translations("ru"));
    EXPECT_EQ(label_in_sentence("Booking"), "бронь"); // not only ASCII letters
    // The capital İ becomes two code points, i and a combining dot, so the text grows from two
    // bytes to three at that letter. Lower-casing in place, byte for byte, would not do.
    EXPECT_EQ(label_in_sentence("Event costs"), "расходы i̇");
    EXPECT_EQ(label_in_sentence("Hall"), "hall"); // no entry: the English label

    // This replaces the fixture's German file in this test's own folder. It has to be written
    // before the load, which is when the file is read.
    test::write_file(std::filesystem::path(assets.path().toStdString()) / "l10n" / "de.json",
                     R"({"Booking":"Buchung"})");
    test::run(load_translations("de"));
    EXPECT_EQ(label_in_sentence("Booking"), "Buchung"); // German nouns keep their capital
    test::run(load_translations("en"));
    EXPECT_EQ(label_in_sentence("Booking"), "booking");
}

TEST_F(TranslationTest, ABrokenOrMissingFileLeavesEnglishButTheChosenCode) {
    // Three different failures: a file that does not parse, a known language without a file, and
    // an unknown code. The first two keep the chosen code and show English texts; the last one
    // changes the code from ja to en.
    test::run(load_translations("fr"));
    EXPECT_EQ(Translations::instance().currentLanguage.value(), "fr");
    EXPECT_EQ(translate("Hello"), "Hello");
    test::run(load_translations("ja"));
    EXPECT_EQ(Translations::instance().currentLanguage.value(), "ja");
    test::run(load_translations("xx"));
    EXPECT_EQ(Translations::instance().currentLanguage.value(), "en");
}

TEST_F(TranslationTest, CurrentLanguageNotifiesOnlyOnChange) {
    int calls = 0;
    // The listener holds a reference to a local variable while the instance it is added to
    // outlives the test, so it is removed at the end.
    auto id = Translations::instance().currentLanguage.addListener([&] { ++calls; });
    test::run(load_translations("de"));
    test::run(load_translations("de"));
    EXPECT_EQ(calls, 1);
    test::run(load_translations("en"));
    EXPECT_EQ(calls, 2);
    Translations::instance().currentLanguage.removeListener(id);
}

TEST_F(TranslationTest, LanguageForCode) {
    EXPECT_STREQ(language_for_code("ur").nativeName, "\u0627\u0631\u062F\u0648");
    EXPECT_TRUE(language_for_code("ur").rightToLeft);
    EXPECT_TRUE(language_for_code("ar").rightToLeft);
    EXPECT_FALSE(language_for_code("de").rightToLeft);
    EXPECT_STREQ(language_for_code("xx").code, "en");
    ASSERT_EQ(languages().size(), 17u);
    EXPECT_STREQ(languages().back().code, "zh");
}

TEST_F(TranslationTest, PreferenceComesFromStorageThenLocales) {
    // The first locale whose language is offered wins: fy is not, so de-DE decides. Region and
    // script are ignored, the underscore separates like the hyphen, and the old code "in" stands
    // for Indonesian, id. With no match the result is en.
    struct Case {
        std::vector<std::string> locales;
        const char* expected;
    } cases[] = {
        {{"in-ID", "en-US"}, "id"}, {{"fy-NL", "de-DE"}, "de"}, {{"fy-NL"}, "en"}, {{"pt-BR"}, "pt"},
        {{"zh-Hant-TW"}, "zh"},     {{"ur_PK"}, "ur"},          {{}, "en"},
    };
    for (const auto& c : cases) {
        // Each round starts without a language or a stored choice, otherwise an earlier round
        // could decide this one.
        Translations::instance().reset();
        storage->values.clear();
        set_system_preferred_locales(c.locales);
        test::run(load_language_preference());
        EXPECT_EQ(Translations::instance().currentLanguage.value(), c.expected) << c.locales.size();
        EXPECT_TRUE(Translations::instance().languageMenuEnabled);
    }

    storage->values[languageStorageKey] = "de";
    set_system_preferred_locales(std::vector<std::string>{"fr-FR"});
    test::run(load_language_preference());
    EXPECT_EQ(Translations::instance().currentLanguage.value(), "de");
    EXPECT_EQ(translate("Hello"), "Hallo");

    // The stored "de" is still there, so "fr" can come from the locale alone.
    storage->failReads = true; // a failing store reads as nothing: the locale decides
    test::run(load_language_preference());
    EXPECT_EQ(Translations::instance().currentLanguage.value(), "fr");
}

TEST_F(TranslationTest, SetUiLanguageStoresTheCurrentCode) {
    test::run(set_ui_language("de")); // before start-up's language step there is nowhere to store it
    EXPECT_TRUE(storage->values.empty());
    set_system_preferred_locales(std::vector<std::string>{"en"});
    test::run(load_language_preference());
    test::run(set_ui_language("de"));
    EXPECT_EQ(storage->values[languageStorageKey], "de");
    // What is stored is the code that took effect, en, and not the unknown one asked for.
    test::run(set_ui_language("xx"));
    EXPECT_EQ(storage->values[languageStorageKey], "en");
    // A choice that can't be stored still applies to this run; the failure does not reach the
    // caller.
    storage->failWrites = true;
    EXPECT_NO_THROW(test::run(set_ui_language("de")));
    EXPECT_EQ(Translations::instance().currentLanguage.value(), "de");
}

TEST_F(TranslationTest, TranslateAllIsLazy) {
    // The list is made before German is loaded. Each text is looked up when it is read, so a list
    // made early follows a later change of language.
    auto texts = translate_all({"Hello", "Other"});
    test::run(load_translations("de"));
    EXPECT_EQ(texts[0], "Hallo");
    EXPECT_EQ(texts.toVector(), (std::vector<std::string>{"Hallo", "Other"}));
}

// A secure storage whose reads stay open until the test answers them, as a locked keyring's do
// while its unlock prompt is up.
class SilentSecureStorage : public SecureStorage {
public:
    // Suspends every read and hands its coroutine to the storage, which decides when it goes on.
    struct Pending {
        SilentSecureStorage* storage;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { storage->waiting.push_back(h); }
        void await_resume() const noexcept {}
    };
    QCoro::Task<std::optional<std::string>> read(std::string) override {
        co_await Pending{this};
        co_return std::optional<std::string>(answer);
    }
    QCoro::Task<void> write(std::string, std::string) override { co_return; }
    // The prompt is answered at last.
    void answerAll(std::optional<std::string> value) {
        // The answer is set before the reads resume, because each one copies it on waking. The
        // waiting list is emptied first, so a resumed coroutine may start a new read without
        // changing the list being walked.
        answer = std::move(value);
        for (std::coroutine_handle<> h : std::exchange(waiting, {}))
            h.resume();
    }
    std::vector<std::coroutine_handle<>> waiting;
    std::optional<std::string> answer;
};

// Lets the event loop run until the condition holds or the time is up (a safety bound on a
// test that would otherwise hang, not a measurement).
template <typename F> bool wait_until(F condition, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, so that a condition met in the last round still counts.
    return condition();
}

// The flag is set after a normal end; an exception from the task skips it. The flag must outlive
// the coroutine, which keeps a plain pointer to it.
QCoro::Task<void> noting_the_end(QCoro::Task<void> task, bool* ended) {
    co_await std::move(task);
    *ended = true;
}

TEST_F(TranslationTest, AStoredChoiceThatDoesNotComeInTimeLeavesItToTheLocale) {
    auto silent = std::make_shared<SilentSecureStorage>();
    set_secure_storage(silent);
    set_system_preferred_locales(std::vector<std::string>{"de-DE"});
    Translations::instance().preferenceWait = std::chrono::milliseconds(50);
    bool ended = false;
    auto first = noting_the_end(load_language_preference(), &ended);
    ASSERT_TRUE(wait_until([&] { return ended; }, 5000));
    EXPECT_EQ(silent->waiting.size(), 1u); // the read is still open
    EXPECT_EQ(Translations::instance().currentLanguage.value(), "de");
    EXPECT_EQ(translate("Hello"), "Hallo");
    EXPECT_TRUE(Translations::instance().languageMenuEnabled);

    // The answer that comes later changes nothing.
    silent->answerAll("fr");
    // Lets work queued by the late answer run, so that a wrong change of language would show.
    QCoreApplication::processEvents();
    EXPECT_EQ(Translations::instance().currentLanguage.value(), "de");

    // One that comes within the wait is taken.
    Translations::instance().preferenceWait = std::chrono::seconds(30);
    // The wait is now 30 seconds and the test gives up after 5, so reaching the end means that the
    // answer ended the wait, not the time limit.
    ended = false;
    auto second = noting_the_end(load_language_preference(), &ended);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
    silent->answerAll("ja");
    ASSERT_TRUE(wait_until([&] { return ended; }, 5000));
    EXPECT_EQ(Translations::instance().currentLanguage.value(), "ja");
}

TEST_F(TranslationTest, ALockedKeyringDoesNotHoldStartUp) {
    auto silent = std::make_shared<SilentSecureStorage>();
    set_secure_storage(silent);
    set_system_preferred_locales(std::vector<std::string>{"de-DE"});
    Translations::instance().preferenceWait = std::chrono::milliseconds(50);
    // Declared before the controller, so the folder is removed after the controller is gone.
    test::TempDataHome home;
    AppController controller(test::shop_definition(), home.root());
    bool ended = false;
    auto starting = noting_the_end(controller.startUp(), &ended);
    ASSERT_TRUE(wait_until([&] { return ended; }, 5000));
    EXPECT_TRUE(controller.loaded());
    EXPECT_EQ(Translations::instance().currentLanguage.value(), "de");
    // Resumes the read that start-up left open, so it can finish while its storage still exists.
    silent->answerAll(std::nullopt);
}

} // namespace
} // namespace tessaly
