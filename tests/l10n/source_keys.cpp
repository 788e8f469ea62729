/*
 * Finds the texts that C++ sources hand to given calls by reading the sources as tokens, without
 * compiling them. scan_sources loads the files, gathers named string constants from them all, then
 * widens the caller's rules with functions that merely pass a parameter on to a known rule. With
 * both complete, scan_source works out the possible values of each ruled argument and notes where
 * a value depends on run time. Tables of structs get a pass of their own, because there the text
 * stands far from the call. The steps work on index ranges into one token vector, with the last
 * index excluded.
 */
#include "tests/l10n/source_keys.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace tessaly::l10n {

namespace {

// Raw and prefixed string literals are `string` too; `punct` tokens are one character long except
// for `::` and `->`.
enum class Kind { identifier, string, number, character, punct };

// The text is the source's own spelling: a literal keeps its prefix, quotes and escapes until
// decode_string_literal is called. The line counts from 1 and is the one where the token starts.
struct Token {
    Kind kind;
    std::string text;
    int line;
};

// Plain ASCII ranges keep the answer independent of the locale, and a negative char from a UTF-8
// byte is simply no letter.
bool ident_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool ident_char(char c) {
    return ident_start(c) || (c >= '0' && c <= '9');
}

// Writes one code point as one to four bytes. U+2026 takes the three-byte branch: 0x2026 >> 12 is
// 2, giving E2, the middle six bits are 0, giving 80, and the low six are 0x26, giving A6.
void append_utf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The -1 for any other character is what ends the digit loop of a `\x` escape.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits a source text into tokens, without comments. Preprocessor lines are tokenised like
// code: an include's path is a string that no rule takes.
std::vector<Token> tokenize(const std::string& s) {
    std::vector<Token> out;
    int line = 1;
    std::size_t i = 0;
    const std::size_t n = s.size();
    // For stretches that are jumped over in one go and may hold newlines: block comments and raw
    // strings. The main loop sees only the newlines it stops on.
    auto count_lines = [&](std::size_t from, std::size_t to) {
        line += int(std::count(s.begin() + from, s.begin() + to, '\n'));
    };
    while (i < n) {
        char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\\') {
            // A backslash outside a literal counts as a blank, so a macro continued over several
            // lines reads as one run of tokens while its newlines are still counted.
            ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            // Stops on the newline, not after it, so that the main loop counts the line.
            while (i < n && s[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            std::size_t end = s.find("*/", i + 2);
            // A block comment that is never closed takes the rest of the text.
            end = end == std::string::npos ? n : end + 2;
            count_lines(i, end);
            i = end;
        } else if (ident_start(c)) {
            std::size_t j = i;
            while (j < n && ident_char(s[j]))
                ++j;
            std::string word = s.substr(i, j - i);
            // These words are a prefix only when a quote follows at once; a variable called `u` or
            // `L` stays an identifier. The forms with R take a double quote only, since there are
            // no raw character literals.
            bool prefix = word == "u8" || word == "u" || word == "U" || word == "L" || word == "R" ||
                          word == "u8R" || word == "uR" || word == "UR" || word == "LR";
            if (prefix && j < n && (s[j] == '"' || (s[j] == '\'' && word.back() != 'R'))) {
                i = j;
                // The literal itself follows, with its prefix kept in front.
                std::size_t start = i;
                bool raw = word.back() == 'R';
                if (raw) {
                    std::size_t open = s.find('(', i);
                    if (open == std::string::npos) throw std::runtime_error("unterminated raw string");
                    // A raw string ends at its own delimiter, not at the first quote or bracket.
                    // In R"x(a)b)x" the text between the quote and the bracket is `x`, so the
                    // search is for `)x"` and the bracket after `a` is passed over.
                    std::string delim = ")" + s.substr(i + 1, open - i - 1) + "\"";
                    std::size_t end = s.find(delim, open);
                    if (end == std::string::npos) throw std::runtime_error("unterminated raw string");
                    end += delim.size();
                    // Pushed before the lines inside are counted, so the token carries the line of
                    // its start.
                    out.push_back({Kind::string, word + s.substr(start, end - start), line});
                    count_lines(start, end);
                    i = end;
                    continue;
                }
                char quote = s[i];
                std::size_t j2 = i + 1;
                while (j2 < n && s[j2] != quote) {
                    // The character after a backslash is skipped together with it, so the middle
                    // quote of u8"a\"b" does not close the literal.
                    if (s[j2] == '\\') ++j2;
                    ++j2;
                }
                out.push_back({quote == '"' ? Kind::string : Kind::character,
                               word + s.substr(start, j2 + 1 - start), line});
                i = j2 + 1;
                continue;
            }
            out.push_back({Kind::identifier, word, line});
            i = j;
        } else if (c >= '0' && c <= '9') {
            std::size_t j = i;
            // The digit separator belongs to the number, or the quote in 1'000 would open a
            // character literal. A sign belongs to it only after an exponent letter, so 1e-5 is
            // one token and 1-5 is three.
            while (j < n && (ident_char(s[j]) || s[j] == '.' || s[j] == '\'' ||
                             ((s[j] == '+' || s[j] == '-') && (s[j - 1] == 'e' || s[j - 1] == 'E'))))
                ++j;
            out.push_back({Kind::number, s.substr(i, j - i), line});
            i = j;
        } else if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < n && s[j] != c && s[j] != '\n') {
                if (s[j] == '\\') ++j;
                ++j;
            }
            out.push_back({c == '"' ? Kind::string : Kind::character, s.substr(i, j + 1 - i), line});
            i = j + 1;
        } else if (c == ':' && i + 1 < n && s[i + 1] == ':') {
            // Kept whole so that evaluate, looking for the colon of `c ? a::b : d`, is not stopped
            // by the scope operator.
            out.push_back({Kind::punct, "::", line});
            i += 2;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '>') {
            out.push_back({Kind::punct, "->", line});
            i += 2;
        } else {
            // Longer operators come out in pieces: `==` is two `=` tokens and `<<` is two `<`
            // tokens. Code that tests for a single `=` must allow for that.
            out.push_back({Kind::punct, std::string(1, c), line});
            ++i;
        }
    }
    return out;
}

