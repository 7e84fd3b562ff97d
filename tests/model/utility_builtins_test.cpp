// The utility built-ins: mathematics with the stored degree factor, printf (which parses
// every conversion itself), vectors and transforms with the wires they place, random
// numbers, and a pause that a stopped run ends.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "language/runtime_stack.hpp"
#include "model/wire.hpp"
#include "model_run.hpp"
#include "support/recording_run_host.hpp"

namespace kq {
namespace {

using testing::ModelRun;
using testing::num;
using testing::RecordingRunHost;
using testing::whole;

// Checks built-ins by calling them by name through ModelRun::call with KQValue arguments, then
// comparing the returned value, the printed text or the run's recorded errors. The table-driven
// tests start a new ModelRun for each row, so the errors, tags and output of one row cannot reach
// the next. Printed text goes from printf to the host set on the stack, and the recording host
// keeps it for the test to read. The random-number and pause tests keep one run instead, because
// they check how an earlier call (a seed, a stop request) affects a later one.
KQValue text(const std::string& s) {
    return KQValue::valueWithString(std::make_shared<const std::string>(s));
}

constexpr std::int64_t kMaxInt = std::numeric_limits<std::int64_t>::max();

TEST(Mathematics, RealResults) {
    struct Case {
        const char* builtin;
        std::vector<KQValue> args;
        double expected;
    };
    // EXPECT_DOUBLE_EQ allows only 4 units in the last place, so these rows pin the stored factor:
    // sind(30) lies about 1.1e-13 below 0.5, far outside that margin, and a switch to the
    // full-precision factor would fail here. The sqrt row passes an int and still expects a real
    // result.
    const Case cases[] = {
        // The stored degree factor, not the full-precision pi / 180.
        {"sind", {num(30)}, 0.49999999999988554},
        {"atand", {num(1)}, 45.00000000001136},
        {"atan2d", {num(1), num(1)}, 45.00000000001136},
        {"cosd", {num(60)}, std::cos(60 * 0.01745329251993889)},
        {"sin", {num(M_PI / 2)}, 1.0},
        {"fabs", {num(-3.7)}, 3.7},
        {"log", {num(M_E)}, 1.0},
        {"ln", {num(M_E)}, 1.0},
        {"log10", {num(1000)}, 3.0},
        {"pow", {num(2), num(10)}, 1024.0},
        {"sqrt", {whole(16)}, 4.0},
        {"atanh", {num(0)}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        ModelRun run;
        const KQValue v = run.call(c.builtin, c.args);
        EXPECT_EQ(v.type(), type::kReal);
        EXPECT_DOUBLE_EQ(v.doubleValue(), c.expected);
    }
    ModelRun run;
    EXPECT_TRUE(std::isnan(run.call("sqrt", {num(-1)}).doubleValue()));  // the platform's domain rule
}

TEST(Mathematics, AbsTruncatesAndSaturates) {
    struct Case {
        KQValue argument;
        std::int64_t expected;
    };
    // The fraction is dropped before the comparison, so -3.7 gives 3 and not 4. The smallest
    // 64-bit integer has no positive counterpart, so it saturates at kMaxInt like the reals that
    // are out of range, while NaN becomes 0.
    const Case cases[] = {
        {num(-3.7), 3},         {num(3.7), 3},
        {whole(-12), 12},       {num(1e300), kMaxInt},
        {num(-1e300), kMaxInt}, {whole(std::numeric_limits<std::int64_t>::min()), kMaxInt},
        {num(std::nan("")), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.doubleValue());
        ModelRun run;
        const KQValue v = run.call("abs", {c.argument});
        EXPECT_EQ(v.type(), type::kInt);
        EXPECT_EQ(v.integerValue(), c.expected);
    }
}

struct PrintRun {
    // Both members are initialised before this body runs, although host is declared after run, so
    // the stack is given a live host. The test keeps its own shared pointer and can read the
    // output after the call.
    PrintRun() { run.stack->setHost(host); }
    KQValue print(std::vector<KQValue> args) { return run.call("printf", std::move(args)); }
    ModelRun run;
    std::shared_ptr<RecordingRunHost> host = std::make_shared<RecordingRunHost>();
};

TEST(Printf, ConversionsAndTheirValues) {
    struct Case {
        const char* what;
        std::vector<KQValue> args;
        std::string printed;
    };
    // Some rows need tracing. In the escapes row only \t and \n are replaced: a doubled backslash
    // stays double, and in the final \\n the second backslash pairs with the n, leaving one
    // backslash and a newline. In "%s %n %*d|%d" the d of %*d ends the segment of the value 5,
    // which is thereby used up, so the last %d prints 0. In the ten-value row the final 0 is that
    // same filler for a conversion without a value; printing the tenth value would end the text in
    // 910.
    const Case cases[] = {
        {"an int and a real", {text("x=%d y=%6.2f\\n"), whole(3), num(2.5)}, "x=3 y=  2.50\n"},
        {"a conversion left over gets 0", {text("%d %d"), whole(7)}, "7 0"},
        {"more values than conversions", {text("done"), whole(1), whole(2)}, "done"},
        {"percent pair alone stays two", {text("100%%")}, "100%%"},
        {"percent pair with a value is one", {text("100%% %d"), whole(5)}, "100% 5"},
        {"escapes", {text("a\\tb\\\\c\\q\\\\n")}, "a\tb\\\\c\\q\\\n"},
        {"real with d truncates", {text("%d"), num(3.9)}, "3"},
        {"int with f", {text("%5.1f"), whole(3)}, "  3.0"},
        {"huge real with d saturates", {text("%d"), num(1e300)}, "9223372036854775807"},
        {"flags and length modifiers",
         {text("[%-+5ld][%08.3lf][%#g]"), whole(42), num(3.14159), num(2.0)},
         "[+42  ][0003.142][2.00000]"},
        {"exponent forms",
         {text("%e %E %G"), num(12345.678), num(0.5), num(1e-10)},
         "1.234568e+04 5.000000E-01 1E-10"},
        // Directives that are not conversions are text: nothing is read or written. The
        // segment of the first value still ends at the first kind letter within reach.
        {"%s %n %*d are text", {text("%s %n %*d|%d"), whole(5)}, "%s %n %*d|0"},
        {"%s is text", {text("%s|%d"), whole(5)}, "%s|5"},
        {"no kind within reach", {text("%--------------------d"), whole(5)}, "%--------------------d"},
        {"at most nine values",
         {text("%d%d%d%d%d%d%d%d%d%d"), whole(1), whole(2), whole(3), whole(4), whole(5), whole(6), whole(7),
          whole(8), whole(9), whole(10)},
         "1234567890"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintRun p;
        EXPECT_EQ(p.print(c.args).integerValue(), 1);
        EXPECT_EQ(p.host->output, c.printed);
    }
}

TEST(Printf, RefusedCallsPrintNothing) {
    {
        PrintRun p;
        EXPECT_EQ(p.print({}).integerValue(), 0);
        // The vector is refused although the %d before it has a valid value, and the output stays
        // empty: a refused call must not leave a half-printed line.
        EXPECT_EQ(p.print({text("%d %f"), whole(1), KQValue::vectorWithXYZ(1, 2, 3)}).integerValue(), 0);
        EXPECT_EQ(p.host->output, "");
    }
    PrintRun p;
    ::testing::internal::CaptureStdout();
    // This message goes to the process's standard output and not to the host, so the capture has
    // to start before the call.
    EXPECT_EQ(p.print({whole(3)}).integerValue(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "bad 'print' function call -- the first argument needs to be a format string\n");
    EXPECT_EQ(p.host->output, "");
}

TEST(Printf, APieceNeverPassesItsBound) {
    PrintRun p;
    // The twenty-digit width does not fit in 64 bits, so it also exercises the parsing of the
    // width. The limit covers the whole output, the trailing bar included.
    p.print({text("%99999999999999999999d|"), whole(1)});
    EXPECT_LE(p.host->output.size(), 1023u);
}

TEST(Vectors, VectorsAndTransforms) {
    ModelRun run;
    const KQValue v = run.call("vect", {num(1.1), num(2), num(3)});
    ASSERT_TRUE(v.vectorValue());
    // Compared with the float 1.1f on purpose: components have single precision, and a double 1.1
    // would not be equal to it.
    EXPECT_EQ(v.vectorValue()->x(), 1.1f);
    // The nine numbers fill the matrix row by row, so row 1 is 4 5 6 and its column 2 is 6.
    // Swapping the two indices would give 8.
    const KQValue m = run.call("transformWithMatrix",
                               {num(1), num(2), num(3), num(4), num(5), num(6), num(7), num(8), num(9)});
    // Row j, column i.
    EXPECT_EQ(run.call("matrixElement", {m, whole(2), whole(1)}).doubleValue(), 6.0);
    const KQValue t = run.call("translateTransform", {run.call("vect", {num(1), num(2), num(3)})});
    EXPECT_EQ(run.call("translationElement", {t, whole(1)}).doubleValue(), 2.0);
    EXPECT_EQ(run.call("translationElement", {t, whole(7)}).doubleValue(), 1.0);  // out of range: x
    // The translation index 7 was accepted without an error, unlike a matrix index of 3, so the
    // two errors expected below come from the matrixElement calls alone, in call order.
    EXPECT_TRUE(run.stack->errors().empty());

    EXPECT_EQ(run.call("matrixElement", {m, whole(3), whole(0)}).doubleValue(), 0.0);
    EXPECT_EQ(run.call("matrixElement", {whole(1), whole(0), whole(0)}).doubleValue(), 0.0);
    EXPECT_EQ(run.stack->errors(),
              (std::vector<std::string>{
                  "Bad argument in function call. Index for matrix element must be 0, 1 or 2.",
                  "Bad argument in function call. The first argument should be a transform variable. No "
                  "transform is executed."}));
}

TEST(Vectors, WiresPlacedByATransform) {
    struct Case {
        const char* what;
        const char* builtin;
        bool rotated;  // rotateZ(90); otherwise nil
        std::int64_t segments;
        Coordinate end2;
        std::int64_t nextTag;
    };
    // The wires run from (1,0,0) to (2,0,0), and a quarter turn about z takes the far end to
    // (0,2,0). The untapered rows ask for 20 segments, which wirev raises to 21.
    const Case cases[] = {
        {"wirev keeps the count odd", "wirev", true, 21, {0, 2, 0}, 2},
        {"linev keeps the count", "linev", true, 20, {0, 2, 0}, 2},
        {"nil places the vectors as they are", "wirev", false, 21, {2, 0, 0}, 2},
        {"taperedWirev takes three tags", "taperedWirev", true, 21, {0, 2, 0}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRun run;
        // A value of transform type that holds no transform is the nil case; it differs from a
        // value of another type, which is an error (see the last call of this test).
        const KQValue t = c.rotated ? run.call("rotateZ", {num(90)}) : KQValue(type::kTransform);
        const KQValue a = run.call("vect", {num(1), num(0), num(0)});
        const KQValue b = run.call("vect", {num(2), num(0), num(0)});
        const std::string name = c.builtin;
        const KQValue e = name == "taperedWirev" ? run.call(name, {t, a, b, num(0.001), num(0.1), num(0.1)})
                                                 : run.call(name, {t, a, b, num(0.001), whole(20)});
        const auto w = std::dynamic_pointer_cast<KQWire>(e.elementValue());
        ASSERT_TRUE(w);
        EXPECT_EQ(w->segments(), c.segments);
        EXPECT_NEAR(w->end2().x, c.end2.x, 1e-6);
        EXPECT_NEAR(w->end2().y, c.end2.y, 1e-6);
        // Placing one more wire shows how many tags the built-in used: after a single tag the new
        // wire gets 2, after the three of taperedWirev it gets 4.
        EXPECT_EQ(
            std::dynamic_pointer_cast<KQWire>(run.wire(0, 0, 0, 0, 0, 1, 0.001, 5).elementValue())->tag(),
            c.nextTag);
        EXPECT_TRUE(run.stack->errors().empty());
    }
    // A first argument that is not a transform: the message, and the wire all the same.
    ModelRun run;
    const KQValue e = run.call("wirev", {whole(3), run.call("vect", {num(1), num(0), num(0)}),
                                         run.call("vect", {num(2), num(0), num(0)}), num(0.001), whole(5)});
    EXPECT_TRUE(e.elementValue());
    EXPECT_EQ(run.stack->errors().size(), 1u);
}

TEST(RandomNumbers, SeedRepeatsTheSequenceAndZeroLeavesIt) {
    ModelRun run;
    run.call("seed", {whole(5)});
    const double first = run.call("rand").doubleValue();
    run.call("seed", {whole(0)});
    const double second = run.call("rand").doubleValue();
    const double gaussian = run.call("norm").doubleValue();
    // The replay makes the same draws in the same order but without the seed(0) call. Equal
    // results therefore show that seed(0) neither restarted the sequence nor used up a number.
    run.call("seed", {whole(5)});
    EXPECT_EQ(run.call("rand").doubleValue(), first);
    EXPECT_EQ(run.call("rand").doubleValue(), second);
    EXPECT_EQ(run.call("norm").doubleValue(), gaussian);
    for (int i = 0; i < 100; ++i) {
        const double r = run.call("rand").doubleValue();
        EXPECT_GE(r, -0.5);
        EXPECT_LT(r, 0.5);
    }
}

TEST(Pause, AStoppedRunEndsThePause) {
    ModelRun run;
    // Already stopped: the pause returns at once.
    run.system->setAbort();
    EXPECT_EQ(run.call("pause", {num(1e9)}).integerValue(), 1);
    // Without this the next pause would return at once on the old stop request, and waking a
    // sleeping pause would go untested.
    run.system->clearAbort();
    // Stopped while it sleeps (a pause of an hour would outlast the test's time limit).
    std::thread stopper([&run] {
        // Gives the main thread time to enter the pause before the stop request arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        run.system->setAbort();
    });
    EXPECT_EQ(run.call("pause", {num(3600)}).integerValue(), 1);
    // The thread uses run by reference, and destroying a std::thread that is still joinable ends
    // the program, so it is joined before the test returns.
    stopper.join();
    EXPECT_EQ(run.call("pause", {num(-1)}).integerValue(), 1);
}

}  // namespace
}  // namespace kq
