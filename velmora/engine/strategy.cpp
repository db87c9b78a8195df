/*
 * Runs one session per call: the user's settings are looked up by args.number, a Session is built
 * from them and the arguments, and play() drives it to its end.
 */
#include "velmora/engine/strategy.hpp"

#include "velmora/engine/live_session.hpp"
#include "velmora/settings/settings.hpp"

namespace velmora::engine {

// Descriptive text that nothing here computes from, so a changed rule must be edited here too.
// Overlap example: 11 at Step 1 hits splits 8-11 and 11-14, grossing 2 x 18 = 36 units on 11
// staked.
const char kStrategyDoc[] =
    "Velmora roulette strategy: plays one live session on the host's table.\n"
    "\n"
    "Layout (single-zero table):\n"
    "  11 splits: 8-11, 10-13, 12-15, 11-14, 14-17, 22-25, 23-26, 24-27, 26-29, 20-23, 17-20\n"
    "  16 straight-ups, the numbers of those splits:\n"
    "     8, 10, 11, 12, 13, 14, 15, 17, 20, 22, 23, 24, 25, 26, 27, 29\n"
    "  4 corners, by their top-left number: 10, 11, 22, 23\n"
    "\n"
    "Progression:\n"
    "  Step 1: the 11 splits, 1 base unit each.\n"
    "  Step 2 (after a Step-1 loss): splits and straight-ups, 1 base unit each (27 regions).\n"
    "  Step 3 (after a Step-2 loss): splits, straight-ups and corners (31 regions), each at\n"
    "     base_unit x step3_mult. The ladder step3_mult starts at 2.0 and rises by step3_inc\n"
    "     after every Step-3 loss; a Step-3 win below the previous peak lowers it by\n"
    "     step3_inc, to no less than 2.0; a Step-3 win at or above the peak resets to Step 1.\n"
    "  Any win at Step 1 or 2 resets to Step 1.\n"
    "\n"
    "Waiting (optional, waitN > 0): at the start and after every reset, no stake until\n"
    "waitN consecutive results fall outside the 16 straight-up numbers.\n"
    "\n"
    "Gross returns per region: straight-up 36, split 18, corner 9; overlapping regions\n"
    "pay cumulatively.";

void velmora_strategy(const StrategyArgs& args) {
    // Declared before session, so it is destroyed after it.
    settings::UserSettings settings = settings::session_settings(args.number);
    Session session(args, settings);
    // Blocks until the session is over; the GIL must be held throughout, since session owns Python
    // objects.
    session.play();
}

}  // namespace velmora::engine