bool is_punct(const Token& t, const char* p) {
    return t.kind == Kind::punct && t.text == p;
}

// Angle brackets are not counted, as a `<` token can just as well be a comparison. To split, a
// comma inside `<a, b>` is therefore at the top level.
bool opens(const Token& t) {
    return is_punct(t, "(") || is_punct(t, "{") || is_punct(t, "[");
}
bool closes(const Token& t) {
    return is_punct(t, ")") || is_punct(t, "}") || is_punct(t, "]");
}

// The index of the bracket that closes the one at `open`, or the end.
std::size_t matching(const std::vector<Token>& t, std::size_t open, std::size_t end) {
    // One counter serves all three kinds of bracket. When nothing closes the first one, the
    // returned `end` lies one past the range, so callers compare it with a position or use it as
    // an excluded bound before they read a token there.
    int depth = 0;
    for (std::size_t i = open; i < end; ++i) {
        if (opens(t[i])) ++depth;
        if (closes(t[i]) && --depth == 0) return i;
    }
    return end;
}

using Range = std::pair<std::size_t, std::size_t>; // [first, last)

// Splits [first, last) at the top-level occurrences of a punctuator.
std::vector<Range> split(const std::vector<Token>& t, Range r, const char* sep) {
    // There is always at least one part, and parts may be empty: an empty range gives one empty
    // part, and `a, f(b, c),` gives three, the last one empty. Callers have to expect this.
    std::vector<Range> parts;
    int depth = 0;
    std::size_t start = r.first;
    for (std::size_t i = r.first; i < r.second; ++i) {
        if (opens(t[i])) ++depth;
        if (closes(t[i])) --depth;
        if (depth == 0 && is_punct(t[i], sep)) {
            parts.push_back({start, i});
            start = i + 1;
        }
    }
    parts.push_back({start, r.second});
    return parts;
}

// The values an expression can have. Both members can be filled: with an unknown `name`, `ok ?
// "Saved" : name` gives the text "Saved" and is dynamic as well, meaning that some of its values
// can't be read from the source.
struct Evaluated {
    std::vector<std::string> texts;
    bool dynamic = false;
};

using Constants = std::map<std::string, std::set<std::string>>;

// Declared ahead because evaluate and evaluate_piece call each other: a piece may be a bracket
// with a whole expression inside.
Evaluated evaluate(const std::vector<Token>& t, Range r, const Constants& constants);

