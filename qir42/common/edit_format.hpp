// qir42's edit-format writer: every listing line is written from the format quoted for it.
//
// A format is the parenthesised list of edit descriptors of a Fortran FORMAT, parsed at
// run time: 'text' (or "text"; a doubled quote stands for one), nX, /, :, $, kP, Iw[.m],
// Fw.d, Ew.d[Ee], Dw.d, Gw.d, Aw, A, nH, repeat counts before descriptors, slashes and
// parenthesised groups. The writer follows the Fortran rules of format control:
//  - values are consumed by the data descriptors in order; a complex value takes two;
//  - when the values run out, writing stops at the next data descriptor (or a colon);
//    literals, X and slashes before it are still written;
//  - when the end of the format is reached with values left, the line ends and writing
//    resumes at the last top-level parenthesised group (with its repeat count), or at
//    the start of the format when there is none;
//  - the end of the format ends the line, unless a $ was met: then the line stays open
//    and the next write continues it;
//  - nX only moves the position: blanks are written when text follows on the line;
//  - a value too wide for its field fills it with asterisks; NaN and infinities keep
//    the field width ("NaN", "Infinity" or "Inf", right-aligned);
//  - Ew.d writes 0.ddddE+xx; after kP (k > 0) k digits stand before the point; kP also
//    scales F output by 10**k, until a 0P; exponents beyond 99 drop the E (-120).
// Numbers are formatted with std::to_chars and so are independent of the C locale. Each
// format is parsed once per thread and kept.
#pragma once

#include <complex>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qir42/common/units.hpp"

namespace qir42 {

struct edit_value {
    enum class kind { integer, real, text };
    kind type = kind::integer;
    long long integer = 0;
    double real = 0.0;
    std::string text;
};

// The values of one write, in order.
class edit_args {
  public:
    edit_args() = default;
    template <class... A>
    explicit edit_args(const A&... a) {
        (add(a), ...);
    }

    edit_args& add(int v) { return add_integer(v); }
    edit_args& add(long v) { return add_integer(v); }
    edit_args& add(long long v) { return add_integer(v); }
    edit_args& add(unsigned v) { return add_integer(v); }
    edit_args& add(double v) {
        edit_value e;
        e.type = edit_value::kind::real;
        e.real = v;
        values_.push_back(std::move(e));
        return *this;
    }
    edit_args& add(float v) { return add(static_cast<double>(v)); }
    edit_args& add(const std::complex<double>& v) {
        add(v.real());
        return add(v.imag());
    }
    edit_args& add(std::string_view v) {
        edit_value e;
        e.type = edit_value::kind::text;
        e.text = std::string(v);
        values_.push_back(std::move(e));
        return *this;
    }
    edit_args& add(const std::string& v) { return add(std::string_view(v)); }
    edit_args& add(const char* v) { return add(std::string_view(v)); }
    edit_args& add(char v) { return add(std::string_view(&v, 1)); }
    template <class T>
    edit_args& add(const std::vector<T>& list) {
        for (const T& v : list) add(v);
        return *this;
    }

    const std::vector<edit_value>& values() const { return values_; }

  private:
    edit_args& add_integer(long long v) {
        edit_value e;
        e.integer = v;
        values_.push_back(std::move(e));
        return *this;
    }
    std::vector<edit_value> values_;
};

// Writes the values with the format onto a text unit.
void write_format(text_output& out, std::string_view format, const edit_args& args);

template <class... A>
void write(int unit, std::string_view format, const A&... a) {
    write_format(units().output(unit), format, edit_args(a...));
}

// A free-format line: the text as given (the quoted message texts begin with their blank).
void write_line(int unit, std::string_view text);

// The text that a write would produce: complete lines end in '\n'; a line that $ keeps
// open is at the end without one.
std::string format_to_string(std::string_view format, const edit_args& args);

template <class... A>
std::string formatted(std::string_view format, const A&... a) {
    return format_to_string(format, edit_args(a...));
}

// Single fields, as the descriptors write them (exposed for the printers' own columns).
std::string edit_integer(long long value, int width, int min_digits = -1);
std::string edit_fixed(double value, int width, int decimals, int scale = 0);
std::string edit_exponent(double value, int width, int decimals, int exponent_digits = 0, int scale = 0,
                          char letter = 'E');

}  // namespace qir42
