/*
 * Drives the document store against real files in a temporary folder and then looks at that folder
 * directly. The reads and writes are coroutine tasks that run() takes to their end, handing back
 * the result or the exception. The tests follow a document from its name, through the size and
 * encoding limits, to the temporary file and the rename that puts it in place. Where a step has to
 * fail, store.ops is swapped for a FaultOps, whose fault is set before the call and reset before
 * the retry. The last tests cover the old file that is put aside before a write replaces it.
 */
#include "platform/clock.h"
#include "records/errors.h"
#include "records/file_store.h"
#include "records/text_utils.h"
#include "tests/records/fault_ops.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::run;
using test::write_file;

// The longest good name has 64 characters (26 + 26 + 12) and the last bad one 65, which pins the
// upper length. A dot may stand between other characters, but not first and not twice in a row.
TEST(StoreName, FollowsTheNameRule) {
    for (const char* good : {"tessaly", "a", "0", "bookings.json", "sync-state.json", "a_b-c.d",
                             "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijkl"})
        EXPECT_EQ(validate_store_name(good), good);
    for (const char* bad : {"", "Tessaly", ".hidden", "-x", "_x", "a..b", "a/b", "a\\b", "a b", "caf\xC3\xA9",
                            "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklm"}) {
        // Caught by hand because the message is checked too: it must hold "(name)" and the refused
        // name in quotes, which for the empty name is a bare pair of quotes.
        try {
            validate_store_name(bad);
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("(name)"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + bad + "\""), std::string::npos);
        }
    }
    // An app name goes through the same kind of check, so a bad one fails before there is a store.
    EXPECT_THROW(FileStore::forApp("Bad"), std::invalid_argument);
}

class FileStoreTest : public ::testing::Test {
protected:
    // Must stay the first member: store and folder are initialised from it, in the order of
    // declaration, and are destroyed before it.
    test::TempDataHome home;
    FileStore store = FileStore::forApp("tessaly", home.root());
    fs::path folder = home.dataFolder();
};

// The extension is added to the whole name, so "bookings.json" is stored as "bookings.json.json"
// and its temporary file ends in ".json.tmp".
TEST_F(FileStoreTest, WritesBesideATemporaryFileUnderTheDoubleExtension) {
    run(write_json_document_atomically(store, "bookings.json", "[1]"));
    EXPECT_EQ(read_file(folder / "bookings.json.json"), "[1]");
    EXPECT_FALSE(fs::exists(folder / "bookings.json.json.tmp"));
    EXPECT_EQ(run(read_json_document_or_null(store, "bookings.json")), "[1]");
    EXPECT_EQ(run(read_json_document_or_null(store, "missing.json")), std::nullopt);
    // A name that breaks the rule reads as nothing here, although validate_store_name throws for
    // it.
    EXPECT_EQ(run(read_json_document_or_null(store, "Bad")), std::nullopt);
}

// The limit of a document is 8 MiB: 8,388,608 bytes read, 8,388,608 characters (and bytes) written.
TEST_F(FileStoreTest, ReadsUpToTheLimitAndOnlyUtf8) {
    write_file(folder / "exact.json.json", std::string(8'388'608, ' '));
    write_file(folder / "over.json.json", std::string(8'388'609, ' '));
    // The byte E9 opens a three-byte UTF-8 sequence, but a quote follows it, so the text is not
    // valid UTF-8.
    write_file(folder / "latin1.json.json", "[\"caf\xE9\"]");
    // A run of spaces is no JSON value, yet it is returned: the read checks size and encoding and
    // leaves parsing to its caller.
    EXPECT_EQ(run(read_json_document_or_null(store, "exact.json"))->size(), 8'388'608u);
    EXPECT_EQ(run(read_json_document_or_null(store, "over.json")), std::nullopt);
    EXPECT_EQ(run(read_json_document_or_null(store, "latin1.json")), std::nullopt);
}

