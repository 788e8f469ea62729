// Prints the interface texts that the translation files must translate, as a JSON object of
// key → "" ready to be filled in:
//   l10n_keys [--origins] [repository folder]  > keys.json
// With --origins each value names where the key was found instead; --values lists the calls
// whose text travels as a value (the definition's labels, a stored message), for checking
// that the key set covers them.

#include "records/json_text.h"
#include "tests/l10n/key_set.h"

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv) {
    bool origins = false, values = false;
    std::filesystem::path root = TESSALY_SOURCE_DIR;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--origins") == 0)
            origins = true;
        else if (std::strcmp(argv[i], "--values") == 0)
            values = true;
        else
            root = argv[i];
    }
    try {
        if (values) {
            using namespace tessaly::l10n;
            SourceScan scan = scan_sources(program_source_folders(root), key_call_rules());
            for (const CallRule& rule : scan.rules)
                std::printf("rule %s\n", rule.name.c_str());
            for (const KeySource& call : scan.dynamicCalls)
                std::printf("%s:%d\n", call.file.c_str(), call.line);
            return 0;
        }
        tessaly::l10n::KeySet keys = tessaly::l10n::derive_keys(root);
        std::string out;
        if (origins) {
            tessaly::json::object o;
            for (const auto& [key, origin] : keys)
                o[key] = origin;
            out = tessaly::to_json_text(o) + "\n";
        } else {
            out = tessaly::l10n::keys_as_json(keys);
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "l10n_keys: %s\n", e.what());
        return 1;
    }
    return 0;
}
