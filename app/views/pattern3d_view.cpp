// Vertex grid, shading, automatic contrast and binned back-to-front painting of the 3-D
// view (see pattern3d_view.hpp).
#include "views/pattern3d_view.hpp"

#include <algorithm>
#include <cmath>

namespace kalvor {

namespace {

// Paints a gain pattern as a surface seen from a chosen azimuth. A draw runs in a fixed order over
// the shared grid: depths are reset, the largest gain is found, vertices are placed relative to
// it, the seam column is closed, facets are shaded and then painted from far to near. Each step
// reads what the one before left in the grid, and the row limit found during placement bounds
// shading and the depth range. The setters work apart from this: they change the angle,
// polarization or colour ramp that the next draw picks up.
const platform::Color kBlack{0, 0, 0, 1};
const platform::Color kWhite{1, 1, 1, 1};
const platform::Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr int kBins = 128;


}  // namespace

// Starts with a plain grey ramp of 257 entries, the last two both white; the first setContrast
// call replaces it.
Pattern3dView::Pattern3dView() : node_(std::make_unique<Grid>()), center_(std::make_unique<Keys>()) {
    for (int i = 0; i < 257; ++i) {
        const float grey = static_cast<float>(std::min(i, 255)) / 255;
        plotColors_.push_back({grey, grey, grey, 1});
    }
}

void Pattern3dView::setContrast(float c) {
    contrast_ = c;
    plotColors_.clear();
    for (int i = 0; i < 256; ++i) {
        const float t = static_cast<float>(i) / 255;
        // Both ramps raise t to a power that grows with c, so a larger contrast darkens the middle
        // entries, while entry 0 stays black and entry 255 keeps its colour.
        if (usePhong_) {
            const float a = std::pow(t, c);
            plotColors_.push_back({0, a, 0.7f * a, 1});
        } else {
            const float s = std::pow(t, 0.7f * c);
            plotColors_.push_back(
                {s, std::min(1.0f, 1.1f * std::pow(s, 4.0f)), 0.3f * s + 0.6f * std::pow(s, 7.0f), 1});
        }
    }
    // Repeats the last colour so that the ramp keeps the 257 entries the constructor gave it.
    plotColors_.push_back(plotColors_.back());
}

void Pattern3dView::setGainPolarization(std::int64_t polarization) {
    // Values 5 and 6 are folded into 2, so gainPolarization() can return something other than what
    // was passed in.
    gainPolarization_ = (polarization == 5 || polarization == 6) ? 2 : polarization;
}

void Pattern3dView::setPlotType(std::int64_t type) {
    usePhong_ = type == 0;
    // The two shadings use different ramps, so the ramp is rebuilt with the contrast unchanged.
    setContrast(contrast_);
}

float Pattern3dView::placeVertices(float maxGain) {
    const float sA = static_cast<float>(std::sin(azimuth_)), cA = static_cast<float>(std::cos(azimuth_));
    lastRow_ = 0;
    bool placed = false;
    for (const PatternElement& e : pattern_->array()) {
        const PatternInfo w = e.info();
        // Converting a non-finite or huge float to int is undefined, so such points are dropped
        // before the casts below.
        if (!std::isfinite(w.theta) || !std::isfinite(w.phi) || std::fabs(w.theta) > 1e6f ||
            std::fabs(w.phi) > 1e6f)
            continue;
        // The small offset keeps an angle such as 29.99999 from truncating to 29. Rows are 2
        // degrees apart and columns 3, so theta 45 and phi 100 land in row 22, column 33 and are
        // drawn at 44 and 99 degrees; a later point for the same node replaces the earlier one.
        const auto thetaI = static_cast<int>(w.theta + 0.01f);
        const auto phiI = static_cast<int>(w.phi + 0.01f);
        if (thetaI < -1 || thetaI > 181 || phiI < 0 || phiI > 362) continue;
        const int row = thetaI / 2, column = phiI / 3;
        // The strongest point gets radius 1 and weaker ones shrink by powers of rho_: at 1.059998,
        // a point 10 dB down lies at about 0.56.
        const auto P = static_cast<float>(
            std::pow(rho_, static_cast<double>(gainOfPolarization(w, gainPolarization_) - maxGain)));
        const float theta = static_cast<float>(2 * row) * 0.017453292f;
        const float phi = static_cast<float>(3 * column) * 0.017453292f;
        const float r = P * std::sin(theta);
        const float a = r * std::cos(phi), b = r * std::sin(phi), c = P * std::cos(theta);
        // Turns the point about the vertical axis by the azimuth, then tilts it by about 55
        // degrees. x and y are page directions; z is depth, larger being nearer to the viewer.
        const float x = a * cA - b * sA, q = a * sA + b * cA;
        Node& n = at(row, column);
        n.power = P;
        n.x = x;
        n.y = 0.57352f * q + 0.8191916f * c;
        n.z = -0.8191916f * q + 0.57352f * c;
        lastRow_ = placed ? std::max(lastRow_, row) : row;
        placed = true;
    }
    return placed ? 1.0f : 0.0f;
}

void Pattern3dView::computeShades() {
    const int R = lastRow_;
    for (int i = 0; i < R; ++i) {
        for (int j = 0; j < kColumns - 1; ++j) {
            const Node &p00 = at(i, j), &p01 = at(i, j + 1), &p10 = at(i + 1, j), &p11 = at(i + 1, j + 1);
            Node& n = at(i, j);
            // A single missing corner holds -1000000 and pulls the sum under this limit, so only
            // facets with four real corners are shaded.
            if (!(p00.z + p01.z + p10.z + p11.z > -100000)) {
                n.shade = 0;
                continue;
            }
            if (!usePhong_) {
                n.shade = n.power;
                continue;
            }
            // The cross product of an edge and the diagonal gives the facet's normal. Its cosine
            // against the direction from the origin to the facet's centre becomes the shade, near
            // 1 where the surface faces straight outward.
            const float ax = p10.x - p00.x, ay = p10.y - p00.y, az = p10.z - p00.z;
            const float bx = p11.x - p00.x, by = p11.y - p00.y, bz = p11.z - p00.z;
            const float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
            const float mx = (p00.x + p01.x + p10.x + p11.x) / 4, my = (p00.y + p01.y + p10.y + p11.y) / 4,
                        mz = (p00.z + p01.z + p10.z + p11.z) / 4;
            const float dot = mx * nx + my * ny + mz * nz;
            const float norms =
                std::sqrt(nx * nx + ny * ny + nz * nz) * std::sqrt(mx * mx + my * my + mz * mz);
            // The small term avoids 0/0 on a collapsed facet, and the clamp keeps negative values
            // from the fractional power below, which would give NaN.
            n.shade = std::max(0.0f, dot / (norms + 1e-7f));
        }
    }
    // Automatic contrast: brighten or darken so that about a quarter of the surface is lit.
    double nLow = 0, nHigh = 0;
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < kColumns - 1; ++j) (at(i, j).shade < 0.85f ? nLow : nHigh) += 1;
    // With 10800 facets of which 1350 are below 0.85, base is 2 and the exponent about 3.5, so a
    // shade of 0.9 darkens to about 0.69. With all of them below, base is 0.25 and the exponent
    // about 0.87, which brightens.
    const double base = ((nHigh + nLow) * 0.25) / (nLow + 0.001);
    const double e = base > 1 ? std::pow(base, 1.8) : std::pow(base, 0.1);
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < kColumns - 1; ++j)
            at(i, j).shade = static_cast<float>(std::pow(at(i, j).shade, e));
    // The loops above stop before the last column, yet painting reads its shade as a right-hand
    // corner, so it takes that of column 0.
    for (int i = 0; i < kRows; ++i) at(i, kColumns - 1).shade = at(i, 0).shade;
}