TEST_F(FileStoreTest, RefusesDocumentsOverTheLimitInCharactersOrBytes) {
    write_file(folder / "t.json.json", "old");
    std::string atLimit(8'388'608, 'a');
    EXPECT_NO_THROW(run(write_json_document_atomically(store, "t.json", atLimit)));
    // The write at the limit replaced the file, so "old" is put back for the refused writes below
    // to leave untouched.
    write_file(folder / "t.json.json", "old");
    struct Case {
        std::string text;
    } cases[] = {
        {std::string(8'388'609, 'a')},
        // Fits in characters (two bytes each, one UTF-16 unit) but not in bytes.
        {[] {
            // 4,194,305 characters of two bytes make 8,388,610 bytes, two over the limit, with
            // only about half the characters allowed.
            std::string s;
            for (std::size_t i = 0; i < 4'194'305; ++i)
                s += "\xC3\xA9";
            return s;
        }()},
    };
    for (auto& c : cases) {
        EXPECT_EQ(test::error_of<StateError>(write_json_document_atomically(store, "t.json", c.text)),
                  "document too large");
        EXPECT_EQ(read_file(folder / "t.json.json"), "old");
    }
}

TEST_F(FileStoreTest, AFailedWriteOrRenameLeavesTheOldFileWhole) {
    auto ops = std::make_shared<test::FaultOps>();
    store.ops = ops;
    run(write_json_document_atomically(store, "t.json", "[\"old\"]"));

    // The text has 15 bytes, so FaultOps writes the first three to the temporary file and then
    // throws.
    ops->failAfterBytes = 3;
    EXPECT_THROW(run(write_json_document_atomically(store, "t.json", "[\"new content\"]")),
                 std::runtime_error);
    EXPECT_EQ(read_file(folder / "t.json.json"), "[\"old\"]");
    EXPECT_FALSE(fs::exists(folder / "t.json.json.tmp")); // no half file left holding the disk

    // Has to be cleared first: the next text has 7 bytes and would fail in the write, before the
    // rename is reached.
    ops->failAfterBytes.reset();
    // FaultOps compares the target of the rename, hence the final name and not the one ending in
    // ".tmp". By then the temporary file is complete and still has to be removed.
    ops->failRenameOf = "t.json.json";
    EXPECT_THROW(run(write_json_document_atomically(store, "t.json", "[\"new\"]")), std::runtime_error);
    EXPECT_EQ(read_file(folder / "t.json.json"), "[\"old\"]");
    EXPECT_FALSE(fs::exists(folder / "t.json.json.tmp"));

    // A later write goes through the same temporary file and succeeds.
    ops->failRenameOf.reset();
    run(write_json_document_atomically(store, "t.json", "[\"new\"]"));
    EXPECT_EQ(read_file(folder / "t.json.json"), "[\"new\"]");
}

TEST_F(FileStoreTest, WritesInFlightAtOnceDoNotShareTheTemporaryFile) {
    // Both tasks start at once; the worker runs them one after the other.
    std::vector<QCoro::Task<void>> tasks;
    for (int i = 0; i < 20; ++i)
        tasks.push_back(write_json_document_atomically(store, "t.json", "[" + std::to_string(i) + "]"));
    for (auto& t : tasks)
        run(std::move(t));
    // The writes take effect in the order of the calls, so the last one started decides the
    // content.
    EXPECT_EQ(read_file(folder / "t.json.json"), "[19]");
    EXPECT_FALSE(fs::exists(folder / "t.json.json.tmp"));
}

