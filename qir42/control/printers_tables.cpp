// The printers of the excitation, the network data, the input-impedance table of a
// sweep and the receiving pattern of a plane-wave sweep, with their two stores.
#include <algorithm>
#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/control/printers.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"

namespace qir42 {
namespace {
// Writes result tables to the listing and keeps two fixed-size stores for tables that need a whole
// sweep first. zpsave and ptrecp fill the stores one step at a time, and ptzped and ptrecn read
// them back once the sweep is done and divide by a normalization factor. Each store's count is
// simply the index last stored, so a sweep must start at 1 and count upward without gaps. ptexct
// and ptnetw keep nothing and print straight from the source and network definitions.
constexpr int kListing = unit_numbers::listing;
}

// The heading waits for the first source that prints, so a list holding only types other than 2
// and 3 leaves no empty heading in the listing.
void ptexct(int flag) {
    const auto& sm = source_mod;
    bool headed = false;
    auto heading = [&] {
        if (!headed) write(kListing, "(///,40X,'- - - EXCITATION - - -')");
        headed = true;
    };
    for (int s = 1; s <= sm.nsorc; ++s) {
        const int type = sm.isortp(s);
        if (type == 2) {
            // excitation_loop passes the same flag here and then calls ptrecp for values of 1 and
            // above, which handles the angles of each step itself.
            if (flag >= 1) continue;
            heading();
            const double axial = sm.psor5(s);
            // The sign of the axial ratio carries the sense of rotation and its magnitude the
            // ratio, so -0.5 prints as LEFT with 0.500. The trailing blanks keep all three words
            // at the six characters of the A6 field.
            const char* kind = axial == 0.0 ? "LINEAR" : axial > 0.0 ? "RIGHT " : "LEFT  ";
            write(
                kListing,
                "(/,4X,'PLANE WAVE',4X,'THETA=',F7.2,' DEG,  PHI=',F7.2,    ' DEG,  ETA=',F7.2,' DEG,  TYPE "
                "-',A6,'=  AXIAL RATIO=',F6.3)",
                sm.psor1(s), sm.psor2(s), sm.psor3(s), kind, std::abs(axial));
        } else if (type == 3) {
            heading();
            write(
                kListing,
                "(/,31X,'POSITION (METERS)',14X,'ORIENTATION (DEG)=',/,28X, 'X',12X,'Y',12X,'Z',10X,'ALPHA',"
                "5X,'BETA',4X,'DIPOLE MOMENT',//    ,4X,'CURRENT SOURCE',1X,3(3X,F10.5),1X,2(3X,F7.2),4X,"
                "F8.3)",
                sm.psor1(s), sm.psor2(s), sm.psor3(s), sm.psor4(s), sm.psor5(s), sm.psor6(s));
        }
    }
}

void ptnetw() {
    const auto& nd = network_def;
    const auto& md = model_data;
    write(kListing, "(///,44X,'- - - NETWORK DATA - - -')");
    bool headed = false;
    for (int k = 1; k <= nd.nonet; ++k) {
        // Transmission lines and admittance networks have different columns, so the list is
        // scanned twice: types 2 and 3 here, type 1 in the second loop.
        if (nd.netyp(k) != 2 && nd.netyp(k) != 3) continue;
        if (!headed) {
            write(
                kListing,
                "(/,6X,'- FROM -    - TO -',11X,'TRANSMISSION LINE',15X,    '-  -  SHUNT ADMITTANCES (MHOS)  "
                "-  -',14X,'LINE',/,6X,           'TAG  SEG.   TAG  SEG.',6X,'IMPEDANCE',6X,'LENGTH',12X,   "
                "        '- END ONE -',17X,'- END TWO -',12X,'TYPE',/,6X,                  'NO.   NO.   NO.  "
                " NO.',9X,'OHMS',8X,'METERS',9X,'REAL',10X,      'IMAG.',9X,'REAL',10X,'IMAG.')");
            headed = true;
        }
        const int a = nd.iseg1(k), b = nd.iseg2(k);
        // Four integers are followed by six reals: impedance, length, and the real and imaginary
        // parts of the two end admittances. The types differ only in the closing word.
        write(kListing,
              nd.netyp(k) == 2 ? "(4X,4(I5,1X),6(3X,1PE11.4),3X,'STRAIGHT')"
                               : "(4X,4(I5,1X),6(3X,1PE11.4),3X,'CROSSED')",
              md.itag(a), a, md.itag(b), b, nd.tlzch(k), nd.tllen(k), nd.tlyt1(k), nd.tlyt2(k));
    }
    // Cleared so that the second table prints its own heading even when the first one was printed.
    headed = false;
    for (int k = 1; k <= nd.nonet; ++k) {
        if (nd.netyp(k) != 1) continue;
        if (!headed) {
            write(
                kListing,
                "(/,6X,'- FROM -',4X,'- TO -',26X,'-  -  ADMITTANCE MATRIX ELEMENTS (MHOS)  -  -',/,6X,'HTAG "
                " "
                "SEG.   TAG  SEG.',13X,          '(ONE,ONE)',19X,'(ONE,TWO)',19X,'(TWO,TWO)',/ ,6X,          "
                "      'NO.   NO.   NO.   NO.',8X,'REAL',10X,'IMAG.',9X,'REAL',10X,      'IMAG.',9X,'REAL',"
                "10X,'IMAG.')");
            headed = true;
        }
        const int a = nd.iseg1(k), b = nd.iseg2(k);
        write(kListing, "(4X,4(I5,1X),6(3X,1PE11.4))", md.itag(a), a, md.itag(b), b, nd.yn11(k), nd.yn12(k),
              nd.yn22(k));
    }
}

// excitation_loop passes the frequency index and calls once per excitation step, so several steps
// at one frequency overwrite the same slot and the last impedance stays.
void zpsave(int index, double fmhz, complex impedance, int segment) {
    auto& z = zpsav_table;
    if (index == 1) z.ztrunc = 0;
    if (index <= kImpedanceStore) {
        z.zped[index] = impedance;
        z.zfreq[index] = fmhz;
        z.zcount = index;
        z.zsegment = segment;
        return;
    }
    // The flag set below keeps this message to one per sweep; index 1 clears it again. Points
    // beyond the store are dropped, and the count stays at the last point stored.
    if (z.ztrunc == 0)
        write(kListing,
              "(///,4X,'ZPSAVE: STORAGE FOR IMPEDANCE NORMALIZATION TOO', ' SMALL; ARRAY TRUNCATED')");
    z.ztrunc = 1;
}

void ptzped() {
    auto& z = zpsav_table;
    // A factor of zero asks for the largest stored magnitude; a nonzero one is used as given. With
    // magnitudes 50, 75 and 100 the factor becomes 100 and the normalized column reads 0.5, 0.75
    // and 1. The result is written back to zpsav, so it outlives this call.
    if (zpsav.znorm == 0.0 && z.zcount > 0) {
        for (int i = 1; i <= z.zcount; ++i) zpsav.znorm = std::max(zpsav.znorm, std::abs(z.zped[i]));
    }
    write(kListing,
          "(///,36X,'- - - INPUT IMPEDANCE DATA - - -',/   ,45X,      'SOURCE SEGMENT NO.',I4,/  ,45X,"
          "'NORMALIZATION FACTOR=',1PE12.5,  //,7X,'FREQ.',13X,'-  -  UNNORMALIZED IMPEDANCE  -  -',21X,     "
          "  '-  -  NORMALIZED IMPEDANCE  -  -',/,19X,'RESISTANCE',4X,         'REACTANCE',6X,'MAGNITUDE',4X,"
          "'PHASE',7X,'RESISTANCE',4X,         'REACTANCE',6X,'MAGNITUDE',4X,'PHASE',/,8X,'MHZ',11X,'OHMS',"
          "10X,  'OHMS',11X,'OHMS',5X,'DEGREES',47X,'DEGREES',/)",
          z.zsegment, zpsav.znorm);
    for (int i = 1; i <= z.zcount; ++i) {
        const complex zz = z.zped[i];
        // One phase serves both halves of the row, because division by a positive real factor
        // leaves the angle unchanged.
        const double mag = std::abs(zz), phase = cang(zz);
        write(kListing,
              "(3X,F9.3,2X,2(2X,1PE12.5),3X,E12.5,2X,0PF7.2,2X,           2(2X,1PE12.5),3X, E12.5,2X,0PF7.2)",
              z.zfreq[i], zz, mag, phase, zz.real() / zpsav.znorm, zz.imag() / zpsav.znorm, mag / zpsav.znorm,
              phase);
    }
    write(kListing, "(//)");
}

void ptrecp(double theta, double phi, double eta, double axial, int flag, int tag, int first, int last,
            int pass) {
    auto& r = recpat;
    const auto& md = model_data;
    if (md.n == 0) return;
    // Polarization and ellipse data are taken from the first pass only and kept for ptrecn, which
    // receives no arguments.
    if (pass == 1) {
        // Ratios up to 1e-5 in magnitude count as linear, so 0.000004 gives LINEAR.
        r.rtype = axial > sp(1e-5f) ? "RIGHT " : axial < -sp(1e-5f) ? "LEFT  " : "LINEAR";
        r.raxial = std::abs(axial);
        r.reta = eta;
        r.rtrunc = 0;
        if (flag != 3)
            write(kListing,
                  "(///,33X,'- - - RECEIVING PATTERN PARAMETERS - - -',/  ,43X,'ETA=',F7.2,' DEGREES',/,43X,"
                  "'TYPE -',A6,/,43X,'AXIAL RATIO=',   F6.3,//,11X,'THETA',6X,'PHI',10X,'-  CURRENT  -',9X,"
                  "'SEG',/,11X,  '(DEG)',5X,'(DEG)',7X,'MAGNITUDE',4X,'PHASE',6X,'NO.',/)",
                  r.reta, r.rtype.str(), r.raxial);
    }
    int count = 0;
    for (int i = 1; i <= md.n; ++i) {
        if (!segment_in_range(i, tag, first, last, count)) continue;
        const complex c = crnt_mod.cur(i);
        if (flag != 3)
            write(kListing, "(10X,2(F7.2,3X),1X,1PE11.4,3X,0PF7.2,4X,I5)", theta, phi, std::abs(c), cang(c),
                  i);
        // Flag 1 prints only, 2 prints and stores, and 3 stores without printing.
        if (flag < 2) continue;
        // There is one slot per pass, not per segment. When several segments are in range, the
        // last of them overwrites the others and rsegment names it.
        if (pass <= kReceivingStore) {
            r.rtheta[pass] = theta;
            r.rphi[pass] = phi;
            r.rmag[pass] = std::abs(c);
            r.rcount = pass;
            r.rsegment = i;
        } else {
            r.rtrunc = 1;
        }
    }
}

void ptrecn() {
    auto& r = recpat;
    if (r.rtrunc == 1)
        write(kListing, "(///,4X,'PTRECN: RECEIVING PATTERN STORAGE TOO SMALL;',    ' ARRAY TRUNCATED')");
    // With an empty store the factor stays 0 and only the heading prints, as the row loop that
    // divides by it does not run.
    double f = 0.0;
    for (int i = 1; i <= r.rcount; ++i) f = std::max(f, r.rmag[i]);
    write(
        kListing,
        "(///,32X,'- - - NORMALIZED RECEIVING PATTERN - - -',/,41X,  'NORMALIZATION FACTOR=',1PE11.4,/,41X,"
        "'ETA=',0PF7.2,' DEGREES',  /,41X,'TYPE -',A6,/,41X,'AXIAL RATIO=',F6.3,/,41X,'SEGMENT NO.=', I5,//,"
        "21X,'THETA',6X,'PHI',9X,'-  PATTERN  -',/,21X,'(DEG)',5X,   '(DEG)',8X,'DB',8X,'MAGNITUDE',/)",
        f, r.reta, r.rtype.str(), r.raxial, r.rsegment);
    // Both columns come from the same ratio: a magnitude of 0.002 against a largest one of 0.004
    // prints 0.5 beside its decibel value.
    for (int i = 1; i <= r.rcount; ++i)
        write(kListing, "(20X,2(F7.2,3X),1X,F7.2,4X,1PE11.4)", r.rtheta[i], r.rphi[i], db20(r.rmag[i] / f),
              r.rmag[i] / f);
}

}  // namespace qir42
