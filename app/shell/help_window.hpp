#pragma once
// The help window: shows the pages of the user manual (Markdown files in the manual's
// directory) in a text browser with Back, Forward and Contents. A link to another page
// opens it here; a link to a bundled model or deck opens that file in Kalvor; a web link
// goes to the browser.

#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>

class QTextBrowser;

namespace kalvor {

class HelpWindow : public QWidget {
  public:
    using Opener = std::function<void(const std::string&)>;
    HelpWindow(std::filesystem::path manual, Opener openFile, Opener openUrl);

    // Shows `page` (a file name of the manual, "kq-tutorial.md"); false, showing nothing
    // new, when the manual has no such page.
    bool showPage(const std::string& page);
    // The page shown, as a local file URL (empty before the first page).
    QUrl currentPage() const;
    QTextBrowser& browser() { return *browser_; }

  private:
    void follow(const QUrl& link);
    bool showFile(const std::filesystem::path& file, const QString& fragment);

    std::filesystem::path manual_;
    Opener openFile_;
    Opener openUrl_;
    QTextBrowser* browser_;
};

}  // namespace kalvor
