#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tessaly::l10n {

// A function whose literal arguments at these positions are interface texts, English keys that
// are translated where they are shown. The name may end in "()" for a function that gives the
// callable ("edit_values_hook()(...)").
struct CallRule {
    std::string name;
    std::vector<int> arguments;
};

// Where a key was found, for the messages of the tests.
struct KeySource {
    std::string file;
    int line = 0;
};

struct SourceScan {
    // Each key with the first place it was seen.
    std::map<std::string, KeySource> keys;
    // Calls of a rule's function whose argument is no literal: texts that travel as values and
    // must come from somewhere the derivation knows (the definition, another rule).
    std::vector<KeySource> dynamicCalls;
    // The rules given, and the functions found to pass a parameter on to one of them.
    std::vector<CallRule> rules;
};

// One C++ string literal's value: prefixes (u8, L, u, U), raw strings and escapes decoded to
// UTF-8. Adjacent literals are joined by the caller.
std::string decode_string_literal(const std::string& token);

// Applies the rules to one source text. Named constants (`inline constexpr const char* x = "…";`)
// given as an argument are looked up in `constants`, which the scan of every file fills first.
void scan_source(const std::string& text, const std::string& fileName, const std::vector<CallRule>& rules,
                 const std::map<std::string, std::set<std::string>>& constants, SourceScan& out);

// The string constants a source text declares, by their unqualified name.
void collect_constants(const std::string& text, std::map<std::string, std::set<std::string>>& out);

// Scans every .h and .cpp file below the given folders. A function that hands one of its
// parameters to a rule's call is a rule too, found on the way.
SourceScan scan_sources(const std::vector<std::filesystem::path>& folders,
                        const std::vector<CallRule>& rules);

} // namespace tessaly::l10n