void Pattern3dView::paintFacets(platform::PDFConsumer& g, float ox, float oy, float s) {
    const int R = lastRow_;
    // Depth range over the vertices that carry data (four corners to a key).
    float lo = 0, hi = 0;
    bool any = false;
    for (int i = 0; i < R; ++i) {
        for (int j = 0; j < kColumns; ++j) {
            const float z = at(i, j).z;
            if (z <= kNoData) continue;
            lo = any ? std::min(lo, z) : z;
            hi = any ? std::max(hi, z) : z;
            any = true;
        }
    }
    lo = any ? lo * 4 : -4000000;
    hi = any ? hi * 4 : 4000000;
    for (int i = 0; i < kRows - 1; ++i)
        for (int j = 0; j < kColumns - 1; ++j)
            (*center_)[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                at(i, j).z + at(i, j + 1).z + at(i + 1, j).z + at(i + 1, j + 1).z;
    // Starting one below the smallest key lets that key pass the strict lower test of bin 0. For
    // keys from -4 to 4 the width is about 0.07, and key 0 falls in bin 71.
    const float start = lo - 1;
    const float width = (hi - start) / 127.99f;  // the bins reach past the largest key
    g.setlinewidth(1);
    g.setdash({});
    // Bins run from far to near so that nearer facets cover farther ones; inside one bin the order
    // is just row and column.
    for (int bin = 0; bin < kBins; ++bin) {
        const float lower = start + static_cast<float>(bin) * width;
        const float upper = bin == kBins - 1 ? hi + width : lower + width;
        for (int i = 0; i < kRows - 1; ++i) {
            for (int j = 0; j < kColumns - 1; ++j) {
                const float key = (*center_)[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                if (!(key > lower && key <= upper)) continue;
                const Node &p00 = at(i, j), &p01 = at(i, j + 1), &p10 = at(i + 1, j), &p11 = at(i + 1, j + 1);
                // The darkest corner sets the colour of the whole facet.
                const float L = std::min({p00.shade, p01.shade, p10.shade, p11.shade});
                if (!(L >= 0 && L < 100)) continue;
                const int N = std::min(255, static_cast<int>(255 * L));
                const auto path = [&] {
                    g.newpath();
                    g.moveto(ox + s * p00.x, oy + s * p00.y);
                    g.lineto(ox + s * p10.x, oy + s * p10.y);
                    g.lineto(ox + s * p11.x, oy + s * p11.y);
                    g.lineto(ox + s * p01.x, oy + s * p01.y);
                    g.closepath();
                };
                path();
                g.setFillColor(plotColors_[static_cast<std::size_t>(N)]);
                g.fill();
                // Filling uses up the current path in the PDF model, so it is built again for the
                // outline.
                path();
                // The outline is ten ramp steps below the fill, stopping at entry 0: 200 gives
                // 190, and 5 gives 0.
                g.setStrokeColor(plotColors_[static_cast<std::size_t>(std::max(N, 10) - 10)]);
                g.stroke();
            }
        }
    }
}

void Pattern3dView::draw(platform::PDFConsumer& g, const ViewRect& bounds, bool isScreen,
                         const PageChoices& choices) {
    g.save();
    g.setlinewidth(1);
    if (isScreen) {
        g.setRGB(kBlack);
        g.newpath();
        g.rect(bounds.x, bounds.y, bounds.width, bounds.height);
        g.stroke();
    } else {
        if (choices.drawBackgrounds) {
            g.setRGB(kGrey);
            g.newpath();
            g.rect(bounds.x, bounds.y, bounds.width, bounds.height);
            g.fill();
        }
        if (choices.drawBorders) {
            g.setRGB(kBlack);
            g.newpath();
            g.rect(bounds.x, bounds.y, bounds.width, bounds.height);
            g.stroke();
        }
    }
    // Every vertex lies within the unit sphere and the view only turns and tilts it, so
    // its image stays within s of the centre: centred, the surface keeps inside the frame
    // at every angle (the clip guards the outline's half line width).
    const float ox = bounds.x + 0.5f * bounds.width, oy = bounds.y + 0.5f * bounds.height;
    const float s = 0.46f * std::min(bounds.width, bounds.height);
    // With no pattern or at most ten points only the frame is drawn; the restore here balances the
    // save above.
    if (!pattern_ || pattern_->count() <= 10) {
        g.restore();
        return;
    }
    g.newpath();
    g.rect(bounds.x, bounds.y, bounds.width, bounds.height);
    g.clip();
    // The maximum must use the same polarization as placeVertices, or the exponents there could
    // turn positive and push vertices outside the unit sphere.
    float maxGain = -999.99f;
    for (const PatternElement& e : pattern_->array())
        maxGain = std::max(maxGain, gainOfPolarization(e.info(), gainPolarization_));
    // The grid survives between draws and z alone marks a node as empty, so without this reset
    // vertices of an earlier pattern would remain.
    for (auto& row : *node_)
        for (Node& n : row) n.z = kNoData;
    g.setfont("System", 9, kBlack);
    g.show(formatText("Max gain = %.2f dBi", static_cast<double>(maxGain)), ox - s, oy + s);
    placeVertices(maxGain);
    // Column 120 is 360 degrees, the same direction as column 0. Copying it closes the surface,
    // and must happen before shading reads it as the neighbour of column 119.
    for (int i = 0; i < kRows; ++i) at(i, kColumns - 1) = at(i, 0);
    computeShades();
    paintFacets(g, ox, oy, s);
    g.restore();
}

void drawAux3dView(platform::PDFConsumer& g, const ViewRect& bounds, bool isScreen,
                   const PageChoices& choices, float angleDegrees) {
    if (isScreen) return;
    g.save();
    g.setRGB(kWhite);
    g.newpath();
    g.rect(bounds.x, bounds.y, bounds.width, bounds.height);
    g.fill();
    if (choices.drawBorders) {
        g.setRGB(kBlack);
        g.setlinewidth(1);
        g.rect(bounds.x, bounds.y, bounds.width, bounds.height);
        g.stroke();
    }
    g.setfont("System", 10.5f, kBlack);
    g.show(formatText("Azimuth angle = %.0f degrees", static_cast<double>(angleDegrees)), bounds.x + 8,
           bounds.y + bounds.height - 20);
    g.restore();
}

Pattern3dPrintFrames pattern3dPrintFrames(bool drawFilenames) {
    // Frames stack upward from the footer: with file names it is 40 high, the caption starts at
    // 40, the view at 66, and the container ends at 666.
    const float f = drawFilenames ? 40 : 2;
    return {{0, 0, 600, 626 + f}, {0, f + 26, 600, 600}, {0, f, 600, 25}, {0, 0, 600, f}};
}

}  // namespace kalvor
