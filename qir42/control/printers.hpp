// The listing printers of one excitation, frequency or sweep (currents, charges, patch
// currents, segment lengths, power budget, excitation, network data, input-impedance
// table, receiving patterns) and the plot-file blocks, with the stores that the
// impedance table and the normalised receiving pattern read back at the end of a sweep
// or a frequency. Every line is written from the format quoted for it, because the
// application's listing parser reads the currents and the power budget by column.
#pragma once

#include <complex>

#include "qir42/common/array.hpp"
#include "qir42/common/fixed_text.hpp"

namespace qir42 {

// Input impedances of a sweep (znorm itself lives in the zpsav block).
struct zpsav_table_block {
    complex zped[201];  // 1-based: entries 1 .. 200
    double zfreq[201] = {};
    int zcount = 0;
    int ztrunc = 0;
    int zsegment = 0;
};
inline zpsav_table_block zpsav_table;

// Receiving-pattern passes of one frequency.
struct recpat_block {
    double rtheta[201] = {};
    double rphi[201] = {};
    double reta = 0;
    double raxial = 0;
    double rmag[201] = {};
    int rcount = 0;
    int rtrunc = 0;
    int rsegment = 0;
    fixed_text<6> rtype;
};
inline recpat_block recpat;

constexpr int kImpedanceStore = 200;
constexpr int kReceivingStore = 200;

// 10 log10 and 20 log10 with the -999.99 floor below 1E-20; phase in degrees.
double db10(double x);
double db20(double x);
double cang(complex z);
int iround(double x);

// Whether the i-th segment (in index order) is selected by a tag and a first..last range;
// count is the running count of the segments that the tag admits.
bool segment_in_range(int i, int tag, int first, int last, int& count);

void ptwirc(int flag, int tag, int first, int last);
void ptwirq(int flag, int tag, int first, int last);
// Charge density at offset t from the centre of segment i, the point and length over
// the wavelength.
complex wcharg(double t, int i, double point[3], double& length);
void ptpchc();
void ptslen();
double pwrbgt(double pinput, double pnetwork);  // returns the ohmic loss
void wirlos(double& wire_loss, double& sheath_loss);
void ptexct(int flag);
void ptnetw();
void zpsave(int index, double fmhz, complex impedance, int segment);
void ptzped();
void ptrecp(double theta, double phi, double eta, double axial, int flag, int tag, int first, int last,
            int pass);
void ptrecn();
void geoout();
void curout();

}  // namespace qir42