// A function that writes a number: its result in a text is the number fallback's "{n}".
bool is_number_writer(const std::vector<Token>& t, Range r) {
    // The first such call decides, and it has to reach the end of the range. `std::to_string(n)`
    // passes; `to_string(n).size()` does not, because tokens follow the closing bracket.
    for (std::size_t i = r.first; i < r.second; ++i)
        if (t[i].kind == Kind::identifier && (t[i].text == "to_string" || t[i].text == "number") &&
            i + 1 < r.second && is_punct(t[i + 1], "("))
            return matching(t, i + 1, r.second) + 1 == r.second;
    return false;
}

// One operand of a concatenation: adjacent literals, a named constant, a number, or a text
// wrapped in a conversion.
Evaluated evaluate_piece(const std::vector<Token>& t, Range r, const Constants& constants) {
    // An empty operand comes from splitting at a plus that joins no two texts, as in `i++`, so the
    // expression can't be read as a text.
    if (r.first >= r.second) return {{}, true};
    bool allStrings = true;
    for (std::size_t i = r.first; i < r.second; ++i)
        allStrings = allStrings && t[i].kind == Kind::string;
    // Each literal is decoded before joining, so an escape can't run on into the next one: "\x41"
    // "B" gives "AB", where the joined spelling would read 41B as one number.
    if (allStrings) {
        std::string joined;
        for (std::size_t i = r.first; i < r.second; ++i)
            joined += decode_string_literal(t[i].text);
        return {{joined}, false};
    }
    if (is_number_writer(t, r)) return {{"{n}"}, false};
    // A (qualified) name: a string constant.
    bool name = true;
    for (std::size_t i = r.first; i < r.second; ++i)
        name = name && (t[i].kind == Kind::identifier || is_punct(t[i], "::"));
    if (name && t[r.second - 1].kind == Kind::identifier) {
        // Constants are known by their last name only: `a::title` and `b::title` both look up
        // `title` and get each value recorded under it. That may report a text too many, but
        // leaves out none of the recorded ones.
        auto it = constants.find(t[r.second - 1].text);
        // Parameters, plain variables and other names without a recorded value end here.
        if (it == constants.end()) return {{}, true};
        return {{it->second.begin(), it->second.end()}, false};
    }
    // std::string("…"), std::string_view("…"), QStringLiteral("…"), (…): the text inside.
    std::size_t last = r.second - 1;
    if (is_punct(t[last], ")") || is_punct(t[last], "}")) {
        std::size_t open = r.first;
        while (open < last && !opens(t[open]))
            ++open;
        // The first bracket must close at the last token. In `f(a)(b)` it closes earlier, so the
        // inside is not the whole value and the piece stays dynamic.
        if (matching(t, open, r.second) == last) {
            // Bare brackets count as a conversion that changes nothing. With words in front, one
            // of them must be a known string type or macro, because another function may return
            // something else than its argument.
            bool conversion = open == r.first;
            for (std::size_t i = r.first; i < open; ++i) {
                const std::string& w = t[i].text;
                conversion = conversion || w == "string" || w == "string_view" || w == "QStringLiteral" ||
                             w == "QLatin1String" || w == "u8string";
            }
            if (conversion) return evaluate(t, {open + 1, last}, constants);
        }
    }
    return {{}, true};
}

