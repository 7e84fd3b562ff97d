#pragma once
// Modal questions of the shell as one small interface: alerts with buttons, file panels,
// opening a web page. The application uses QtAlerts; tests inject a script of answers,
// so no dialog ever waits for a user in a headless run.

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace kalvor {

class Alerts {
  public:
    virtual ~Alerts() = default;
    // The index of the button chosen (0 when there is only "OK").
    virtual int alert(const std::string& message, const std::string& informative,
                      const std::vector<std::string>& buttons) = 0;
    // extension empty: any file. None when cancelled.
    virtual std::optional<std::string> savePanel(const std::string& title, const std::string& extension,
                                                 const std::string& directory) = 0;
    virtual std::optional<std::string> openPanel(const std::string& extension,
                                                 const std::string& directory) = 0;
    virtual void openURL(const std::string& url) = 0;
};

// Qt's dialogs; on the offscreen platform (no screen, nobody to answer) alerts are written
// to standard error with their first button taken and panels count as cancelled.
class QtAlerts : public Alerts {
  public:
    int alert(const std::string& message, const std::string& informative,
              const std::vector<std::string>& buttons) override;
    std::optional<std::string> savePanel(const std::string& title, const std::string& extension,
                                         const std::string& directory) override;
    std::optional<std::string> openPanel(const std::string& extension, const std::string& directory) override;
    void openURL(const std::string& url) override;
};

}  // namespace kalvor
