// Reads any bytes as a backup of the test business: the reading either gives a store or refuses
// with a sentence for the user; nothing else may come out, and a store holds only the tables of
// the definition, each marked to be written.
#include "records/backup.h"
#include "records/errors.h"
#include "records/text_utils.h"
#include "tests/records/test_definition.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tessaly::AppDefinition& definition = tessaly::test::shop_definition();
    try {
        tessaly::RecordStore store = tessaly::read_backup(definition, text);
        if (store.tables.size() != definition.tables.size()) std::abort();
        for (const auto& [key, records] : store.tables) {
            if (!definition.table(key) || !store.dirtyTables.contains(key)) std::abort();
            for (const tessaly::Record& r : records)
                if (r.table != key || r.values.contains("id")) std::abort();
        }
        if (!store.dirtyTables.contains(tessaly::RecordStore::settingsName) ||
            !store.dirtyTables.contains(tessaly::RecordStore::countersName))
            std::abort();
    } catch (const tessaly::ValidationError& refusal) {
        if (refusal.message().empty() || !tessaly::is_valid_utf8(refusal.message())) std::abort();
    }
    return 0;
}