// The order of the steps follows how tightly C++ binds: the conditional has to be taken apart
// before the plus, or `c ? "a" : "b" + x` would be cut in the middle of an alternative.
Evaluated evaluate(const std::vector<Token>& t, Range r, const Constants& constants) {
    // Peels brackets only when the first one closes at the very end; `(a) + (b)` keeps its own.
    while (r.first < r.second && is_punct(t[r.first], "(") && matching(t, r.first, r.second) == r.second - 1)
        r = {r.first + 1, r.second - 1};
    if (r.first >= r.second) return {{}, true};

    // cond ? a : b, each alternative a text of its own.
    int depth = 0;
    for (std::size_t i = r.first; i < r.second; ++i) {
        if (opens(t[i])) ++depth;
        if (closes(t[i])) --depth;
        if (depth != 0 || !is_punct(t[i], "?")) continue;
        // `nested` counts the conditionals opened inside the first alternative. In `p ? q ? "1" :
        // "2" : "3"` the second `?` raises it to 1, the first colon only lowers it to 0, and the
        // next colon is the one that splits. A conditional in the last alternative is left to the
        // recursive call.
        int nested = 0, d = 0;
        for (std::size_t j = i + 1; j < r.second; ++j) {
            if (opens(t[j])) ++d;
            if (closes(t[j])) --d;
            if (d != 0) continue;
            if (is_punct(t[j], "?")) ++nested;
            if (is_punct(t[j], ":") && nested-- == 0) {
                Evaluated a = evaluate(t, {i + 1, j}, constants);
                Evaluated b = evaluate(t, {j + 1, r.second}, constants);
                // Either alternative may be shown, so the texts of both count. The condition
                // itself is not looked at.
                a.texts.insert(a.texts.end(), b.texts.begin(), b.texts.end());
                a.dynamic = a.dynamic || b.dynamic;
                return a;
            }
        }
        return {{}, true};
    }

    // A braced list of texts.
    if (is_punct(t[r.first], "{") && matching(t, r.first, r.second) == r.second - 1) {
        Evaluated all;
        for (Range element : split(t, {r.first + 1, r.second - 1}, ",")) {
            // A trailing comma leaves an empty last element, which would otherwise make the whole
            // list dynamic.
            if (element.first == element.second) continue;
            Evaluated e = evaluate(t, element, constants);
            all.texts.insert(all.texts.end(), e.texts.begin(), e.texts.end());
            all.dynamic = all.dynamic || e.dynamic;
        }
        return all;
    }

    // a + b + …: every combination of the operands' texts.
    Evaluated result{{""}, false};
    // Starts from one empty text, since combining with no text at all would give nothing. `"Hall "
    // + std::to_string(n) + (open ? " free" : " taken")` grows from "Hall " to "Hall {n}" and ends
    // as "Hall {n} free" and "Hall {n} taken".
    for (Range piece : split(t, r, "+")) {
        Evaluated p = evaluate_piece(t, piece, constants);
        // One unknown operand spoils the whole sum: a fragment such as "Hall " alone is not the
        // text that the call receives, so none is reported.
        if (p.dynamic) return {{}, true};
        std::vector<std::string> combined;
        for (const std::string& a : result.texts)
            for (const std::string& b : p.texts)
                combined.push_back(a + b);
        result.texts = std::move(combined);
    }
    return result;
}

// The position after a rule's name where its argument list opens, or nothing.
std::optional<std::size_t> call_opening(const std::vector<Token>& t, std::size_t i, const std::string& name) {
    // A rule whose name ends in `()` stands for a call on a call's result: the rule `tr()` matches
    // `tr()("x")` and returns the position of the second opening bracket.
    std::string base = name;
    bool viaCall = base.size() > 2 && base.ends_with("()");
    if (viaCall) base.resize(base.size() - 2);
    // Only the identifier itself is compared, so `x.name(…)`, `a::name(…)` and a bare `name(…)`
    // all match the same rule.
    if (t[i].kind != Kind::identifier || t[i].text != base) return std::nullopt;
    std::size_t k = i + 1;
    if (viaCall) {
        if (k + 1 >= t.size() || !is_punct(t[k], "(") || !is_punct(t[k + 1], ")")) return std::nullopt;
        k += 2;
    }
    if (k < t.size() && (is_punct(t[k], "(") || is_punct(t[k], "{"))) return k;
    return std::nullopt;
}

// The names of a parameter list, in order ("" where a parameter has none).
std::vector<std::string> parameter_names(const std::vector<Token>& t, Range r) {
    std::vector<std::string> names;
    if (r.first == r.second) return names;
    for (Range p : split(t, r, ",")) {
        std::size_t end = p.second;
        // A default value is cut off first, so that `const char* text = ""` yields `text`, the
        // last token before the equals sign.
        for (std::size_t i = p.first; i < p.second; ++i)
            if (is_punct(t[i], "=")) {
                end = i;
                break;
            }
        // A parameter without a name still takes its place, which keeps an index in this list
        // equal to the argument's index in a call.
        names.push_back(end > p.first && t[end - 1].kind == Kind::identifier ? t[end - 1].text : "");
    }
    return names;
}

// The body starts right after the parameters' closing bracket, not at the brace, so a constructor
// that passes a parameter on in an initialiser is found too.
struct FunctionAt {
    Range parameters; // inside the brackets
    Range body;       // from after the parameters to the end of the body
};

