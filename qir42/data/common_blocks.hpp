// The common data blocks of qir42 that the input and run control share with the
// solution, field and ground-table routines: one struct per block, named after it, with
// exactly one instance each (qir42::gnd, qir42::constn, ...). Members keep the block's
// order; where the pieces of the system name a member differently, the name used in code
// is the one of the routine that owns the block and the other stands in the comment.
// Every member is 0 (texts blank) at program start.
#pragma once

#include <complex>
#include <cstdint>

#include "qir42/common/array.hpp"
#include "qir42/common/fixed_text.hpp"
#include "qir42/common/sp.hpp"

namespace qir42 {

// Physical constants, set once at start (conset).
struct constn_block {
    double pi = 0;        // 3.1415926535898
    double twopi = 0;     // 6.2831853071796
    double degtorad = 0;  // 0.017453292519943
    double clight = 0;    // 2.998e8 m/s
    double eps0 = 0;      // 8.854e-12 F/m
    double mu0 = 0;       // 1.25663706143592e-6 H/m
    double eta0 = 0;      // 376.73 ohms, a single-precision value
    double unused = 0;    // the eighth word, read by nobody
};
inline constn_block constn;

// Fills constn (the main program does the same at start).
inline void conset() {
    constn.pi = 3.1415926535898;
    constn.twopi = 6.2831853071796;
    constn.degtorad = 0.017453292519943;
    constn.clight = 2.998e8;
    constn.eps0 = 8.854e-12;
    constn.mu0 = 1.25663706143592e-6;
    constn.eta0 = sp(376.73f);
}

// Frequency request (FR card) and the frequency in hand.
struct frqdat_block {
    int freqkind = 0;      // FR I1: 1 multiplicative steps, else additive
    int freqcount = 0;     // FR I2 (0 read as 1)
    double freqstart = 0;  // MHz
    double freqstep = 0;   // factor or MHz
    double freqmhz = 0;    // frequency in hand, MHz
};
inline frqdat_block frqdat;

// Card values of the two principal media (GN F1, F2; UM F1, F2).
struct setgn_block {
    double epsr_ground = 0;   // epsr
    double sigma_ground = 0;  // sigma, S/m
    double epsr_upper = 0;    // epsrupper
    double sigma_upper = 0;   // sigmaupper, S/m
};
inline setgn_block setgn;

// Ground and environment: card words and per-frequency constants.
struct gnd_block {
    complex k_upper;            // kupper: wave number of the upper medium, 1/m
    complex k_ground;           // kground: wave number of the ground
    complex eta_upper;          // wave impedance of the upper medium
    complex eta_ground;         // wave impedance of the ground
    complex eps_upper;          // complex relative permittivity of the upper medium
    complex eps_ground;         // complex relative permittivity of the ground
    complex eta_second;         // wave impedance of the second medium
    complex refl_ratio;         // (k2^2 - k1^2) / (k2^2 + k1^2)
    double omega = 0;           // angular frequency, rad/s
    double second_edge = 0;     // cliffdist: GN F5, GD F3
    double second_depth = 0;    // cliffheight: GN F6, GD F4
    double second_epsr = 0;     // eps2: GN F3, GD F1
    double second_sigma = 0;    // sig2: GN F4, GD F2
    double radial_length = 0;   // radiallen: GN F3
    double radial_radius = 0;   // radialrad: GN F4
    double inv_wavelength = 0;  // f / c, 1/m
    int second_option = 0;      // cliffkind: 0 none, 1 linear, 2 circular
    int radial_count = 0;       // radialcount: GN I2
    int pattern_mode = 0;       // patternmode: -1 none pending, else RP I1
    int ground_type = 0;        // groundtype: 0 reflection coefficients, 1 perfect, 2 GN2, 3 GN3
    int ground_flag = 0;        // groundsides: 1 free space, 2 ground present
};
inline gnd_block gnd;

// Ground-table file state.
struct gndfil_block {
    int table_file_open = 0;      // tableopen
    int file_generation = 0;      // tablegen
    fixed_text<40> base_name;     // tablebase
    fixed_text<40> current_name;  // tablename
};
inline gndfil_block gndfil;

// GN2 method lock, one per thread like the GN2 blocks an evaluation writes.
struct glock_block {
    int method_lock = 0;  // 0 free, 1 armed, 2 grid and fit, 3 asymptotic
};
inline thread_local glock_block glock;

// Junction option (JN card).
struct setjn_block {
    int junctionopt = 0;  // 1 default, 2 after JN with I1 = 0
};
inline setjn_block setjn;

// End-cap switch of voltage sources (VC card).
struct vlcapc_block {
    int capmodel = 0;  // 0 plain applied-field source, 1 with end caps
};
inline vlcapc_block vlcapc;

// Kept comment cards.
struct ninfo_block {
    int commentcount = 0;        // 0 to 5
    fixed_text<78> comments[5];  // columns 3-80 of the comment cards
};
inline ninfo_block ninfo;

// Radiation-pattern request (RP, XQ).
struct rpdat_block {
    double theta_first = 0;    // thetastart: RP F1
    double theta_step = 0;     // thetastep: RP F3
    double phi_first = 0;      // phistart: RP F2
    double phi_step = 0;       // phistep: RP F4
    double pattern_range = 0;  // rpdist: RP F5
    double norm_gain = 0;      // rpgainnorm: RP F6
    int theta_count = 0;       // thetacount: RP I2 (0 read as 1)
    int phi_count = 0;         // phicount: RP I3 (0 read as 1)
    int directive_flag = 0;    // rptens: tens digit of RP I4
    int average_mode = 0;      // rpones: units digit
    int norm_mode = 0;         // rphundreds: hundreds digit
    int gain_axes = 0;         // rpthousands: thousands digit
    int unused[2] = {0, 0};
};
inline rpdat_block rpdat;

// Near-field request (NE, NH, LE, LH).
struct nfdat_block {
    complex line_sum_e;          // nfsum (first two words)
    complex line_sum_h;          // nfsum (last two words)
    double near_params[6] = {};  // nfreal1 .. nfreal6: the card's F1 .. F6
    int near_kind = 0;           // nfmode: -1 none, 0 rectangular, 1 spherical, 2 line
    int near_field = 0;          // nffield: 0 E, 1 H
    int near_count[3] = {};      // nfcount1 .. nfcount3
    int unused[3] = {};
};
inline nfdat_block nfdat;

// Coupling request (CP card).
struct cppram_block {
    int cptag1 = 0;
    int cpseg1 = 0;
    int cptag2 = 0;
    int cpseg2 = 0;
};
inline cppram_block cppram;

// Print control of currents and charges (PT, PQ).
struct ptcont_block {
    int curflag = 0;
    int curtag = 0;
    int curfirst = 0;
    int curlast = 0;
    int chgflag = 0;
    int chgtag = 0;
    int chgfirst = 0;
    int chglast = 0;
};
inline ptcont_block ptcont;

// Plot file (PL card).
struct outfil_block {
    int ploton = 0;
    int plotunit = 0;
    fixed_text<60> plotname;
};
inline outfil_block outfil;

// Normalising impedance of the impedance table.
struct zpsav_block {
    double znorm = 0;
};
inline zpsav_block zpsav;

// Matrix storage plan.
struct matpar_block {
    std::int64_t IMAT = 0;  // matstorage: complex elements of cm occupied; 0 not planned
    int ICASE = 0;          // storage case 1 to 5
    int file_blocks = 0;
    int cols_per_block = 0;
    int cols_last_block = 0;
    int sect_blocks = 0;
    int sect_cols_per_block = 0;
    int sect_cols_last_block = 0;
    int ICASX = 0;  // ngfcase: 0 no NGF in use, else the case of the new parts
    int b_row_blocks = 0;
    int b_rows_per_block = 0;
    int b_rows_last_block = 0;
    int new_blocks = 0;
    int new_per_block = 0;
    int new_last_block = 0;
};
inline matpar_block matpar;

// Network results.
struct netcx_block {
    complex zinput;         // input impedance of the last source row printed
    double pinput = 0;      // input power, W
    double pnetwork = 0;    // network loss, W
    int zinseg = 0;         // segment of zinput
    int cellequations = 0;  // np + 2 mp
    int currentsvalid = 0;  // network-solution flag
    int netprintoff = 0;    // print-suppress flag
};
inline netcx_block netcx;

}  // namespace qir42
