// Kernel choice and axis coordinates shared by the fill stripes and the point fields.
#include "solver/segment_kernel_fields.hpp"

#include "solver/math.hpp"

namespace qir2c::QIR2C_BUILD {

AxisOffset axis_offset(real xij, real yij, real zij, real dx, real dy, real dz, real radius) {
    AxisOffset o;
    o.zp = xij * dx + yij * dy + zij * dz;
    // Subtracting the axial part leaves the offset perpendicular to the axis. The radius then
    // joins in quadrature, so a point on the axis with radius 0.001 gets rh = 0.001 and a zero
    // direction, and (ux, uy, uz) is shorter than one whenever the radius is not zero.
    const real rx = xij - dx * o.zp, ry = yij - dy * o.zp, rz = zij - dz * o.zp;
    o.rh = dsqrt(rx * rx + ry * ry + rz * rz + radius * radius);
    if (o.rh > 1e-10) {
        o.ux = rx / o.rh;
        o.uy = ry / o.rh;
        o.uz = rz / o.rh;
    }
    o.r = dsqrt(o.zp * o.zp + o.rh * o.rh);
    return o;
}

KernelFields segment_kernel_fields(const SourceSegment& src, const FieldEnvironment& env, int ij,
                                   const AxisOffset& at, std::FILE* listing) {
    const real s = src.length;
    if (at.r >= env.approximate_integration_distance) {
        // Far apart: the source is a lumped current element at its centre.
        const real r = at.r;
        const real rmag = kTwoPi * r;
        const real cth = at.zp / r;
        const real sth = at.rh / r;
        const complex e = cexp(complex(0, -rmag));
        const real py = kTwoPi * r * r;
        const complex ty = kEta * cth * e * complex(1, -1 / rmag) / py;
        const complex tz = kEta * sth * e * complex(1, rmag - 1 / rmag) / (2 * py);
        // ty points along the line from the centre and tz across it; this rotates them into axial
        // and radial components.
        const complex ez0 = ty * cth - tz * sth;
        const complex er0 = ty * sth + tz * cth;
        // Integral of cos(2 pi t) over the segment: for s = 0.1 it is 0.0984, against 0.1 for the
        // constant part. The sine part is odd about the centre, so its moment is zero.
        const real f = dsin(kPi * s) / kPi;
        KernelFields k;
        k.ezc = ez0 * f;
        k.erc = er0 * f;
        k.ezk = ez0 * s;
        k.erk = er0 * s;
        k.ezs = k.ers = 0;
        return k;
    }
    if (env.extended_kernel == 1)
        return extended_thin_wire_kernel(ij, src.end1_kind, src.end2_kind, src.radius, s, at.zp, at.rh,
                                         listing);
    return thin_wire_kernel(ij, s, at.zp, at.rh, listing);
}

}  // namespace qir2c::QIR2C_BUILD
