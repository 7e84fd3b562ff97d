#pragma once
// The footer of a printed page: the output window's file name and the local date and
// time, drawn only when the window prints file names. Qt-free: it draws through the
// facade in its own frame (y-up, origin at the footer's bottom left), so its lines sit
// 20 and 35 points below the footer's top on any back end.
//
// The date is "YYYY-MM-DD HH:MM ZONE" with the calendar year and the zone's
// abbreviation (a week-based year would print 2025 on 2024-12-30).

#include <ctime>
#include <string>

#include "platform/pdf_consumer.hpp"
#include "platform/print_choices.hpp"

namespace platform {

// The footer's date text of a local time (its tm_zone names the zone).
std::string footerDate(const std::tm& localTime);

class Footer {
  public:
    void setOutput(const PrintChoices* output) { output_ = output; }
    const PrintChoices* output() const { return output_; }

    // The footer's frame inside its container, in points.
    void setFrame(float x, float y, float width, float height);
    float x() const { return x_; }
    float y() const { return y_; }
    float width() const { return width_; }
    float height() const { return height_; }

    // Draws in footer coordinates (the caller translates to the frame).
    void drawRect(PDFConsumer& g, const std::tm& localTime) const;

  private:
    const PrintChoices* output_ = nullptr;
    float x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};

}  // namespace platform