// When a function is defined at `i` (its name, then its parameters), or a lambda is given a
// name there (`auto note = [&](const char* text) { … };`), its parameters and body, constructor
// initialisers included.
std::optional<FunctionAt> function_at(const std::vector<Token>& t, std::size_t i) {
    if (t[i].kind != Kind::identifier || i + 1 >= t.size()) return std::nullopt;
    std::size_t paramsOpen = i + 1;
    bool lambda = false;
    if (is_punct(t[i + 1], "=") && i + 2 < t.size() && is_punct(t[i + 2], "[")) {
        // If the capture list never closes, paramsOpen ends up past the last token and the check
        // below gives up.
        std::size_t captures = matching(t, i + 2, t.size());
        paramsOpen = captures + 1;
        lambda = true;
    }
    if (paramsOpen >= t.size() || !is_punct(t[paramsOpen], "(")) return std::nullopt;
    std::size_t close = matching(t, paramsOpen, t.size());
    if (lambda) {
        std::size_t k = close + 1;
        while (k < t.size() && !is_punct(t[k], "{") && !is_punct(t[k], ";"))
            ++k; // mutable, noexcept, -> type
        if (k >= t.size() || !is_punct(t[k], "{")) return std::nullopt;
        return FunctionAt{{paramsOpen + 1, close}, {close + 1, matching(t, k, t.size()) + 1}};
    }
    std::size_t k = close + 1;
    while (
        k < t.size() && t[k].kind == Kind::identifier &&
        (t[k].text == "const" || t[k].text == "noexcept" || t[k].text == "override" || t[k].text == "final"))
        ++k;
    if (k < t.size() && is_punct(t[k], ":")) {
        // Member initialisers: name(…) or name{…}, separated by commas, then the body.
        ++k;
        while (k < t.size()) {
            while (k < t.size() && (t[k].kind == Kind::identifier || is_punct(t[k], "::")))
                ++k;
            // A name without brackets means that this colon starts no initialisers. In `c ? f(x) :
            // y;` the scan reaches the semicolon after `y` and gives up.
            if (k >= t.size() || !(is_punct(t[k], "(") || is_punct(t[k], "{"))) return std::nullopt;
            k = matching(t, k, t.size()) + 1;
            if (k < t.size() && is_punct(t[k], ",")) {
                ++k;
                continue;
            }
            break;
        }
    }
    if (k >= t.size() || !is_punct(t[k], "{")) return std::nullopt;
    return FunctionAt{{paramsOpen + 1, close}, {close + 1, matching(t, k, t.size()) + 1}};
}

// Functions that hand one of their parameters to a rule's call ("QString tr_text(const
// std::string& text) { return …translate(text)…; }"), as rules of their own.
std::vector<CallRule> wrappers_in(const std::vector<Token>& t, const std::vector<CallRule>& rules) {
    std::vector<CallRule> found;
    for (std::size_t i = 0; i < t.size(); ++i) {
        std::optional<FunctionAt> function = function_at(t, i);
        if (!function) continue;
        const Range* body = &function->body;
        std::vector<std::string> params = parameter_names(t, function->parameters);
        // The wrapper's rule starts without arguments and is kept only if the body passes at least
        // one parameter to a rule.
        CallRule wrapper{t[i].text, {}};
        for (std::size_t j = body->first; j < body->second; ++j)
            for (const CallRule& rule : rules) {
                std::optional<std::size_t> open = call_opening(t, j, rule.name);
                if (!open) continue;
                std::vector<Range> args = split(t, {*open + 1, matching(t, *open, t.size())}, ",");
                for (int a : rule.arguments) {
                    // The argument must be a single token that names a parameter. `tr(text)`
                    // qualifies; `tr(prefix + text)` does not, as the caller's text is then only
                    // part of the key. For `show(int n, const char* text)` with `tr(text)` in its
                    // body, the new rule is `show` with argument 1.
                    if (a >= int(args.size()) || args[a].second != args[a].first + 1) continue;
                    auto p = std::find(params.begin(), params.end(), t[args[a].first].text);
                    int index = int(p - params.begin());
                    if (p != params.end() && std::find(wrapper.arguments.begin(), wrapper.arguments.end(),
                                                       index) == wrapper.arguments.end())
                        wrapper.arguments.push_back(index);
                }
            }
        if (!wrapper.arguments.empty()) found.push_back(std::move(wrapper));
    }
    return found;
}

