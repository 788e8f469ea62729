#pragma once

#include "records/json_text.h"
#include "records/listeners.h"

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessaly {

class AppController;
class SecureStorage;

// Named placeholder values, in the order in which they are filled.
using TranslateArgs = std::vector<std::pair<std::string, json::value>>;

// The program-wide translator; until something is installed it only fills placeholders.
using TranslateHook = std::function<std::string(const std::string&, const TranslateArgs&)>;
TranslateHook& translate_hook();

std::string translate(const std::string& text, const TranslateArgs& args = {});

// A table's label as it stands inside a sentence ("New {what}", "Delete this {what}?"): translated,
// then in lower case (Unicode lower-casing of the whole text), except in German, whose nouns keep
// their capital letter.
std::string label_in_sentence(const std::string& label);
std::string substitute_placeholders(const std::string& text, const TranslateArgs& args);

// Texts translated when they are read, not when the sequence is made.
class TranslatedTexts {
public:
    explicit TranslatedTexts(std::vector<std::string> texts)
        : texts_(std::move(texts)) {}
    std::size_t size() const { return texts_.size(); }
    std::string operator[](std::size_t i) const { return translate(texts_[i]); }
    std::vector<std::string> toVector() const;

private:
    std::vector<std::string> texts_;
};
TranslatedTexts translate_all(std::vector<std::string> texts);

struct Language {
    const char* code;
    const char* nativeName;
    bool rightToLeft;
};

// The 17 interface languages, in menu order.
const std::vector<Language>& languages();
// The language of that code, else English.
const Language& language_for_code(const std::string& code);

// The current language observable: notifies only when the value changes.
class ObservableText {
public:
    explicit ObservableText(std::string value)
        : value_(std::move(value)) {}
    const std::string& value() const { return value_; }
    void set(const std::string& value);
    Listeners::Id addListener(std::function<void()> cb) { return listeners_.add(std::move(cb)); }
    void removeListener(Listeners::Id id) { listeners_.remove(id); }

private:
    std::string value_;
    Listeners listeners_;
};

// The program's language state, one for the whole process.
class Translations {
public:
    static Translations& instance();

    std::unordered_map<std::string, std::string> translationTable;
    ObservableText currentLanguage{"en"};
    bool languageMenuEnabled = false;
    // Created by the start-up's language step; used to store a later choice.
    std::shared_ptr<SecureStorage> secureStore;
    // How long start-up waits for the stored choice before the system's locales decide, as
    // they do when the read fails (a locked keyring's read lasts as long as its prompt).
    static constexpr std::chrono::milliseconds defaultPreferenceWait{3000};
    std::chrono::milliseconds preferenceWait = defaultPreferenceWait;

    // Table lookup with the number fallback, then placeholder filling.
    std::string translate(const std::string& text, const TranslateArgs& args) const;
    // Installs translate() as the program's translate hook.
    static void install();

    // Back to English and no state (tests).
    void reset();

private:
    Translations() = default;
};

QCoro::Task<void> load_translations(std::string code);
QCoro::Task<void> set_ui_language(std::string code);
QCoro::Task<void> choose_language(AppController& controller, std::string code);
QCoro::Task<void> load_language_preference();
std::string default_language_from_locale();

// The secure-storage key of the stored language choice.
inline constexpr const char* languageStorageKey = "vm.lang.v1";

} // namespace tessaly
