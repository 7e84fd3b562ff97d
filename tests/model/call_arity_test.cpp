// Argument counts of built-in calls are checked against the registered prototypes when a
// model is compiled with the real library.

#include <gtest/gtest.h>

#include "support/headless_model_run.hpp"

namespace kq {
namespace {

// Compiles one small model per case and looks at the outcome only; nothing is run. A case with a
// null error must compile, the others must fail with the given text in their first error.
TEST(CallArity, CallsAreCheckedAgainstThePrototypes) {
    struct Case {
        const char* body;
        const char* error;  // null: compiles
    };
    // printf is registered with a single kAny argument, yet further arguments are accepted, up to
    // ten in all here. The vswr case expects only the name in the message, since vswr is not among
    // the globals.
    const Case cases[] = {
        {"element w; w = wire(0, 0, 0, 0, 0, 1, 0.001, 11);", nullptr},
        {"element w; w = wire(0, 0, 0, 0, 0, 1, 0.001);",
         "function 'wire' is called with incorrect number of arguments"},
        {"freespace();", nullptr},
        {"freespace(1);", "function 'freespace' is called with incorrect number of arguments"},
        {"ground(13);", "function 'ground' is called with incorrect number of arguments"},
        {"printf(\"x\");", nullptr},
        {"printf(\"%d %d\", 1, 2);", nullptr},
        {"printf(\"\", 1, 2, 3, 4, 5, 6, 7, 8, 9);", nullptr},
        {"qirRadials(10, 0.002, 60);", nullptr},
        {"frequencySweep(14, 14.35, 8);", nullptr},
        {"element a, b; network(a, b, 1, 2, 3, 4, 5, 6);", nullptr},
        {"element a; multiplePatchCard(1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);", nullptr},
        {"vswr(1);", "vswr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A fresh run for each case keeps one body's errors and declarations out of the next.
        headless::ModelRun run(std::string("model(\"arity\") {\n") + c.body + "\n}\n");
        const auto errors = run.compileErrors();
        if (c.error == nullptr) {
            EXPECT_TRUE(run.compiled) << ::testing::PrintToString(errors);
        } else {
            EXPECT_FALSE(run.compiled);
            // Guards errors[0] below; a failure here ends the test, leaving the remaining cases
            // unchecked.
            ASSERT_FALSE(errors.empty());
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        }
    }
}

}  // namespace
}  // namespace kq
