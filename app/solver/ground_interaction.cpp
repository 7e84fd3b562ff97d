// Ground correction of a segment's field over a Sommerfeld ground: grid interpolation
// integrated along the source near its image, Norton ground wave farther out.
#include "solver/ground_interaction.hpp"

#include <cmath>

#include "solver/math.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// Computes the field to add to a segment's direct and image field so that it holds over a
// Sommerfeld ground. correction_at displaces the observation point, chooses a mode from the
// squared distance to the image centre, and has ground_field_at either integrated by rom2 or
// evaluated once at the source centre. Results hold x, y, z of the constant part, then of the sine
// part, then of the cosine part. The GroundPoint carries direction, displaced point, mode and grid
// cursor, and all but the cursor must be set before ground_field_at runs.
const complex kJ(0, 1);
constexpr real kC1 = 4.771341323852539;  // 4.771341189 as a single-precision value
constexpr real kNearLimit = 0.95;        // squared distance to the image (wavelengths^2) of the grid mode

}  // namespace

NineFields ground_field_at(const SommerfeldGround& ground, real t, GroundPoint& p) {
    const SourceSegment& src = *p.source;
    const real xt = src.x + t * src.dir_x;
    const real yt = src.y + t * src.dir_y;
    const real zt = src.z + t * src.dir_z;
    real rhx = p.obs_x - xt;
    real rhy = p.obs_y - yt;
    const real rhs = rhx * rhx + rhy * rhy;
    const real rho = dsqrt(rhs);
    real phx, phy;
    // Straight above the image the radial direction is undefined and dividing by rho would fail,
    // so x serves as radial and y as azimuthal direction.
    if (rho <= 0) {
        rhx = 1;
        rhy = 0;
        phx = 0;
        phy = 1;
    } else {
        rhx /= rho;
        rhy /= rho;
        phx = -rhy;
        phy = rhx;
    }
    // Cosine and sine of the angle from the source's horizontal direction to the radial direction;
    // rounding residues below 1e-10 are set to zero.
    real cph = rhx * p.horiz_x + rhy * p.horiz_y;
    real sph = rhy * p.horiz_x - rhx * p.horiz_y;
    if (std::abs(cph) < real(1e-10)) cph = 0;
    if (std::abs(sph) < real(1e-10)) sph = 0;

    const real zph = p.obs_z + zt;
    const real r2s = rhs + zph * zph;
    const real r2 = dsqrt(r2s);
    const real rk = kTwoPi * r2;
    complex xx2(dcos(rk), -dsin(rk));
    // Stored before xx2 is divided by r2 below, because norton_ground_wave divides the factor by
    // the distance itself.
    p.gw_image = {xx2, r2, zph};
    const real dz = src.dir_z;

    NineFields e{};
    if (p.mode == GroundMode::interpolate) {
        const real theta = rho >= real(1e-12) ? datan(zph / rho) : real(1.570796327);
        const InterpolatedGround v =
            ground_grid_interpolate(*ground.grid, ground.layout, r2, theta, p.cursor);
        xx2 /= r2;
        const real sf = p.horiz_len * cph;
        const complex erv = xx2 * (dz * v.v_rho + sf * v.h_rho);
        // The vertical field of a horizontal element is minus the radial field of a vertical one,
        // so v_rho serves both.
        const complex ezv = xx2 * (dz * v.v_z - sf * v.v_rho);
        const complex eph = xx2 * p.horiz_len * sph * v.h_phi;
        e[0] = erv * rhx + eph * phx;
        e[1] = erv * rhy + eph * phy;
        e[2] = ezv;
        // t is in wavelengths, so 2 pi t is the current's phase. The constant part's field is
        // weighted by the sine and cosine, and one integration yields all nine values.
        const real st = dsin(kTwoPi * t), ct = dcos(kTwoPi * t);
        for (int i = 0; i < 3; ++i) {
            e[3 + i] = st * e[i];
            e[6 + i] = ct * e[i];
        }
        return e;
    }

    // Lumped source: Norton's field less the full field of the weighted image dipole, which
    // the fill has subtracted already.
    p.gw_direct = {complex(0, 0), 1, 1};
    // The zero factor removes the direct path from the formulas; its distance of 1 only keeps
    // their divisions finite.
    const NortonFields n = norton_ground_wave(ground.gw_u, ground.gw_u2, p.gw_direct, p.gw_image);
    complex et = -kJ * kC1 * ground.frati * xx2 / (r2s * r2);
    // er needs the common factor in et, so it must be formed before et is overwritten with the
    // transverse field.
    const complex er = real(2) * et * complex(1, rk);
    et = et * complex(1 - rk * rk, rk);
    const complex hrv = (er + et) * rho * zph / r2s;
    const complex hzv = (zph * zph * er - rhs * et) / r2s;
    const complex hrh = (rhs * er - zph * zph * et) / r2s;
    const real s = src.length;
    // The image of a horizontal current is reversed, so taking its field away adds hrh, et and
    // hrv, while the vertical element's hrv and hzv are subtracted.
    const complex erh = (n.erv - hrv) * dz + (n.erh + hrh) * p.horiz_len * cph;
    const complex eph = (n.eph + et) * p.horiz_len * sph;
    const complex ez = (n.ezv - hzv) * dz + (n.ezh + hrv) * p.horiz_len * cph;
    e[0] = (erh * rhx + eph * phx) * s;
    e[1] = (erh * rhy + eph * phy) * s;
    e[2] = ez * s;
    // Mean of cos(2 pi t) over the segment, about 0.984 for s = 0.1. The sine part stays zero
    // because its integral over a centred segment vanishes.
    const real shape = dsin(kPi * s) / (kPi * s);
    for (int i = 0; i < 3; ++i) e[6 + i] = e[i] * shape;
    return e;
}

