// The QPainter back end maps the facade's page onto real devices: probes of a few pixels
// of rendered images (y-up, upright text, absolute dashes, long arcs) and PDF files.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>

#include "platform/gui/page_targets.hpp"

namespace {

using platform::PDFConsumer;

bool isInk(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// Image rows run top-down; the facade's page runs bottom-up.
int rowOf(const QImage& image, float pageY) { return image.height() - 1 - static_cast<int>(pageY); }

TEST(QPainterSink, PageOriginIsBottomLeftAndYGrowsUpwards) {
    const QImage image = platform::renderImage(100, 60, [](PDFConsumer& g) {
        g.setRGBColor(1, 0, 0);
        g.rect(0, 0, 20, 10);
        g.fill();
    });
    EXPECT_EQ(image.pixelColor(5, rowOf(image, 5)), QColor(Qt::red));  // bottom left
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));              // top left stays empty
    EXPECT_EQ(image.pixelColor(30, rowOf(image, 5)), QColor(Qt::white));
}

TEST(QPainterSink, TextStandsUprightOnItsBaselineEvenInARotatedSystem) {
    struct Case {
        const char* name;
        float rotation;
    };
    for (const Case c : {Case{"plain", 0.0f}, Case{"rotated", 0.5f}}) {
        SCOPED_TRACE(c.name);
        const float baseline = 20;
        const QImage image = platform::renderImage(200, 80, [&](PDFConsumer& g) {
            g.translate(20, baseline);
            g.rotate(c.rotation);
            g.setfont("System", 30, platform::Color{0, 0, 0, 1});
            g.show("HHHH", 0, 0);
        });
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isInk(image, x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(bottom, 0) << "no text drawn";
        // Capitals sit on the baseline and rise about 0.7 em above it: upside-down text
        // would hang below the baseline instead.
        EXPECT_NEAR(bottom, rowOf(image, baseline), 2);
        EXPECT_NEAR(bottom - top, 0.73 * 30, 4);
    }
}

TEST(QPainterSink, DashLengthsAreAbsoluteWhateverTheLineWidth) {
    for (const float width : {1.0f, 4.0f}) {
        SCOPED_TRACE(width);
        const QImage image = platform::renderImage(120, 40, [&](PDFConsumer& g) {
            g.setlinewidth(width);
            g.setdash({10, 10});
            g.moveto(0, 20.5f);  // on a pixel row's centre, so a hairline covers it fully
            g.lineto(120, 20.5f);
            g.stroke();
        });
        const int row = rowOf(image, 20.5f);
        // Dashes of 10 on, 10 off from x = 0; measured in pen widths they would be 40 long.
        for (const int x : {5, 25, 45}) EXPECT_TRUE(isInk(image, x, row)) << x;
        for (const int x : {15, 35, 55}) EXPECT_FALSE(isInk(image, x, row)) << x;
    }
}

TEST(QPainterSink, ArcSweepsTowardsIncreasingAngleSoABackwardsArcGoesTheLongWay) {
    const float pi = std::numbers::pi_v<float>;
    const QImage image = platform::renderImage(100, 100, [&](PDFConsumer& g) {
        g.setlinewidth(3);
        g.arc(50, 50, 40, 0, -pi / 2);  // from east through north and west to south
        g.stroke();
    });
    auto inkAt = [&](float angle) {
        return isInk(image, static_cast<int>(50 + 40 * std::cos(angle)),
                     rowOf(image, 50 + 40 * std::sin(angle)));
    };
    EXPECT_TRUE(inkAt(pi / 2));         // north: top of the image
    EXPECT_TRUE(inkAt(pi));             // west
    EXPECT_TRUE(inkAt(1.25f * pi));     // south-west
    EXPECT_FALSE(inkAt(-pi / 4));       // south-east: the short way, not drawn
    EXPECT_TRUE(isInk(image, 50, 10));  // north lands near the top row
}

TEST(QPainterSink, ClipIntersectsAndRestoreLiftsIt) {
    const QImage image = platform::renderImage(100, 100, [](PDFConsumer& g) {
        g.save();
        g.rect(0, 0, 50, 100);
        g.clip();
        g.rect(0, 50, 100, 50);
        g.clip();
        g.setRGBColor(0, 0, 0);
        g.rect(0, 0, 100, 100);
        g.fill();
        g.restore();
        g.rect(90, 0, 10, 10);
        g.fill();
    });
    EXPECT_TRUE(isInk(image, 25, 25));               // inside both clips (upper left)
    EXPECT_FALSE(isInk(image, 75, 25));              // outside the first
    EXPECT_FALSE(isInk(image, 25, 75));              // outside the second
    EXPECT_TRUE(isInk(image, 95, rowOf(image, 5)));  // after restore: unclipped
}

TEST(QPainterSink, ImagesAreDrawnUprightIntoTheirRectangle) {
    platform::Image picture;
    picture.width = 1;
    picture.height = 2;
    picture.argb = {0xFFFF0000u, 0xFF0000FFu};  // red over blue
    const QImage image =
        platform::renderImage(40, 40, [&](PDFConsumer& g) { g.image(picture, 10, 10, 20, 20); });
    const QColor upper = image.pixelColor(20, rowOf(image, 27)),
                 lower = image.pixelColor(20, rowOf(image, 13));
    EXPECT_GT(upper.red(), 200);  // upper half red
    EXPECT_LT(upper.blue(), 60);
    EXPECT_GT(lower.blue(), 200);  // lower half blue
    EXPECT_LT(lower.red(), 60);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
}

TEST(QPainterSink, TextTakesItsFontAndColourEvenFromAFontTheMachineLacks) {
    const QImage image = platform::renderImage(120, 40, [](PDFConsumer& g) {
        g.setfont("AvenirNext-Medium", 8, platform::Color{1, 0, 0, 1});
        g.show("Feedpoint", 5, 15);
    });
    int red = 0, other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == QColor(Qt::white)) continue;
            // Red blended with the white page, edges included: full red, equal green and blue.
            (c.red() > 240 && std::abs(c.green() - c.blue()) < 12 ? red : other)++;
        }
    EXPECT_GT(red, 40);   // drawn
    EXPECT_EQ(other, 0);  // and in no other colour
    // 8 points high: nothing far above the baseline's cap height.
    for (int y = 0; y < rowOf(image, 15 + 12); ++y)
        for (int x = 0; x < image.width(); ++x)
            EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
}

