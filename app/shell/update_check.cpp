// The update check (see update_check.hpp).
#include "shell/update_check.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/c_locale.hpp"
#include "shell/alerts.hpp"

namespace kalvor {

namespace {

constexpr std::size_t kLineLimit = 127;
constexpr int kLineCount = 20;
constexpr const char* kPrefix = "Kalvor 2.0";

std::string formatted(const char* format, double value) {
    // snprintf cuts a longer result to 63 characters instead of overrunning the buffer.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

UpdateInfo parseUpdateInfo(const std::string& body, double ownVersion) {
    // strtod takes its decimal separator from the locale; where that is a comma, "2.5" would be
    // read as 2.
    const platform::ScopedCLocale cLocale;
    UpdateInfo info;
    std::size_t pos = 0;
    for (int n = 0; n < kLineCount; ++n) {
        // Running out of text leaves the default kNoUpdateInfo, which raises an error alert,
        // whereas 20 lines without the prefix end in kSilent below. A body of exactly 20 such
        // lines is silent too, since this test runs only before reading another line.
        if (pos >= body.size()) return info;  // end of input without a version line
        std::size_t end = body.find('\n', pos);
        if (end == std::string::npos) end = body.size();
        // A longer line is read in pieces of 127, each counting as a line.
        const std::size_t take = std::min(end - pos, kLineLimit);
        const std::string line = body.substr(pos, take);
        pos += take;
        // The line break is skipped only once the whole line is consumed. A 300-byte line is taken
        // as 127, 127 and 46 bytes and uses up three of the 20 turns.
        if (pos == end && pos < body.size()) ++pos;
        if (line.rfind(kPrefix, 0) == 0) {
            info.latest = std::strtod(line.c_str() + std::char_traits<char>::length(kPrefix), nullptr);
            const float difference = static_cast<float>(info.latest) - static_cast<float>(ownVersion);
            // The margin absorbs float rounding, so equal versions do not count as new. An older
            // published version also gives kUpToDate.
            info.verdict = difference > 0.0001f ? UpdateVerdict::kNewDownload : UpdateVerdict::kUpToDate;
            return info;
        }
    }
    info.verdict = UpdateVerdict::kSilent;
    return info;
}

void showUpdateAlert(const UpdateInfo& info, Alerts& alerts, const std::string& whatsNewUrl) {
    const platform::ScopedCLocale cLocale;
    switch (info.verdict) {
        case UpdateVerdict::kNoUpdateInfo:
            alerts.alert("Update information error", "No update info", {"OK"});
            break;
        case UpdateVerdict::kSilent:
            break;
        case UpdateVerdict::kNewDownload:
            // The result is compared with the position in the button list: 1 is "What's New".
            if (alerts.alert("New download available", formatted("Update available info: %f", info.latest),
                             {"OK", "What's New"}) == 1)
                alerts.openURL(whatsNewUrl);
            break;
        case UpdateVerdict::kUpToDate:
            alerts.alert("Up to date", formatted("Up to date info: %f", info.latest), {"OK"});
            break;
    }
}

UpdateCheck::UpdateCheck(Alerts& alerts, double ownVersion, QObject* parent)
    : QObject(parent), alerts_(alerts), ownVersion_(ownVersion), network_(new QNetworkAccessManager(this)) {}

UpdateCheck::~UpdateCheck() = default;

// The two early exits emit finished() before this function returns, so a caller has to connect to
// the signal first. Otherwise it is emitted from the reply's handler, after the alert.
void UpdateCheck::checkForUpdate(const QString& address, const std::string& whatsNewUrl) {
    if (address.trimmed().isEmpty()) {
        // Nothing to fetch is not a failure of the check: say what is missing.
        alerts_.alert(kNoUpdateAddress, kNoUpdateAddressInfo, {"OK"});
        emit finished();
        return;
    }
    const QUrl url(address);
    if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http" && url.scheme() != "file")) {
        alerts_.alert("Update information error", "Update file not found", {"OK"});
        emit finished();
        return;
    }
    QNetworkRequest request(url);
    // Qt applies this to a stalled transfer: the time starts again whenever data moves, so it does
    // not bound the whole download.
    request.setTransferTimeout(kUpdateTimeoutMilliseconds);
    QNetworkReply* reply = network_->get(request);
    // Shared by both handlers, because the buffer must outlive this function while the reply is
    // still arriving.
    auto body = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::readyRead, this, [reply, body] {
        body->append(reply->read(kUpdateFileLimit - body->size()));
        // abort() makes the reply finish with an error. The finished handler recognises this case
        // by the full buffer and parses the first 64 KiB instead of reporting a failure.
        if (body->size() >= kUpdateFileLimit) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, whatsNewUrl] {
        // Deletion is deferred because the reply is still emitting the signal being handled.
        reply->deleteLater();
        // Picks up bytes that arrived after the last readyRead, still within the limit.
        if (body->size() < kUpdateFileLimit) body->append(reply->read(kUpdateFileLimit - body->size()));
        const bool failed = reply->error() != QNetworkReply::NoError && body->size() < kUpdateFileLimit;
        if (failed) {
            alerts_.alert("Update information error", "Update file not found", {"OK"});
        } else {
            showUpdateAlert(parseUpdateInfo(body->toStdString(), ownVersion_), alerts_, whatsNewUrl);
        }
        emit finished();
    });
}

}  // namespace kalvor
