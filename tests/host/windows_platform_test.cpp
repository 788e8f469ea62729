// The Windows side of the platform layer: the Credential Manager, paths with a non-ASCII user
// profile, and tests kept off the user's real folders.

#include "platform/secure_storage.h"
#include "records/app_controller.h"
#include "records/text_utils.h"
#include "tests/records/test_definition.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"

#include <QStandardPaths>
#include <filesystem>
#include <gtest/gtest.h>
#include <windows.h>
// needs windows.h first
#include <wincred.h>

namespace tessaly {
namespace {

using test::run;
namespace fs = std::filesystem;

TEST(CredentialManagerSecureStorage, KeepsValuesPerKeyAndReadsNothingForAnAbsentOne) {
    // The process id keeps these entries apart from those of other test runs in the same user's
    // store.
    std::string service = "Tessaly tests " + std::to_string(GetCurrentProcessId());
    CredentialManagerSecureStorage storage(service);
    EXPECT_EQ(run(storage.read("vm.lang.v1")), std::nullopt);

    run(storage.write("vm.lang.v1", "ar"));
    run(storage.write("vm.device.v1", R"({"id":"D\u0105browski","key":"x"})"));
    EXPECT_EQ(run(storage.read("vm.lang.v1")), "ar");
    EXPECT_EQ(run(storage.read("vm.device.v1")), R"({"id":"D\u0105browski","key":"x"})");

    run(storage.write("vm.lang.v1", "ur"));
    EXPECT_EQ(run(storage.read("vm.lang.v1")), "ur");
    // The literal is split because a hex escape takes in every hex digit that follows, and the b
    // of the name is one.
    run(storage.write("vm.lang.v1", "D\xc4\x85"
                                    "browski \xd9\x85"));
    EXPECT_EQ(run(storage.read("vm.lang.v1")), "D\xc4\x85"
                                               "browski \xd9\x85");

    // Another service sees none of it.
    CredentialManagerSecureStorage other(service + " other");
    EXPECT_EQ(run(other.read("vm.lang.v1")), std::nullopt);

    // Credentials outlive the process, so the test removes its own. Each is stored under the
    // service, a slash and the key; copying char by char into wide characters is enough because
    // both names are ASCII.
    for (const char* key : {"vm.lang.v1", "vm.device.v1"})
        CredDeleteW(
            (std::wstring(service.begin(), service.end()) + L"/" + std::wstring(key, key + strlen(key)))
                .c_str(),
            CRED_TYPE_GENERIC, 0);
}

TEST(CredentialManagerSecureStorage, AValueTooLongForTheStoreIsRefusedAndTheOldOneKept) {
    std::string service = "Tessaly tests long " + std::to_string(GetCurrentProcessId());
    CredentialManagerSecureStorage storage(service);
    run(storage.write("vm.lang.v1", "en"));
    // One byte more than the Credential Manager takes. The write must throw and must not have
    // removed the old value on the way.
    EXPECT_THROW(run(storage.write("vm.lang.v1", std::string(CRED_MAX_CREDENTIAL_BLOB_SIZE + 1, 'x'))),
                 std::runtime_error);
    EXPECT_EQ(run(storage.read("vm.lang.v1")), "en");
    CredDeleteW((std::wstring(service.begin(), service.end()) + L"/vm.lang.v1").c_str(), CRED_TYPE_GENERIC,
                0);
}

// Turning sync off writes its keys' entry empty: the credential is removed, not kept empty.
TEST(CredentialManagerSecureStorage, AnEmptyValueRemovesTheCredential) {
    std::string service = "Tessaly tests removed " + std::to_string(GetCurrentProcessId());
    // The name under which the storage keeps this key, so that the test can ask the Credential
    // Manager directly.
    std::wstring target = std::wstring(service.begin(), service.end()) + L"/vm.sync.v1";
    CredentialManagerSecureStorage storage(service);
    run(storage.write("vm.sync.v1", R"({"k":"a","m":"b"})"));
    // A second key, to show later that removing one entry leaves its neighbour alone.
    run(storage.write("vm.lang.v1", "de"));
    PCREDENTIALW credential = nullptr;
    // The entry must be found under this name first, otherwise its absence later could just mean a
    // wrong name. CredReadW allocates the result, hence the CredFree.
    ASSERT_TRUE(CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential));
    CredFree(credential);

    run(storage.write("vm.sync.v1", ""));
    EXPECT_FALSE(CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential));
    // Tells a missing entry from a read that failed for another reason. It must directly follow
    // the read, since another call may change the last error.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_FOUND));
    EXPECT_EQ(run(storage.read("vm.sync.v1")), std::nullopt);
    // Removing what is not there is no failure; the other keys stay.
    EXPECT_NO_THROW(run(storage.write("vm.sync.v1", "")));
    EXPECT_EQ(run(storage.read("vm.lang.v1")), "de");
    CredDeleteW((std::wstring(service.begin(), service.end()) + L"/vm.lang.v1").c_str(), CRED_TYPE_GENERIC,
                0);
}

TEST(CredentialManagerSecureStorage, IsThePlatformsStore) {
    // The pointer is only compared with null within this expression, since the object it points
    // into does not outlive it.
    EXPECT_NE(dynamic_cast<CredentialManagerSecureStorage*>(make_platform_secure_storage().get()), nullptr);
}

// A user whose profile folder is not ASCII ("C:\Users\Dąbrowski") saves and reads back.
TEST(WindowsPaths, ASaveAndReloadUnderAProfileNamedDabrowskiWorks) {
    test::TempDataHome home;
    // On Windows a path made from a plain char string is read in the system's code page, so the
    // UTF-8 bytes go through path_from_utf8.
    fs::path profile = home.root() / path_from_utf8("Users/D\xc4\x85"
                                                    "browski/AppData/Roaming");
    fs::create_directories(profile);
    std::string id;
    {
        // This controller is gone before the second one starts, so what is read back must come
        // from the disk.
        AppController controller(test::shop_definition(), profile);
        run(controller.startUp());
        ASSERT_TRUE(controller.loaded());
        Record shop =
            controller.newRecord(*controller.definition().table("shops"), {{"name", "Sklep D\xc4\x85"
                                                                                    "browskiego"}});
        id = run(controller.saveRecord(shop)).id;
    }
    bool written = false;
    // The whole profile is searched, so the test does not depend on the folder in which the
    // table's file lies.
    for (const auto& entry : fs::recursive_directory_iterator(profile))
        written = written || path_to_utf8(entry.path().filename()) == "shops.json.json";
    EXPECT_TRUE(written);

    AppController reloaded(test::shop_definition(), profile);
    run(reloaded.startUp());
    EXPECT_FALSE(reloaded.startUpError());
    const Record* shop = reloaded.store().recordById("shops", id);
    // The record is dereferenced next, so the test stops here if it was not read back.
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->values.at("name").as_string(), "Sklep D\xc4\x85"
                                                   "browskiego");
}

TEST(WindowsPaths, TestsNeverReachTheUsersRealApplicationData) {
    // Qt puts qttest into its standard paths while its test mode is on. Without it this would be
    // the user's own folder.
    std::string appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    EXPECT_NE(appData.find("qttest"), std::string::npos) << appData;
}

} // namespace
} // namespace tessaly