// read_json_document_or_null gives nullopt for a missing, an oversized and a non-UTF-8 file alike;
// the state tells the missing one from the unreadable ones.
TEST_F(FileStoreTest, TellsWhatAReadFound) {
    using State = DocumentRead::State;
    write_file(folder / "empty.json.json", "");
    write_file(folder / "text.json.json", "[1]");
    write_file(folder / "over.json.json", std::string(maxDocumentSize + 1, ' '));
    write_file(folder / "latin1.json.json", "[\"caf\xE9\"]");
    fs::create_directories(folder / "folder.json.json");
    auto ops = std::make_shared<test::FaultOps>();
    // The held file has good content, so its state can only come from the refused read.
    ops->failReadOf = "held.json.json";
    store.ops = ops;
    write_file(folder / "held.json.json", "[2]");
    struct Case {
        const char* name;
        State state;
    } cases[] = {
        {"missing.json", State::missing},   {"empty.json", State::empty},
        {"text.json", State::text},         {"over.json", State::unreadable},
        {"latin1.json", State::unreadable}, {"folder.json", State::unreadable},
        {"held.json", State::unreadable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(read_json_document(store, c.name)).state, c.state) << c.name;
    EXPECT_EQ(run(read_json_document(store, "text.json")).text, "[1]");
}

TEST_F(FileStoreTest, AnUnreadableDocumentIsKeptOnceBeforeItIsReplaced) {
    auto when = std::chrono::system_clock::now();
    // With the clock fixed, the name of the copy, which is built from the time, can be worked out
    // before the write.
    set_app_clock(std::make_shared<FixedClock>(Date{}, when));
    const fs::path kept = unreadable_copy_path(folder / "t.json.json", when);
    EXPECT_EQ(kept.parent_path(), folder);
    EXPECT_EQ(path_to_utf8(kept.filename()).rfind("t.json.json.unreadable-", 0), 0u);
    std::vector<std::pair<std::string, fs::path>> told;
    store.onReplacedUnreadable = [&](const std::string& name, const fs::path& path) {
        told.emplace_back(name, path);
    };

    write_file(folder / "t.json.json", "\xFF old");
    store.keepBeforeReplacing("t.json");
    EXPECT_TRUE(store.keepsBeforeReplacing("t.json"));
    // Two writes in flight at once: only the first keeps the old file.
    auto first = write_json_document_atomically(store, "t.json", "[1]");
    auto second = write_json_document_atomically(store, "t.json", "[2]");
    run(std::move(first));
    run(std::move(second));
    // The clock is shared by the whole program, so it is put back once both writes have named what
    // they keep.
    set_app_clock(nullptr);
    EXPECT_EQ(read_file(kept), "\xFF old");
    EXPECT_EQ(read_file(folder / "t.json.json"), "[2]");
    EXPECT_EQ(told, (std::vector<std::pair<std::string, fs::path>>{{"t.json", kept}}));
    EXPECT_FALSE(store.keepsBeforeReplacing("t.json"));
    run(write_json_document_atomically(store, "t.json", "[3]"));
    EXPECT_EQ(told.size(), 1u);

    // A file that went away meanwhile holds nothing to keep.
    store.keepBeforeReplacing("gone.json");
    run(write_json_document_atomically(store, "gone.json", "[]"));
    EXPECT_EQ(told.size(), 1u);
    EXPECT_FALSE(store.keepsBeforeReplacing("gone.json"));
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        files.push_back(path_to_utf8(e.path().filename()));
    // A directory is listed in no particular order. The full list also shows that no temporary
    // file stayed behind.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files,
              (std::vector<std::string>{"gone.json.json", "t.json.json", path_to_utf8(kept.filename())}));
}

// The old file is kept before the rename, so a refused rename leaves a copy and an unreplaced
// document; the retry must not add another copy.
TEST_F(FileStoreTest, AFailedWriteAfterKeepingKeepsNoSecondCopy) {
    auto ops = std::make_shared<test::FaultOps>();
    store.ops = ops;
    std::vector<fs::path> told;
    store.onReplacedUnreadable = [&](const std::string&, const fs::path& path) { told.push_back(path); };
    // Valid UTF-8 but broken JSON: it is kept because the caller marked the name, not because the
    // store judged the content.
    write_file(folder / "t.json.json", "{");
    store.keepBeforeReplacing("t.json");
    ops->failRenameOf = "t.json.json";
    EXPECT_THROW(run(write_json_document_atomically(store, "t.json", "[1]")), StorageError);
    EXPECT_EQ(read_file(folder / "t.json.json"), "{");
    // The callback waits until the new document is in place, so a failed write reports nothing.
    EXPECT_TRUE(told.empty());
    ops->failRenameOf.reset();
    run(write_json_document_atomically(store, "t.json", "[1]"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(read_file(told[0]), "{");
    std::size_t copies = 0;
    for (const auto& e : fs::directory_iterator(folder))
        copies += path_to_utf8(e.path().filename()).find(".unreadable-") != std::string::npos;
    EXPECT_EQ(copies, 1u);
}

} // namespace
} // namespace tessaly