NineFields SommerfeldGroundInteraction::correction_at(const SourceSegment& src, real xi, real yi, real zi,
                                                      real ai, const NineFields& fields,
                                                      GridCursor* cursor) const {
    GroundPoint p;
    p.source = &src;
    if (cursor != nullptr) p.cursor = *cursor;
    const real dx = src.dir_x, dy = src.dir_y, dz = src.dir_z;
    p.horiz_len = dsqrt(dx * dx + dy * dy);
    if (p.horiz_len >= real(1e-5)) {
        p.horiz_x = dx / p.horiz_len;
        p.horiz_y = dy / p.horiz_len;
    } else {
        p.horiz_len = 0;
        p.horiz_x = 1;
        p.horiz_y = 0;
    }

    // Displace the observation point by its wire radius, perpendicular to the plane of the
    // image source direction and the line to it.
    const real xij = xi - src.x, yij = yi - src.y, zij = zi + src.z;
    const real dzr = -dz;
    const real px = dy * zij - dzr * yij, py = dzr * xij - dx * zij, pz = dx * yij - dy * xij;
    const real rr = px * px + py * py + pz * pz;
    // A point on the image's axis gives no usable cross product, so it is moved along the
    // horizontal normal of the source direction, which is +y for a vertical source.
    if (rr <= real(1e-10)) {
        p.obs_x = xi - ai * p.horiz_y;
        p.obs_y = yi + ai * p.horiz_x;
        p.obs_z = zi;
    } else {
        real h = ai / dsqrt(rr);
        // The sign is chosen so that the displacement never lowers the observation point.
        if (pz < 0) h = -h;
        p.obs_x = xi + h * px;
        p.obs_y = yi + h * py;
        p.obs_z = zi + h * pz;
    }

    const real r2 = xij * xij + yij * yij + zij * zij;
    NineFields g;
    // Measured from the undisplaced point to the image centre: 0.5 across and 0.8 up gives 0.89
    // and is integrated, 0.5 and 0.9 gives 1.06 and is lumped.
    if (r2 <= kNearLimit) {
        p.mode = GroundMode::interpolate;
        const real dmin =
            real(0.01) * dsqrt(std::norm(fields[0]) + std::norm(fields[1]) + std::norm(fields[2]));
        g = rom2(-src.length / 2, src.length / 2, dmin, ground_.element_count, ground_.listing,
                 [&](real t) { return ground_field_at(ground_, t, p); });
        if (cursor != nullptr) *cursor = p.cursor;
        return g;
    }
    p.mode = GroundMode::ground_wave;
    g = ground_field_at(ground_, 0, p);
    // Close to the source axis the lumped field is turned towards the source direction.
    const real zp = xij * dx + yij * dy + zij * dzr;
    // Squared distance from the image's axis. dm tends to 1 far from the axis and is 0 on it.
    const real rho2 = r2 - zp * zp;
    const real dm = rho2 > real(1e-10) ? dsqrt(rho2 / (rho2 + ai * ai)) : real(0);
    // The field component along the image direction is kept and the perpendicular part is scaled
    // by dm. The limit of 0.95 is reached at about three wire radii from the axis.
    if (dm <= real(0.95)) {
        for (int q = 0; q < 3; ++q) {
            complex& gx = g[3 * q];
            complex& gy = g[3 * q + 1];
            complex& gz = g[3 * q + 2];
            const complex t = (dx * gx + dy * gy + dzr * gz) * (1 - dm);
            gx = dm * gx + dx * t;
            gy = dm * gy + dy * t;
            gz = dm * gz + dzr * t;
        }
    }
    return g;
}

void SommerfeldGroundInteraction::add_correction(const SourceSegment& source, const WireGeometry& geometry,
                                                 int obs, FillRecord& record) const {
    // Same order as the result of correction_at, so that g[i] belongs to the record field at
    // position i.
    const NineFields fields{record.ex_const, record.ey_const, record.ez_const, record.ex_sin, record.ey_sin,
                            record.ez_sin,   record.ex_cos,   record.ey_cos,   record.ez_cos};
    const NineFields g =
        correction_at(source, geometry.x[obs], geometry.y[obs], geometry.z[obs], geometry.bi[obs], fields);
    record.ex_const += g[0];
    record.ey_const += g[1];
    record.ez_const += g[2];
    record.ex_sin += g[3];
    record.ey_sin += g[4];
    record.ez_sin += g[5];
    record.ex_cos += g[6];
    record.ey_cos += g[7];
    record.ez_cos += g[8];
}

}  // namespace qir2c::QIR2C_BUILD
