// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A folder's name may hold a marker itself: it is text, not filled in a second time.
TEST(WithArguments, FillsEveryMarkerOnceAndLeavesTheRest) {
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> arguments;
        std::string filled;
    } cases[] = {
        {"one", "%1 ist kein Ordner", {"/x"}, "/x ist kein Ordner"},
        {"out of order", "%2 vor %1", {"a", "b"}, "b vor a"},
        {"an argument holding a marker",
         "Der Ordner %1 kann nicht angelegt werden (%2)",
         {"/tmp/50%2x", "Zugriff verweigert"},
         "Der Ordner /tmp/50%2x kann nicht angelegt werden (Zugriff verweigert)"},
        {"a marker without argument and a lone percent sign", "%1 %2 100%", {"a"}, "a %2 100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::WithArguments(c.text, c.arguments), c.filled);
    }
}

}  // namespace
