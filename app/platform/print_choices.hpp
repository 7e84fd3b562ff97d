#pragma once
// What the print containers ask of the output window while printing: frames and
// backgrounds on paper, whether the footer shows the file name and date, that file
// name, and the listing text of the displayed context. The output window implements it
// (directly or through PrintChoicesOf); tests give fixed answers.

#include <string>

namespace platform {

class PrintChoices {
  public:
    virtual ~PrintChoices() = default;
    virtual bool drawBorders() const = 0;
    virtual bool drawBackgrounds() const = 0;
    virtual bool drawFilenames() const = 0;
    virtual std::string filename() const = 0;
    virtual std::string savedListing() const = 0;
};

// Adapts any object with those five members (the output window controller) without
// making it derive from PrintChoices. The object must outlive the adapter.
template <class Window>
class PrintChoicesOf : public PrintChoices {
  public:
    explicit PrintChoicesOf(const Window& window) : window_(window) {}
    bool drawBorders() const override { return window_.drawBorders(); }
    bool drawBackgrounds() const override { return window_.drawBackgrounds(); }
    bool drawFilenames() const override { return window_.drawFilenames(); }
    std::string filename() const override { return window_.filename(); }
    std::string savedListing() const override { return window_.savedListing(); }

  private:
    const Window& window_;
};

}  // namespace platform