TEST(QPainterSink, TextWidthGrowsWithTheTextAndTheFont) {
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    platform::QPainterSink sink(painter, 10, 10);
    platform::FontSpec font;
    font.size = 12;
    const float short12 = sink.textWidth("abc", font);
    EXPECT_GT(short12, 0);
    EXPECT_GT(sink.textWidth("abcabc", font), 1.9f * short12);
    font.size = 24;
    EXPECT_NEAR(sink.textWidth("abc", font), 2 * short12, 0.2f * short12);
    font.name = "NoSuchFont-Bold";
    EXPECT_GT(sink.textWidth("abc", font), 0);
}

TEST(PdfDocument, WritesEveryPageDrawn) {
    QTemporaryDir dir;
    const QString path = dir.filePath("pages.pdf");
    {
        platform::PdfDocument pdf(path, 300, 200);
        ASSERT_TRUE(pdf.isOpen());
        PDFConsumer& g = pdf.consumer();
        for (int page = 0; page < 2; ++page) {
            g.beginpage();
            g.setfont("Courier", 12, platform::Color{});
            g.show("page", 20, 100);
            g.moveto(0, 0);
            g.lineto(300, 200);
            g.stroke();
            g.endpage();
        }
        EXPECT_TRUE(pdf.finish());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Count 2"));
}

TEST(PngFile, HoldsTheSceneAsDrawn) {
    QTemporaryDir dir;
    const QString path = dir.filePath("view.png");
    ASSERT_TRUE(platform::writePng(path, 40, 30, [](PDFConsumer& g) {
        g.setRGBColor(0, 0, 1);
        g.rect(0, 0, 10, 10);
        g.fill();
    }));
    QImage image;
    ASSERT_TRUE(image.load(path, "PNG"));
    EXPECT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(image.pixelColor(5, 25), QColor(Qt::blue));  // bottom left
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_FALSE(platform::writePng(dir.filePath("missing/view.png"), 40, 30, {}));
}

// A printer (here one that prints to a file, as the print dialog's "Print to File" does)
// takes the same pages.
TEST(PrinterDocument, PrintsEveryPageDrawn) {
    QTemporaryDir dir;
    const QString path = dir.filePath("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    {
        platform::PrinterDocument document(printer, 200, 100);
        ASSERT_TRUE(document.isOpen());
        EXPECT_NEAR(document.deviceUnitsPerPoint(), printer.resolution() / 72.0, 1e-9);
        for (int page = 0; page < 3; ++page) {
            document.consumer().beginpage();
            document.consumer().rect(10, 10, 50, 50);
            document.consumer().fill();
            document.consumer().endpage();
        }
        EXPECT_TRUE(document.finish());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("/Count 3"));
}

TEST(PdfDocument, AnUnwritablePathIsReportedNotCrashed) {
    platform::PdfDocument pdf("/nonexistent-dir/out.pdf", 100, 100);
    EXPECT_FALSE(pdf.isOpen());
}

}  // namespace