// The members of the structs a source defines, in order: `struct TextSetting { const char* key;
// const char* label; };` gives TextSetting → key, label.
std::map<std::string, std::vector<std::string>> struct_members(const std::vector<Token>& t) {
    std::map<std::string, std::vector<std::string>> out;
    // Matches the plain form `struct NAME {` or `class NAME {`; a definition with a base class has
    // a colon in third place and is passed over.
    for (std::size_t i = 0; i + 2 < t.size(); ++i) {
        if (!(t[i].kind == Kind::identifier && (t[i].text == "struct" || t[i].text == "class")) ||
            t[i + 1].kind != Kind::identifier || !is_punct(t[i + 2], "{"))
            continue;
        std::size_t close = matching(t, i + 2, t.size());
        std::vector<std::string> members;
        for (Range d : split(t, {i + 3, close}, ";")) {
            // The member's name is the last token before an initialiser or array bound: `int size
            // = 3` gives `size`, `char code[8]` gives `code`.
            std::size_t end = d.second;
            bool function = false;
            for (std::size_t k = d.first; k < d.second; ++k) {
                if (is_punct(t[k], "(")) function = true;
                if (is_punct(t[k], "=") || is_punct(t[k], "{") || is_punct(t[k], "[")) {
                    end = k;
                    break;
                }
            }
            if (function || end == d.first || t[end - 1].kind != Kind::identifier) continue;
            // These declarations take no place in a braced value, so counting them would shift the
            // positions that member_texts relies on.
            if (t[d.first].text == "static" || t[d.first].text == "using" || t[d.first].text == "friend")
                continue;
            members.push_back(t[end - 1].text);
        }
        out[t[i + 1].text] = members;
    }
    return out;
}

// The members that a rule's call is given as `x.member` or `x->member`.
std::set<std::string> translated_members(const std::vector<Token>& t, const std::vector<CallRule>& rules) {
    std::set<std::string> out;
    for (std::size_t i = 0; i < t.size(); ++i)
        for (const CallRule& rule : rules) {
            std::optional<std::size_t> open = call_opening(t, i, rule.name);
            if (!open) continue;
            std::vector<Range> args = split(t, {*open + 1, matching(t, *open, t.size())}, ",");
            for (int a : rule.arguments) {
                if (a >= int(args.size())) continue;
                Range r = args[a];
                // Three tokens are the shortest member access, `s.label`. Only the member's name
                // is kept, since the type of `s` is unknown to the tokens; a member of that name
                // then counts in each struct this source defines.
                if (r.second - r.first >= 3 && t[r.second - 1].kind == Kind::identifier &&
                    (is_punct(t[r.second - 2], ".") || is_punct(t[r.second - 2], "->")))
                    out.insert(t[r.second - 1].text);
            }
        }
    return out;
}

// One braced value of a struct: the texts of the translated members, by position or by name.
void member_texts(const std::vector<Token>& t, Range element, const std::vector<std::string>& members,
                  const std::set<std::string>& translated,
                  const std::map<std::string, std::set<std::string>>& constants,
                  std::vector<std::pair<std::string, int>>& out) {
    std::vector<Range> values = split(t, element, ",");
    for (std::size_t v = 0; v < values.size(); ++v) {
        Range r = values[v];
        // A value beyond the known members gets an empty name, which is never among the translated
        // ones.
        std::string member = v < members.size() ? members[v] : "";
        // A designated value, `.label = "Name"`, names its member itself. That name replaces the
        // one found by position, and the three tokens before the value are dropped.
        if (r.second - r.first >= 3 && is_punct(t[r.first], ".") && is_punct(t[r.first + 2], "=")) {
            member = t[r.first + 1].text;
            r.first += 3;
        }
        if (!translated.count(member) || r.first >= r.second) continue;
        Evaluated e = evaluate(t, r, constants);
        // Only the texts are taken from a table; a value that can't be worked out is passed over
        // without a note.
        for (const std::string& text : e.texts)
            out.emplace_back(text, t[r.first].line);
    }
}

