// The blocks are written line by line as (leading blanks, text, trailing
// blanks): the blanks are significant, since the host's page keeps its own
// indentation and later installs recognise a block by its exact text.
#include "plinthor/blocks.hpp"

#include <initializer_list>
#include <string_view>

namespace plinthor::blocks {

namespace {

// Builds the text inserted into the host's page and script, along with the anchor strings that
// locate each insertion point. Block functions pass a table of lines through join_lines; anchors
// are plain strings with no line feed, since they are matched inside a single host line. Each
// accessor fills a function-local static on its first call and then returns a reference to that
// same string.
struct Line {
    int leading;
    std::string_view text;
    int trailing = 0;
};

std::string join_lines(std::initializer_list<Line> lines) {
    std::string block;
    for (const Line& line : lines) {
        // Counts must not be negative: the cast would turn -1 into a huge size and append would
        // throw.
        block.append(static_cast<std::size_t>(line.leading), ' ');
        block.append(line.text);
        block.append(static_cast<std::size_t>(line.trailing), ' ');
        block.push_back('\n');
    }
    return block;
}

}  // namespace

const std::string& option_block() {
    // The empty first line yields a bare line feed, which ends the anchor line after the insertion
    // has stripped that line's own.
    static const std::string block = join_lines({
        {0, ""},
        {44, R"~(<option value="Velmora">Velmora</option>)~"},
    });
    return block;
}

const std::string& increment_field() {
    // Two divs open but one closes; the host line repeated after the block has to close the
    // container.
    static const std::string block = join_lines({
        {2, ""},
        {36, R"~(<div id="velmora_inc_container" class="hidden">)~"},
        {40, R"~(<div class="input-row">)~"},
        {42, R"~(<input type="text" id="velmora_inc" name="velmora_inc" placeholder="Unit increase after Step 3 (e.g. 2)">)~"},
        {40, "</div>", 7},
    });
    return block;
}

const std::string& toggle_call() {
    static const std::string block = join_lines({
        {0, ""},
        {0, "toggleVelmoraOptions();"},
    });
    return block;
}

const std::string& toggle_function() {
    // Stops inside the else branch, so the three host lines repeated after it must close the
    // branch, the listener and the function.
    static const std::string block = join_lines({
        {0, ""},
        {0, "function toggleVelmoraOptions() {"},
        {4, "var strategyDropdown = document.getElementById('option_menu_strategy');"},
        {4, "var VelmoraIncreaseContainer = document.getElementById('velmora_inc_container');", 1},
        {4, "var VelmoraIncrease = document.getElementById('velmora_inc');", 1},
        {4, ""},
        {4, "// Event listener for strategy selection"},
        {4, "strategyDropdown.addEventListener('change', function () {"},
        {8, "if (this.value === 'Velmora') {"},
        {12, "VelmoraIncreaseContainer.classList.remove('hidden');", 5},
        {8, "} else {"},
        {12, "VelmoraIncreaseContainer.classList.add('hidden');", 1},
        {12, R"~(VelmoraIncrease.value = "";)~"},
    });
    return block;
}

const std::string& morvessa_option() {
    // The trailing blank takes part in the match.
    static const std::string anchor = R"~(<option value="Morvessa">Morvessa</option> )~";
    return anchor;
}

const std::string& quenlar_input() {
    // A host line indented by fewer than 40 blanks does not match.
    static const std::string anchor =
        std::string(40, ' ') +
        R"~(<input type="number" id="quenlarPick_center_input" name="quenlarPick_center" placeholder="Your quenlar pick" min="1" max="36">)~";
    return anchor;
}

const std::string& trevali_call() {
    static const std::string anchor = "toggleTrevaliOptions();";
    return anchor;
}

const std::string& quenlar_reset() {
    static const std::string anchor = R"~(quenlarInput.value = "";)~";
    return anchor;
}

}  // namespace plinthor::blocks
