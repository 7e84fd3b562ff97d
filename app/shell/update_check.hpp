#pragma once
// The update check: fetches the update file asynchronously (no shell, no external
// program: QNetworkAccessManager, 10 s timeout, at most 64 KiB), reads the latest version
// from its first 20 lines and answers with one of the usual alerts.

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace kalvor {

class Alerts;

inline constexpr qint64 kUpdateFileLimit = 64 * 1024;
inline constexpr int kUpdateTimeoutMilliseconds = 10000;
inline constexpr const char* kNoUpdateAddress = "No update address is set";
inline constexpr const char* kNoUpdateAddressInfo =
    "Kalvor has no address to look for a newer version at. Set UpdateCheckAddress in Kalvor's "
    "settings to the address of an updates.txt file.";

enum class UpdateVerdict { kNoUpdateInfo, kSilent, kNewDownload, kUpToDate };

struct UpdateInfo {
    UpdateVerdict verdict = UpdateVerdict::kNoUpdateInfo;
    double latest = 0;
};

// Lines of at most 127 characters, at most 20 of them: the first one that begins with
// "Kalvor 2.0" holds the latest version right after that prefix.
UpdateInfo parseUpdateInfo(const std::string& body, double ownVersion);

// Shows the verdict's alert ("What's New" opens whatsNewUrl).
void showUpdateAlert(const UpdateInfo& info, Alerts& alerts, const std::string& whatsNewUrl);

class UpdateCheck : public QObject {
    Q_OBJECT
  public:
    UpdateCheck(Alerts& alerts, double ownVersion, QObject* parent = nullptr);
    ~UpdateCheck() override;
    // Starts a fetch of `address`; the answer comes as an alert when it ends. An empty
    // address fetches nothing and says that none is set.
    void checkForUpdate(const QString& address, const std::string& whatsNewUrl);

  signals:
    void finished();

  private:
    Alerts& alerts_;
    double ownVersion_;
    QNetworkAccessManager* network_;
};

}  // namespace kalvor
