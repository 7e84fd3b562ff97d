// The geometry section of qir42: the driver datagn, the wire generators, patches,
// moves and reflections and the connection check (the segment lookup isegno is in data/).
//
// All of them work on model_data (segments from index 1 up, patch k at ld + 1 - k) and,
// while the section is read, on model_data2 (end 2 of each segment), and write their
// lines to the listing (unit 3). Errors write their message and stop the run.
#pragma once

#include <cstdint>

#include "qir42/data/isegno.hpp"

namespace qir42 {

// The most segments a structure may have: end codes above it name surface patches.
inline constexpr int max_segments = 80000;

struct point3 {
    double x = 0, y = 0, z = 0;
};

// The geometry section of one structure: reads cards up to GE from the deck (unit 2).
void datagn();

// Makes room for `needed` segments and patches in steps of 10000 entries.
void grow_model_data(std::int64_t needed);

void wire(const point3& end1, const point3& end2, double radius, double length_ratio, double radius_ratio,
          int count, int tag);
void rdlsol(int& count, const point3& end1, const point3& end2, double first_length, double last_length,
            double& ratio);
void arcqir(int tag, int count, double arc_radius, double first_angle, double last_angle, double wire_radius);
void helix(int type, double turns, double length, double h1, double h2, double w1, double w2, int count,
           int tag);
void catnry(const point3& end1, const point3& end2, double radius, int mode, double c, double e, int count,
            int tag);
void catsol(double span, double dz, double c, double target, double& d, double& a, int kind);
void catexp(double x, double a, double& e, double& s1, double& s2, double& s3);

void patch(int nx, int ny, const point3& p1, const point3& p2, const point3& p3, const point3& p4);
void subph(int k, int flag);
void move(double rox, double roy, double roz, double xs, double ys, double zs, int copies, int tag_increment,
          int first_tag, int first_position, int last_tag, int last_position);
void reflc(int fx, int fy, int fz, int tag_increment, int count);

void conect(int ground_flag, int check_control);
void segchk(int& error, int& warning);
void segxct(const point3& a1, const point3& a2, const point3& b1, const point3& b2, double ra, double rb,
            int& kind, int& c1, int& c2);

// Two-argument arctangent that answers 0 when both arguments are 0.
double atgn2(double y, double x);

}  // namespace qir42
