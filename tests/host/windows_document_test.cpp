// The booking confirmation as the Windows program writes it, with the system's own font engine:
// its fonts go into the PDF and its text can be found. The PDF is left for a check with
// poppler-utils on Linux (check_pdf.sh).

#include "exchange/record_pdf.h"
#include "records/hall/confirmation_document.h"
#include "records/record_store.h"
#include "tests/hall/hall_fixture.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tessaly::test {
namespace {

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

class WindowsDocuments : public HallTest {};

TEST_F(WindowsDocuments, TheConfirmationCarriesItsFontsAndItsText) {
    HallStore h;
    std::string hall = h.hall("Crystal Hall", 300);
    std::string booking = h.booking(hall, 5,
                                    {{"customer", "D\u0105browski \u0645\u062D\u0645\u062F"},
                                     {"phone", "+92 300 8880013"},
                                     {"event", "Walima"},
                                     {"guests", 250},
                                     {"rate", 1200}});
    h.payment(booking, 100000, -1);
    PrintableDocument document = build_confirmation_document(h.get("bookings", booking), h.store);
    std::string pdf = run(build_record_pdf(document, {"Velmora Halls", "12 Canal Road", "", ""}));

    // Public Sans Regular and Bold and the Naskh, each embedded with its map back to the text.
    EXPECT_GE(occurrences(pdf, "/FontFile2"), 3u);
    EXPECT_GE(occurrences(pdf, "/ToUnicode"), 3u);
    EXPECT_NE(pdf.find("/BaseFont /PublicSansBold"), std::string::npos);
    EXPECT_NE(pdf.find("/BaseFont /PublicSansRegular"), std::string::npos);
    write_file(std::filesystem::path(TESSALY_WINDOWS_PDF), pdf);
}

} // namespace
} // namespace tessaly::test
