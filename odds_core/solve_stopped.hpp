// What a solve's poll throws when the caller wants it abandoned (its time is
// up): the solve ends at once and reports what it had found, as incomplete.
#pragma once

namespace odds {

struct SolveStopped {};

}  // namespace odds