// Texts in tables of a struct whose member the same source translates: `const TextSetting
// textSettings[] = {{"business", "Business name"}, …};` with `tr_text(s.label)`.
std::vector<std::pair<std::string, int>>
table_texts(const std::vector<Token>& t, const std::vector<CallRule>& rules,
            const std::map<std::string, std::set<std::string>>& constants) {
    std::vector<std::pair<std::string, int>> out;
    std::set<std::string> translated = translated_members(t, rules);
    // Without a translated member no table can give a text, so the struct search is spared.
    if (translated.empty()) return out;
    std::map<std::string, std::vector<std::string>> structs = struct_members(t);
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != Kind::identifier || !structs.count(t[i].text)) continue;
        // At its own definition the struct's name is followed by a brace as well, and the member
        // declarations would be read as values.
        if (i > 0 && (t[i - 1].text == "struct" || t[i - 1].text == "class")) continue;
        const std::vector<std::string>& members = structs[t[i].text];
        // NAME x[] = {…}, std::vector<NAME> x = {…}: a list; NAME x = {…}, NAME{…}: one value.
        bool list = i > 0 && is_punct(t[i - 1], "<");
        // Steps over what may stand between the type and its value. In `const TextSetting rows[] =
        // {` it passes `rows`, takes `[]` as the sign of a list, passes `=` and stops at the
        // brace. Anything else at that point means there is no braced value here.
        std::size_t k = i + 1;
        if (list && k < t.size() && is_punct(t[k], ">")) ++k;
        if (k < t.size() && t[k].kind == Kind::identifier) ++k;
        if (k < t.size() && is_punct(t[k], "[")) {
            list = true;
            k = matching(t, k, t.size()) + 1;
        }
        if (k < t.size() && is_punct(t[k], "=")) ++k;
        if (k >= t.size() || !is_punct(t[k], "{")) continue;
        std::size_t close = matching(t, k, t.size());
        if (!list) {
            member_texts(t, {k + 1, close}, members, translated, constants, out);
            continue;
        }
        // Only bare braces are read here. An element written as `NAME{…}` is met by the outer loop
        // at its own name and read there as one value, so it is not lost.
        for (Range element : split(t, {k + 1, close}, ","))
            if (element.second > element.first && is_punct(t[element.first], "{"))
                member_texts(t, {element.first + 1, matching(t, element.first, element.second)}, members,
                             translated, constants, out);
    }
    return out;
}

} // namespace

// Expects a whole literal as tokenize cuts it, prefix and quotes included. A token without a
// double quote gives an empty text.
std::string decode_string_literal(const std::string& token) {
    std::size_t q = token.find('"');
    if (q == std::string::npos) return {};
    std::string prefix = token.substr(0, q);
    if (!prefix.empty() && prefix.back() == 'R') {
        std::size_t open = token.find('(', q);
        // The last closing bracket ends a raw text, because a raw delimiter can't contain
        // brackets. Nothing inside is an escape, so the text is copied as it stands.
        std::size_t close = token.rfind(')');
        return token.substr(open + 1, close - open - 1);
    }
    std::string out;
    const std::size_t end = token.size() - 1; // the closing quote
    for (std::size_t i = q + 1; i < end; ++i) {
        char c = token[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        char e = token[++i];
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'v':
            out += '\v';
            break;
        case 'x': {
            unsigned long v = 0;
            // A `\x` escape takes as many hex digits as follow, up to the closing quote, and gives
            // a single byte.
            while (i + 1 < end && hex_digit(token[i + 1]) >= 0)
                v = v * 16 + hex_digit(token[++i]);
            out += char(v);
            break;
        }
        case 'u':
        case 'U': {
            int digits = e == 'u' ? 4 : 8;
            unsigned long v = 0;
            for (int d = 0; d < digits && i + 1 < end; ++d)
                v = v * 16 + hex_digit(token[++i]);
            append_utf8(out, v);
            break;
        }
        default:
            // An octal escape has at most three digits, the first already in `e`. For \101 the
            // value goes 1, 8, 65, which is the letter A; \0 goes the same way.
            if (e >= '0' && e <= '7') {
                unsigned v = e - '0';
                for (int d = 0; d < 2 && i + 1 < end && token[i + 1] >= '0' && token[i + 1] <= '7'; ++d)
                    v = v * 8 + (token[++i] - '0');
                out += char(v);
            } else {
                out += e; // \" \' \\ \?
            }
        }
    }
    return out;
}

void collect_constants(const std::string& text, Constants& out) {
    std::vector<Token> t = tokenize(text);
    // The index where the current statement begins, from which the search for `const` starts.
    std::size_t statement = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (is_punct(t[i], ";") || is_punct(t[i], "{") || is_punct(t[i], "}")) statement = i + 1;
        if (t[i].kind != Kind::identifier || i + 2 >= t.size() || !is_punct(t[i + 1], "=") ||
            t[i + 2].kind != Kind::string)
            continue;
        bool constant = false;
        // A variable that isn't constant may be given another text later, so its first value
        // proves nothing about a call.
        for (std::size_t k = statement; k < i; ++k)
            constant = constant || t[k].text == "const" || t[k].text == "constexpr";
        std::size_t j = i + 2;
        std::string value;
        while (j < t.size() && t[j].kind == Kind::string)
            value += decode_string_literal(t[j++].text);
        // The semicolon has to follow the literals directly: `const std::string a = "x" + b;` is
        // not recorded as "x". The set keeps the different values that one name has in different
        // files.
        if (constant && j < t.size() && is_punct(t[j], ";")) out[t[i].text].insert(value);
    }
}

