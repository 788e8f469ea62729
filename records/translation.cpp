#include "records/translation.h"

#include "platform/assets.h"
#include "platform/secure_storage.h"
#include "platform/system_locales.h"
#include "records/app_controller.h"
#include "records/text_utils.h"

#include <QCoreApplication>
#include <QString>
#include <QTimer>
#include <coroutine>
#include <utility>

namespace tessaly {

std::string label_in_sentence(const std::string& label) {
    std::string shown = translate(label);
    // German writes every noun with a capital letter, inside a sentence too ("Neu: Buchung").
    if (Translations::instance().currentLanguage.value() == "de") return shown;
    return QString::fromStdString(shown).toLower().toStdString();
}

TranslateHook& translate_hook() {
    static TranslateHook hook = substitute_placeholders;
    return hook;
}

std::string translate(const std::string& text, const TranslateArgs& args) {
    return translate_hook()(text, args);
}

std::string substitute_placeholders(const std::string& text, const TranslateArgs& args) {
    std::string out = text;
    for (const auto& [name, value] : args) {
        std::string needle = "{" + name + "}";
        std::string replacement =
            value.is_string() ? std::string(value.get_string()) : value_text_form(value);
        std::size_t pos = 0;
        while ((pos = out.find(needle, pos)) != std::string::npos) {
            out.replace(pos, needle.size(), replacement);
            pos += replacement.size();
        }
    }
    return out;
}

std::vector<std::string> TranslatedTexts::toVector() const {
    std::vector<std::string> out;
    out.reserve(texts_.size());
    for (std::size_t i = 0; i < texts_.size(); ++i)
        out.push_back((*this)[i]);
    return out;
}

TranslatedTexts translate_all(std::vector<std::string> texts) {
    return TranslatedTexts(std::move(texts));
}

const std::vector<Language>& languages() {
    static const std::vector<Language> list = {
        {"en", "English", false},
        {"ar", "\u0627\u0644\u0639\u0631\u0628\u064A\u0629", true},
        {"bn", "\u09AC\u09BE\u0982\u09B2\u09BE", false},
        {"de", "Deutsch", false},
        {"es", "Espa\u00F1ol", false},
        {"fr", "Fran\u00E7ais", false},
        {"hi", "\u0939\u093F\u0928\u094D\u0926\u0940", false},
        {"id", "Bahasa Indonesia", false},
        {"ja", "\u65E5\u672C\u8A9E", false},
        {"ko", "\uD55C\uAD6D\uC5B4", false},
        {"pt", "Portugu\u00EAs", false},
        {"ru", "\u0420\u0443\u0441\u0441\u043A\u0438\u0439", false},
        {"sw", "Kiswahili", false},
        {"tr", "T\u00FCrk\u00E7e", false},
        {"ur", "\u0627\u0631\u062F\u0648", true},
        {"vi", "Ti\u1EBFng Vi\u1EC7t", false},
        {"zh", "\u4E2D\u6587", false},
    };
    return list;
}

const Language& language_for_code(const std::string& code) {
    for (const auto& l : languages())
        if (code == l.code) return l;
    return languages().front();
}

void ObservableText::set(const std::string& value) {
    if (value == value_) return;
    value_ = value;
    listeners_.notify();
}

Translations& Translations::instance() {
    static Translations t;
    return t;
}

void Translations::install() {
    translate_hook() = [](const std::string& text, const TranslateArgs& args) {
        return instance().translate(text, args);
    };
}

void Translations::reset() {
    translationTable.clear();
    currentLanguage.set("en");
    languageMenuEnabled = false;
    secureStore.reset();
    preferenceWait = defaultPreferenceWait;
    translate_hook() = substitute_placeholders;
}

namespace {
// The first run of a digit followed by digits, commas and full stops.
std::pair<std::size_t, std::size_t> find_number(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') continue;
        std::size_t j = i + 1;
        while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ',' || text[j] == '.'))
            ++j;
        return {i, j - i};
    }
    return {std::string::npos, 0};
}
} // namespace

namespace {
// Whether a UTF-8 text holds a letter of a right-to-left script (Hebrew, Arabic and the scripts
// written like them, and their presentation forms).
bool has_right_to_left_letter(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? c : c & (0xFF >> (length + 1));
        for (int k = 1; k < length && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if ((cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) ||
            (cp >= 0xFE70 && cp <= 0xFEFF))
            return true;
        i += length;
    }
    return false;
}

// In a right-to-left sentence each value is a run of its own, so that a Latin name, a record
// number or a date keeps its order and the brackets around it stay put. A value with Arabic
// letters in it ("BK-0001 محمد علی") runs right to left, its parts read from the right; any
// other takes the direction of its first letter (U+2067 or U+2068 … U+2069).
TranslateArgs isolated(const TranslateArgs& args) {
    TranslateArgs out;
    out.reserve(args.size());
    for (const auto& [name, value] : args) {
        std::string text = value.is_string() ? std::string(value.get_string()) : value_text_form(value);
        const char* open = has_right_to_left_letter(text) ? "\u2067" : "\u2068";
        out.emplace_back(name, json::string(open + text + "\u2069"));
    }
    return out;
}
} // namespace

std::string Translations::translate(const std::string& text, const TranslateArgs& args) const {
    const bool rightToLeft = language_for_code(currentLanguage.value()).rightToLeft;
    auto it = translationTable.find(text);
    if (it == translationTable.end() && args.empty() && !translationTable.empty()) {
        auto [pos, len] = find_number(text);
        if (pos != std::string::npos) {
            std::string key = text.substr(0, pos) + "{n}" + text.substr(pos + len);
            auto fallback = translationTable.find(key);
            if (fallback != translationTable.end()) {
                TranslateArgs number = {{"n", json::string(text.substr(pos, len))}};
                return substitute_placeholders(fallback->second, rightToLeft ? isolated(number) : number);
            }
        }
    }
    return substitute_placeholders(it == translationTable.end() ? text : it->second,
                                   rightToLeft ? isolated(args) : args);
}

