#include <gtest/gtest.h>

#include "desktops/sessions/RealDesktop.h"
#include "support/QtPrinting.h"

namespace {

TEST_F(RealDesktop, Kde) {
    Begin(MakeKdeSession());
    ASSERT_EQ(session->Start(), "");
    ShowEveryChange();
}

}  // namespace
