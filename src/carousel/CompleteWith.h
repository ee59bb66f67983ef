// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Fills a service member that a caller left empty with the real one.
template <class F>
void CompleteWith(F& member, const F& fallback) {
    if (!member) member = fallback;
}
