// The four text blocks the installer adds to the host's page and script,
// and the host lines (anchors) they are placed after.
#pragma once

#include <string>

namespace plinthor::blocks {

// Blocks: every line ends with a line feed; blanks are part of the text.
const std::string& option_block();    // code1: the "Velmora" drop-down option
const std::string& increment_field();  // code2: the ladder-increment input, leaves one div open
const std::string& toggle_call();     // code3: the call of toggleVelmoraOptions
const std::string& toggle_function();  // code4: toggleVelmoraOptions, ends inside its else branch

// Anchors, searched for as part of a host line.
const std::string& morvessa_option();  // index.html, before code1
const std::string& quenlar_input();    // index.html, two lines before code2
const std::string& trevali_call();     // scripts.js, before code3
const std::string& quenlar_reset();    // scripts.js, four lines before code4

}  // namespace plinthor::blocks