void scan_source(const std::string& text, const std::string& fileName, const std::vector<CallRule>& rules,
                 const Constants& constants, SourceScan& out) {
    std::vector<Token> t = tokenize(text);
    for (std::size_t i = 0; i < t.size(); ++i) {
        for (const CallRule& rule : rules) {
            std::optional<std::size_t> open = call_opening(t, i, rule.name);
            if (!open) continue;
            std::size_t close = matching(t, *open, t.size());
            std::vector<Range> args = split(t, {*open + 1, close}, ",");
            for (int a : rule.arguments) {
                // A call may pass fewer arguments than the rule names, for instance where a
                // parameter has a default value.
                if (a >= int(args.size())) continue;
                Evaluated e = evaluate(t, args[a], constants);
                for (const std::string& key : e.texts)
                    out.keys.emplace(key, KeySource{fileName, t[args[a].first].line});
                // A dynamic argument is noted in addition to the texts found in it, since those
                // cover only some of its values. The line is that of the call's name, while a key
                // gets the line where its argument starts.
                if (e.dynamic) out.dynamicCalls.push_back({fileName, t[i].line});
            }
        }
    }
    // A call such as `tr_text(s.label)` counts as dynamic above, because a member access has no
    // value in the tokens. The texts behind it come from the tables here.
    for (const auto& [text, line] : table_texts(t, rules, constants))
        out.keys.emplace(text, KeySource{fileName, line});
}

SourceScan scan_sources(const std::vector<std::filesystem::path>& folders,
                        const std::vector<CallRule>& rules) {
    std::vector<std::pair<std::string, std::string>> files; // name, text
    for (const auto& folder : folders) {
        // A folder that doesn't exist is passed over without an error and adds nothing to the
        // result.
        if (!std::filesystem::exists(folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            // Names start with the folder's own name and use forward slashes on every platform:
            // for the folder /p/src, the file /p/src/ui/a.cpp becomes src/ui/a.cpp.
            files.emplace_back(entry.path().lexically_relative(folder.parent_path()).generic_string(),
                               text.str());
        }
    }
    // Directory iteration has no fixed order; sorting makes rules and findings come out in the
    // same order on each run.
    std::sort(files.begin(), files.end());
    // Gathered from all files before any is scanned, because a constant may be defined in one file
    // and used in another.
    Constants constants;
    for (const auto& [name, text] : files)
        collect_constants(text, constants);
    // Kept because the search for wrappers may go over all the files several times.
    std::vector<std::vector<Token>> tokens;
    for (const auto& [name, text] : files)
        tokens.push_back(tokenize(text));
    std::vector<CallRule> all = rules;
    // A wrapper of a wrapper is one too: until no file adds a rule.
    for (bool grew = true; grew;) {
        // Ends because a round counts as growth only for a new name or a new argument index, and
        // the sources hold a limited number of both. If `b` wraps `a` and `a` wraps a rule, `a` is
        // added first, and `b` at the latest in the next round.
        grew = false;
        for (const auto& t : tokens)
            for (CallRule& w : wrappers_in(t, all)) {
                auto same =
                    std::find_if(all.begin(), all.end(), [&](const CallRule& r) { return r.name == w.name; });
                if (same == all.end()) {
                    // The push may move the vector's contents and invalidate `same`, so the loop
                    // goes straight on. The list being iterated is the separate one that
                    // wrappers_in returned, so it is not disturbed.
                    all.push_back(std::move(w));
                    grew = true;
                    continue;
                }
                // Rules go by name alone, so overloads share one rule that holds the argument
                // indexes of them all.
                for (int a : w.arguments)
                    if (std::find(same->arguments.begin(), same->arguments.end(), a) ==
                        same->arguments.end()) {
                        same->arguments.push_back(a);
                        grew = true;
                    }
            }
    }
    SourceScan scan;
    // The result carries the widened list, so the caller can see which wrappers were taken as
    // rules.
    scan.rules = all;
    for (const auto& [name, text] : files)
        scan_source(text, name, all, constants, scan);
    return scan;
}

} // namespace tessaly::l10n