QCoro::Task<void> load_translations(std::string code) {
    Translations::install();
    auto& t = Translations::instance();
    std::string c = language_for_code(code).code;
    std::unordered_map<std::string, std::string> table;
    if (c != "en") {
        if (auto text = read_asset("l10n/" + c + ".json")) {
            auto value = parse_json_text(*text);
            if (value && value->is_object())
                for (const auto& kv : value->get_object())
                    if (kv.value().is_string() && !kv.value().get_string().empty())
                        table.emplace(std::string(kv.key()), std::string(kv.value().get_string()));
        }
    }
    t.translationTable = std::move(table);
    t.currentLanguage.set(c);
    co_return;
}

QCoro::Task<void> set_ui_language(std::string code) {
    co_await load_translations(code);
    auto& t = Translations::instance();
    if (auto store = t.secureStore) {
        try {
            co_await store->write(languageStorageKey, t.currentLanguage.value());
        } catch (...) {
            // The choice then holds for this run only.
        }
    }
}

QCoro::Task<void> choose_language(AppController& controller, std::string code) {
    co_await set_ui_language(std::move(code));
    controller.notifyListeners({DataChange::Kind::Language});
}

namespace {
// A read of the secure storage that start-up waits for only so long. A keyring that asks to be
// unlocked keeps its read open for as long as its prompt stays up, which may be minutes; the
// answer that comes after the wait is dropped.
struct BoundedRead {
    std::optional<std::string> value;
    bool finished = false;
    std::coroutine_handle<> waiting;
    QTimer timer;

    void finish() {
        if (finished) return;
        finished = true;
        timer.stop();
        // Resumed from the event loop, never from inside the read or the timer's signal.
        if (std::coroutine_handle<> h = std::exchange(waiting, {}))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
};

// Holds a plain pointer: g++ 12 destroys a temporary of a co_await expression twice, so the
// awaitable must have nothing to destroy.
struct BoundedReadDone {
    BoundedRead* read;
    bool await_ready() const noexcept { return read->finished; }
    void await_suspend(std::coroutine_handle<> h) noexcept { read->waiting = h; }
    void await_resume() const noexcept {}
};

QCoro::Task<void> read_into(std::shared_ptr<SecureStorage> storage, std::string key,
                            std::shared_ptr<BoundedRead> read) {
    std::optional<std::string> value;
    try {
        value = co_await storage->read(std::move(key));
    } catch (...) {
        // A failed read counts as nothing stored.
    }
    if (read->finished) co_return; // too late: start-up went on without it
    read->value = std::move(value);
    read->finish();
}

QCoro::Task<std::optional<std::string>> read_within(std::shared_ptr<SecureStorage> storage, std::string key,
                                                    std::chrono::milliseconds wait) {
    auto read = std::make_shared<BoundedRead>();
    read->timer.setSingleShot(true);
    QObject::connect(&read->timer, &QTimer::timeout, [raw = read.get()] { raw->finish(); });
    read->timer.start(wait);
    // The read runs on by itself; it holds the shared state for as long as it takes.
    read_into(std::move(storage), std::move(key), read);
    co_await BoundedReadDone{read.get()};
    co_return std::optional<std::string>(read->value);
}
} // namespace

QCoro::Task<void> load_language_preference() {
    Translations::install();
    auto& t = Translations::instance();
    t.languageMenuEnabled = true;
    t.secureStore = secure_storage();
    std::optional<std::string> stored =
        co_await read_within(t.secureStore, languageStorageKey, t.preferenceWait);
    std::string code = stored ? *stored : default_language_from_locale();
    co_await load_translations(code);
}

namespace {
// Deprecated language subtags of the IANA registry and their preferred values.
std::string canonical_language(std::string code) {
    static const std::pair<const char*, const char*> deprecated[] = {
        {"in", "id"},   {"iw", "he"},   {"ji", "yi"},   {"jw", "jv"},   {"mo", "ro"},   {"aam", "aas"},
        {"adp", "dz"},  {"aue", "ktz"}, {"ayx", "nun"}, {"bjd", "drl"}, {"ccq", "rki"}, {"cjr", "mom"},
        {"cka", "cmr"}, {"cmk", "xch"}, {"drh", "khk"}, {"drw", "prs"}, {"gav", "dev"}, {"hrr", "jal"},
        {"ibi", "opa"}, {"kgh", "kml"}, {"lcq", "ppr"}, {"mst", "mry"}, {"myt", "mry"}, {"sca", "hle"},
        {"tie", "ras"}, {"tkk", "twm"}, {"tlw", "weo"}, {"tnf", "prs"}, {"ybd", "rki"}, {"yma", "lrr"},
    };
    for (const auto& [from, to] : deprecated)
        if (code == from) return to;
    return code;
}
} // namespace

std::string default_language_from_locale() {
    std::vector<std::string> locales;
    try {
        locales = system_preferred_locales();
    } catch (...) {
        return "en";
    }
    for (const std::string& tag : locales) {
        std::string language = to_lower_ascii(tag.substr(0, tag.find_first_of("-_.@")));
        language = canonical_language(language);
        for (const auto& l : languages())
            if (language == l.code) return language;
    }
    return "en";
}

} // namespace tessaly
