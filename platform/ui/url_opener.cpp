#include "platform/ui/url_opener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace tessaly {

namespace {
class DesktopUrlOpener : public UrlOpener {
public:
    void open(const std::string& address) override {
        QUrl url(QString::fromStdString(address), QUrl::StrictMode);
        // Only web addresses: whatever a caller passes must never start a local program.
        if (url.isValid() && url.scheme() == "https") QDesktopServices::openUrl(url);
    }
};

std::shared_ptr<UrlOpener>& installed() {
    static std::shared_ptr<UrlOpener> opener = std::make_shared<DesktopUrlOpener>();
    return opener;
}
} // namespace

UrlOpener& url_opener() {
    return *installed();
}

void set_url_opener(std::shared_ptr<UrlOpener> opener) {
    installed() = opener ? std::move(opener) : std::make_shared<DesktopUrlOpener>();
}

} // namespace tessaly
